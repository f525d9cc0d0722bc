#include "detail/DetailCalc.h"

#include "calc/FindPipe.h"
#include "calc/InputRules.h"
#include "calc/PipeHydraulics.h"
#include "calc/Units.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/Elevations.h"
#include "detail/SegmentFormulas.h"
#include "detail/SegmentLinks.h"
#include "detail/SegmentTable.h"

#include <algorithm>
#include <cmath>

QString SegmentTooBigMessage(const QString &segmentNumber)
{
    return QStringLiteral("管段\"") + segmentNumber +
           QStringLiteral("\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！");
}

namespace
{

// Reads a cell as a number; a cell that is none fails naming the segment and the column.
double cellValue(const SegmentTable &table, int row, int column)
{
    double v = 0;
    if (table.number(row, column, v))
        return v;
    const QString text = table.cell(row, column);
    throw RlError(
        QStringLiteral("管段\"%1\"的[%2]数值有误：\"%3\"")
            .arg(table.cell(row, SegmentColumn::Number).trimmed(), SegmentColumnOf(column).header(), text),
        row, column);
}

QString segmentName(const SegmentTable &table, int row)
{
    return table.cell(row, SegmentColumn::Number);
}

// A result written with its column's decimals; a value beyond the range of a double (huge
// lengths or areas from a hand-edited file) stops the calculation instead of reaching a cell as
// "INF".
void setResult(SegmentTable &table, int row, int column, double x)
{
    if (!std::isfinite(x))
        throw RlError(
            QStringLiteral("管段\"%1\"的[%2]计算结果超出数值范围")
                .arg(table.cell(row, SegmentColumn::Number).trimmed(), SegmentColumnOf(column).header()),
            row, column);
    table.setNumber(row, column, x);
}

// A total written as its column writes its numbers.
QString totalText(int column, double x)
{
    return FloatToFixedStr(std::uint8_t(SegmentColumnOf(column).decimals), x);
}

// A value rounded as its column shows it.
double asShown(int column, double x)
{
    return RoundHalfUp(std::uint8_t(SegmentColumnOf(column).decimals), x);
}

// The totals and the columns every segment needs before the first intensity: total length,
// transferred areas, default slopes, falls and mean runoff coefficients, down the network (each
// segment reads the cells of the segments flowing into it as written). row follows the segment
// being worked on, for the failure's place.
void prepareSegments(SegmentTable &table, const SegmentNetwork &net, DetailTotals &totals,
                     double defaultSlope, int &row)
{
    const int n = table.rowCount() - 1;
    // Total length.
    double length = 0;
    for (row = 1; row <= n; ++row)
        length += cellValue(table, row, SegmentColumn::Length);
    if (!std::isfinite(length))
        throw RlError(QStringLiteral("管段总长度超出数值范围"), 1, SegmentColumn::Length);
    totals.totalPipeLength = totalText(SegmentColumn::Length, length);

    // Transferred areas: what flows in from every segment upstream, each step reading the cells
    // just written.
    for (row = 1; row <= n; ++row) {
        double t = 0;
        for (int k = 0; k < net.upstreamCount(row); ++k) {
            const int u = net.upstream(row, k);
            t += cellValue(table, u, SegmentColumn::TransferredArea) +
                 cellValue(table, u, SegmentColumn::OwnArea);
        }
        setResult(table, row, SegmentColumn::TransferredArea, t);
    }
    // Total area: what leaves every outlet, each segment counted once.
    double totalArea = 0;
    for (row = 1; row <= n; ++row)
        if (net.downstream(row) == 0)
            totalArea += cellValue(table, row, SegmentColumn::TransferredArea) +
                         cellValue(table, row, SegmentColumn::OwnArea);
    row = n;
    if (!std::isfinite(totalArea))
        throw RlError(QStringLiteral("区域总面积超出数值范围"), n, SegmentColumn::OwnArea);
    totals.totalArea = totalText(SegmentColumn::OwnArea, totalArea);

    // Blank slopes take the default slope.
    for (row = 1; row <= n; ++row)
        if (table.isBlank(row, SegmentColumn::Slope))
            table.setNumber(row, SegmentColumn::Slope, defaultSlope);

    // Falls.
    for (row = 1; row <= n; ++row)
        setResult(table, row, SegmentColumn::Fall,
                  cellValue(table, row, SegmentColumn::Length) * cellValue(table, row, SegmentColumn::Slope) /
                      1000);

    // Mean runoff coefficients, area-weighted down the network. A segment with one upstream
    // segment weighs it by its transferred area (the whole of what flows in), several each by
    // the area it carries.
    for (row = 1; row <= n; ++row) {
        const int ups = net.upstreamCount(row);
        if (ups == 0) {
            table.setNumber(row, SegmentColumn::MeanRunoff, cellValue(table, row, SegmentColumn::Runoff));
            continue;
        }
        const double a = cellValue(table, row, SegmentColumn::OwnArea);
        const double t = cellValue(table, row, SegmentColumn::TransferredArea);
        const double psi = cellValue(table, row, SegmentColumn::Runoff);
        if (a + t == 0)
            throw RlError(QStringLiteral("管段\"%1\"的本段面积与转输面积之和为0，无法计算平均径流系数")
                              .arg(segmentName(table, row).trimmed()),
                          row, SegmentColumn::OwnArea);
        double mean = psi * a / (a + t);
        if (ups == 1) {
            mean += cellValue(table, net.upstream(row, 0), SegmentColumn::MeanRunoff) * t / (a + t);
        } else {
            for (int k = 0; k < ups; ++k) {
                const int u = net.upstream(row, k);
                const double carried = cellValue(table, u, SegmentColumn::TransferredArea) +
                                       cellValue(table, u, SegmentColumn::OwnArea);
                mean += cellValue(table, u, SegmentColumn::MeanRunoff) * carried / (a + t);
            }
        }
        setResult(table, row, SegmentColumn::MeanRunoff, mean);
    }
}

// The confluence time of a segment with segments flowing into it: the largest of their
// confluence time plus time in pipe, written to 3 decimals. Returns the upstream row that
// governs (the first of equal ones).
int setConfluenceTime(SegmentTable &table, const SegmentNetwork &net, int row)
{
    int governing = 0;
    double largest = 0;
    for (int k = 0; k < net.upstreamCount(row); ++k) {
        const int u = net.upstream(row, k);
        const double t =
            cellValue(table, u, SegmentColumn::ConfluenceTime) + cellValue(table, u, SegmentColumn::PipeTime);
        if (governing == 0 || t > largest) {
            governing = u;
            largest = t;
        }
    }
    if (governing != 0)
        setResult(table, row, SegmentColumn::ConfluenceTime, largest);
    return governing;
}

// One segment: its intensity and design flow through the engine's run, then its pipe and the
// confluence time of the next segment. Ok when done; any other status ends the calculation.
// "下游管径不小于上游": when the flow alone picks a smaller bore than the segment above, the
// smallest listed size of the segment's material reaching that bore takes its place. A material
// without such a size keeps the size the flow picked (the step-down check then reports it).
bool applyUpstreamFloor(const PipeRow &material, bool byInner, double slope, double floorInner,
                        PipeChoice &pipe)
{
    for (const auto &[nominal, inner] : material.sizes) {
        if (inner < floorInner - 1e-9)
            continue;
        if (nominal <= pipe.nominal)
            return false;
        const double used = byInner ? inner : nominal;
        double A = 0, chi = 0, R = 0, V = 0, Q = 0;
        if (!CalcPipeFlow(used, 1.0, slope, material.CrudeRadio, A, chi, R, V, Q))
            continue;
        pipe.nominal = nominal;
        pipe.calcDiameter = used;
        pipe.velocity = V;
        pipe.capacity = Q;
        return true;
    }
    return false;
}

// What the design checks need of a segment just calculated, from the values as written.
CheckedPipe checkedSegment(const SegmentTable &table, int row, const TAllData &d, const CalcResult &run,
                           const std::optional<PipeRow> &material)
{
    CheckedPipe c;
    c.segment = row;
    c.name = segmentName(table, row);
    c.returnPeriod = d.A_重现期;
    c.duration = d.A_降雨历时;
    if (!run.displayString.isEmpty() && run.formula)
        c.condition = run.formula->A_condition;
    c.designFlow = asShown(SegmentColumn::DesignFlow, d.A_总雨水流量_ls);
    c.slope = cellValue(table, row, SegmentColumn::Slope);
    c.velocity = asShown(SegmentColumn::Velocity, d.A_横管流速_ms);
    c.sized = d.A_横管状态;
    c.prefix = d.A_横管管径前缀;
    c.nominal = d.A_横管管径;
    c.inner = c.nominal;
    if (material) {
        c.kind = PipeKindOf(material->PipeType);
        c.sizes = material->sizes;
        for (const auto &[nominal, inner] : material->sizes)
            if (nominal == c.nominal) {
                c.inner = inner;
                break;
            }
    }
    return c;
}

DetailCalcOutcome calcSegment(SegmentTable &table, const SegmentNetwork &net, int row,
                              StormCalcEngine &engine, CalcRequest &request,
                              const DesignCheckSettings &checks, std::vector<CheckedPipe> &line,
                              QStringList &formulas, QVector<UsedFormula> &used,
                              std::optional<TAllData> &last)
{
    DetailCalcOutcome outcome;
    FormulaCatalogue *db = engine.Catalogue();
    const double a = cellValue(table, row, SegmentColumn::OwnArea);
    const double t = cellValue(table, row, SegmentColumn::TransferredArea);
    const double slope = cellValue(table, row, SegmentColumn::Slope);
    const double meanRunoff = cellValue(table, row, SegmentColumn::MeanRunoff);
    request.segment = SegmentInputs{cellValue(table, row, SegmentColumn::ReturnPeriod),
                                    cellValue(table, row, SegmentColumn::ConfluenceTime), (a + t) * 10000,
                                    meanRunoff, table.cell(row, SegmentColumn::Material).trimmed()};

    const CalcResult run = engine.MyCalcFuncMain(request);
    // The segment's record: the run's, with the segment's pipe sized below.
    TAllData &d = last.emplace(run.data);
    d.A_横管坡度 = slope;
    switch (run.status) {
    case CalcStatus::Ok:
        break;
    case CalcStatus::InputError:
        outcome.status = DetailCalcStatus::InputError;
        outcome.failedRow = row;
        outcome.errorField = run.errorField;
        outcome.balloonText = run.balloonText;
        return outcome;
    case CalcStatus::NoFormula:
        throw RlError(QStringLiteral("管段\"%1\"：没有对应的公式（重现期%2年，汇流时间%3分钟）。%4")
                          .arg(segmentName(table, row).trimmed(), FormatGeneral(d.A_重现期),
                               FormatGeneral(d.A_降雨历时), run.cityRangeText),
                      row, SegmentColumn::ReturnPeriod);
    case CalcStatus::Loading:
    case CalcStatus::Error:
        throw RlError(
            QStringLiteral("管段\"%1\"：%2").arg(segmentName(table, row).trimmed(), run.errorMessage), row);
    }
    // Neighbouring segments mostly use the same formula: they share its text.
    const QString usedText = FormulaUsedBy(run);
    if (!formulas.isEmpty() && formulas.constLast() == usedText) {
        formulas << formulas.constLast();
    } else {
        formulas << usedText;
        NoteUsedFormula(used, usedText,
                        run.displayString.isEmpty() ? QString() : run.placeholderText.value_or(QString()),
                        run.displayString.isEmpty() ? nullptr : run.formula.get());
    }
    if (!std::isfinite(d.A_暴雨强度_LSha) || !std::isfinite(d.A_总雨水流量_m3s))
        throw RlError(
            QStringLiteral("管段\"%1\"：暴雨强度计算结果无效").arg(segmentName(table, row).trimmed()), row,
            SegmentColumn::Intensity);

    const double q = d.A_暴雨强度_LSha;
    table.setNumber(row, SegmentColumn::Intensity, q);
    setResult(table, row, SegmentColumn::UnitFlow, meanRunoff * q);
    table.setNumber(row, SegmentColumn::DesignFlow, d.A_总雨水流量_ls);

    // A material the catalogue does not know (a hand-edited file) is no pipe too small.
    const std::optional<PipeRow> material = db ? db->Pipe(d.A_管道材质) : std::nullopt;
    if (db && !material)
        throw RlError(QStringLiteral("管段\"%1\"的管道材质“%2”不在管材列表中")
                          .arg(segmentName(table, row).trimmed(), d.A_管道材质),
                      row, SegmentColumn::Material);
    PipeChoice pipe;
    const bool found =
        db && FindPipeDiameter(*db, d.A_管道材质, d.A_按内径计算, slope, 1.0, d.A_总雨水流量_m3s, pipe);
    const double neededNominal = pipe.nominal;
    // The floor is the largest bore flowing in (line holds the rows above, in order).
    double floorInner = -1;
    for (int k = 0; k < net.upstreamCount(row); ++k) {
        const CheckedPipe &up = line[size_t(net.upstream(row, k) - 1)];
        if (up.sized)
            floorInner = std::max(floorInner, up.inner);
    }
    const bool floored = found && checks.floorUpstreamDiameter && floorInner >= 0 &&
                         applyUpstreamFloor(*material, d.A_按内径计算, slope, floorInner, pipe);
    d.A_横管状态 = found;
    d.A_横管管径前缀 = pipe.prefix;
    d.A_横管管径 = pipe.nominal;
    d.A_横管计算管径 = pipe.calcDiameter;
    d.A_横管流速_ms = pipe.velocity;
    d.A_横管排水能力_ls = 0;
    d.A_横管排水能力_m3h = 0;
    d.A_横管排水能力_m3s = pipe.capacity;
    ConvertFlowUnits(d.A_横管排水能力_ls, d.A_横管排水能力_m3s, d.A_横管排水能力_m3h);
    if (!found) {
        outcome.status = DetailCalcStatus::SegmentTooBig;
        outcome.failedRow = row;
        outcome.message = SegmentTooBigMessage(segmentName(table, row));
        return outcome;
    }

    const double v = d.A_横管流速_ms;
    const double length = cellValue(table, row, SegmentColumn::Length);
    if (!(v > 0) || !std::isfinite(v))
        throw RlError(QStringLiteral("管段\"%1\"的流速为0，无法计算管内流动时间")
                          .arg(segmentName(table, row).trimmed()),
                      row, SegmentColumn::Slope);
    setResult(table, row, SegmentColumn::PipeTime, length / v / 60);
    table.setGeneral(row, SegmentColumn::DesignDiameter, d.A_横管管径, d.A_横管管径前缀);
    table.setGeneral(row, SegmentColumn::CalcDiameter, d.A_横管计算管径);
    table.setNumber(row, SegmentColumn::Velocity, v);
    table.setNumber(row, SegmentColumn::Capacity, d.A_横管排水能力_ls);
    line.push_back(checkedSegment(table, row, d, run, material));
    line.back().floored = floored;
    line.back().neededNominal = neededNominal;
    return outcome;
}

} // namespace

DetailCalcOutcome ReadDetailInputs(const CalcRequest &request, double &t1, double &defaultSlope)
{
    CalcRequest detailed = request;
    detailed.mode = CalcMode::OutdoorDetailed;
    TAllData read;
    CalcResult result;
    DetailCalcOutcome outcome;
    if (!ReadInputs(detailed, read, result)) {
        outcome.status = DetailCalcStatus::InputError;
        outcome.errorField = result.errorField;
        outcome.balloonText = result.balloonText;
        return outcome;
    }
    t1 = read.A_地面集水时间t1;
    defaultSlope = read.A_横管坡度;
    return outcome;
}

namespace
{
// Per segment the one flowing into it that the line rules compare with: the widest (then the
// largest flow); -1 for a segment nothing flows into. Empty for a plain line (the row above).
std::vector<int> ComparedUpstream(const SegmentTable &table, const SegmentNetwork &net,
                                  const std::vector<CheckedPipe> &line)
{
    if (!table.hasLinks())
        return {};
    std::vector<int> up(line.size(), -1);
    for (size_t i = 0; i < line.size(); ++i) {
        const int row = int(i) + 1;
        for (int k = 0; k < net.upstreamCount(row); ++k) {
            const int u = net.upstream(row, k) - 1;
            if (u < 0 || size_t(u) >= line.size())
                continue;
            const CheckedPipe &c = line[size_t(u)];
            const CheckedPipe *best = up[i] < 0 ? nullptr : &line[size_t(up[i])];
            if (!best || c.inner > best->inner + 1e-9 ||
                (std::abs(c.inner - best->inner) <= 1e-9 && c.designFlow > best->designFlow))
                up[i] = u;
        }
    }
    return up;
}
} // namespace

DetailCalcOutcome MyCalcFuncDetail(SegmentTable &table, DetailTotals &totals, StormCalcEngine &engine,
                                   const CalcRequest &windowRequest, const DesignCheckSettings &checks)
{
    DetailCalcOutcome outcome;
    if (table.isEmpty()) {
        outcome.status = DetailCalcStatus::Empty;
        return outcome;
    }
    CalcRequest request = windowRequest;
    request.mode = CalcMode::OutdoorDetailed;
    request.Bool_Loading = false;

    // t1 and the default slope are read before anything is written: a calculation on the
    // intensity of an earlier run would fill the table with results that look right but are not.
    double t1 = 0, defaultSlope = 0;
    outcome = ReadDetailInputs(request, t1, defaultSlope);
    if (outcome.status != DetailCalcStatus::Ok)
        return outcome;

    const int n = table.rowCount() - 1;
    int row = -1;
    QStringList formulas;
    QVector<UsedFormula> used;
    std::optional<TAllData> last;
    std::vector<int> governing;
    ClearCalculatedElevations(table);
    try {
        const SegmentNetwork net(table);
        // Elevations are carried down one line; over a tree they would match the wrong pipes.
        if (table.hasLinks() && table.hasElevations())
            throw RlError(QStringLiteral(
                "含汇入管段的管网暂不能计算管道标高：请按各条管线分别计算标高，或删去地面标高"));
        prepareSegments(table, net, totals, defaultSlope, row);

        // A segment nothing flows into starts at the ground collection time, any other at the
        // latest arrival from upstream, which is known once the segments above are sized.
        std::vector<CheckedPipe> line;
        line.reserve(size_t(n));
        governing.reserve(size_t(n));
        for (row = 1; row <= n; ++row) {
            if (net.upstreamCount(row) == 0)
                table.setNumber(row, SegmentColumn::ConfluenceTime, t1);
            governing.push_back(setConfluenceTime(table, net, row));
            outcome = calcSegment(table, net, row, engine, request, checks, line, formulas, used, last);
            if (outcome.status != DetailCalcStatus::Ok)
                break;
        }
        outcome.checks = CheckPipeLine(line, checks, ComparedUpstream(table, net, line));
        if (outcome.status == DetailCalcStatus::Ok) {
            // The cover findings join the design checks', each segment's findings together.
            row = -1;
            if (const FormulaCatalogue *db = engine.Catalogue())
                ApplyLineElevations(table, *db, checks.minCover, outcome.checks);
            std::stable_sort(outcome.checks.begin(), outcome.checks.end(),
                             [](const DesignCheckFinding &a, const DesignCheckFinding &b) {
                                 return a.segment < b.segment;
                             });
        }
    } catch (const RlError &e) {
        if (const auto *line = dynamic_cast<const LineElevationError *>(&e))
            outcome.lineField = line->field();
        outcome.status = DetailCalcStatus::Error;
        outcome.failedRow = e.line() >= 1 ? e.line() : row;
        outcome.failedColumn = e.column();
        outcome.message = e.message();
    }
    outcome.segmentFormulas = formulas;
    outcome.usedFormulas = used;
    outcome.governingUpstream = std::move(governing);
    outcome.record = std::move(last);
    return outcome;
}
