/*
 * Builds the return period comparison as a workbook on top of the calculation book template. The
 * template is unpacked into a temporary folder, its sheet and shared strings are replaced, a
 * highlight style is added, the workbook part is adjusted to the new sheet, and the folder is
 * zipped again. Edits to the template's XML are plain text replacements that throw when the
 * expected text is absent, so the template and the search strings here have to change together.
 */
#include "output/MultiPeriodXlsx.h"

#include "common/Error.h"
#include "common/NumberText.h"
#include "common/TempFiles.h"
#include "common/ZipFolder.h"
#include "detail/MultiPeriod.h"
#include "output/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

QString MultiPeriodXlsxProposedName(const QString &province, const QString &city)
{
    return QStringLiteral("%1-%2 多重现期对比.xlsx").arg(province, city);
}

namespace
{

QString readPart(const QDir &dir, const QString &name)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        throw RlError(QStringLiteral("表格模板已损坏：缺少 %1").arg(name));
    return QString::fromUtf8(f.readAll());
}

void writePart(const QDir &dir, const QString &name, const QString &text)
{
    // Unlike a part written into an empty folder, these go where the unpacked template already has
    // its folders, so none are created; an existing part is overwritten.
    QFile f(dir.filePath(name));
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw RlError(QStringLiteral("无法写入文件：%1（%2）")
                          .arg(QDir::toNativeSeparators(dir.filePath(name)), f.errorString()));
}

// Replaces the one occurrence of what; a template without it is damaged.
void replaceOnce(QString &text, const QString &what, const QString &with, const QString &part)
{
    // Replaces by position, so just the first match changes and a later equal text stays.
    const qsizetype at = text.indexOf(what);
    if (at < 0)
        throw RlError(QStringLiteral("表格模板已损坏：%1").arg(part));
    text.replace(at, what.size(), with);
}

QString columnName(int c)
{
    // The column is 0-based: 0 gives "A", 25 "Z" and 26 "AA".
    QString name;
    for (++c; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// A style of -1 leaves out the s attribute, whereas 0 would be written. Style and text go into one
// arg call, which fills both at once, so a "%1" in the text is not replaced.
QString textCell(int row, int col, const QString &text, int style = -1)
{
    return QStringLiteral("<c r=\"%1%2\"%3 t=\"inlineStr\"><is><t xml:space=\"preserve\">%4</t></is></c>")
        .arg(columnName(col))
        .arg(row)
        .arg(style >= 0 ? QStringLiteral(" s=\"%1\"").arg(style) : QString(), XmlEscapeText(text));
}

// The parse is just a test: the cell holds the table's own digits, not the parsed value, so it
// matches what the other outputs show. Empty or non-numeric text falls back to a text cell.
QString numberCell(int row, int col, const QString &text)
{
    double v = 0;
    if (text.isEmpty() || !ParseNumber(text, &v))
        return textCell(row, col, text);
    return QStringLiteral("<c r=\"%1%2\"><v>%3</v></c>")
        .arg(columnName(col))
        .arg(row)
        .arg(XmlEscapeText(text));
}

} // namespace

QByteArray BuildMultiPeriodXlsx(const MultiPeriodResult &result, const DetailExportInfo &info)
{
    if (result.segments.isEmpty())
        throw RlError(QStringLiteral("没有计算结果可以输出！"));
    QTemporaryDir scratch(TempFileTemplate());
    if (!scratch.isValid())
        throw RlError(QStringLiteral("无法创建临时文件夹：%1").arg(scratch.errorString()));
    // Destroyed before scratch, as it is declared later, so the path is unregistered and then the
    // folder goes, also when a step below throws.
    struct Registration {
        QString path;
        ~Registration() { UnregisterTempPath(path); }
    } registration{scratch.path()};
    RegisterTempPath(scratch.path());
    const QDir dir(scratch.path());
    UnpackZip(CalcBookTemplate(), scratch.path());

    // The template's own sheet and its strings give way to the comparison.
    for (const QString &rowPart :
         {QStringLiteral("xl/Row_sharedStrings.xml"), QStringLiteral("xl/worksheets/Row_sheet1.xml")})
        QFile::remove(dir.filePath(rowPart));
    // The cells written below carry their text inline, so the list of shared strings can be empty.
    writePart(dir, QStringLiteral("xl/sharedStrings.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "count=\"0\" uniqueCount=\"0\"/>"));

    // One more fill and cell format: the highlight of a diameter that differs.
    QString styles = readPart(dir, QStringLiteral("xl/styles.xml"));
    // The patterns match when count is the tag's sole attribute; a template that writes these tags
    // otherwise is reported as damaged.
    const QRegularExpression fillsCount(QStringLiteral("<fills count=\"(\\d+)\">"));
    const QRegularExpression xfsCount(QStringLiteral("<cellXfs count=\"(\\d+)\">"));
    const QRegularExpressionMatch fills = fillsCount.match(styles);
    const QRegularExpressionMatch xfs = xfsCount.match(styles);
    if (!fills.hasMatch() || !xfs.hasMatch())
        throw RlError(QStringLiteral("表格模板已损坏：xl/styles.xml"));
    // Ids are positions counted from 0, so the old count is the id of the entry appended at the
    // end. With 2 fills the new one gets id 2 and the count becomes 3; cell formats work the same
    // way. This holds as long as the template's counts agree with its real entries.
    const int fillId = fills.captured(1).toInt();
    const int highlight = xfs.captured(1).toInt();
    replaceOnce(styles, fills.captured(0), QStringLiteral("<fills count=\"%1\">").arg(fillId + 1),
                QStringLiteral("xl/styles.xml"));
    replaceOnce(styles, QStringLiteral("</fills>"),
                QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/>"
                               "<bgColor indexed=\"64\"/></patternFill></fill></fills>"),
                QStringLiteral("xl/styles.xml"));
    replaceOnce(styles, xfs.captured(0), QStringLiteral("<cellXfs count=\"%1\">").arg(highlight + 1),
                QStringLiteral("xl/styles.xml"));
    // The new format points at the fill added above through fillId, and its own position,
    // highlight, is what the differing cells use as their style.
    replaceOnce(
        styles, QStringLiteral("</cellXfs>"),
        QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"%1\" borderId=\"0\" applyFill=\"1\"/>"
                       "</cellXfs>")
            .arg(fillId),
        QStringLiteral("xl/styles.xml"));
    writePart(dir, QStringLiteral("xl/styles.xml"), styles);

    const TextTable table = result.sheetTable();
    QString rows;
    int r = 1;
    rows += QStringLiteral("<row r=\"1\">") + textCell(r, 0, table.title) + QStringLiteral("</row>");
    r = 2;
    rows += QStringLiteral("<row r=\"2\">") +
            textCell(r, 0,
                     QStringLiteral("地区：%1-%2    暴雨强度公式：%3    默认管材：%4")
                         .arg(info.province, info.city, result.formulasText(), info.defaultMaterial)) +
            QStringLiteral("</row>");
    // Row 3 is left out and so stays blank between the description and the header.
    r = 4;
    rows += QStringLiteral("<row r=\"4\">");
    for (qsizetype c = 0; c < table.headers.size(); ++c)
        rows += textCell(r, int(c), table.headers.at(c));
    rows += QStringLiteral("</row>");
    // r still holds the header's row, so the first segment lands in row 5. A period p takes
    // columns 1 + 2p for the number and 2 + 2p for the diameter, which stays text. value() gives
    // an empty string when a row is too short, instead of failing.
    for (qsizetype s = 0; s < table.rows.size(); ++s) {
        ++r;
        const QStringList &cells = table.rows.at(s);
        rows += QStringLiteral("<row r=\"%1\">").arg(r);
        rows += textCell(r, 0, cells.value(0));
        for (int p = 0; p < result.periods.size(); ++p) {
            rows += numberCell(r, 1 + 2 * p, cells.value(1 + 2 * p));
            rows += textCell(r, 2 + 2 * p, cells.value(2 + 2 * p),
                             result.differsFromFirst(int(s), p) ? highlight : -1);
        }
        rows += QStringLiteral("</row>");
    }
    // With 3 segments the last row is 4 + 3 = 7, and five headers end at column "E", so the range
    // is A1:E7. It is used for the sheet's dimension and again in the workbook part.
    const int lastRow = r;
    const QString lastColumn = columnName(int(table.headers.size()) - 1);
    writePart(
        dir, QStringLiteral("xl/worksheets/sheet1.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<dimension ref=\"A1:%1%2\"/><cols><col min=\"1\" max=\"1\" width=\"12\" "
                       "customWidth=\"1\"/><col min=\"2\" max=\"%3\" width=\"16\" customWidth=\"1\"/></cols>"
                       "<sheetData>%4</sheetData></worksheet>")
            .arg(lastColumn)
            .arg(lastRow)
            .arg(table.headers.size())
            .arg(rows));

    // The template's range names its sheet and its size, so both the range and the sheet's name
    // are changed; renaming the sheet alone would leave the range pointing at a sheet that is
    // gone.
    QString workbook = readPart(dir, QStringLiteral("xl/workbook.xml"));
    replaceOnce(workbook, QStringLiteral("Sheet1!$A$1:$S$13"),
                QStringLiteral("'多重现期对比'!$A$1:$%1$%2").arg(lastColumn).arg(lastRow),
                QStringLiteral("xl/workbook.xml"));
    replaceOnce(workbook, QStringLiteral("<sheet name=\"Sheet1\""),
                QStringLiteral("<sheet name=\"多重现期对比\""), QStringLiteral("xl/workbook.xml"));
    writePart(dir, QStringLiteral("xl/workbook.xml"), workbook);
    return PackFolder(scratch.path());
}

// The returned string and the notice both come from WriteWorkbookFile; notice is passed through
// unread.
QString ExportMultiPeriodXlsx(const MultiPeriodResult &result, const DetailExportInfo &info,
                              const QString &path, QString *notice)
{
    // Built whole before anything is written.
    return WriteWorkbookFile(BuildMultiPeriodXlsx(result, info), path, notice);
}
