/*
 * Writes one-sheet xlsx workbooks by hand: a sheet's XML is built as a string, either from an
 * intensity table or from plain text rows, and packSheet adds the fixed package parts around it.
 * The parts are written to a temporary folder, zipped, and returned as bytes. The parts refer to
 * each other by path and by relationship id, and cells refer to styles by position, so a change in
 * one string often needs a matching change in another.
 */
#include "output/IntensityTableXlsx.h"

#include "common/Error.h"
#include "common/NumberText.h"
#include "common/TempFiles.h"
#include "common/ZipFolder.h"
#include "output/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{

// Declares the type of the parts that packSheet writes. A new part under xl/ needs its own
// Override here, since the default for "xml" is just the generic type.
const char *const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

// The entry point of the package: a reader finds the workbook through this relationship. Its
// target is relative to the package root, while those in kWorkbookRels are relative to xl/.
const char *const kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

// The r:id "rId1" has to match the worksheet's Id in kWorkbookRels, which leads from the sheet's
// name to its part.
QString workbookXml(const QString &sheetName)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
        .arg(XmlEscapeText(sheetName));
}

const char *const kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// Style 0 plain, 1 numbers with two decimals ("0.00" is built-in format 2), 2 bold (headers).
const char *const kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"宋体\"/><charset val=\"134\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"宋体\"/><charset val=\"134\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// "A", "B", … "Z", "AA", … for a 0-based column.
QString columnName(int c)
{
    // Letters come out last first, in a base 26 without a zero, hence the shift to 1-based and the
    // c - 1 in each step. For c = 27: 28 gives 27 % 26 = 1, "B", and 27 / 26 = 1 is left, which
    // gives "A" in front, so "AB".
    QString name;
    for (++c; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

void textCell(QString &out, int row, int col, const QString &text, int style = 0)
{
    // An empty text writes no cell at all, which leaves a gap in the sheet.
    if (text.isEmpty())
        return;
    out += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"%3><is><t xml:space=\"preserve\">")
               .arg(columnName(col))
               .arg(row)
               .arg(style ? QStringLiteral(" s=\"%1\"").arg(style) : QString());
    // The text is appended after the arg calls rather than passed through them, so a "%1" inside
    // it stays as it is.
    out += XmlEscapeText(text);
    out += QLatin1String("</t></is></c>");
}

// Style 1 shows two decimals, but the stored value has 17 significant digits, enough to give back
// the same double, so formulas in Excel work with the full value.
void numberCell(QString &out, int row, int col, double value)
{
    out += QStringLiteral("<c r=\"%1%2\" s=\"1\"><v>%3</v></c>")
               .arg(columnName(col))
               .arg(row)
               .arg(QString::number(value, 'g', 17));
}

// Rows are numbered by one counter that startRow raises, so optional rows shift the later ones:
// with a common formula the header is row 3 and the durations begin at row 4, without one they are
// rows 2 and 3. The caller of startRow closes the row element itself.
QString sheetXml(const IntensityTable &table, IntensityUnit unit)
{
    QString rows;
    int row = 0;
    auto startRow = [&] {
        ++row;
        rows += QStringLiteral("<row r=\"%1\">").arg(row);
    };
    startRow();
    textCell(rows, row, 0, table.caption(unit), 2);
    rows += QLatin1String("</row>");
    const QString formula = table.commonFormula();
    if (!formula.isEmpty()) {
        startRow();
        textCell(rows, row, 0, QStringLiteral("公式：") + formula);
        rows += QLatin1String("</row>");
    }
    startRow();
    textCell(rows, row, 0, IntensityTable::cornerHeader(), 2);
    for (int c = 0; c < table.periods.size(); ++c)
        textCell(rows, row, c + 1, IntensityTable::periodHeader(table.periods.at(c)), 2);
    rows += QLatin1String("</row>");
    for (int r = 0; r < table.durations.size(); ++r) {
        startRow();
        // Durations are numbers in the bold style 2, not style 1, so 5 shows as 5 and not as 5.00.
        rows += QStringLiteral("<c r=\"A%1\" s=\"2\"><v>%2</v></c>")
                    .arg(row)
                    .arg(QString::number(table.durations.at(r), 'g', 17));
        // A missing value is skipped, yet the later cells keep their places because each cell
        // carries its own reference.
        for (int c = 0; c < table.periods.size(); ++c)
            if (table.hasValue(r, c))
                numberCell(rows, row, c + 1, IntensityIn(table.at(r, c), unit));
        rows += QLatin1String("</row>");
    }
    // Raising the counter without writing a row element is enough for a blank row, as the format
    // allows gaps in row numbers.
    const QStringList notes = table.notes();
    if (!notes.isEmpty())
        ++row; // a blank row before the notes
    for (const QString &note : notes) {
        startRow();
        textCell(rows, row, 0, QStringLiteral("注：") + note);
        rows += QLatin1String("</row>");
    }
    // The second column range starts at 2, so its max is held at 2 or more even when there are no
    // periods; three periods give 4. The rows are the last argument, so percent signs in cell
    // texts are not taken as placeholders.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<cols><col min=\"1\" max=\"1\" width=\"10\" customWidth=\"1\"/>"
                          "<col min=\"2\" max=\"%1\" width=\"11\" customWidth=\"1\"/></cols>"
                          "<sheetData>%2</sheetData></worksheet>")
        .arg(qMax(2, int(table.periods.size()) + 1))
        .arg(rows);
}

void writePart(const QDir &dir, const QString &name, const QString &text)
{
    // Part names hold subfolders such as "xl/worksheets", which do not exist yet in the fresh
    // temporary folder, so they are made first.
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    // The flush is part of the check because writes are buffered: a full disk may show up just
    // there.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw RlError(
            QStringLiteral("无法写入文件：%1（%2）").arg(QDir::toNativeSeparators(path), f.errorString()));
}

// Rows as text cells, a cell that reads as a number as a number; the header row bold.
QString rowsSheetXml(const QList<QStringList> &rows, int headerRow)
{
    QString xml;
    int columns = 1;
    for (int r = 0; r < rows.size(); ++r) {
        // Sheet rows count from 1 while r and headerRow count from 0: headerRow 3 is sheet row 4.
        const int row = r + 1;
        xml += QStringLiteral("<row r=\"%1\">").arg(row);
        for (int c = 0; c < rows[r].size(); ++c) {
            bool number = false;
            const double value = rows[r][c].toDouble(&number);
            if (number && r != headerRow)
                xml += QStringLiteral("<c r=\"%1%2\"><v>%3</v></c>")
                           .arg(columnName(c))
                           .arg(row)
                           .arg(QString::number(value, 'g', 17));
            else
                textCell(xml, row, c, rows[r][c], r == headerRow || r == 0 ? 2 : 0);
        }
        columns = qMax(columns, int(rows[r].size()));
        xml += QLatin1String("</row>");
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<cols><col min=\"1\" max=\"%1\" width=\"14\" customWidth=\"1\"/></cols>"
                          "<sheetData>%2</sheetData></worksheet>")
        .arg(columns)
        .arg(xml);
}

QByteArray packSheet(const QString &sheetName, const QString &sheet)
{
    // Named after this process, so a later start removes it should this process be killed.
    QTemporaryDir scratch(TempFileTemplate());
    if (!scratch.isValid())
        throw RlError(QStringLiteral("无法创建临时文件夹：%1").arg(scratch.errorString()));
    // Declared after scratch and so destroyed before it: the path is unregistered first, then the
    // folder is removed. Both happen on a throw too, for example from writePart. The returned
    // bytes are made by PackFolder before either runs.
    struct Registration {
        QString path;
        ~Registration() { UnregisterTempPath(path); }
    } registration{scratch.path()};
    RegisterTempPath(scratch.path());
    const QDir dir(scratch.path());
    writePart(dir, QStringLiteral("[Content_Types].xml"), QString::fromUtf8(kContentTypes));
    writePart(dir, QStringLiteral("_rels/.rels"), QString::fromUtf8(kRootRels));
    writePart(dir, QStringLiteral("xl/workbook.xml"), workbookXml(sheetName));
    writePart(dir, QStringLiteral("xl/_rels/workbook.xml.rels"), QString::fromUtf8(kWorkbookRels));
    writePart(dir, QStringLiteral("xl/styles.xml"), QString::fromUtf8(kStyles));
    writePart(dir, QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    return PackFolder(scratch.path());
}

} // namespace

QByteArray BuildIntensityTableXlsx(const IntensityTable &table, IntensityUnit unit)
{
    return packSheet(QStringLiteral("暴雨强度"), sheetXml(table, unit));
}

// headerRow is a 0-based index into rows. Numbers in that row stay text, so a header that reads as
// "5" is not turned into a value.
QByteArray BuildRowsXlsx(const QString &sheetName, const QList<QStringList> &rows, int headerRow)
{
    return packSheet(sheetName, rowsSheetXml(rows, headerRow));
}

// The bytes are complete before WriteExportFile is called, so a failure while building leaves path
// untouched.
void ExportIntensityTableXlsx(const IntensityTable &table, IntensityUnit unit, const QString &path)
{
    WriteExportFile(path, BuildIntensityTableXlsx(table, unit));
}
