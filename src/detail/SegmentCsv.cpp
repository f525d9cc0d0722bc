/*
 * Reads segments from delimited text and enters them into a SegmentTable through acceptEntry. The
 * bytes are decoded to lines; the first non-blank line is the header, which fixes the separator
 * and the places of the wanted columns, and each later non-blank line is split, checked and added
 * at once. Errors are thrown as RlError, with the line number where one is known. Rows added
 * before an error stay in the table, so a caller that wants all or nothing loads into a table of
 * its own.
 */
#include "detail/SegmentCsv.h"

#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"

#include <QRegularExpression>
#include <QVector>

#include <algorithm>

// Walks the line once with a flag for being inside quotes; separators are plain text while it is
// set. The line a,"b,""c""",d gives three fields: a, then b,"c", then d. An empty line gives one
// empty field, and a quote left open takes the rest of the line into its field.
QStringList SplitCsvLine(const QString &line, int maxFields, const QString &separators)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (separators.contains(c)) {
            fields << field;
            field.clear();
            // With maxFields 2 a third field is the last one returned, however long the line is.
            if (fields.size() > maxFields)
                return fields;
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

namespace
{
// A header field naming a column: its name alone, or followed by one of its units, bare, after "/"
// or in brackets ("管段长度m", "管段长度(m)", "管段长度（米）"). Another unit ("管段长度km") is another
// column: taking it would scale every value.
bool NamesColumn(const QString &field, const QString &name, const QStringList &units)
{
    QString f = field;
    // Spaces count for nothing, so "管段长度 (m)" is read like "管段长度(m)".
    f.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!f.startsWith(name))
        return false;
    QString unit = f.mid(name.size());
    if (unit.isEmpty())
        return true;
    static const QStringList open = {QStringLiteral("("), QStringLiteral("（"), QStringLiteral("[")};
    static const QStringList close = {QStringLiteral(")"), QStringLiteral("）"), QStringLiteral("]")};
    // "(m)" is longer than 2 and becomes "m"; an empty pair "()" stays as it is and matches no
    // unit. Both brackets are taken at the same k, so they must be of one kind.
    for (qsizetype k = 0; k < open.size(); ++k)
        if (unit.size() > 2 && unit.startsWith(open.at(k)) && unit.endsWith(close.at(k)))
            unit = unit.mid(1).chopped(1);
    if (unit.startsWith(QLatin1Char('/')))
        unit = unit.mid(1);
    // With an empty list, as for 径流系数, a name followed by anything else is refused here.
    return units.contains(unit, Qt::CaseInsensitive);
}
} // namespace

void LoadSegmentCsv(SegmentTable &table, const QString &path, const QStringList &pipeNames,
                    const QString &defaultMaterial, const QString &defaultSlope)
{
    LoadSegmentCsvBytes(table, ReadInputFile(path, MaxSegmentFileBytes), path, pipeNames, defaultMaterial,
                        defaultSlope);
}

void LoadSegmentCsvBytes(SegmentTable &table, const QByteArray &bytesIn, const QString &path,
                         const QStringList &pipeNames, const QString &defaultMaterial,
                         const QString &defaultSlope)
{
    QStringList lines;
    try {
        lines = DecodeTextBytes(bytesIn).lines;
    } catch (const RlError &e) {
        // A byte order mark states the encoding, so the message that names both UTF-8 and GBK is
        // kept for files without one.
        const bool bom = bytesIn.startsWith("\xEF\xBB\xBF") || bytesIn.startsWith("\xFF\xFE") ||
                         bytesIn.startsWith("\xFE\xFF");
        throw RlError(
            bom ? QStringLiteral("文件“%1”无法识别：%2").arg(path, e.message())
                : QStringLiteral("文件“%1”既不是UTF-8文本，也不是GBK文本：%2").arg(path, e.message()),
            e.line());
    }

    // Index k means the same column in wanted, names, at and the list given to
    // SegmentEntryFromColumns; a change of order has to be made in all of them.
    const QStringList wanted = {QStringLiteral("管段长度m"), QStringLiteral("本段面积ha"),
                                QStringLiteral("重现期Y"),   QStringLiteral("径流系数"),
                                QStringLiteral("管道材质"),  QStringLiteral("管道坡度‰")};
    // Each column's name without its unit, and the spellings of that unit a header may carry.
    static const QList<QPair<QString, QStringList>> names = {
        {QStringLiteral("管段长度"), {QStringLiteral("m"), QStringLiteral("米")}},
        {QStringLiteral("本段面积"), {QStringLiteral("ha"), QStringLiteral("公顷")}},
        {QStringLiteral("重现期"), {QStringLiteral("Y"), QStringLiteral("a"), QStringLiteral("年")}},
        {QStringLiteral("径流系数"), {}},
        {QStringLiteral("管道材质"), {}},
        {QStringLiteral("管道坡度"), {QStringLiteral("‰"), QStringLiteral("千分之")}}};
    QString separators = QStringLiteral(",，");
    int lineNo = 0;
    int headerFields = 0;
    QVector<int> at(wanted.size(), -1);
    int groundAt = -1; // the optional ground elevation column
    bool haveHeader = false;
    for (const QString &line : lines) {
        // Blank lines are counted before they are skipped, so that messages name the line's place
        // in the file.
        ++lineNo;
        if (line.trimmed().isEmpty())
            continue;
        // A tab in the header makes the tab the sole separator for the whole file, and commas are
        // then part of the fields. Later lines cannot change this.
        if (!haveHeader && line.contains(QLatin1Char('\t')))
            separators = QStringLiteral("\t");
        QStringList fields = SplitCsvLine(line, MaxCsvFields, separators);
        if (fields.size() > MaxCsvFields)
            throw RlError(
                QStringLiteral("文件“%1”第%2行的项数超过了%3个").arg(path).arg(lineNo).arg(MaxCsvFields),
                lineNo);
        for (QString &s : fields)
            s = s.trimmed();
        if (!haveHeader) {
            headerFields = int(fields.size());
            for (int k = 0; k < wanted.size(); ++k) {
                const auto found = std::find_if(fields.begin(), fields.end(), [&](const QString &f) {
                    return NamesColumn(f, names.at(k).first, names.at(k).second);
                });
                // When two header fields fit one name, the first is used.
                at[k] = found == fields.end() ? -1 : int(found - fields.begin());
                if (at[k] < 0)
                    throw RlError(QStringLiteral("文件“%1”的标题行缺少列“%2”").arg(path, wanted.at(k)),
                                  lineNo);
            }
            groundAt = -1;
            for (const QString &name : {QStringLiteral("下端地面标高"), QStringLiteral("地面标高")}) {
                const auto found = std::find_if(fields.begin(), fields.end(), [&](const QString &f) {
                    return NamesColumn(f, name, {QStringLiteral("m")});
                });
                // A hit is kept, so 下端地面标高 wins over 地面标高 wherever it stands. 上端地面标高m begins with
                // neither name and is not picked up.
                if (groundAt < 0 && found != fields.end())
                    groundAt = int(found - fields.begin());
            }
            haveHeader = true;
            continue;
        }
        if (table.segmentCount() >= MaxSegmentCount)
            throw RlError(QStringLiteral("文件“%1”的管段超过了%2段").arg(path).arg(MaxSegmentCount), lineNo);
        // A row of another length than the header has its values under the wrong columns.
        if (fields.size() != headerFields)
            throw RlError(QStringLiteral("第%1行有%2项，与标题行的%3项不符，请检查！")
                              .arg(lineNo)
                              .arg(fields.size())
                              .arg(headerFields),
                          lineNo);
        // After the count check above, a position found in the header lies inside this row as
        // well.
        auto field = [&](int k) { return at[k] < fields.size() ? fields.at(at[k]) : QString(); };
        SegmentEntry entry = SegmentEntryFromColumns(
            {field(0), field(1), field(2), field(3), field(4), field(5),
             groundAt >= 0 && groundAt < fields.size() ? fields.at(groundAt) : QString()},
            defaultMaterial, defaultSlope);
        // Tested after the defaults are filled in, so the default material must be in the list
        // too.
        if (!pipeNames.contains(entry.material))
            throw RlError(
                QStringLiteral("第%1行：管道材质“%2”不在管材列表中").arg(lineNo).arg(entry.material), lineNo);
        // Values no segment can have are named here, not by what they would break later (the
        // formula's logarithm, a negative pipe time). An own area of zero is a segment that only
        // carries what flows into it.
        const struct {
            const QString &text;
            SegmentField field;
            bool zeroAllowed;
        } checks[] = {{entry.length, SegmentField::Length, false},
                      {entry.area, SegmentField::Area, true},
                      {entry.runoff, SegmentField::Runoff, false},
                      {entry.slope, SegmentField::Slope, false},
                      {entry.returnPeriod, SegmentField::ReturnPeriod, false}};
        // A text that is no number passes this loop and is named by acceptEntry below. The ground
        // elevation is not tested, as it may be zero or negative.
        for (const auto &check : checks) {
            double v = 0;
            if (ParseNumber(check.text, &v) && (v < 0 || (v == 0 && !check.zeroAllowed)))
                throw RlError(QStringLiteral("第%1行：%2数值有误，请检查！")
                                  .arg(lineNo)
                                  .arg(SegmentFieldName(check.field)),
                              lineNo);
        }
        // Adding needs no selected row, hence -1. In a fresh table the first entry fills the blank
        // row 1 instead of following it.
        const SegmentEntryResult r = table.acceptEntry(SegmentEntryMode::Add, -1, entry);
        if (!r.accepted())
            throw RlError(QStringLiteral("第%1行：%2数值有误，请检查！")
                              .arg(lineNo)
                              .arg(SegmentFieldName(r.failedField)),
                          lineNo);
    }
    // Reached when there were no lines or blank ones only. A header without rows is accepted and
    // adds nothing.
    if (!haveHeader)
        throw RlError(QStringLiteral("文件“%1”是空的").arg(path));
}

SegmentEntry SegmentEntryFromColumns(const QStringList &columns, const QString &defaultMaterial,
                                     const QString &defaultSlope)
{
    // value() gives an empty text past the end of the list, so six columns are enough and the
    // ground elevation then stays blank.
    auto column = [&](int k) { return columns.value(k); };
    SegmentEntry e;
    e.length = column(0);
    e.lengthUnit = QStringLiteral("m");
    e.area = column(1);
    e.areaUnit = QStringLiteral("ha");
    e.returnPeriod = column(2);
    e.runoff = column(3);
    // Emptiness is tested without trimming; LoadSegmentCsvBytes has trimmed its fields by then.
    e.material = column(4).isEmpty() ? defaultMaterial : column(4);
    e.slope = column(5).isEmpty() ? defaultSlope : column(5);
    e.groundElevation = column(6);
    return e;
}
