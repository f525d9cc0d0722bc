#pragma once
// A storm intensity at one return period and duration, as StormCalcEngine::IntensityAt gives it.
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
    QSharedPointer<const TFormulaObject> record; // the formula used, as it was; null for a table look-up
    // The selector's placeholder text the run set ("插值法公式 P=3", "直接查表"), empty when none.
    QString selectorText;
    QString message; // why there is no value
    bool ok() const { return status == Status::Ok; }
};
