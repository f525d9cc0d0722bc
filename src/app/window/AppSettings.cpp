/*
 * Maps the settings file to the members of AppSettings and back. load() replaces the members with
 * what the file holds, falling back to defaults value by value. Each save method parses the file
 * on disk again, sets just its own keys in that document and writes the whole of it, so the other
 * sections survive. save() leaves the title block and the design checks out; those reach the file
 * through saveSheetInfo() and saveDesignChecks(). Call load() before save(), or the defaults
 * overwrite the stored inputs.
 */
#include "app/window/AppSettings.h"

#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/IniDocument.h"
#include "common/NumberText.h"
#include "common/SaveFile.h"
#include "common/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringConverter>

#include <utility>

QString SettingsFolder()
{
    // GenericConfigLocation is %APPDATA% (roaming) on Windows and $XDG_CONFIG_HOME (~/.config) elsewhere.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    // Strips trailing separators so that the join below gives a single slash. A base of "/"
    // becomes empty, and the folder is then still absolute.
    while (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))
        base.chop(1);
    const QString folder = base + QStringLiteral("/aqualune/RainLedger/");
    QDir().mkpath(folder);
    return folder;
}

namespace
{

const QString kOptions = QStringLiteral("OPTIONS");
const QString kChecks = QStringLiteral("CHECKS");

const QString kStepDownKey = QStringLiteral("管径减小最多级数");
const QString kFloorKey = QStringLiteral("下游管径不小于上游");
const QString kLastData = QStringLiteral("LASTDATA");
const QString kSheet = QStringLiteral("SHEET");
const QString kSegmentLengthUnitKey = QStringLiteral("管段长度单位");
const QString kSegmentAreaUnitKey = QStringLiteral("汇水面积单位");

// A missing key and an empty value both come back as an empty string. Where the difference
// matters, as for contactAsked, call doc.value() directly.
QString readText(const IniDocument &doc, const QString &section, const QString &key)
{
    QString v;
    return doc.value(section, key, &v) ? v : QString();
}

// Takes whole decimal numbers with blanks around them: " 3 " gives 3, while "1.5", "abc" or an
// empty value gives def.
int readInt(const IniDocument &doc, const QString &section, const QString &key, int def)
{
    QString v;
    if (!doc.value(section, key, &v))
        return def;
    bool ok = false;
    const int n = v.trimmed().toInt(&ok, 10);
    return ok ? n : def;
}

void writeIni(const QString &fileName, const QByteArray &bytes)
{
    SaveFileBytes(fileName, bytes, QStringLiteral("无法写入设置文件 %1：%2"));
}

} // namespace

AppSettings::AppSettings(QString iniFileName) : m_fileName(std::move(iniFileName)) {}

void AppSettings::load()
{
    RemoveStaleSaveFiles(m_fileName); // a save that was killed
    IniDocument doc;
    QFile f(m_fileName);
    // A file that cannot be opened leaves the document empty, so the reads below all yield their
    // defaults.
    if (f.open(QIODevice::ReadOnly))
        doc.parse(f.readAll());

    showAreaPicture = readInt(doc, kOptions, QStringLiteral("显示适用范围图示"), 1) != 0;
    contactAsked = doc.value(kOptions, QStringLiteral("手机"), &contactNumber);
    // On a second load() the key may be gone; the number from the earlier load must not stay
    // behind.
    if (!contactAsked)
        contactNumber.clear();
    LastData d;
    d.province = readText(doc, kLastData, QStringLiteral("省"));
    d.city = readText(doc, kLastData, QStringLiteral("市"));
    d.formulaIndex = readInt(doc, kLastData, QStringLiteral("公式编号"), 0);
    // A stored -5 becomes -1, none. There is no upper limit here because the number of formulas is
    // not known to this class, so the index has to be checked against the list before use.
    if (d.formulaIndex < -1)
        d.formulaIndex = -1;
    for (const InputFieldInfo &f : InputFields())
        d.fields.*f.text = readText(doc, kLastData, QString::fromUtf8(f.settingsKey));
    d.pipeIndex = readInt(doc, kLastData, QStringLiteral("管材序号"), -1);
    if (d.pipeIndex < -1)
        d.pipeIndex = -1;
    d.mode = CalcModeOfNumber(
        readInt(doc, kLastData, QStringLiteral("计算类型序号"), TraitsOf(CalcMode::RoofSingleOutlet).number));
    d.segmentLengthUnit = readText(doc, kLastData, kSegmentLengthUnitKey);
    d.segmentAreaUnit = readText(doc, kLastData, kSegmentAreaUnitKey);
    last = d;
    sheetInfo.project = readText(doc, kSheet, QStringLiteral("工程名称"));
    sheetInfo.designer = readText(doc, kSheet, QStringLiteral("设计"));
    sheetInfo.checker = readText(doc, kSheet, QStringLiteral("校对"));
    sheetInfo.date = readText(doc, kSheet, QStringLiteral("日期"));

    // Starts from the defaults and replaces a limit only when its own text parses and lies within
    // lo and hi, so one bad entry does not discard the others.
    DesignCheckSettings c;
    for (const DesignCheckLimit &k : DesignCheckLimits()) {
        double v = 0;
        if (ParseNumber(readText(doc, kChecks, QString::fromUtf8(k.key)), &v) && v >= k.lo && v <= k.hi)
            c.*k.field = v;
    }
    // An out-of-range count is ignored, not clamped: 20 is taken, 21 leaves the default.
    const int steps = readInt(doc, kChecks, kStepDownKey, c.maxStepDown);
    if (steps >= 0 && steps <= 20)
        c.maxStepDown = steps;
    c.floorUpstreamDiameter = readInt(doc, kChecks, kFloorKey, 0) != 0;
    checks = c;
}

void AppSettings::save() const
{
    IniDocument doc;
    {
        // The inner scope closes the file before writeIni() replaces it; on Windows an open handle
        // can make that fail.
        QFile f(m_fileName);
        if (f.open(QIODevice::ReadOnly))
            doc.parse(f.readAll());
    }
    const LastData &d = last;
    doc.setValue(kLastData, QStringLiteral("省"), d.province);
    doc.setValue(kLastData, QStringLiteral("市"), d.city);
    doc.setValue(kLastData, QStringLiteral("公式编号"), QString::number(d.formulaIndex));
    for (const InputFieldInfo &f : InputFields())
        doc.setValue(kLastData, QString::fromUtf8(f.settingsKey), d.fields.*f.text);
    doc.setValue(kOptions, QStringLiteral("显示适用范围图示"),
                 showAreaPicture ? QStringLiteral("1") : QStringLiteral("0"));
    doc.setValue(kLastData, QStringLiteral("管材序号"), QString::number(d.pipeIndex));
    // Without a mode the key keeps its old number, so the next load() brings back the mode saved
    // last.
    if (d.mode)
        doc.setValue(kLastData, QStringLiteral("计算类型序号"), QString::number(TraitsOf(*d.mode).number));
    // Written once chosen, so a file of a user who never changed them stays as it was.
    if (!d.segmentLengthUnit.isEmpty())
        doc.setValue(kLastData, kSegmentLengthUnitKey, d.segmentLengthUnit);
    if (!d.segmentAreaUnit.isEmpty())
        doc.setValue(kLastData, kSegmentAreaUnitKey, d.segmentAreaUnit);

    // The mere presence of this key means "asked" to load(), so it must not be written before the
    // user has been asked.
    if (contactAsked)
        doc.setValue(kOptions, QStringLiteral("手机"), contactNumber);
    writeIni(m_fileName, doc.bytes());
}

// Writes the key even for an empty number, which is how a declined question is remembered. The
// contactAsked member is not touched.
void AppSettings::saveContactNumber() const
{
    IniDocument doc;
    {
        QFile f(m_fileName);
        if (f.open(QIODevice::ReadOnly))
            doc.parse(f.readAll());
    }
    doc.setValue(kOptions, QStringLiteral("手机"), contactNumber);
    writeIni(m_fileName, doc.bytes());
}

void AppSettings::saveSheetInfo() const
{
    IniDocument doc;
    {
        QFile f(m_fileName);
        if (f.open(QIODevice::ReadOnly))
            doc.parse(f.readAll());
    }
    doc.setValue(kSheet, QStringLiteral("工程名称"), sheetInfo.project);
    doc.setValue(kSheet, QStringLiteral("设计"), sheetInfo.designer);
    doc.setValue(kSheet, QStringLiteral("校对"), sheetInfo.checker);
    doc.setValue(kSheet, QStringLiteral("日期"), sheetInfo.date);
    writeIni(m_fileName, doc.bytes());
}

// Writes all limits, including those still at their defaults. Nothing is range-checked here; a
// value outside its limits would be dropped by the next load().
void AppSettings::saveDesignChecks() const
{
    IniDocument doc;
    {
        QFile f(m_fileName);
        if (f.open(QIODevice::ReadOnly))
            doc.parse(f.readAll());
    }
    for (const DesignCheckLimit &k : DesignCheckLimits())
        doc.setValue(kChecks, QString::fromUtf8(k.key), FormatGeneral(checks.*k.field));
    doc.setValue(kChecks, kStepDownKey, QString::number(checks.maxStepDown));
    doc.setValue(kChecks, kFloorKey,
                 checks.floorUpstreamDiameter ? QStringLiteral("1") : QStringLiteral("0"));
    writeIni(m_fileName, doc.bytes());
}
