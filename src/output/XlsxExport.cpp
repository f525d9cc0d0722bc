#include "output/XlsxExport.h"

#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "common/SaveFile.h"
#include "common/TempFiles.h"
#include "common/Trash.h"
#include "common/ZipFolder.h"
#include "detail/DetailCalc.h"
#include "detail/SegmentFormulas.h"
#include "detail/SegmentLinks.h"
#include "detail/SegmentTable.h"
#include "output/XlsxChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <unistd.h>
#endif

QByteArray CalcBookTemplate()
{
    QFile f(QStringLiteral(":/CALCBOOK"));
    if (!f.open(QIODevice::ReadOnly))
        throw RlError(QStringLiteral("程序中缺少表格模板 CALCBOOK"));
    return f.readAll();
}

QString DetailXlsxProposedName(const QString &province, const QString &city)
{
    return QStringLiteral("%1-%2 室外详算结果.xlsx").arg(province, city);
}

QString DetailXlsxFileName(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    QString base = chosen;
    if (!suffix.isEmpty() && !info.completeBaseName().isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".xlsx");
}

QString XmlEscapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '&')
            out += QLatin1String("&amp;");
        else if (u == '<')
            out += QLatin1String("&lt;");
        else if (u == '>')
            out += QLatin1String("&gt;");
        else if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue; // no XML 1.0 form exists for these
        else if (u == 0xFFFE || u == 0xFFFF)
            continue;
        else
            out += c;
    }
    return out;
}

static QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RlError(
            QStringLiteral("无法读取文件：%1（%2）").arg(QDir::toNativeSeparators(path), f.errorString()));
    return QString::fromUtf8(f.readAll());
}

static void writeUtf8(const QString &path, const QString &text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw RlError(
            QStringLiteral("无法写入文件：%1（%2）").arg(QDir::toNativeSeparators(path), f.errorString()));
}

namespace
{

// A part of the workbook written in pieces: the text gathered, then written as UTF-8 a piece at
// a time, so that a long sheet is never held whole.
class PartWriter
{
  public:
    explicit PartWriter(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail();
        m_text.reserve(kPiece + 4096);
    }
    QString &text() { return m_text; }
    // Writes what has gathered once it is a piece.
    void flushIfFull()
    {
        if (m_text.size() >= kPiece)
            writeOut();
    }
    void finish()
    {
        writeOut();
        if (!m_file.flush())
            fail();
        m_file.close();
    }

  private:
    static constexpr qsizetype kPiece = 1 << 19;
    void writeOut()
    {
        const QByteArray bytes = m_text.toUtf8();
        if (m_file.write(bytes) != bytes.size())
            fail();
        m_text.resize(0); // keeps the room for the next piece
    }
    [[noreturn]] void fail()
    {
        throw RlError(QStringLiteral("无法写入文件：%1（%2）")
                          .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    }
    QFile m_file;
    QString m_text;
};

// The template's text before and after its marker (the marker itself dropped).
std::pair<QString, QString> splitAtMarker(const QString &text, const QString &marker, const QString &part)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        throw RlError(QStringLiteral("表格模板已损坏：%1").arg(part));
    return {text.left(at), text.mid(at + marker.size())};
}

} // namespace

static void removeFile(const QString &path)
{
    if (!QFile::remove(path))
        throw RlError(QStringLiteral("无法删除文件：%1").arg(QDir::toNativeSeparators(path)));
}

namespace
{

// What the template fixes: its shared strings before the segments' ones, and the sheet row of
// the table's header (segment row r goes into sheet row kHeaderRow + r).
constexpr int kTemplateStrings = 30;
constexpr int kHeaderRow = 13;

// The workbook's columns of the segment table: the data columns the template places, then the
// elevation columns of a line that has them. The k-th of them is sheet column k.
const QVector<int> &workbookColumns(bool elevations)
{
    return SegmentColumnsFor(InWorkbook, elevations);
}

// The text columns among the data columns: each segment row puts their texts into the shared
// strings, in this order.
const QVector<int> &sharedStringColumns()
{
    static const QVector<int> columns = [] {
        QVector<int> c;
        for (int column : workbookColumns(false))
            if (SegmentColumnOf(column).text)
                c << column;
        return c;
    }();
    return columns;
}

[[noreturn]] void brokenTemplate(const QString &part)
{
    throw RlError(QStringLiteral("表格模板已损坏：%1").arg(part));
}

// The sheet row template cut once at its markers, so that each segment row is written by
// appending pieces instead of searching the template for every column. Every data column of the
// workbook has its marker: a text column its shared string, another its value.
class SheetRowTemplate
{
  public:
    explicit SheetRowTemplate(const QString &text)
    {
        static const QRegularExpression marker(QStringLiteral("<!--(.*?)-->"));
        const QVector<int> &strings = sharedStringColumns();
        QVector<int> placed;
        qsizetype at = 0;
        QRegularExpressionMatchIterator it = marker.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            m_pieces.push_back({Piece::Literal, 0, text.mid(at, m.capturedStart() - at)});
            at = m.capturedEnd();
            const QString name = m.captured(1);
            if (name == QLatin1String("id13+1")) {
                m_pieces.push_back({Piece::RowNumber, 0, {}});
                continue;
            }
            if (name.startsWith(QStringLiteral("字符串编号29+"))) {
                const int k = name.mid(8).toInt();
                if (k < 1 || k > strings.size())
                    brokenTemplate(QStringLiteral("未知的标记 %1").arg(m.captured(0)));
                m_pieces.push_back({Piece::StringIndex, k, {}});
                placed << strings.at(k - 1);
                continue;
            }
            bool ok = false;
            const int c = name.toInt(&ok) - 1; // marker c+1 holds table column c
            if (!ok || !workbookColumns(false).contains(c) || strings.contains(c))
                brokenTemplate(QStringLiteral("未知的标记 %1").arg(m.captured(0)));
            // A value element around the marker is written by the piece itself, so that an
            // empty cell gets none and a text cell becomes an inline string.
            QString &before = m_pieces.back().text;
            const bool inValue =
                before.endsWith(QLatin1String("><v>")) && text.mid(at, 4) == QLatin1String("</v>");
            if (inValue) {
                before.chop(4);
                at += 4;
            }
            m_pieces.push_back({inValue ? Piece::ValueCell : Piece::Text, c, {}});
            placed << c;
        }
        m_pieces.push_back({Piece::Literal, 0, text.mid(at)});
        for (int c : workbookColumns(false))
            if (!placed.contains(c))
                brokenTemplate(QStringLiteral("Row_sheet1.xml"));
    }

    void append(QString &out, const SegmentTable &table, int r) const
    {
        const int perRow = int(sharedStringColumns().size());
        for (const Piece &p : m_pieces) {
            switch (p.kind) {
            case Piece::Literal:
                out += p.text;
                break;
            case Piece::RowNumber:
                out += QString::number(r + kHeaderRow);
                break;
            case Piece::StringIndex:
                out += QString::number(kTemplateStrings - 1 + perRow * (r - 1) + p.value);
                break;
            case Piece::Text:
                out += XmlEscapeText(table.cell(r, p.value));
                break;
            case Piece::ValueCell:
                appendValue(out, table, r, p.value, {});
                break;
            }
        }
    }

    // The rest of a value cell (after its reference and style): blank, a number, or text.
    // close ends the cell (empty: the template's own end follows).
    static void appendValue(QString &out, const SegmentTable &table, int r, int column, QLatin1String close)
    {
        double number = 0;
        if (table.isBlank(r, column)) {
            out += close.isEmpty() ? QLatin1String(">") : QLatin1String("/>"); // a blank cell with its format
            return;
        }
        if (table.number(r, column, number)) {
            // A number's text is digits, a sign, a point and an exponent: nothing to escape.
            out += QLatin1String("><v>");
            out += table.cell(r, column).trimmed();
            out += QLatin1String("</v>");
        } else {
            // No number (a hand-edited file): a numeric value holding text would make the
            // workbook unreadable, so it goes in as text.
            out += QLatin1String(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
            out += XmlEscapeText(table.cell(r, column));
            out += QLatin1String("</t></is>");
        }
        out += close;
    }

  private:
    struct Piece {
        enum Kind { Literal, RowNumber, StringIndex, Text, ValueCell } kind;
        int value; // StringIndex: the text column, from 1; Text, ValueCell: table column
        QString text;
    };
    std::vector<Piece> m_pieces;
};

// The elevation columns of a line that has them: after the data columns in the header row and
// in each segment row, as inline strings and numbers so the shared strings stay as the template
// counts them.
QString elevationHeaderCells()
{
    const QVector<int> &all = workbookColumns(true);
    QString out;
    for (qsizetype k = workbookColumns(false).size(); k < all.size(); ++k)
        out += QStringLiteral("<c r=\"%1%2\" s=\"21\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                   .arg(XlsxColumnLetters(int(k)))
                   .arg(kHeaderRow)
                   .arg(XmlEscapeText(SegmentColumnOf(all.at(k)).header()));
    return out;
}

void appendElevationCells(QString &out, const SegmentTable &table, int r)
{
    const QVector<int> &all = workbookColumns(true);
    const QString sheetRow = QString::number(r + kHeaderRow);
    for (qsizetype k = workbookColumns(false).size(); k < all.size(); ++k) {
        out += QLatin1String("<c r=\"");
        out += XlsxColumnLetters(int(k));
        out += sheetRow;
        out += QLatin1String("\" s=\"25\"");
        SheetRowTemplate::appendValue(out, table, r, all.at(k), QLatin1String("</c>"));
    }
}

// The template's sheet widened to the elevation columns: the rows' spans, the header cells and
// the columns' widths. The template spans the data columns.
void widenForElevations(QString &sheet, QString &sheetRow, bool levels)
{
    const QString spans = QStringLiteral("spans=\"1:%1\"");
    const qsizetype data = workbookColumns(false).size();
    const qsizetype all = workbookColumns(true).size();
    if (!sheetRow.contains(spans.arg(data)))
        brokenTemplate(QStringLiteral("Row_sheet1.xml"));
    if (!levels)
        return;
    sheetRow.replace(spans.arg(data), spans.arg(all));
    const QString blankHeader =
        QStringLiteral("<c r=\"T13\" s=\"32\"/><c r=\"U13\" s=\"32\"/><c r=\"AB13\" s=\"33\"/>");
    if (!sheet.contains(blankHeader))
        brokenTemplate(QStringLiteral("sheet1.xml"));
    sheet.replace(blankHeader, elevationHeaderCells());
    sheet.replace(
        QStringLiteral("<col min=\"20\" max=\"20\" width=\"9.125\" style=\"6\" customWidth=\"1\"/><col "
                       "min=\"21\" max=\"21\" width=\"10.5\" style=\"6\" customWidth=\"1\"/>"),
        QStringLiteral("<col min=\"%1\" max=\"%2\" width=\"10.5\" style=\"6\" customWidth=\"1\"/>")
            .arg(data + 1)
            .arg(all));
}

// The column of "校核": after the segment columns, and after "汇入管段" in a network.
int workbookCheckColumn(const SegmentTable &table)
{
    return XlsxCheckColumn(table.hasElevations()) + (table.hasLinks() ? 1 : 0);
}

// The column of each segment's formula letter: after "校核" when there is one, else where it would be.
int WorkbookFormulaColumn(const SegmentTable &table, const DetailExportInfo &info,
                          const QVector<FormulaUse> &uses)
{
    const int checkColumn = workbookCheckColumn(table);
    const bool checked = info.checks && !info.checks->empty();
    return uses.size() > 1 && checked ? checkColumn + 1 : checkColumn;
}

// The shared strings: the template's own with their markers filled, then the texts of each
// segment row.
void writeSharedStrings(const QDir &dir, const SegmentTable &table, const DetailExportInfo &info,
                        const QVector<FormulaUse> &uses)
{
    const int n = table.rowCount() - 1;
    const QString sstPath = dir.filePath(QStringLiteral("xl/sharedStrings.xml"));
    const QString sstRowPath = dir.filePath(QStringLiteral("xl/Row_sharedStrings.xml"));
    QString sst = readUtf8(sstPath);
    const QString sstRow = readUtf8(sstRowPath);
    const QVector<int> &columns = sharedStringColumns();
    sst.replace(QStringLiteral("<!--字符串数量30+1-->"),
                QString::number(columns.size() * n + kTemplateStrings));
    // The return period the calculation used last: the last segment's.
    double lastP = 0;
    sst.replace(QStringLiteral("<!--重现期-->"),
                XmlEscapeText(table.number(n, SegmentColumn::ReturnPeriod, lastP)
                                  ? FormatGeneral(lastP)
                                  : table.cell(n, SegmentColumn::ReturnPeriod).trimmed()));
    sst.replace(QStringLiteral("<!--t1-->"), XmlEscapeText(info.t1));
    sst.replace(QStringLiteral("<!--圆管最大直径-->"), XmlEscapeText(info.maxDiameter));
    sst.replace(QStringLiteral("<!--暴雨强度公式-->"), XmlEscapeText(WorkbookFormulaText(uses)));
    sst.replace(QStringLiteral("<!--地区-->"),
                XmlEscapeText(QStringLiteral("%1-%2   ").arg(info.province, info.city)));
    sst.replace(QStringLiteral("<!--默认管材-->"), XmlEscapeText(info.defaultMaterial));
    sst.replace(QStringLiteral("<!--数据库日期-->"), XmlEscapeText(info.catalogueDate));
    // The title block as the template lays it out: what is entered fills its blank (the date
    // 编制日期, the designer 计算人, the checker 复核), what is not stays a blank to write on; a
    // project name entered goes in front of it.
    const QString line = QStringLiteral("____________");
    auto entered = [](const QString &text, const QString &blank) {
        return XmlEscapeText(text.trimmed().isEmpty() ? blank : text.trimmed());
    };
    const QString project = info.sheet.project.trimmed();
    sst.replace(QStringLiteral("<!--工程名称-->"),
                project.isEmpty()
                    ? QString()
                    : QStringLiteral("<r><rPr><sz val=\"11\"/><rFont val=\"宋体\"/><charset "
                                     "val=\"134\"/></rPr><t xml:space=\"preserve\">工程名称:%1    "
                                     "</t></r>")
                          .arg(XmlEscapeText(project)));
    sst.replace(QStringLiteral("<!--编制日期-->"),
                QLatin1Char(':') + entered(info.sheet.date, QStringLiteral("    年  月")));
    sst.replace(QStringLiteral("<!--计算人-->"), entered(info.sheet.designer, line));
    sst.replace(QStringLiteral("<!--复核-->"), entered(info.sheet.checker, line));
    const auto [head, tail] =
        splitAtMarker(sstRow, QStringLiteral("<!--文字-->"), QStringLiteral("Row_sharedStrings.xml"));
    const auto [before, after] =
        splitAtMarker(sst, QStringLiteral("<!--Row_sharedStrings-->"), QStringLiteral("sharedStrings.xml"));
    PartWriter part(sstPath);
    QString &rows = part.text();
    rows += before;
    for (int r = 1; r <= n; ++r) {
        for (int c : columns) {
            rows += head;
            rows += XmlEscapeText(table.cell(r, c));
            rows += tail;
        }
        part.flushIfFull();
    }
    rows += after;
    part.finish();
    removeFile(sstRowPath);
}

// The segment sheet: one row per segment after the header row, "校核" after the last column
// when the export carries findings, the formulas the segments used below the table when
// several. Returns the sheet's last row.
int writeSegmentSheet(const QDir &dir, const SegmentTable &table, const DetailExportInfo &info,
                      const QVector<FormulaUse> &uses)
{
    const int n = table.rowCount() - 1;
    const QString sheetPath = dir.filePath(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString sheetRowPath = dir.filePath(QStringLiteral("xl/worksheets/Row_sheet1.xml"));
    QString sheet = readUtf8(sheetPath);
    QString sheetRow = readUtf8(sheetRowPath);
    const bool levels = table.hasElevations();
    widenForElevations(sheet, sheetRow, levels);
    const int checkColumn = workbookCheckColumn(table);
    const bool checked = info.checks && !info.checks->empty();
    // A network names after the segment columns where each segment flows.
    const QStringList downstream = table.hasLinks() ? SegmentDownstreamNames(table) : QStringList();
    const int linkColumn = XlsxCheckColumn(levels);
    if (!downstream.isEmpty())
        XlsxPutCell(sheet, kHeaderRow, linkColumn,
                    XlsxInlineCell(linkColumn, kHeaderRow, SegmentLinkHeader(), 19));
    if (checked)
        XlsxPutCell(sheet, kHeaderRow, checkColumn,
                    XlsxInlineCell(checkColumn, kHeaderRow, QStringLiteral("校核"), 19));
    const QStringList checkTexts = checked ? CheckCellTexts(*info.checks, n) : QStringList();
    // With several formulas each segment names its own by the legend's letter, after the last column.
    const QStringList letters =
        uses.size() > 1 ? SegmentFormulaLetters(info.segmentFormulas, uses) : QStringList();
    const int formulaColumn = WorkbookFormulaColumn(table, info, uses);
    if (!letters.isEmpty())
        XlsxPutCell(sheet, kHeaderRow, formulaColumn,
                    XlsxInlineCell(formulaColumn, kHeaderRow, QStringLiteral("公式"), 19));
    const auto [before, after] =
        splitAtMarker(sheet, QStringLiteral("<!--Row_sheet1-->"), QStringLiteral("sheet1.xml"));
    const SheetRowTemplate rowTemplate(sheetRow);
    PartWriter part(sheetPath);
    QString &rows = part.text();
    rows += before;
    for (int r = 1; r <= n; ++r) {
        const qsizetype rowStart = rows.size();
        rowTemplate.append(rows, table, r);
        if (levels && rows.endsWith(QLatin1String("</row>"))) {
            rows.chop(6);
            appendElevationCells(rows, table, r);
            rows += QLatin1String("</row>");
        }
        if (!downstream.isEmpty()) {
            const qsizetype end = rows.lastIndexOf(QStringLiteral("</row>"));
            if (end < rowStart)
                brokenTemplate(QStringLiteral("Row_sheet1.xml"));
            rows.insert(end, XlsxInlineCell(linkColumn, r + kHeaderRow, downstream.at(r - 1)));
        }
        if (checked) { // "校核" after the row's last cell
            const qsizetype end = rows.lastIndexOf(QStringLiteral("</row>"));
            if (end < rowStart)
                brokenTemplate(QStringLiteral("Row_sheet1.xml"));
            rows.insert(end, XlsxInlineCell(checkColumn, r + kHeaderRow, checkTexts.at(r)));
        }
        if (!letters.isEmpty() && r - 1 < letters.size()) { // the formula's letter after the row's last cell
            const qsizetype end = rows.lastIndexOf(QStringLiteral("</row>"));
            if (end < rowStart)
                brokenTemplate(QStringLiteral("Row_sheet1.xml"));
            rows.insert(end, XlsxInlineCell(formulaColumn, r + kHeaderRow, letters.at(r - 1), 22));
        }
        part.flushIfFull();
    }
    // Below the table after a blank row.
    const QStringList useLines = FormulaUseLines(uses);
    for (int k = 0; k < useLines.size(); ++k) {
        const int sheetRowNo = kHeaderRow + n + 2 + k;
        rows += QStringLiteral("<row r=\"%1\"><c r=\"%2\" t=\"inlineStr\"><is><t "
                               "xml:space=\"preserve\">%3</t></is></c></row>")
                    .arg(sheetRowNo)
                    .arg(QStringLiteral("A%1").arg(sheetRowNo), XmlEscapeText(useLines.at(k)));
    }
    rows += after;
    part.finish();
    removeFile(sheetRowPath);
    return useLines.isEmpty() ? kHeaderRow + n : kHeaderRow + n + 1 + int(useLines.size());
}

// The template's print area covers the fixed rows only; a printout must carry the segments too.
void widenPrintArea(const QDir &dir, int lastColumn, int lastRow)
{
    const QString workbookPath = dir.filePath(QStringLiteral("xl/workbook.xml"));
    QString workbook = readUtf8(workbookPath);
    workbook.replace(QStringLiteral("Sheet1!$A$1:$%1$%2")
                         .arg(XlsxColumnLetters(int(workbookColumns(false).size()) - 1))
                         .arg(kHeaderRow),
                     QStringLiteral("Sheet1!$A$1:$%1$%2").arg(XlsxColumnLetters(lastColumn)).arg(lastRow));
    writeUtf8(workbookPath, workbook);
}

} // namespace

QByteArray BuildDetailXlsx(const SegmentTable &table, const DetailExportInfo &info)
{
    if (table.isEmpty())
        throw RlError(QStringLiteral("没有计算结果可以输出！"));
    const int n = table.rowCount() - 1;

    // Named after this process, so a later start removes it should this process be killed.
    QTemporaryDir scratch(TempFileTemplate());
    if (!scratch.isValid())
        throw RlError(QStringLiteral("无法创建临时文件夹：%1").arg(scratch.errorString()));
    struct Registration {
        QString path;
        ~Registration() { UnregisterTempPath(path); }
    } registration{scratch.path()};
    RegisterTempPath(scratch.path());
    const QDir dir(scratch.path());
    UnpackZip(CalcBookTemplate(), scratch.path());

    const QVector<FormulaUse> uses = FormulaUses(table, info.segmentFormulas, info.usedFormulas);
    writeSharedStrings(dir, table, info, uses);
    const int lastRow = writeSegmentSheet(dir, table, info, uses);
    const bool checked = info.checks && !info.checks->empty();
    const int checkColumn = workbookCheckColumn(table);
    const int lastColumn = uses.size() > 1 ? WorkbookFormulaColumn(table, info, uses)
                                           : (checked ? checkColumn : checkColumn - 1);
    if (n > 0)
        widenPrintArea(dir, lastColumn, lastRow);
    if (checked)
        AddChecksSheet(scratch.path(), *info.checks);
    return PackFolder(scratch.path());
}

DetailExportInfo DetailExportInfoOf(const CalcRequest &request, const StormCalcEngine &engine)
{
    DetailExportInfo info;
    info.province = request.province;
    info.city = request.city;
    info.defaultMaterial = request.pipeMaterial;
    double t1 = 0, slope = 0;
    info.t1 = ReadDetailInputs(request, t1, slope).status == DetailCalcStatus::Ok
                  ? FormatGeneral(t1)
                  : request.fields.EditStormTime.trimmed();
    if (const FormulaCatalogue *db = engine.Catalogue()) {
        info.catalogueDate = db->DataUpdateDate();
        double largest = 0;
        if (const std::optional<PipeRow> pipe = db->Pipe(request.pipeMaterial.trimmed()))
            for (const auto &size : pipe->sizes)
                largest = std::max(largest, size.first);
        if (largest > 0)
            info.maxDiameter = FormatGeneral(largest);
    }
    return info;
}

namespace
{

std::function<void()> &replaceHook()
{
    static std::function<void()> hook;
    return hook;
}

// Keeps the earlier workbook as "NAME.bak.xlsx" beside it (replacing an earlier backup only
// once the new one is whole). Returns the backup's path, empty when it could not be made.
QString keepBackup(const QString &path)
{
    const QFileInfo fi(path);
    const QString backup =
        fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".bak.xlsx");
    const QString part = backup + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    bool made = false;
#ifdef Q_OS_UNIX
    made = ::link(QFile::encodeName(path).constData(), QFile::encodeName(part).constData()) == 0;
#endif
    if (!made && !QFile::copy(path, part))
        return {};
#ifdef Q_OS_UNIX
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(backup).constData()) != 0) {
#else
    if (!(QFile::remove(backup) || !QFileInfo::exists(backup)) || !QFile::rename(part, backup)) {
#endif
        QFile::remove(part);
        return {};
    }
    return backup;
}

} // namespace

void SetXlsxReplaceHook(std::function<void()> hook)
{
    replaceHook() = std::move(hook);
}

QString ExportDetailXlsx(const SegmentTable &table, const DetailExportInfo &info, const QString &path,
                         QString *notice)
{
    if (notice)
        notice->clear();
    CheckOutputName(path);
    // Build everything first: a failure on the way leaves an existing workbook where it is.
    return WriteWorkbookFile(BuildDetailXlsx(table, info), path, notice);
}

QString WriteWorkbookFile(const QByteArray &workbook, const QString &path, QString *notice)
{
    if (notice)
        notice->clear();
    CheckOutputName(path);
    const QString chosen = DetailXlsxFileName(path);

    // The new workbook is written whole under a temporary name beside the target (a link is
    // written through, a folder, FIFO or device never replaced); only then is a copy of the old
    // one put into the trash, and the new one renamed over the path in one step. At no moment is
    // the path empty, and any failure leaves the old workbook in place.
    SaveTarget out(chosen, QStringLiteral("无法写入文件：%1（%2）"));
    const QString target = out.target();
    out.write(workbook);
    out.finish();
    if (QFileInfo(target).isFile() && !TrashCopy(target)) {
        const QString backup = keepBackup(target);
        if (backup.isEmpty())
            throw RlError(QStringLiteral("创建文件不成功，请确定文件是否被占用！"));
        if (notice)
            *notice = QStringLiteral("无法放入回收站，原有的工作簿已保存为“%1”")
                          .arg(QDir::toNativeSeparators(backup));
    }
    if (replaceHook())
        replaceHook()();
    out.commit();
    return chosen;
}
