#pragma once
// Elevations along a storm-sewer line: from the line's start (ground elevation and invert depth)
// and the ground at each segment's downstream end, the ground, invert and crown elevations, the
// cover and the burial depth at both ends of every segment, with the pipes joined crown to crown
// (管顶平接) or water surface to water surface (水面平接).
#include "calc/DesignCheckFinding.h"
#include "common/Error.h"

#include <QString>
#include <vector>

class FormulaCatalogue;
class SegmentTable;

enum class PipeConnection { Crown, WaterSurface };
QString PipeConnectionName(PipeConnection connection); // "管顶平接", "水面平接"
// Reads a stored or typed name ("管顶平接"/"水面平接", or "crown"/"water"); false when it is neither.
bool PipeConnectionFromName(const QString &name, PipeConnection &connection);

// What the line carries besides its segments. The texts are as typed; blank start: no elevations.
struct LineElevation {
    QString startGround; // 起点地面标高, m
    QString startDepth;  // 起点埋深: ground to invert at the line's start, m
    PipeConnection connection = PipeConnection::Crown;
    bool isSet() const { return !startGround.trimmed().isEmpty() || !startDepth.trimmed().isEmpty(); }
    bool operator==(const LineElevation &) const = default;
};

// The line's start fields, which the window keeps in the dialog "管线标高", not in the table.
enum class LineElevationField { StartGround, StartDepth };

// A fault in one of the line's start fields, so the window can open that field's dialog at it.
class LineElevationError : public RlError
{
  public:
    LineElevationError(QString message, LineElevationField field)
        : RlError(std::move(message), 0), m_field(field)
    {
    }
    LineElevationField field() const noexcept { return m_field; }

  private:
    LineElevationField m_field;
};

// The minimum cover most often quoted from GB 50014-2021 for pipes under roads and under
// walkways. The clause is not among the program's help sources, so the window asks the engineer
// to confirm the value.
inline constexpr double MinCoverUnderRoad = 0.7;
inline constexpr double MinCoverUnderWalkway = 0.6;
QString MinCoverClause(); // the clause named in a cover finding

// One segment as the elevations need it.
struct SegmentLevelInput {
    double length = 0;        // m
    double slope = 0;         // per mille
    double diameter = 0;      // inner diameter, mm: crown and water depth
    double outerDiameter = 0; // mm: cover (the diameter itself where the wall is unknown)
    double flow = 0;          // design flow, m³/s (water-surface matching)
    double roughness = 0;     // Manning n (water-surface matching)
    double downGround = 0;    // ground at the downstream end, m
};

// The results of one segment, m.
struct SegmentLevels {
    double upGround = 0, downGround = 0;
    double upInvert = 0, downInvert = 0;
    double upCrown = 0, downCrown = 0;
    double upCover = 0, downCover = 0;
    double upDepth = 0, downDepth = 0;
    double waterDepth = 0;    // design water depth (water-surface matching), m
    bool heldToAbove = false; // matching would have lifted the invert: held at the outlet above
};

// The design water depth (m) of a pipe of diameter mm at slope ‰ and roughness n carrying flow
// m³/s by Manning's part-full flow. False when the hydraulics fail.
bool DesignWaterDepth(double diameter, double slope, double roughness, double flow, double &depth);

// The elevations of a line. Throws RlError (line = 1-based segment) when a water depth cannot
// be found.
std::vector<SegmentLevels> CalcLineLevels(double startGround, double startDepth, PipeConnection connection,
                                          const std::vector<SegmentLevelInput> &segments);

// The covers below minCover (m): one finding per segment, at its shallower end. names[k] is the
// name of segment k + 1. Compared as the table shows them (the cover columns' decimals).
DesignCheckFindings ShallowCoverFindings(const std::vector<SegmentLevels> &levels, const QStringList &names,
                                         double minCover);

// After a calculation: blanks the calculated elevation cells (a line whose elevations were
// removed keeps no stale ones).
void ClearCalculatedElevations(SegmentTable &table);
// After a calculation of every segment: when the table has elevations, writes the calculated
// elevation columns and appends the shallow-cover findings. Throws RlError with the row and
// column of the missing or bad value (row 0 and column -1 for the line's start).
void ApplyLineElevations(SegmentTable &table, const FormulaCatalogue &db, double minCover,
                         DesignCheckFindings &findings);
