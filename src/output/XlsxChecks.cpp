/*
 * Puts design check findings into an unpacked workbook by editing its XML as plain text. Cell
 * texts are worked out per segment, wrapped as inline strings and either placed into a row of the
 * first sheet or gathered into a second sheet. Inline strings keep the shared string table and its
 * counts untouched. Columns are 0-based and sheet rows 1-based throughout, and the letter
 * conversions in both directions must agree. Adding the second sheet also changes three package
 * parts, which have to name it consistently.
 */
#include "output/XlsxChecks.h"

#include "calc/DesignChecks.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/SegmentTable.h"
#include "output/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

// With 0-based columns, the number of segment columns is also the index of the first free one. In
// a network the link column takes this index, and the caller moves the check column one further.
int XlsxCheckColumn(bool elevations)
{
    return int(SegmentColumnsFor(InWorkbook, elevations).size());
}

QString XlsxColumnLetters(int column)
{
    QString letters;
    // Letters are base 26 without a zero, hence the shift by one at each step. Column 29 starts as
    // c = 30: 29 % 26 = 3 gives D, then 29 / 26 = 1 gives A in front, so "AD".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString CheckCellText(const DesignCheckFindings &findings, int segment)
{
    QStringList rules;
    for (const DesignCheckFinding &f : findings)
        if (f.segment == segment && !rules.contains(f.rule))
            rules << f.rule;
    return rules.isEmpty() ? QStringLiteral("✓") : rules.join(QStringLiteral("、"));
}

QStringList CheckCellTexts(const DesignCheckFindings &findings, int segments)
{
    // One slot more than there are segments, so a segment number indexes directly; a negative
    // count still leaves slot 0.
    std::vector<QStringList> rules(size_t(std::max(0, segments)) + 1);
    // Findings outside 1..segments, such as those with no segment, get no cell here but are still
    // listed on the findings sheet. A rule found twice for a segment is named once.
    for (const DesignCheckFinding &f : findings)
        if (f.segment >= 1 && f.segment <= segments && !rules[size_t(f.segment)].contains(f.rule))
            rules[size_t(f.segment)] << f.rule;
    QStringList texts;
    texts.reserve(qsizetype(rules.size()));
    for (const QStringList &r : rules)
        texts << (r.isEmpty() ? QStringLiteral("✓") : r.join(QStringLiteral("、")));
    return texts;
}

QString XlsxInlineCell(int column, int sheetRow, const QString &text, int style)
{
    // The style and the text go in through one two-argument arg call, so a "%1" inside the text is
    // not taken for a placeholder.
    return QStringLiteral("<c r=\"%1%2\"%3 t=\"inlineStr\"><is><t xml:space=\"preserve\">%4</t></is></c>")
        .arg(XlsxColumnLetters(column))
        .arg(sheetRow)
        .arg(style >= 0 ? QStringLiteral(" s=\"%1\"").arg(style) : QString(), XmlEscapeText(text));
}

namespace
{
// The inverse of XlsxColumnLetters: "AD" gives 1 * 26 + 4 = 30, less one is 29.
int columnIndex(const QString &letters)
{
    int c = 0;
    for (QChar ch : letters)
        c = c * 26 + (ch.unicode() - u'A' + 1);
    return c - 1;
}

QString readPart(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RlError(
            QStringLiteral("无法读取文件：%1（%2）").arg(QDir::toNativeSeparators(path), f.errorString()));
    return QString::fromUtf8(f.readAll());
}

void writePart(const QString &path, const QString &text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    // QFile buffers its writes, so a full disk may show only at the flush; the size compared is in
    // bytes, not characters.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw RlError(
            QStringLiteral("无法写入文件：%1（%2）").arg(QDir::toNativeSeparators(path), f.errorString()));
}

void insertBefore(QString &text, const QString &marker, const QString &what, const QString &part)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        throw RlError(QStringLiteral("表格模板已损坏：%1").arg(part));
    text.insert(at, what);
}
} // namespace

void XlsxPutCell(QString &sheet, int sheetRow, int column, const QString &cell)
{
    // The closing quote belongs to the search text, otherwise row 1 would also match row 13.
    const QString open = QStringLiteral("<row r=\"%1\"").arg(sheetRow);
    const qsizetype rowAt = sheet.indexOf(open);
    if (rowAt < 0)
        return;
    const qsizetype rowEnd = sheet.indexOf(QStringLiteral("</row>"), rowAt);
    if (rowEnd < 0)
        return;
    // The lazy attribute part lets "/>" match first; a greedy one would swallow the slash of an
    // empty cell and run on to the next cell's end tag.
    static const QRegularExpression cellRe(QStringLiteral("<c r=\"([A-Z]+)\\d+\"[^>]*?(/>|>.*?</c>)"));
    QRegularExpressionMatchIterator it = cellRe.globalMatch(sheet, rowAt);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The search runs over the whole remaining sheet, so matches past this row's end must stop
        // it.
        if (m.capturedStart() >= rowEnd)
            break;
        const int c = columnIndex(m.captured(1));
        if (c == column) {
            sheet.replace(m.capturedStart(), m.capturedLength(), cell);
            return;
        }
        // Relies on the row's cells already standing in column order: the first one further right
        // marks the place to insert.
        if (c > column) {
            sheet.insert(m.capturedStart(), cell);
            return;
        }
    }
    // No cell at or beyond the column, so it becomes the row's last; the sheet is still unchanged
    // here, which keeps rowEnd valid.
    sheet.insert(rowEnd, cell);
}

// Call once per unpacked folder, before packing: a second call would register the same sheet
// again. A missing marker throws after some parts are already written, so the folder must then be
// discarded.
void AddChecksSheet(const QString &folder, const DesignCheckFindings &findings)
{
    const QDir dir(folder);
    QString rows;
    int r = 1;
    auto row = [&](const QStringList &cells) {
        rows += QStringLiteral("<row r=\"%1\">").arg(r);
        for (int c = 0; c < cells.size(); ++c)
            rows += XlsxInlineCell(c, r, cells[c]);
        rows += QStringLiteral("</row>");
        ++r;
    };
    row({QStringLiteral("管段"), QStringLiteral("规则"), QStringLiteral("条文"), QStringLiteral("数值"),
         QStringLiteral("限值"), QStringLiteral("说明")});
    for (const DesignCheckFinding &f : findings)
        row({f.segment > 0 ? QString::number(f.segment) : QString(), f.rule, f.clause, FormatGeneral(f.value),
             FormatGeneral(f.limit), DesignCheckLine(f)});
    writePart(dir.filePath(QStringLiteral("xl/worksheets/sheet2.xml")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<cols><col min=\"1\" max=\"1\" width=\"8\" customWidth=\"1\"/>"
                             "<col min=\"2\" max=\"2\" width=\"12\" customWidth=\"1\"/>"
                             "<col min=\"3\" max=\"3\" width=\"24\" customWidth=\"1\"/>"
                             "<col min=\"4\" max=\"5\" width=\"9\" customWidth=\"1\"/>"
                             "<col min=\"6\" max=\"6\" width=\"100\" customWidth=\"1\"/></cols>"
                             "<sheetData>") +
                  rows + QStringLiteral("</sheetData></worksheet>"));

    const QString workbookPath = dir.filePath(QStringLiteral("xl/workbook.xml"));
    QString workbook = readPart(workbookPath);
    // The r:id here must equal the Id of the relationship added below, which leads to the sheet's
    // file.
    insertBefore(workbook, QStringLiteral("</sheets>"),
                 QStringLiteral("<sheet name=\"校核结果\" sheetId=\"2\" r:id=\"rIdChecks\"/>"),
                 QStringLiteral("workbook.xml"));
    writePart(workbookPath, workbook);

    const QString relsPath = dir.filePath(QStringLiteral("xl/_rels/workbook.xml.rels"));
    QString rels = readPart(relsPath);
    insertBefore(rels, QStringLiteral("</Relationships>"),
                 QStringLiteral("<Relationship Id=\"rIdChecks\" "
                                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                "worksheet\" Target=\"worksheets/sheet2.xml\"/>"),
                 QStringLiteral("workbook.xml.rels"));
    writePart(relsPath, rels);

    const QString typesPath = dir.filePath(QStringLiteral("[Content_Types].xml"));
    QString types = readPart(typesPath);
    insertBefore(types, QStringLiteral("</Types>"),
                 QStringLiteral("<Override PartName=\"/xl/worksheets/sheet2.xml\" "
                                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                                "worksheet+xml\"/>"),
                 QStringLiteral("[Content_Types].xml"));
    writePart(typesPath, types);
}
