/*
 * Lays out a calculation sheet as pages of recorded drawing steps, then paints them on a paged
 * device or into a PDF. PaintCalcSheet picks LayOutSimple or LayOutDetail by the calculation mode;
 * these call block functions that measure their content, reserve room in the shared Layout, record
 * closures and move its y downwards. Painting starts only when the layout is complete, because
 * each footer shows the total page count. Heights are measured with the same fonts and widths that
 * the closures draw with, so a change to one side has to be made on the other.
 */
#include "output/CalcSheet.h"

#include "calc/CalcMode.h"
#include "calc/DesignChecks.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "common/SaveFile.h"
#include "detail/Elevations.h"
#include "detail/SegmentLinks.h"
#include "detail/SegmentTable.h"
#include "formula/FormulaStrings.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace
{
// The sheet is laid out in tenths of a point (720 per inch): fonts are sized in these units, so
// text is measured at the precision it is drawn with whatever the device's resolution.
constexpr qreal kUnitsPerInch = 720;
// 720 / 25.4 gives about 28.35 units per millimetre, and 720 / 72 gives the 10 units per point
// below.
constexpr qreal kMm = kUnitsPerInch / 25.4;
constexpr qreal kPt = 10;
// A pixel of the formula picture, drawn for a 96 dots-per-inch screen.
constexpr qreal kPicturePixel = kUnitsPerInch / 96;
// Kept free on each side of a cell. NaturalWidths, RowHeight and DrawRow all count it twice per
// direction and have to agree, or text would wrap differently from what was measured.
constexpr qreal kCellPad = 2.2 * kPt;

// Sizes are set in pixels, with one pixel standing for one layout unit: 9 points become 90.
// PaintCalcSheet scales the painter to the device, so the fonts need no knowledge of its
// resolution.
QFont SheetFont(qreal points, bool bold = false)
{
    QFont f;
    // WenQuanYi Micro Hei first: its glyphs map back to their characters one to one, so the
    // PDF's text can be searched and copied (the Noto CJK faces share glyphs between ideographs
    // and radicals, and text taken from the PDF would hold the radicals).
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei"),
                   QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Sans SC")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(qRound(points * kPt));
    f.setBold(bold);
    return f;
}

using Op = std::function<void(QPainter &)>;

// Blocks are placed top to bottom; one that does not fit on the rest of the page starts a new one.
// The drawing is recorded per page, so the page count is known before the first page is painted.
struct Layout {
    // The printable area in layout units. Blocks stay between top and bottom; the 9 mm above and
    // 10 mm below are left for the running header and the page number that PaintCalcSheet draws.
    qreal width = 0, height = 0;
    qreal top = 0, bottom = 0;
    qreal y = 0;
    // One list of drawing steps per page. They run after the layout functions have returned, so
    // each closure must hold copies of what it draws and never references to locals.
    std::vector<std::vector<Op>> pages;

    Layout(qreal w, qreal h) : width(w), height(h), top(9 * kMm), bottom(h - 10 * kMm) { newPage(); }
    void newPage()
    {
        pages.emplace_back();
        y = top;
    }
    // Starts a new page unless h fits below y (a block taller than a page starts at the top).
    void need(qreal h)
    {
        // The second test keeps a block taller than a page from leaving an empty page behind: at
        // the top of a page it is placed where it is. The extra unit absorbs rounding.
        if (y + h > bottom && y > top + 1)
            newPage();
    }
    // Records on the page that is current now. A block therefore calls need() first and reads y
    // afterwards, since need() may have moved both to a new page.
    void add(Op op) { pages.back().push_back(std::move(op)); }
};

qreal TextHeight(const QFont &f, const QString &text, qreal width)
{
    // Word wrap needs the real width, while the height of 1e7 is merely large enough not to limit
    // the result.
    const QFontMetricsF fm(f);
    return fm.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text).height();
}

void Paragraph(Layout &l, const QString &text, const QFont &f, qreal indent = 0, qreal after = 2 * kPt,
               Qt::Alignment align = Qt::AlignLeft)
{
    const qreal w = l.width - indent;
    const qreal h = TextHeight(f, text, w);
    // The text is measured as a whole and kept on one page; a paragraph is not split. The
    // rectangle below is built after this call because y may have changed.
    l.need(h);
    const QRectF at(indent, l.y, w, h);
    l.add([=](QPainter &p) {
        p.setFont(f);
        p.drawText(at, int(align | Qt::AlignTop) | Qt::TextWordWrap, text);
    });
    l.y += h + after;
}

void Heading(Layout &l, const QString &text)
{
    const QFont f = SheetFont(11, true);
    // A heading never ends a page alone: it keeps a few lines of room below it.
    l.need(QFontMetricsF(f).height() + 8 * kMm);
    l.y += 2 * kPt;
    Paragraph(l, text, f, 0, 3 * kPt);
}

struct Table {
    // NaturalWidths returns one width per header, so a table without headers has to be given its
    // widths directly, as the title block does.
    QStringList headers; // "\n" splits a header into lines
    QVector<QStringList> rows;
    QVector<qreal> widths;         // column widths, summing to the table's width
    QVector<Qt::Alignment> aligns; // per column; default centred
    QVector<QVector<bool>> shaded; // per row and column: on a grey ground
    QFont font = SheetFont(9);
    QFont headFont = SheetFont(9, true);
    bool repeatHeader = true; // on every page the table runs onto
    bool hasHeader = true;
};

// The widths the cells need on one line (headers line by line), padding included.
QVector<qreal> NaturalWidths(const Table &t)
{
    // A cell's text is measured as a single line, so wrapping starts only if FillWidths narrows
    // the column later. Text 400 units wide gives 400 + 44 + 1 = 445; the last unit keeps rounding
    // from forcing a wrap. Cells beyond the last header are ignored.
    const QFontMetricsF body(t.font), head(t.headFont);
    QVector<qreal> w(t.headers.size(), 0);
    for (int c = 0; c < t.headers.size(); ++c)
        for (const QString &line : t.headers.at(c).split(QLatin1Char('\n')))
            w[c] = std::max(w[c], head.horizontalAdvance(line));
    for (const QStringList &row : t.rows)
        for (int c = 0; c < row.size() && c < w.size(); ++c)
            w[c] = std::max(w[c], body.horizontalAdvance(row.at(c)));
    for (qreal &x : w)
        x += 2 * kCellPad + 1;
    return w;
}

// Widths scaled to fill the page's width when they are narrower, spare room shared evenly.
QVector<qreal> FillWidths(QVector<qreal> w, qreal total)
{
    qreal sum = 0;
    for (qreal x : w)
        sum += x;
    // Also covers a list without columns, which would otherwise be divided by zero below.
    if (sum <= 0)
        return w;
    // Widths 100 and 300 in a total of 500 get 50 each and become 150 and 350. Widths 400 and 600
    // are too wide for 500, so they shrink in proportion to 200 and 300.
    const qreal extra = (total - sum) / qreal(w.size());
    for (qreal &x : w)
        x = sum < total ? x + extra : x * total / sum;
    return w;
}

qreal RowHeight(const QStringList &cells, const QVector<qreal> &widths, const QFont &f)
{
    // A row is at least one line high, even when its cells are all empty; the tallest wrapped cell
    // sets the height.
    const qreal line = QFontMetricsF(f).height();
    qreal h = line;
    for (int c = 0; c < cells.size() && c < widths.size(); ++c)
        h = std::max(h, TextHeight(f, cells.at(c), widths.at(c) - 2 * kCellPad));
    return h + 2 * kCellPad;
}

void DrawRow(Layout &l, const QStringList &cells, const Table &t, const QFont &f, qreal h, bool header,
             const QVector<bool> &shade = {})
{
    // Draws at the current y without testing for room, so PlaceTable has to break the page first.
    // Position, widths and alignments are copied into locals so that the closure captures these
    // and not the whole table.
    const qreal y = l.y;
    QVector<qreal> widths = t.widths;
    QVector<Qt::Alignment> aligns = t.aligns;
    l.add([=](QPainter &p) {
        p.setFont(f);
        qreal x = 0;
        for (int c = 0; c < widths.size(); ++c) {
            const QRectF cell(x, y, widths.at(c), h);
            if (header)
                p.fillRect(cell, QColor(0xEE, 0xEE, 0xEE));
            else if (shade.value(c))
                p.fillRect(cell, QColor(0xD6, 0xD6, 0xD6));
            p.drawRect(cell);
            // Headers and columns without an alignment are centred. value() gives an empty text
            // for a row with fewer cells than columns, and the loop still draws the empty box.
            const Qt::Alignment a = header || c >= aligns.size() ? Qt::AlignHCenter : aligns.at(c);
            p.drawText(cell.adjusted(kCellPad, kCellPad, -kCellPad, -kCellPad),
                       int(a | Qt::AlignVCenter) | Qt::TextWordWrap, cells.value(c));
            x += widths.at(c);
        }
    });
    l.y += h;
}

// Rows break across pages; the header row is repeated at the top of every page the table runs onto.
void PlaceTable(Layout &l, const Table &t)
{
    const qreal headH = t.hasHeader ? RowHeight(t.headers, t.widths, t.headFont) : 0;
    auto header = [&] {
        if (t.hasHeader)
            DrawRow(l, t.headers, t, t.headFont, headH, true);
    };
    const qreal firstH = t.rows.isEmpty() ? 0 : RowHeight(t.rows.first(), t.widths, t.font);
    // Reserves the header and the first row together, so a header is not left alone at the foot of
    // a page.
    l.need(headH + firstH);
    header();
    for (qsizetype i = 0; i < t.rows.size(); ++i) {
        const QStringList &row = t.rows.at(i);
        const qreal h = RowHeight(row, t.widths, t.font);
        // Tested per row, so a row is never divided between pages. The header is drawn after
        // newPage() and before the row, which puts the row directly below it.
        if (l.y + h > l.bottom) {
            l.newPage();
            if (t.repeatHeader)
                header();
        }
        DrawRow(l, row, t, t.font, h, false, t.shaded.value(i));
    }
    l.y += 4 * kPt;
}

// The largest type from 8 points down to 5 that lets every column stand side by side at its
// natural width; then the widths fill the page.
void FitColumns(Table &t, qreal width)
{
    // Tries 8, 7.5 and so on down to 5 points. If even 5 points is too wide, the widths of that
    // size are kept, FillWidths narrows them to the page, and cells wrap to more lines, which
    // RowHeight allows for.
    for (qreal pt = 8; pt >= 5; pt -= 0.5) {
        t.font = SheetFont(pt);
        t.headFont = SheetFont(pt, true);
        t.widths = NaturalWidths(t);
        qreal sum = 0;
        for (qreal w : t.widths)
            sum += w;
        if (sum <= width)
            break;
    }
    t.widths = FillWidths(t.widths, width);
}

void TitleBlock(Layout &l, const CalcSheet &s)
{
    Paragraph(l, QStringLiteral("计 算 书"), SheetFont(18, true), 0, 2 * kPt, Qt::AlignHCenter);
    Paragraph(l, TraitsOf(s.mode).name, SheetFont(11), 0, 5 * kPt, Qt::AlignHCenter);
    Table t;
    t.hasHeader = false;
    t.rows = {
        {QStringLiteral("工程名称"), s.info.project, QStringLiteral("日期"), s.info.date},
        {QStringLiteral("设计"), s.info.designer, QStringLiteral("校对"), s.info.checker},
        {QStringLiteral("城市"), (s.province + QLatin1Char(' ') + s.city).trimmed(),
         QStringLiteral("计算类型"), TraitsOf(s.mode).name},
    };
    // The four shares add up to 1, so the block spans the full width; this table has no headers
    // from which widths could be measured.
    t.widths = {0.14 * l.width, 0.46 * l.width, 0.14 * l.width, 0.26 * l.width};
    t.aligns = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft};
    PlaceTable(l, t);
}

void FormulaBlock(Layout &l, const CalcSheetFormula &f)
{
    const QFont text = SheetFont(10);
    if (!f.picture.numerator.isEmpty()) {
        // The formula picture's own drawing, at four times its pixels: sharp on paper.
        const QImage image = DrawFormulaPicture(f.picture, 4);
        const FormulaPictureLayout pl = MeasureFormulaPicture(f.picture);
        // One picture pixel is 720 / 96 = 7.5 units, so a picture 200 pixels wide takes 1500
        // units, or 150 points. The size comes from the unscaled measurement, and the image with
        // four times the pixels is fitted into that rectangle.
        qreal w = pl.width * kPicturePixel, h = pl.height * kPicturePixel;
        if (w > l.width - 6 * kMm) {
            // The height is scaled first because the factor needs the old width; after the next
            // line it would be 1.
            h *= (l.width - 6 * kMm) / w;
            w = l.width - 6 * kMm;
        }
        l.need(h);
        const QRectF at(6 * kMm, l.y, w, h);
        l.add([=](QPainter &p) { p.drawImage(at, image); });
        l.y += h + 2 * kPt;
    } else if (!f.plainText.isEmpty()) {
        Paragraph(l, f.plainText, SheetFont(12), 6 * kMm, 3 * kPt);
    }
    if (!f.display.isEmpty())
        Paragraph(l, QStringLiteral("公式：") + f.display, text, 6 * kMm);
    if (!f.source.trimmed().isEmpty())
        Paragraph(l, f.sourceLabel + QStringLiteral("：") + f.source, text, 6 * kMm);
    if (!f.area.trimmed().isEmpty())
        Paragraph(l, QStringLiteral("适用地区：") + f.area, text, 6 * kMm);
    if (!f.condition.trimmed().isEmpty())
        Paragraph(l, QStringLiteral("适用条件：") + f.condition, text, 6 * kMm);
    l.y += 2 * kPt;
}

// The inputs of a simple mode: name, symbol, value, unit.
Table InputsTable(const CalcSheet &s, qreal width)
{
    const TAllData &d = s.data;
    auto G = [](double x) { return FormatGeneral(x); };
    const QString none = QStringLiteral("—");
    Table t;
    t.headers = {QStringLiteral("参数"), QStringLiteral("符号"), QStringLiteral("数值"),
                 QStringLiteral("单位")};
    // Rows that apply to each simple mode. The later ones depend on the mode's fields and on
    // whether pipes were sized, so the table ends early for a result without pipes.
    t.rows.append({QStringLiteral("重现期"), QStringLiteral("P"), G(d.A_重现期), QStringLiteral("年")});
    t.rows.append({QStringLiteral("降雨历时"), QStringLiteral("t"), G(d.A_降雨历时), QStringLiteral("min")});
    t.rows.append({QStringLiteral("汇水面积"), QStringLiteral("F"), G(d.A_汇水面积), QStringLiteral("m²")});
    t.rows.append({QStringLiteral("综合径流系数"), QStringLiteral("ψ"), G(d.A_综合径流系数), none});
    t.widths = {0.3 * width, 0.15 * width, 0.35 * width, 0.2 * width};
    t.aligns = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter};
    // A looked-up value is turned into a flow with k as well, whatever the mode.
    const CalcModeTraits &mode = TraitsOf(s.mode);
    if (mode.fields.contains(InputField::FlowK) || !s.pipesSized)
        t.rows.append({QStringLiteral("流量校正系数"), QStringLiteral("k"), G(d.A_流量校正系数), none});
    if (!s.pipesSized)
        return t;
    t.rows.append(
        {mode.pipeName + QStringLiteral("坡度"), QStringLiteral("i"), G(d.A_横管坡度), QStringLiteral("‰")});
    if (mode.fields.contains(InputField::XuanDiaoGuanPoDu))
        t.rows.append(
            {QStringLiteral("悬吊管坡度"), QStringLiteral("i"), G(d.A_悬吊管坡度), QStringLiteral("‰")});
    t.rows.append({QStringLiteral("管道数量"), QStringLiteral("n"), G(d.A_管道数量), QStringLiteral("根")});
    t.rows.append({QStringLiteral("管道材质"), none, d.A_管道材质, none});
    t.rows.append({QStringLiteral("按内径计算"), none,
                   d.A_按内径计算 ? QStringLiteral("是") : QStringLiteral("否"), none});
    return t;
}

// The report's lines that are steps: all but its first line, the formula block and the inputs
// (the sheet shows those as the formula block and the inputs table).
QStringList ReportSteps(const QString &report)
{
    // Walks the report with a small state: after the formula title, indented lines are dropped;
    // after "其中：", lines are dropped until one starts with "[" or "计算". The line that ends such a
    // block falls through and is judged like any other, so it can become a step or open the next
    // block.
    QString text = report;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList steps;
    enum { Steps, Formula, Inputs } part = Steps;
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        // Looks at the untrimmed line, because the leading space is what marks a line of the
        // formula block. A blank line has none, so it ends the block and is kept as an empty step.
        if (part == Formula && line.startsWith(QLatin1Char(' ')))
            continue;
        if (part == Inputs && !t.startsWith(QLatin1Char('[')) && !t.startsWith(QStringLiteral("计算")))
            continue;
        part = Steps;
        // These lines already appear elsewhere on the sheet or only introduce the report. "计算过程："
        // also begins with "计算", so it can end the inputs block and is then dropped here.
        if (t == QStringLiteral("计算过程：") || t.startsWith(QStringLiteral("数据出处：")) ||
            t.startsWith(QStringLiteral("适用地区：")))
            continue;
        if (t == QStringLiteral("暴雨强度公式：")) {
            part = Formula;
            continue;
        }
        if (t == QStringLiteral("其中：")) {
            part = Inputs;
            continue;
        }
        steps.append(t);
    }
    // Each empty step becomes a gap in StepsBlock; at the end of the list it would only push the
    // next heading down.
    while (!steps.isEmpty() && steps.last().isEmpty())
        steps.removeLast();
    return steps;
}

void StepsBlock(Layout &l, const QStringList &steps)
{
    const QFont body = SheetFont(10), bold = SheetFont(10, true);
    const QFontMetricsF fm(body);
    const qreal stop = l.width / 3;
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    for (const QString &step : steps) {
        if (step.isEmpty()) {
            l.y += 3 * kPt;
            continue;
        }
        if (step.startsWith(QLatin1Char('[')) || step.startsWith(QStringLiteral("计算"))) {
            // Room for three lines keeps a step's title together with the start of what it
            // introduces. Only the title's own height is used up.
            l.need(fm.height() * 3);
            Paragraph(l, step, bold, 0, kPt);
            continue;
        }
        // Values the report lines up in columns go to tab stops a third of the page apart.
        const QStringList cells = step.split(gap, Qt::SkipEmptyParts);
        if (cells.size() == 1) {
            // A line going on with "=" stands under the formula it works out.
            Paragraph(l, step, body, step.startsWith(QLatin1Char('=')) ? 12 * kMm : 6 * kMm, kPt);
            continue;
        }
        l.need(fm.height());
        const qreal y = l.y;
        QVector<std::pair<qreal, QString>> placed;
        qreal x = 6 * kMm;
        for (const QString &c : cells) {
            placed.append({x, c});
            const qreal end = x + fm.horizontalAdvance(c) + 4 * kMm;
            // The next cell goes to the first tab stop beyond the current one, or directly after
            // the text when that is longer. On a page 180 mm wide the stops are 60 mm apart: a 20
            // mm text at 6 mm puts the next cell at 66 mm, while a 70 mm text pushes it to 80 mm.
            x = std::max(end, (std::floor((x - 6 * kMm) / stop) + 1) * stop + 6 * kMm);
        }
        l.add([=](QPainter &p) {
            p.setFont(body);
            // Drawing text at a point places its baseline there, so the ascent is added to reach
            // down from the top of the line. Text placed like this does not wrap.
            for (const auto &[px, text] : placed)
                p.drawText(QPointF(px, y + fm.ascent()), text);
        });
        l.y += fm.height() + kPt;
    }
    l.y += 2 * kPt;
}

Table PipesTable(const CalcSheet &s, qreal width)
{
    const TAllData &d = s.data;
    auto G2 = [](double x) { return FormatGeneral(RoundHalfUp(2, x)); };
    const QString none = QStringLiteral("—"), noSize = QStringLiteral("无合适管径");
    Table t;
    t.headers = {QStringLiteral("管道"),     QStringLiteral("材质"),    QStringLiteral("充满度"),
                 QStringLiteral("管径"),     QStringLiteral("坡度\n‰"), QStringLiteral("排水能力\nL/s"),
                 QStringLiteral("流速\nm/s")};
    // Adds the row of a pipe that is sized with a slope. When no size was found, the row stays
    // with its material, filling and slope, and the size cell says so, so the reader sees that the
    // pipe was considered.
    auto gravity = [&](const QString &name, const QString &fill, bool found, const QString &prefix, double dn,
                       double slope, double cap, double v) {
        if (found)
            t.rows.append(
                {name, d.A_管道材质, fill, prefix + FormatGeneral(dn), FormatGeneral(slope), G2(cap), G2(v)});
        else
            t.rows.append({name, d.A_管道材质, fill, noSize, FormatGeneral(slope), none, none});
    };
    const CalcModeTraits &mode = TraitsOf(s.mode);
    if (mode.pipes.suspended)
        gravity(QStringLiteral("悬吊管"), QStringLiteral("0.8"), d.A_悬吊管状态, d.A_悬吊管管径前缀,
                d.A_悬吊管管径, d.A_悬吊管坡度, d.A_悬吊管排水能力_ls, d.A_悬吊管流速_ms);
    if (mode.pipes.riser) {
        // The riser's diameter is a text, and a blank one means that no size was found; the other
        // two pipes carry a separate flag for this.
        if (d.A_立管管径.trimmed().isEmpty())
            t.rows.append({QStringLiteral("立管"), d.A_管道材质, none, noSize, none, none, none});
        else
            t.rows.append({QStringLiteral("立管"), d.A_管道材质, none, d.A_立管管径, none,
                           G2(d.A_立管排水能力_ls), none});
    }
    if (mode.pipes.full)
        gravity(mode.pipeName, QStringLiteral("1.0"), d.A_横管状态, d.A_横管管径前缀, d.A_横管管径,
                d.A_横管坡度, d.A_横管排水能力_ls, d.A_横管流速_ms);
    t.widths = FillWidths(NaturalWidths(t), width);
    return t;
}

// The heading of the next section ("四、…"); section counts the sections before it.
void NumberedHeading(Layout &l, int &section, const QString &title)
{
    static const QStringList numbers = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                        QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九")};
    // section counts from zero, so 3 gives "四"; from the tenth section on the number is written in
    // digits, as section 9 gives "10". The counter is passed by reference, so sections that are
    // left out cause no gap.
    Heading(l, numbers.value(section, QString::number(section + 1)) + QStringLiteral("、") + title);
    ++section;
}

void ExtraTables(Layout &l, const std::vector<CalcSheetTable> &extra, int &section)
{
    for (const CalcSheetTable &x : extra) {
        NumberedHeading(l, section, x.title);
        if (!x.note.isEmpty())
            Paragraph(l, x.note, SheetFont(9), 0, 2 * kPt);
        if (!x.picture.isNull()) {
            // The picture fills the page's width and keeps its proportions: 1600 by 400 pixels on
            // a width of 5100 units is 1275 high. The null test above also rules out a division by
            // zero.
            const qreal h = l.width * x.picture.height() / x.picture.width();
            l.need(h);
            const QRectF at(0, l.y, l.width, h);
            l.add([at, picture = x.picture](QPainter &p) { p.drawImage(at, picture); });
            l.y += h + 3 * kPt;
        }
        // An entry may hold just a picture or a note; without rows no table is drawn for it.
        if (x.rows.isEmpty())
            continue;
        Table t;
        t.headers = x.headers;
        t.rows = x.rows;
        t.shaded = x.shaded;
        FitColumns(t, l.width);
        PlaceTable(l, t);
    }
}

void LayOutSimple(Layout &l, const CalcSheet &s)
{
    TitleBlock(l, s);
    Heading(l, QStringLiteral("一、设计参数"));
    PlaceTable(l, InputsTable(s, l.width));
    // Placed under the inputs without a heading of its own, so it does not disturb the fixed
    // numbers of the sections that follow.
    if (!s.psiBreakdown.rows.isEmpty()) {
        Paragraph(l, s.psiBreakdown.title + QLatin1Char('\n') + s.psiBreakdown.note, SheetFont(9), 0,
                  2 * kPt);
        Table t;
        t.headers = s.psiBreakdown.headers;
        t.rows = s.psiBreakdown.rows;
        FitColumns(t, l.width);
        PlaceTable(l, t);
    }
    Heading(l, QStringLiteral("二、暴雨强度公式"));
    FormulaBlock(l, s.formula);
    Heading(l, QStringLiteral("三、计算过程"));
    StepsBlock(l, ReportSteps(s.report));
    // Three numbered headings have been written as fixed text by now. With the pipes section the
    // count becomes 4 and the first extra table is "五"; without it, that table is "四".
    int section = 3;
    if (s.pipesSized) {
        Heading(l, QStringLiteral("四、选用管道"));
        PlaceTable(l, PipesTable(s, l.width));
        ++section;
    }
    ExtraTables(l, s.extraTables, section);
}

void LayOutDetail(Layout &l, const CalcSheet &s)
{
    TitleBlock(l, s);
    Heading(l, QStringLiteral("一、设计参数"));
    Table in;
    in.hasHeader = false;
    in.rows = {{QStringLiteral("地面集水时间 t1"), s.t1 + QStringLiteral(" min"),
                QStringLiteral("默认管道坡度"), s.defaultSlope + QStringLiteral(" ‰")},
               {QStringLiteral("默认管道材质"), s.defaultMaterial, QStringLiteral("按内径计算"),
                s.byInner ? QStringLiteral("是") : QStringLiteral("否")},
               {QStringLiteral("默认重现期 P"), s.returnPeriod + QStringLiteral(" 年"),
                QStringLiteral("数据库日期"), s.catalogueDate}};
    in.widths = {0.2 * l.width, 0.3 * l.width, 0.2 * l.width, 0.3 * l.width};
    in.aligns = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft};
    PlaceTable(l, in);
    Heading(l, QStringLiteral("二、暴雨强度公式"));
    if (!s.formulaLegend.isEmpty()) {
        // Several formulas: the legend, each segment's letter in the table's column "公式".
        Paragraph(l, QStringLiteral("各管段所用暴雨强度公式（见管段计算表“公式”列）："), SheetFont(10),
                  6 * kMm);
        for (const QString &line : s.formulaLegend)
            Paragraph(l, line, SheetFont(10), 10 * kMm, 1 * kPt);
        l.y += 1 * kPt;
    }
    FormulaBlock(l, s.formula);

    Heading(l, QStringLiteral("三、管段计算表"));
    Table t;
    // The headers come from the column list while the rows arrive ready made, so the cells in
    // s.segments must follow the same column order.
    for (int c : SegmentColumnsFor(InSheet, false)) {
        t.headers.append(SegmentColumnOf(c).header(QStringLiteral("\n")));
        t.aligns.append(SegmentColumnOf(c).text ? Qt::AlignHCenter : Qt::AlignRight);
    }
    t.rows = s.segments;
    // Optional columns go on at the right. Header, alignment and cells are added together and in
    // the same order, or the cells would stand under the wrong header; value(r) leaves a cell
    // empty when the list is shorter than the rows.
    if (!s.segmentDownstream.isEmpty()) {
        t.headers.append(SegmentLinkHeader());
        t.aligns.append(Qt::AlignHCenter);
        for (qsizetype r = 0; r < t.rows.size(); ++r)
            t.rows[r].append(s.segmentDownstream.value(r));
    }
    if (!s.segmentFormulaLetters.isEmpty()) {
        t.headers.append(QStringLiteral("公式"));
        t.aligns.append(Qt::AlignHCenter);
        for (qsizetype r = 0; r < t.rows.size(); ++r)
            t.rows[r].append(s.segmentFormulaLetters.value(r));
    }
    // Has to come after the optional columns, since the type size and the widths are worked out
    // from all headers and cells.
    FitColumns(t, l.width); // every column side by side
    PlaceTable(l, t);
    Paragraph(l,
              QStringLiteral("管段总长度：%1 m        区域总面积：%2 ha")
                  .arg(s.totals.totalPipeLength, s.totals.totalArea),
              SheetFont(10), 0, 4 * kPt);
    // Counts the three fixed headings. Elevations, checks and extra tables each appear only when
    // they have content, and the shared counter numbers them: without elevations the checks become
    // "四".
    int section = 3;
    if (!s.elevations.headers.isEmpty())
        ExtraTables(l, {s.elevations}, section);
    if (!s.checks.isEmpty()) {
        NumberedHeading(l, section, QStringLiteral("设计校核"));
        for (const QString &line : s.checks)
            Paragraph(l, line, SheetFont(9), 4 * kMm, 1 * kPt);
        l.y += 3 * kPt;
    }
    ExtraTables(l, s.extraTables, section);
}

} // namespace

int PaintCalcSheet(const CalcSheet &sheet, QPagedPaintDevice &device)
{
    // The segment table's sheet is wide: landscape.
    const bool segmentTable = TraitsOf(sheet.mode).overSegments;
    // Set before the painter begins, because the first page takes its size from it and the layout
    // below reads the device's width and height. The margins leave 180 by 273 mm upright and 267
    // by 186 mm across.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     segmentTable ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device))
        throw RlError(QStringLiteral("无法开始绘制计算书"));
    // Turns layout units into device pixels: a device with 1200 dots per inch gives a scale of
    // about 1.67, one with 720 gives 1. The device's size is divided by it to get the page in
    // layout units.
    const qreal scale = device.logicalDpiX() / kUnitsPerInch;
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::LosslessImageRendering);
    Layout l(device.width() / scale, device.height() / scale);
    if (segmentTable)
        LayOutDetail(l, sheet);
    else
        LayOutSimple(l, sheet);

    // Final from here on: painting only replays the recorded steps and adds no pages.
    const int count = int(l.pages.size());
    const QFont small = SheetFont(8);
    const QFontMetricsF fm(small);
    const QString running =
        (sheet.info.project.trimmed().isEmpty() ? QString()
                                                : sheet.info.project.trimmed() + QStringLiteral("  ")) +
        TraitsOf(sheet.mode).name + QStringLiteral("计算书");
    for (int i = 0; i < count; ++i) {
        // begin() has already opened the first page, so a new one is asked for only before the
        // later ones.
        if (i > 0)
            device.newPage();
        // Pen and font are set again for every page, because the steps of the page before have
        // left their own font in the painter.
        p.setPen(QPen(Qt::black, 0.5 * kPt));
        p.setFont(small);
        // The title is cut with an ellipsis at 70 % of the width, which leaves the rest of the
        // line for the date at the right.
        p.drawText(QRectF(0, 0, l.width, fm.height()), int(Qt::AlignLeft | Qt::AlignTop),
                   fm.elidedText(running, Qt::ElideRight, l.width * 0.7));
        p.drawText(QRectF(0, 0, l.width, fm.height()), int(Qt::AlignRight | Qt::AlignTop), sheet.info.date);
        p.drawLine(QPointF(0, fm.height() + kPt), QPointF(l.width, fm.height() + kPt));
        p.drawText(QRectF(0, l.height - fm.height(), l.width, fm.height()),
                   int(Qt::AlignHCenter | Qt::AlignBottom),
                   QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(count));
        // The recorded steps set fonts but no pen, so this one draws the borders of the table
        // cells, 0.6 points wide, and the colour of the text.
        p.setPen(QPen(Qt::black, 0.6 * kPt));
        for (const Op &op : l.pages[size_t(i)])
            op(p);
    }
    p.end();
    return count;
}

void WriteCalcSheetPdf(const CalcSheet &sheet, const QString &path)
{
    // If painting throws, commit() below is not reached.
    SaveTarget file(path, QStringLiteral("无法写入文件%1：%2"));
    {
        // The inner block ends the writer's life before commit(), as the writer works on the
        // device that the commit completes.
        QPdfWriter writer(&file.device());
        // With 720 dots per inch, one device pixel equals one layout unit, so PaintCalcSheet's
        // scale is 1.
        writer.setResolution(int(kUnitsPerInch));
        writer.setCreator(QStringLiteral("澄川汛算通"));
        writer.setTitle(sheet.info.project.trimmed().isEmpty()
                            ? QStringLiteral("计算书")
                            : sheet.info.project.trimmed() + QStringLiteral(" 计算书"));
        PaintCalcSheet(sheet, writer);
    }
    file.commit();
}

QString CalcSheetProposedName(const QString &project)
{
    QString name = project.trimmed();
    // Path separators, characters that Windows forbids in file names and control characters each
    // become "_": "A/B" gives "A_B 计算书.pdf".
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(bad, QStringLiteral("_"));
    // Leading dots would make a hidden file on Unix systems. A project named "..." is left empty
    // by this and gets the plain name, like a blank one.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("计算书");
    else
        name += QStringLiteral(" 计算书");
    return name + QStringLiteral(".pdf");
}
