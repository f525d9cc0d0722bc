/*
 * Turns table rows into tab-separated text and pasted text back into table rows. Reading and
 * adding are separate steps: ReadPastedSegments settles which field feeds which column, checks
 * each line and returns entries with their line numbers, and AddPastedSegments enters them through
 * the table's own acceptEntry. Links travel beside the entries and are set last, once all the rows
 * exist. Both steps give all or nothing, and a fault comes back as a SegmentTextError.
 */
#include "detail/SegmentClipboard.h"

#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/SegmentCsv.h"
#include "detail/SegmentLinks.h"

#include <algorithm>

namespace
{
QString cleanCell(QString text)
{
    // A tab or line end left inside a cell would split it into further fields or rows when the
    // text is pasted.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The text of an entry that a pasted column fills.
const QString &entryText(const SegmentEntry &e, int column)
{
    // A new paste column needs its own case here, or it would silently read the ground elevation.
    // The reference returned points into e, which must outlive it.
    switch (column) {
    case SegmentColumn::Length:
        return e.length;
    case SegmentColumn::OwnArea:
        return e.area;
    case SegmentColumn::ReturnPeriod:
        return e.returnPeriod;
    case SegmentColumn::Runoff:
        return e.runoff;
    case SegmentColumn::Material:
        return e.material;
    case SegmentColumn::Slope:
        return e.slope;
    default:
        return e.groundElevation;
    }
}

// Whether a first line is a header: it holds a data column's header, or no number where the
// length, the areas, P and ψ go (the columns that take no default when blank).
bool headerLine(const QStringList &cells, const QVector<int> &at)
{
    for (const QString &c : cells)
        if (SegmentTable::headers().contains(c))
            return true;
    const QVector<int> &columns = SegmentColumnsFor(InPaste, true);
    const QStringList fields = PasteColumnFields(cells, at);
    // One number among the four is enough to make the line a segment. "30, x, 2, 0.6" is therefore
    // reported for its bad area instead of being skipped as a header.
    for (int column : {SegmentColumn::Length, SegmentColumn::OwnArea, SegmentColumn::ReturnPeriod,
                       SegmentColumn::Runoff}) {
        double v = 0;
        if (ParseNumber(fields.at(columns.indexOf(column)), &v))
            return false;
    }
    return true;
}

QString shown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}

// The first cell of an entry that is no number (the elevation left to "添加"), then a material
// that is not known.
SegmentTextError checkEntry(const SegmentEntry &e, int line, const QStringList &materials)
{
    SegmentTextError error;
    error.line = line;
    for (int column : SegmentColumnsFor(InPaste, false)) {
        const SegmentColumnInfo &c = SegmentColumnOf(column);
        double v = 0;
        if (!c.text && !ParseNumber(entryText(e, column), &v)) {
            error.column = column;
            // The line number is filled in first, then both texts in a single arg call, so a "%2"
            // or "%3" inside the pasted cell stays as typed and is not replaced.
            error.message = QStringLiteral("第%1行 %2：%3 不是数值")
                                .arg(line)
                                .arg(c.header(), shown(entryText(e, column)));
            return error;
        }
    }
    if (!materials.contains(e.material)) {
        error.column = SegmentColumn::Material;
        error.message = QStringLiteral("第%1行 %2：%3 不在管材列表中")
                            .arg(line)
                            .arg(SegmentColumnOf(SegmentColumn::Material).header(), shown(e.material));
    }
    return error;
}
} // namespace

QString SegmentsAsText(const SegmentTable &table, QList<int> rows, bool withResults)
{
    // No selection means all segments; row 0 is left out, and an empty table gives the header line
    // alone.
    if (rows.isEmpty())
        for (int r = 1; r < table.rowCount() && !table.isEmpty(); ++r)
            rows << r;
    // Sorted so that the text follows the table whatever order the rows were selected in; rows is
    // a copy, so the caller's list keeps its order.
    std::sort(rows.begin(), rows.end());
    // The elevation columns go along only for a line that has them.
    const QVector<int> &columns = SegmentColumnsFor(InCopy, table.hasElevations());
    QStringList lines;
    QStringList header;
    for (int c : columns)
        header << cleanCell(SegmentColumnOf(c).header());
    lines << header.join(QLatin1Char('\t'));
    for (int r : rows) {
        QStringList cells;
        // A withheld result still gets its empty field, otherwise the cells after it would move
        // under the wrong headers.
        for (int c : columns)
            cells << (withResults || SegmentColumnOf(c).role != SegmentColumnRole::Result
                          ? cleanCell(table.cell(r, c))
                          : QString());
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

PastedSegments ReadPastedSegments(const QString &textIn, const PasteDefaults &defaults)
{
    QString text = textIn;
    // "\r\n" must go first: replacing the lone "\r" before it would make two line ends of one and
    // put the reported line numbers out.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));

    // Without a header naming them, the columns in order; the elevation is then not pasted.
    QVector<int> at;
    // Gives the field index for each paste column, here 0 to 5 and then -1 for the elevation,
    // which comes last in the list.
    for (int column : SegmentColumnsFor(InPaste, true))
        at << (SegmentColumnOf(column).elevation ? -1 : int(at.size()));
    PastedSegments out;
    int linkAt = -1; // the field of the links, named by the header line
    bool first = true;
    for (int n = 0; n < lines.size(); ++n) {
        // trimmed() strips tabs too, so a row of empty spreadsheet cells is skipped. It still
        // counts in n, which keeps n + 1 the line the user sees.
        if (lines.at(n).trimmed().isEmpty())
            continue;
        QStringList cells = lines.at(n).split(QLatin1Char('\t'));
        for (QString &c : cells)
            c = c.trimmed();
        if (first) {
            first = false;
            linkAt = FindLinkColumn(cells);
            const QVector<int> named = FindPasteColumns(cells, HeaderSpelling::Exact);
            const QVector<int> &columns = SegmentColumnsFor(InPaste, true);
            // Columns are read by name only if all but the elevation are named. A header naming
            // just some of them is skipped below, and the fields are then taken in order, though
            // linkAt still holds.
            bool all = true;
            for (qsizetype k = 0; k < columns.size(); ++k)
                all = all && (named.at(k) >= 0 || SegmentColumnOf(columns.at(k)).elevation);
            if (all) {
                at = named;
                continue;
            }
            if (headerLine(cells, at))
                continue;
            linkAt = -1; // a segment, not a header
        }
        const SegmentEntry e =
            SegmentEntryFromColumns(PasteColumnFields(cells, at), defaults.material, defaults.slope);
        out.error = checkEntry(e, n + 1, defaults.materials);
        if (out.error.isSet()) {
            out.entries.clear();
            return out;
        }
        int link = SegmentLink::Next;
        if (linkAt >= 0 && !ParseSegmentLink(cells.value(linkAt), link)) {
            out.error.line = n + 1;
            out.error.message = QStringLiteral("第%1行 %2：%3 有误")
                                    .arg(n + 1)
                                    .arg(SegmentLinkHeader(), shown(cells.value(linkAt)));
            out.entries.clear();
            return out;
        }
        out.entries.append({n + 1, e, link});
    }
    return out;
}

SegmentTextError AddPastedSegments(SegmentTable &table, QVector<PastedSegment> entries, int &lastRow)
{
    // All work is done on a copy that replaces the table at the end, so returning early on a fault
    // leaves both table and lastRow untouched.
    SegmentTable pasted = table;
    int last = -1;
    QVector<PendingLink> links;
    for (PastedSegment &p : entries) {
        const SegmentEntryResult r = pasted.acceptEntry(SegmentEntryMode::Add, -1, p.entry);
        if (!r.accepted()) {
            SegmentTextError error;
            error.line = p.line;
            // Many columns share SegmentField::None, so it must not count as a match; the error's
            // column then stays -1.
            for (const SegmentColumnInfo &c : SegmentColumns())
                if (c.field == r.failedField && c.field != SegmentField::None)
                    error.column = c.column;
            error.message = QStringLiteral("第%1行 %2数值有误，请检查！")
                                .arg(p.line)
                                .arg(SegmentFieldName(r.failedField));
            return error;
        }
        last = r.row;
        // A link may point to a later line of the text, whose row does not exist yet, so links are
        // collected here and set after the loop.
        links.append({p.line, r.row, p.link});
    }
    try {
        SetCsvLinks(pasted, links);
    } catch (const RlError &e) {
        SegmentTextError error;
        error.line = e.line();
        error.message = e.message();
        return error;
    }
    table = pasted;
    lastRow = last;
    return {};
}
