/*
 * Works out the levels of a sewer line once its pipes are sized, carrying them from the line's
 * start down through the segments. ApplyLineElevations drives it: it reads the start fields and
 * each row's ground, slope, flow and pipe into inputs, has CalcLineLevels compute both ends of
 * every segment, writes the results into the table and passes the same levels to
 * ShallowCoverFindings. The water depth search comes in only when pipes are joined at the water
 * surface. Lengths and levels are in metres, diameters in millimetres and slopes per mille, hence
 * the divisions by 1000.
 */
#include "detail/Elevations.h"
#include "calc/DesignChecks.h"

#include "calc/PipeHydraulics.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/SegmentTable.h"

#include <cmath>

// SaveDetailData stores this text and PipeConnectionFromName compares against it, so a changed
// wording would make files already saved fall back to the default rule on loading.
QString PipeConnectionName(PipeConnection connection)
{
    return connection == PipeConnection::WaterSurface ? QStringLiteral("水面平接")
                                                      : QStringLiteral("管顶平接");
}

// On false, connection is left untouched; LoadDetailLines relies on that to keep the default rule
// for an unknown name.
bool PipeConnectionFromName(const QString &nameIn, PipeConnection &connection)
{
    const QString name = nameIn.trimmed();
    if (name == QLatin1String("crown") || name == PipeConnectionName(PipeConnection::Crown)) {
        connection = PipeConnection::Crown;
        return true;
    }
    if (name == QLatin1String("water") || name == PipeConnectionName(PipeConnection::WaterSurface)) {
        connection = PipeConnection::WaterSurface;
        return true;
    }
    return false;
}

// The default cover is set in two headers; the build stops if only one of them is changed.
static_assert(DesignCheckSettings{}.minCover == MinCoverUnderRoad);

QString MinCoverClause()
{
    return QString::fromUtf8(DesignClause::MinCover);
}

namespace
{
// Manning's part-full flow of a circular pipe rises with the depth up to h/D ≈ 0.938 and falls
// beyond it; the design depth is the one on the rising branch.
constexpr double kPeakFullness = 0.938;

bool flowAt(double diameter, double fullness, double slope, double roughness, double &q)
{
    double a = 0, chi = 0, r = 0, v = 0;
    return CalcPipeFlow(diameter, fullness, slope, roughness, a, chi, r, v, q);
}
} // namespace

// Finds the depth by bisection on the ratio of depth to diameter. depth is written only when the
// result is true. The test !(diameter > 0) also turns away NaN.
bool DesignWaterDepth(double diameter, double slope, double roughness, double flow, double &depth)
{
    if (!std::isfinite(flow) || !(diameter > 0))
        return false;
    // A dry pipe has depth 0 whatever its slope or roughness, so the hydraulics are not asked.
    if (flow <= 0) {
        depth = 0;
        return true;
    }
    // The flow at the peak ratio bounds the search: below it flow grows with depth, so just one
    // depth matches.
    double peak = 0;
    if (!flowAt(diameter, kPeakFullness, slope, roughness, peak))
        return false;
    if (flow >= peak) {
        // More than the pipe carries at any depth (a pipe sized by a larger nominal diameter):
        // the pipe runs full.
        depth = diameter / 1000;
        return true;
    }
    // lo stays on the side carrying less than the flow, hi on the side carrying enough. Sixty
    // halvings shrink the 0.938 interval to under 1e-18, finer than a double can use, so no
    // tolerance is needed.
    double lo = 0, hi = kPeakFullness;
    for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        double q = 0;
        if (!flowAt(diameter, mid, slope, roughness, q))
            return false;
        (q < flow ? lo : hi) = mid;
    }
    // The ratio becomes metres: 0.5 of a 600 mm pipe gives 0.3 m.
    depth = (lo + hi) / 2 * diameter / 1000;
    return true;
}

// Each segment starts from the outlet of the one before it, so the order of segments is the order
// of flow. With ground 10, depth 2, length 50 and slope 4, the first invert runs from 8 to 7.8.
std::vector<SegmentLevels> CalcLineLevels(double startGround, double startDepth, PipeConnection connection,
                                          const std::vector<SegmentLevelInput> &segments)
{
    std::vector<SegmentLevels> out;
    out.reserve(segments.size());
    for (size_t k = 0; k < segments.size(); ++k) {
        const SegmentLevelInput &s = segments[k];
        SegmentLevels l;
        const double d = s.diameter / 1000;
        // Must come before the joint below, which uses this depth. Under the crown rule the depth
        // stays 0 and the hydraulics cannot fail the line.
        if (connection == PipeConnection::WaterSurface &&
            !DesignWaterDepth(s.diameter, s.slope, s.roughness, s.flow, l.waterDepth))
            throw RlError(QStringLiteral("第%1段管道的设计水深无法计算").arg(k + 1), int(k + 1));
        if (k == 0) {
            l.upGround = startGround;
            l.upInvert = startGround - startDepth;
        } else {
            // Crown example: a 500 mm pipe ending at invert 7.8 has its crown at 8.3. A 600 mm
            // pipe after it starts at 7.7; a 400 mm one would start at 7.9 and is held at 7.8.
            const SegmentLevelInput &above = segments[k - 1];
            const SegmentLevels &a = out.back();
            l.upGround = a.downGround;
            // Crowns (inner tops) or water surfaces at the same level at the joint.
            l.upInvert = connection == PipeConnection::Crown ? a.downInvert + above.diameter / 1000 - d
                                                             : a.downInvert + a.waterDepth - l.waterDepth;
            // A smaller pipe (or a shallower flow) downstream would start above the outlet of
            // the pipe feeding it and the water would have to climb: its invert is held at that
            // outlet instead (the inverts matched), so the line never rises.
            if (l.upInvert > a.downInvert) {
                l.upInvert = a.downInvert;
                l.heldToAbove = true;
            }
        }
        l.downGround = s.downGround;
        l.downInvert = l.upInvert - s.length * s.slope / 1000;
        l.upCrown = l.upInvert + d;
        l.downCrown = l.downInvert + d;
        // The larger of the two is taken, so an outer diameter left at 0 never makes the pipe
        // thinner than its bore. Ground 10, invert 8 and outer 600 mm leave a cover of 1.4.
        const double outer = std::max(s.outerDiameter, s.diameter) / 1000;
        l.upCover = l.upGround - l.upInvert - outer;
        l.downCover = l.downGround - l.downInvert - outer;
        l.upDepth = l.upGround - l.upInvert;
        l.downDepth = l.downGround - l.downInvert;
        out.push_back(l);
    }
    return out;
}

DesignCheckFindings ShallowCoverFindings(const std::vector<SegmentLevels> &levels, const QStringList &names,
                                         double minCover)
{
    DesignCheckFindings findings;
    // Compared and named as the table shows the covers.
    const auto n = std::uint8_t(SegmentColumnOf(SegmentColumn::UpCover).decimals);
    // The limit is rounded like the covers, so a cover displayed as equal to the limit is not
    // reported.
    const double limit = RoundHalfUp(n, minCover);
    for (size_t k = 0; k < levels.size(); ++k) {
        const double up = RoundHalfUp(n, levels[k].upCover);
        const double down = RoundHalfUp(n, levels[k].downCover);
        // Equal covers are reported at the upstream end.
        const bool upShallower = up <= down;
        const double cover = upShallower ? up : down;
        if (!(cover < limit))
            continue;
        DesignCheckFinding f;
        f.segment = int(k + 1);
        f.ruleId = DesignRule::ShallowCover;
        f.rule = DesignRuleName(f.ruleId);
        f.clause = MinCoverClause();
        f.value = cover;
        f.limit = limit;
        f.message = QStringLiteral("管段\"%1\"%2覆土%3 m，小于最小覆土%4 m")
                        .arg(names.value(int(k)).trimmed(),
                             upShallower ? QStringLiteral("上端") : QStringLiteral("下端"),
                             FloatToFixedStr(n, cover), FloatToFixedStr(n, limit));
        findings.push_back(f);
    }
    return findings;
}

void ClearCalculatedElevations(SegmentTable &table)
{
    for (int r = 1; r < table.rowCount(); ++r)
        for (const SegmentColumnInfo &info : SegmentColumns()) {
            const int c = info.column;
            // Elevation columns that are not results keep their contents, and cells already empty
            // are not written again.
            if (info.elevation && info.role == SegmentColumnRole::Result &&
                (!table.isBlank(r, c) || !table.cell(r, c).isEmpty()))
                table.setCell(r, c, QString());
        }
}

namespace
{
// The error carries the field's id because these values have no table cell to point at.
double lineValue(const QString &text, LineElevationField id, const QString &field)
{
    double v = 0;
    if (text.trimmed().isEmpty())
        throw LineElevationError(QStringLiteral("有地面标高的管线需要[%1]").arg(field), id);
    if (!ParseNumber(text, &v))
        throw LineElevationError(QStringLiteral("管线的[%1]数值有误：\"%2\"").arg(field, text), id);
    return v;
}

double cellNumber(const SegmentTable &table, int row, int column)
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

// The inner and outer diameter of a segment's pipe: the catalogue's pair for the nominal
// diameter the sizing chose (plastic pipes are listed by their outside diameter, so the larger
// of the two is the outside); where the pair is not found, the diameter the hydraulics used,
// and the wall is not counted.
void pipeDiameters(const SegmentTable &table, int row, const std::optional<PipeRow> &pipe, double &inner,
                   double &outer)
{
    // Set first, so each early return below leaves a usable pair with no wall.
    inner = cellNumber(table, row, SegmentColumn::CalcDiameter);
    outer = inner;
    if (!pipe)
        return;
    QString text = table.cell(row, SegmentColumn::DesignDiameter).trimmed();
    // With a prefix of "DN", the text "DN600" leaves 600 to be parsed.
    if (text.startsWith(pipe->Prefix))
        text = text.mid(pipe->Prefix.size());
    double nominal = 0;
    if (!ParseNumber(text, &nominal))
        return;
    // The nominal size must match exactly. A pair of 315 and 290 gives inner 290 and outer 315.
    for (const auto &[n, in] : pipe->sizes)
        if (n == nominal) {
            inner = in;
            outer = std::max(n, in);
            return;
        }
}
} // namespace

void ApplyLineElevations(SegmentTable &table, const FormulaCatalogue &db, double minCover,
                         DesignCheckFindings &findings)
{
    if (table.isEmpty() || !table.hasElevations())
        return;
    const LineElevation &line = table.lineElevation();
    const double startGround =
        lineValue(line.startGround, LineElevationField::StartGround, QStringLiteral("起点地面标高"));
    const double startDepth =
        lineValue(line.startDepth, LineElevationField::StartDepth, QStringLiteral("起点埋深"));

    // Row 0 is the header, so row r belongs to index r - 1 in inputs, names and levels.
    const int n = table.rowCount() - 1;
    std::vector<SegmentLevelInput> inputs(static_cast<size_t>(n));
    QStringList names;
    for (int r = 1; r <= n; ++r) {
        SegmentLevelInput &s = inputs[size_t(r - 1)];
        names << table.cell(r, SegmentColumn::Number);
        if (table.isBlank(r, SegmentColumn::DownGround))
            throw RlError(
                QStringLiteral("管段\"%1\"没有[%2]：有标高的管线每段都需要地面标高")
                    .arg(names.constLast().trimmed(), SegmentColumnOf(SegmentColumn::DownGround).header()),
                r, SegmentColumn::DownGround);
        s.downGround = cellNumber(table, r, SegmentColumn::DownGround);
        s.length = cellNumber(table, r, SegmentColumn::Length);
        s.slope = cellNumber(table, r, SegmentColumn::Slope);
        // The table holds litres per second: 250 becomes 0.25 m³/s.
        s.flow = cellNumber(table, r, SegmentColumn::DesignFlow) / 1000;
        // The material is required under either connection rule, though roughness matters only for
        // water surfaces.
        const std::optional<PipeRow> pipe = db.Pipe(table.cell(r, SegmentColumn::Material).trimmed());
        if (!pipe)
            throw RlError(QStringLiteral("管段\"%1\"的管道材质“%2”不在管材列表中")
                              .arg(names.constLast().trimmed(), table.cell(r, SegmentColumn::Material)),
                          r, SegmentColumn::Material);
        s.roughness = pipe->CrudeRadio;
        pipeDiameters(table, r, pipe, s.diameter, s.outerDiameter);
    }
    std::vector<SegmentLevels> levels;
    try {
        levels = CalcLineLevels(startGround, startDepth, line.connection, inputs);
    } catch (const RlError &e) {
        // CalcLineLevels knows only the segment's position, which equals its row; here the name
        // and the flow column are added for the message.
        throw RlError(QStringLiteral("管段\"%1\"的设计水深无法计算").arg(names.value(e.line() - 1).trimmed()),
                      e.line(), SegmentColumn::DesignFlow);
    }
    for (int r = 1; r <= n; ++r) {
        const SegmentLevels &l = levels[size_t(r - 1)];
        // The downstream ground is missing from the list because it is an input.
        const std::pair<int, double> cells[] = {
            {SegmentColumn::UpGround, l.upGround},     {SegmentColumn::UpInvert, l.upInvert},
            {SegmentColumn::DownInvert, l.downInvert}, {SegmentColumn::UpCrown, l.upCrown},
            {SegmentColumn::DownCrown, l.downCrown},   {SegmentColumn::UpCover, l.upCover},
            {SegmentColumn::DownCover, l.downCover},   {SegmentColumn::UpDepth, l.upDepth},
            {SegmentColumn::DownDepth, l.downDepth},
        };
        for (const auto &[column, value] : cells) {
            // Checked just before each write, so cells written ahead of a failing one keep their
            // new values.
            if (!std::isfinite(value))
                throw RlError(QStringLiteral("管段\"%1\"的[%2]计算结果超出数值范围")
                                  .arg(names.at(r - 1).trimmed(), SegmentColumnOf(column).header()),
                              r, column);
            // Rounding leaves no "-0.000" for a level a hair below zero.
            table.setNumber(r, column, value);
        }
    }
    // Comes last, so a failure above adds no cover findings.
    DesignCheckFindings cover = ShallowCoverFindings(levels, names, minCover);
    findings.insert(findings.end(), cover.begin(), cover.end());
}
