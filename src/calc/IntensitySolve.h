#pragma once
// Solving the storm intensity backwards: the return period P at which the intensity at a duration
// t reaches q, or the duration t at which the intensity at a return period P comes down to q. The
// intensity is that of the selected city's way (IntensityPoint.h), so automatic cities, their
// interpolation and table cities are solved exactly as they are calculated.
#include "calc/IntensityPoint.h"

#include <functional>

// The intensity at (P, t) for one selection.
using IntensityFunction = std::function<IntensityPoint(double P, double t)>;

// StormCalcEngine::IntensityAt bound to an engine and a selection (province, city, formulaIndex).
// The engine must outlive the function.
IntensityFunction IntensityFunctionOf(StormCalcEngine &engine, const CalcRequest &context);

// The ranges searched: return periods and durations outside them are no design cases.
namespace SolveRange
{
constexpr double kMinP = 0.25; // years
constexpr double kMaxP = 1000; // years
constexpr double kMinT = 1;    // minutes
constexpr double kMaxT = 1440; // minutes
} // namespace SolveRange

struct IntensitySolution {
    enum class Status {
        Ok,          // value holds the answer
        AboveRange,  // q is larger than any intensity in the range
        BelowRange,  // q is smaller than any intensity in the range
        NoFormula,   // the answer lies where no formula applies
        Jump,        // the intensity jumps over q (a change of formula, a table value)
        NotMonotone, // the intensity rises and falls: q is reached more than once
        Error,       // the intensity cannot be computed (message says why)
    };
    Status status = Status::Error;
    double value = 0; // P in years or t in minutes
    double q = 0;     // the intensity at value, L/(s·ha)
    // Where the intensity stays at q over a stretch (a formula without lg P, a table value),
    // value and other are its two ends; else other == value (to the last bit or within the
    // steps of the rounded coefficients of an interpolated formula).
    double other = 0;
    bool plateau = false; // the stretch is wider than 1 %
    // The intensity at the end of the range that q lies beyond (AboveRange, BelowRange).
    double endValue = 0;
    double endQ = 0;
    // Why the range ends there when it is not the range's own end ("P<1年没有对应的公式").
    QString endNote;
    QString message;     // Chinese, for the user: why there is no answer, or a note on a plateau
    int evaluations = 0; // intensity computations used
    bool ok() const { return status == Status::Ok; }
};

// Which answer a stretch of equal intensity gives.
enum class SolveEdge {
    First, // P: the smallest P whose intensity reaches q; t: the smallest t whose intensity is down to q
    Last,  // P: the largest P whose intensity stays within q; t: the largest t whose intensity is still q or
           // more
};

// The return period (SolveRange::kMinP … kMaxP) at which the intensity at duration t equals q
// (L/(s·ha)). The intensity rises with P.
IntensitySolution SolveReturnPeriod(const IntensityFunction &intensity, double q, double t,
                                    SolveEdge edge = SolveEdge::First);
// The duration (SolveRange::kMinT … kMaxT) at which the intensity at return period P equals q.
// The intensity falls with t.
IntensitySolution SolveDuration(const IntensityFunction &intensity, double q, double P,
                                SolveEdge edge = SolveEdge::First);

// A solved return period as the program writes it ("2.7"; below 1 year with two decimals); down
// rounds toward zero, for a largest value that must not be overstated.
QString ReturnPeriodFigure(double P, bool down = false);
// A solved duration, minutes, one decimal.
QString DurationFigure(double t);
