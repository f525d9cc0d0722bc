/*
 * Turns CSV text into rows of the segment table. The bytes are decoded to lines, the first
 * non-blank line fixes the separator, the field count and the position of the pasted columns, and
 * each later non-blank line becomes a SegmentEntry that the table accepts or refuses. Links are
 * only collected during that pass and set by SetCsvLinks after the last row, because a link may
 * name a row further down the text. Failures found here are thrown as RlError.
 */
#include "detail/SegmentCsv.h"

#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentLinks.h"
#include "detail/SegmentTable.h"

#include <QRegularExpression>
#include <QVector>

#include <algorithm>

// Inside quotes a separator is plain text and a doubled quote stands for one, so "3,5",x gives 3,5
// and x. Quotes may also open in the middle of a field. One left open takes the rest of the line
// into its field. An empty line gives one empty field.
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
            // With maxFields 2, the line a,b,c,d returns a, b and c at the third separator and the
            // rest is not read.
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
    f.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!f.startsWith(name))
        return false;
    QString unit = f.mid(name.size());
    if (unit.isEmpty())
        return true;
    static const QStringList open = {QStringLiteral("("), QStringLiteral("（"), QStringLiteral("[")};
    static const QStringList close = {QStringLiteral(")"), QStringLiteral("）"), QStringLiteral("]")};
    // Brackets come off only as a pair of one kind with something between them: "(m)" becomes "m",
    // "()" is left as it is.
    for (qsizetype k = 0; k < open.size(); ++k)
        if (unit.size() > 2 && unit.startsWith(open.at(k)) && unit.endsWith(close.at(k)))
            unit = unit.mid(1).chopped(1);
    if (unit.startsWith(QLatin1Char('/')))
        unit = unit.mid(1);
    // With an empty unit list this is false, so a column without a unit is matched by its bare
    // name alone.
    return units.contains(unit, Qt::CaseInsensitive);
}

// The units a header may give a column: its own and their other spellings; none for a column
// without a unit.
QStringList unitSpellings(const SegmentColumnInfo &c)
{
    const QString unit = QString::fromUtf8(c.unit);
    if (unit.isEmpty())
        return {};
    return QStringList{unit} + QString::fromUtf8(c.otherUnits).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}
} // namespace

int FindLinkColumn(const QStringList &fields)
{
    for (qsizetype k = 0; k < fields.size(); ++k) {
        QString f = fields.at(k);
        f.remove(QRegularExpression(QStringLiteral("\\s")));
        if (f == SegmentLinkHeader())
            return int(k);
    }
    return -1;
}

void SetCsvLinks(SegmentTable &table, const QVector<PendingLink> &links)
{
    // first() and constLast() below need at least one link.
    if (links.isEmpty())
        return;
    // The file's data row k is the k-th row it added.
    const int base = links.first().row - 1;
    // Needs the rows to have been added one after another. If the table already held 4 rows, the
    // first data row is table row 5, base is 4, and a file of 3 rows gives last = 3.
    const int last = links.constLast().row - base;
    for (const PendingLink &l : links) {
        const int k = l.row - base;
        // These two values are not data row numbers, so they are handled before the comparisons
        // below.
        if (l.link == SegmentLink::Next || l.link == SegmentLink::Outlet) {
            table.setDownstream(l.row, l.link);
            continue;
        }
        if (l.link == k)
            throw RlError(QStringLiteral("第%1行：第%2段汇入它自己，请检查汇入管段！").arg(l.line).arg(k),
                          l.line);
        if (l.link < k)
            throw RlError(QStringLiteral("第%1行：第%2段汇入上方的第%3段，管段须排在它汇入的管段之上！")
                              .arg(l.line)
                              .arg(k)
                              .arg(l.link),
                          l.line);
        if (l.link > last)
            throw RlError(QStringLiteral("第%1行：第%2段汇入的第%3段不存在，请检查汇入管段！")
                              .arg(l.line)
                              .arg(k)
                              .arg(l.link),
                          l.line);
        // With base 4, data row 1 flowing into 3 becomes table row 5 flowing into 7.
        table.setDownstream(l.row, base + l.link);
    }
}

QVector<int> FindPasteColumns(const QStringList &fields, HeaderSpelling spelling)
{
    QVector<int> at;
    for (int column : SegmentColumnsFor(InPaste, true)) {
        const SegmentColumnInfo &c = SegmentColumnOf(column);
        int found = -1;
        if (spelling == HeaderSpelling::Exact) {
            found = int(fields.indexOf(c.header()));
        } else {
            const QStringList units = unitSpellings(c);
            // The other name is tried only when no field has the name, even if it stands further
            // left. An empty name is skipped: every field starts with it, so a field holding just
            // the unit would match.
            for (const char *name : {c.name, c.otherName}) {
                const QString n = QString::fromUtf8(name);
                for (qsizetype k = 0; k < fields.size() && found < 0 && !n.isEmpty(); ++k)
                    if (NamesColumn(fields.at(k), n, units))
                        found = int(k);
            }
        }
        // A column not found still takes its place as -1, so the result stays paired by index with
        // SegmentColumnsFor.
        at << found;
    }
    return at;
}

QStringList PasteColumnFields(const QStringList &fields, const QVector<int> &at)
{
    QStringList out;
    // The range check covers both -1 and a line with fewer fields than the header.
    for (int k : at)
        out << (k >= 0 && k < fields.size() ? fields.at(k) : QString());
    return out;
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
    QStringList lines;
    try {
        lines = DecodeTextBytes(bytesIn).lines;
    } catch (const RlError &e) {
        // A byte order mark (UTF-8 or UTF-16) already states the encoding, so the message "neither
        // UTF-8 nor GBK" is kept for files without one.
        const bool bom = bytesIn.startsWith("\xEF\xBB\xBF") || bytesIn.startsWith("\xFF\xFE") ||
                         bytesIn.startsWith("\xFE\xFF");
        throw RlError(
            bom ? QStringLiteral("文件“%1”无法识别：%2").arg(path, e.message())
                : QStringLiteral("文件“%1”既不是UTF-8文本，也不是GBK文本：%2").arg(path, e.message()),
            e.line());
    }

    QString separators = QStringLiteral(",，");
    int lineNo = 0;
    int headerFields = 0;
    QVector<int> at; // the field of each pasted column
    int linkAt = -1; // the field of the links, -1 when the file has none
    QVector<PendingLink> links;
    bool haveHeader = false;
    for (const QString &line : lines) {
        // Counted before blank lines are skipped, so messages give the line's place in the file.
        ++lineNo;
        if (line.trimmed().isEmpty())
            continue;
        // Decided on the header line and kept for the rest of the file: with a tab there, commas
        // in later rows are part of the values.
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
            at = FindPasteColumns(fields, HeaderSpelling::Spellings);
            linkAt = FindLinkColumn(fields);
            const QVector<int> &columns = SegmentColumnsFor(InPaste, true);
            // The elevation column may be left out.
            for (qsizetype k = 0; k < columns.size(); ++k)
                if (at.at(k) < 0 && !SegmentColumnOf(columns.at(k)).elevation)
                    throw RlError(QStringLiteral("文件“%1”的标题行缺少列“%2”")
                                      .arg(path, SegmentColumnOf(columns.at(k)).header()),
                                  lineNo);
            haveHeader = true;
            continue;
        }
        // The limit is on the whole table, so rows it held before the load count too.
        if (table.segmentCount() >= MaxSegmentCount)
            throw RlError(QStringLiteral("文件“%1”的管段超过了%2段").arg(path).arg(MaxSegmentCount), lineNo);
        // A row of another length than the header has its values under the wrong columns.
        if (fields.size() != headerFields)
            throw RlError(QStringLiteral("第%1行有%2项，与标题行的%3项不符，请检查！")
                              .arg(lineNo)
                              .arg(fields.size())
                              .arg(headerFields),
                          lineNo);
        // Defaults are filled in before the checks, so a blank material is judged by the default
        // material's name.
        SegmentEntry entry =
            SegmentEntryFromColumns(PasteColumnFields(fields, at), defaultMaterial, defaultSlope);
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
        // Text that is not a number is left to acceptEntry. An area of 0 passes; a runoff of 0 or
        // a length of -5 throws. The ground elevation is not in the list, so a negative one is not
        // refused here.
        for (const auto &check : checks) {
            double v = 0;
            if (ParseNumber(check.text, &v) && (v < 0 || (v == 0 && !check.zeroAllowed)))
                throw RlError(QStringLiteral("第%1行：%2数值有误，请检查！")
                                  .arg(lineNo)
                                  .arg(SegmentFieldName(check.field)),
                              lineNo);
        }
        int link = SegmentLink::Next;
        // Without a link column every row keeps Next. The index is in range because this row has
        // as many fields as the header.
        if (linkAt >= 0 && !ParseSegmentLink(fields.at(linkAt), link))
            throw RlError(
                QStringLiteral("第%1行：汇入管段“%2”有误，请检查！").arg(lineNo).arg(fields.at(linkAt)),
                lineNo);
        const SegmentEntryResult r = table.acceptEntry(SegmentEntryMode::Add, -1, entry);
        if (!r.accepted())
            throw RlError(QStringLiteral("第%1行：%2数值有误，请检查！")
                              .arg(lineNo)
                              .arg(SegmentFieldName(r.failedField)),
                          lineNo);
        // SetCsvLinks needs the table row beside the link to turn the text's row numbers into the
        // table's.
        links.append({lineNo, r.row, link});
    }
    // Reached without a header only when no line had any text. A header with no rows under it is
    // no error and adds nothing.
    if (!haveHeader)
        throw RlError(QStringLiteral("文件“%1”是空的").arg(path));
    SetCsvLinks(table, links);
}

// The indexes follow the order of SegmentColumnsFor(InPaste, true), so the two must change
// together. value() gives an empty string past the end of a short list. Only an empty text takes a
// default, not one of spaces, so callers trim first, as LoadSegmentCsvBytes does.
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
