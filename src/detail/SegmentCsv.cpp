#include "detail/SegmentCsv.h"

#include "common/Error.h"
#include "common/FileChecks.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"

#include <QRegularExpression>
#include <QVector>

QStringList SplitCsvLine(const QString &line, int maxFields)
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
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            if (fields.size() > maxFields)
                return fields;
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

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
    QByteArray bytes = bytesIn;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        throw RlError(QStringLiteral("文件“%1”不是UTF-8文本").arg(path));
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);

    const QStringList wanted = {QStringLiteral("管段长度m"), QStringLiteral("本段面积ha"),
                                QStringLiteral("重现期Y"),   QStringLiteral("径流系数"),
                                QStringLiteral("管道材质"),  QStringLiteral("管道坡度‰")};
    int lineNo = 0;
    QVector<int> at(wanted.size(), -1);
    int groundAt = -1; // the optional ground elevation column
    bool haveHeader = false;
    for (const QString &line : lines) {
        ++lineNo;
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields = SplitCsvLine(line);
        if (fields.size() > MaxCsvFields)
            throw RlError(
                QStringLiteral("文件“%1”第%2行的项数超过了%3个").arg(path).arg(lineNo).arg(MaxCsvFields),
                lineNo);
        for (QString &s : fields)
            s = s.trimmed();
        if (!haveHeader) {
            for (int k = 0; k < wanted.size(); ++k) {
                at[k] = int(fields.indexOf(wanted.at(k)));
                if (at[k] < 0)
                    throw RlError(QStringLiteral("文件“%1”的标题行缺少列“%2”").arg(path, wanted.at(k)),
                                  lineNo);
            }
            groundAt = int(fields.indexOf(QStringLiteral("下端地面标高m")));
            if (groundAt < 0)
                groundAt = int(fields.indexOf(QStringLiteral("地面标高m")));
            haveHeader = true;
            continue;
        }
        if (table.segmentCount() >= MaxSegmentCount)
            throw RlError(QStringLiteral("文件“%1”的管段超过了%2段").arg(path).arg(MaxSegmentCount), lineNo);
        auto field = [&](int k) { return at[k] < fields.size() ? fields.at(at[k]) : QString(); };
        SegmentEntry entry = SegmentEntryFromColumns(
            {field(0), field(1), field(2), field(3), field(4), field(5),
             groundAt >= 0 && groundAt < fields.size() ? fields.at(groundAt) : QString()},
            defaultMaterial, defaultSlope);
        if (!pipeNames.contains(entry.material))
            throw RlError(
                QStringLiteral("第%1行：管道材质“%2”不在管材列表中").arg(lineNo).arg(entry.material), lineNo);
        const SegmentEntryResult r = table.acceptEntry(SegmentEntryMode::Add, -1, entry);
        if (!r.accepted())
            throw RlError(QStringLiteral("第%1行：%2数值有误，请检查！")
                              .arg(lineNo)
                              .arg(SegmentFieldName(r.failedField)),
                          lineNo);
    }
    if (!haveHeader)
        throw RlError(QStringLiteral("文件“%1”是空的").arg(path));
}

SegmentEntry SegmentEntryFromColumns(const QStringList &columns, const QString &defaultMaterial,
                                     const QString &defaultSlope)
{
    auto column = [&](int k) { return columns.value(k); };
    SegmentEntry e;
    e.length = column(0);
    e.lengthUnit = QStringLiteral("m");
    e.area = column(1);
    e.areaUnit = QStringLiteral("ha");
    e.returnPeriod = column(2);
    e.runoff = column(3);
    e.material = column(4).isEmpty() ? defaultMaterial : column(4);
    e.slope = column(5).isEmpty() ? defaultSlope : column(5);
    e.groundElevation = column(6);
    return e;
}
