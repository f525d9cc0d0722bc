#pragma once
// The storm intensity of the selected city's way (its chosen formula, or for an automatic city the
// formula its conditions choose, the interpolation or the table) at one return period and duration,
// computed by the same run as a calculation. Curves, intensity tables, solving and pipe checks
// build on this, so they can never disagree with the calculation.
#include "calc/StormCalcEngine.h"

struct IntensityPoint {
    enum class Status {
        Ok,        // q holds the intensity
        NoFormula, // an automatic city has no formula for this P and t (no value, not zero)
        Error,     // the run failed: message says why
    };
    Status status = Status::Error;
    double q = 0;      // L/(s·ha)
    double iMmMin = 0; // mm/min
    double iMmH = 0;   // mm/h
    QString formula;   // display text of the formula used (empty for a table look-up)
    // The selector's placeholder text the run set ("插值法公式 P=3", "直接查表"), empty when none.
    QString selectorText;
    QString message; // why there is no value
    bool ok() const { return status == Status::Ok; }
};

// `context` names the province, city and formula (province, city, formulaIndex); its mode and
// fields are ignored. The engine's AllData is overwritten.
IntensityPoint StormIntensityAt(StormCalcEngine &engine, const CalcRequest &context, double P, double t);
