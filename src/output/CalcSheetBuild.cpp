/*
 * Fills a CalcSheet from finished results; nothing is laid out or painted here. SimpleCalcSheet
 * works from one CalcResult, DetailCalcSheet from a calculated segment table together with the
 * request and the formulas that calculation used. Both throw RlError before filling anything when
 * there are no results to show. Parts that do not apply stay empty, and the helpers in the unnamed
 * namespace build the formula block, the legend and the elevation table.
 */
#include "output/CalcSheet.h"

#include "calc/DesignChecks.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/Elevations.h"
#include "detail/SegmentLinks.h"
#include "detail/SegmentTable.h"
#include "formula/FormulaStrings.h"

namespace
{
// The current formula's block as the report words it: the source, the area, and for a
// formula with conditions the title that names them.
CalcSheetFormula FormulaOf(const TFormulaObject *f)
{
    // A null formula gives an empty block, so the caller need not test its pointer first.
    CalcSheetFormula x;
    if (!f)
        return x;
    x.display = f->A_显示公式;
    x.source = FormulaSourceText(*f);
    x.area = f->A_Area;
    // A_condition only decides whether there is a condition; the text shown is the title.
    if (!f->A_condition.trimmed().isEmpty())
        x.condition = f->A_title;
    return x;
}

QStringList CellsOf(const SegmentTable &table, int row, const QVector<int> &columns)
{
    // The cells come out in the order of columns, so headers must be built from the same list to
    // line up.
    QStringList cells;
    for (int c : columns)
        cells << table.cell(row, c);
    return cells;
}

// The formula block of the formulas the segments used: the one formula drawn with its source,
// area and conditions; with several, a legend line each and every segment's letter.
void lineFormulas(CalcSheet &s, const SegmentTable &table, const QStringList &segmentFormulas,
                  const QVector<UsedFormula> &usedFormulas)
{
    const QVector<FormulaUse> uses = FormulaUses(table, segmentFormulas, usedFormulas);
    // Finds a formula's record by its exact text, null if there is none. The pointer points into
    // usedFormulas.
    auto usedOf = [&usedFormulas](const QString &formula) -> const UsedFormula * {
        for (const UsedFormula &u : usedFormulas)
            if (u.formula == formula)
                return &u;
        return nullptr;
    };
    if (uses.size() == 1) {
        const UsedFormula *u = usedOf(uses.front().formula);
        s.formula.display = uses.front().formula;
        // The display string is already set, so a formula without a record still appears as text,
        // only without fraction, source and area.
        if (!u)
            return;
        const FormulaStrings &l = u->strings;
        s.formula.picture = {l.symbol, l.numerator, l.base, l.exponent, l.unit};
        s.formula.source = u->source;
        s.formula.area = u->area;
        // An interpolated formula says so; a chosen one names its condition by its title.
        if (u->hasCondition || u->interpolated)
            s.formula.condition = u->note;
        return;
    }
    QStringList sources;
    // Formulas sharing a source name it once: A and B from S1 and C from S2 give three legend
    // lines but "S1；S2". Picture and display stay empty in this branch.
    for (const FormulaUse &use : uses) {
        s.formulaLegend << FormulaLegendLine(use);
        const UsedFormula *u = usedOf(use.formula);
        if (u && !u->source.trimmed().isEmpty() && !sources.contains(u->source))
            sources << u->source;
    }
    s.formula.source = sources.join(QStringLiteral("；"));
    // Made from the same uses as the legend, so a segment's letter refers to the legend's line.
    s.segmentFormulaLetters = SegmentFormulaLetters(segmentFormulas, uses);
}

// The elevation columns of a line that has them, with the segment number.
CalcSheetTable elevationsTable(const SegmentTable &table)
{
    CalcSheetTable e;
    const LineElevation &line = table.lineElevation();
    e.title = QStringLiteral("管线标高");
    e.note =
        QStringLiteral("起点地面标高 %1 m，起点埋深 %2 m，%3")
            .arg(line.startGround.trimmed(), line.startDepth.trimmed(), PipeConnectionName(line.connection));
    // The number column is put in by hand, because the loop adds only columns marked as elevation.
    QVector<int> columns{SegmentColumn::Number};
    for (int c : SegmentColumnsFor(InSheet, true))
        if (SegmentColumnOf(c).elevation)
            columns << c;
    for (int c : columns)
        e.headers << SegmentColumnOf(c).header(QStringLiteral("\n"));
    // Row 0 holds the headers; segments start at row 1.
    for (int r = 1; r < table.rowCount(); ++r)
        e.rows.append(CellsOf(table, r, columns));
    return e;
}
} // namespace

CalcSheet SimpleCalcSheet(const CalcSheetInfo &info, CalcMode mode, const CalcResult &result)
{
    if (result.status != CalcStatus::Ok || result.report.isEmpty() || TraitsOf(mode).overSegments)
        throw RlError(QStringLiteral("没有计算结果，无法生成计算书"));
    CalcSheet s;
    s.info = info;
    s.mode = mode;
    s.data = result.data;
    s.province = s.data.Province;
    s.city = s.data.City;
    s.report = result.report;
    // What counts is whether the run wrote this field, not the value it holds.
    s.pipesSized = result.written.test(AllDataField::A_横管状态);
    s.formula = FormulaOf(result.formula.get());
    if (!result.display.fractionVisible) {
        // A value looked up in the city's table: its source is that of the table.
        s.formula.plainText = result.display.panelText;
        // FormulaOf has filled these from the formula; a looked-up value must not show them, while
        // source and area are kept.
        s.formula.display.clear();
        s.formula.condition.clear();
        s.formula.sourceLabel = QStringLiteral("数据出处");
    } else {
        // Uses the run's labels if they were built, or if there is no formula to build them from.
        // The formula is therefore dereferenced only when it is not null.
        const FormulaStrings l = result.display.labelsBuilt || !result.formula
                                     ? result.display.labels
                                     : MakeFormulaStrings(*result.formula);
        s.formula.picture = {l.symbol, l.numerator, l.base, l.exponent, l.unit};
        // The run's own display string replaces the formula's, but an empty one leaves it
        // standing.
        if (!result.displayString.isEmpty())
            s.formula.display = result.displayString;
    }
    return s;
}

bool SegmentTableCalculated(const SegmentTable &table)
{
    // Tested first, since the loop below would return true for a table without segment rows.
    if (table.isEmpty())
        return false;
    // One blank flow or diameter in any segment is enough to refuse the table; spaces count as
    // blank.
    for (int r = 1; r < table.rowCount(); ++r)
        if (table.cell(r, SegmentColumn::DesignFlow).trimmed().isEmpty() ||
            table.cell(r, SegmentColumn::DesignDiameter).trimmed().isEmpty())
            return false;
    return true;
}

CalcSheet DetailCalcSheet(const CalcSheetInfo &info, const SegmentTable &table, const DetailTotals &totals,
                          const StormCalcEngine &engine, const CalcRequest &request,
                          const QStringList &segmentFormulas, const QVector<UsedFormula> &usedFormulas,
                          const DesignCheckFindings &checks)
{
    if (!SegmentTableCalculated(table))
        throw RlError(QStringLiteral("管段表还没有计算结果，请先计算"));
    double t1 = 0, slope = 0;
    // Reads t1 and slope out of the request's inputs; if that fails, its balloon text becomes the
    // error message.
    const DetailCalcOutcome read = ReadDetailInputs(request, t1, slope);
    if (read.status != DetailCalcStatus::Ok)
        throw RlError(read.balloonText);
    CalcSheet s;
    s.info = info;
    s.mode = CalcMode::OutdoorDetailed;
    s.province = request.province;
    s.city = request.city;
    s.t1 = FormatGeneral(t1);
    s.defaultSlope = FormatGeneral(slope);
    s.defaultMaterial = request.pipeMaterial;
    s.byInner = request.chk_CalcByInner;
    double lastP = 0;
    // With three segments rowCount is 4 and row 3 is read. If the cell gives no number, the return
    // period stays empty.
    if (table.number(table.rowCount() - 1, SegmentColumn::ReturnPeriod, lastP))
        s.returnPeriod = FormatGeneral(lastP);
    if (const FormulaCatalogue *db = engine.Catalogue())
        s.catalogueDate = db->DataUpdateDate();
    lineFormulas(s, table, segmentFormulas, usedFormulas);
    for (int r = 1; r < table.rowCount(); ++r)
        s.segments.append(CellsOf(table, r, SegmentColumnsFor(InSheet, false)));
    // Left empty for a plain line, which is how the sheet tells it from a network.
    if (table.hasLinks())
        s.segmentDownstream = SegmentDownstreamNames(table);
    s.totals = totals;
    if (table.hasElevations())
        s.elevations = elevationsTable(table);
    for (const DesignCheckFinding &f : checks)
        s.checks << DesignCheckLine(f);
    return s;
}
