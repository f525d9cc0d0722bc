#pragma once
// The design checks of GB 50014-2021 a reviewer applies to a storm sewer: velocity, diameter and
// slope limits, the step down of diameters along a line, a design flow that drops downstream, and
// the return period and duration against the formula's stated range. The checks only judge; the
// one option that changes a result (the upstream diameter as the floor) is applied by the detailed
// calculation, which reports the segments it changed here as notes.
#include "calc/DesignCheckFinding.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The limits, editable in the "设计校核规则…" dialog; the defaults follow GB 50014-2021.
struct DesignCheckSettings {
    double minVelocity = 0.75;        // m/s, storm sewer flowing full (§5.2.7)
    double maxVelocityNonMetal = 5.0; // m/s (§5.2.5)
    double maxVelocityMetal = 10.0;   // m/s (§5.2.5)
    double minDiameter = 300;         // mm, storm sewer (table 5.2.10)
    double minSlope = 3.0;            // ‰, at the minimum diameter (table 5.2.10)
    double minSlopePlastic = 2.0;     // ‰, plastic pipe at the minimum diameter (table 5.2.10)
    double minCover = 0.7;            // m, cover over a pipe's crown (under a road; to be confirmed)
    int maxStepDown = 2;              // sizes a diameter may drop where the slope steepens (§5.2.11)
    bool floorUpstreamDiameter = false; // "下游管径不小于上游": sizing takes the upstream diameter as floor

    bool operator==(const DesignCheckSettings &) const = default;
};

// The clause each rule cites.
namespace DesignClause
{
inline const char *const MinVelocity = "GB 50014-2021 §5.2.7";
inline const char *const MaxVelocity = "GB 50014-2021 §5.2.5";
inline const char *const MinDiameterSlope = "GB 50014-2021 表5.2.10";
inline const char *const StepDown = "GB 50014-2021 §5.2.11";
inline const char *const MinCover = "GB 50014-2021 管顶最小覆土深度";
} // namespace DesignClause

// The numeric limits as the settings file and the dialog name them, each with its clause, unit
// and the range a value must lie in (a stored value outside it falls back to the default).
struct DesignCheckLimit {
    const char *name;   // objectName of the dialog's field
    const char *key;    // settings key, also the dialog's caption
    const char *clause; // e.g. "GB 50014-2021 §5.2.7"
    const char *unit;   // "m/s", "mm", "‰"
    double DesignCheckSettings::*field;
    double lo, hi;
    int decimals;
    // What the engineer must know of the default (shown with the field); none when the clause
    // gives the value outright.
    const char *note = nullptr;
};
const std::vector<DesignCheckLimit> &DesignCheckLimits();

// Kind of a pipe material as the velocity and slope limits tell them apart, from the pipe
// catalogue's class (PipeType): "钢管", "铸铁管" metal; "塑料管" plastic; concrete and anything
// unknown non-metal (the stricter velocity limit).
enum class PipeKind { NonMetal, Metal, Plastic };
PipeKind PipeKindOf(const QString &pipeType);

// The range of P (years) and t (minutes) a formula's condition text states. A bound absent is
// unbounded; strict bounds exclude their value.
struct ConditionRange {
    struct Bound {
        double value = 0;
        bool strict = false;
    };
    std::optional<Bound> pMin, pMax, tMin, tMax;
    bool holdsP(double p) const;
    bool holdsT(double t) const;
};

// Reads a condition text: items joined by "|", each P or T (either case), an operator of
// =, >, ≥, <, ≤ and a number ("T≤180", "P≥10|P≤100|T>180|T≤1440"); "P=2~100年" and "T=5~180min"
// give both bounds. No range (nullopt) for an empty text or one with any item these forms do not
// read: a range is never guessed.
std::optional<ConditionRange> ParseConditionRange(const QString &condition);

// One sized pipe: a segment of the detailed calculation, or the pipe of the outdoor estimate.
struct CheckedPipe {
    int segment = 0;         // table row (1-based); 0 in the simple modes
    QString name;            // segment number as the table shows it
    double returnPeriod = 0; // years
    double duration = 0;     // minutes (confluence time of a segment)
    QString condition;       // condition text of the formula used; empty when none
    double designFlow = 0;   // L/s, as written
    double slope = 0;        // ‰
    double velocity = 0;     // m/s, full flow, as written
    bool sized = false;      // a diameter was found (the pipe rules need one)
    QString prefix;          // diameter prefix, e.g. "d"
    double nominal = 0;      // mm
    double inner = 0;        // mm, bore
    PipeKind kind = PipeKind::NonMetal;
    std::vector<std::pair<double, double>> sizes; // the material's list (nominal, inner)
    // Set by the detailed calculation when the upstream diameter was taken as the floor.
    bool floored = false;
    double neededNominal = 0; // what the flow alone needed
};

// The P/t range rules only (modes 1 and 2, and every segment).
void CheckFormulaRange(const CheckedPipe &pipe, DesignCheckFindings &out);

// The rules of one pipe: velocity limits, and the slope at the minimum diameter; withDiameter
// adds the minimum diameter (a storm sewer of the detailed calculation).
void CheckPipeLimits(const CheckedPipe &pipe, const DesignCheckSettings &s, bool withDiameter,
                     DesignCheckFindings &out);

// Every rule over a line of segments in flow order (the detailed calculation): per segment the
// range, the floor note and the pipe limits, then against the segment above the step down and
// the flow drop. Findings are in segment order.
// upstream gives per segment the index of the one it is compared with (-1: none); empty: the
// segment above (a plain line).
DesignCheckFindings CheckPipeLine(const std::vector<CheckedPipe> &line, const DesignCheckSettings &s,
                                  const std::vector<int> &upstream = {});

// One finding as a line of a list: "× message（clause）", a warning with "!" instead of "×".
QString DesignCheckLine(const DesignCheckFinding &f);

// The "[设计校核]" block ending a report of modes 1-3: empty when nothing is found.
QString DesignCheckReportBlock(const DesignCheckFindings &findings);

struct TAllData;
enum class CalcMode;
class TFormulaObject;
class FormulaCatalogue;

// The checks of a run of modes 1-3: the P/t range of the formula used (none for a looked-up
// value), and where the mode's pipe is a storm sewer (the outdoor estimate) the velocity limits
// and the slope of the pipe found.
DesignCheckFindings CheckSimpleRun(const TAllData &d, CalcMode mode, const TFormulaObject *formula,
                                   const FormulaCatalogue *db, const DesignCheckSettings &s);
