#pragma once
// The Chicago design storm (芝加哥雨型) of the selected city's way for one return period: the
// cumulative depth of a window D is H(D) = D·i(P, D), i in mm/min from the same run as a
// calculation (StormIntensityAt), so an automatic city chooses and interpolates its formula at
// every D exactly as a calculation does. Before the peak, at tb minutes from it, the depth is
// r·H(tb/r); after it, at ta minutes, (1−r)·H(ta/(1−r)); the peak sits at r·T. A step's depth is
// the difference of the cumulative depths at its ends, so the steps add up to H(T).
#include "calc/IntensityPoint.h"
#include "common/Error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

inline constexpr double MinStormDuration = 60, MaxStormDuration = 1440, DefaultStormDuration = 120;
inline constexpr double DefaultStormStep = 5;
QList<double> StormSteps(); // 1, 5, 10 minutes

// The peak coefficient r a city publishes with its formula (the catalogue's table raintype).
struct PeakCoefficient {
    double r = 0;
    QString durations; // the durations the city gives it for, as published ("5–180 min")
    QString source;
};

// The published r for the context's formula (an automatic city: the r all its formulas with a
// published value agree on). None for a catalogue without the table, a formula without a row, or
// an automatic city whose formulas disagree. Selects the city in the engine.
std::optional<PeakCoefficient> PublishedPeakCoefficient(StormCalcEngine &engine,
                                                        const CatalogueSelection &context);

struct DesignStormRequest {
    double P = 0;
    double duration = DefaultStormDuration; // T, minutes
    double step = DefaultStormStep;         // Δt, minutes
    std::optional<double> userR;            // r the engineer gives; wins over a published one
};

// Why a request cannot be computed ("降雨历时T应在60～1440分钟之间"), empty when it can. The
// options name the values as the caller's fields do (what: "T", "Δt", "r", "P").
QString DesignStormInputError(const DesignStormRequest &request);

struct HyetographStep {
    double start = 0, end = 0; // minutes
    double depth = 0;          // mm
    double iMmMin = 0, iMmH = 0;
};

struct Hyetograph {
    QString province, city;
    double P = 0, duration = 0, step = 0;
    double r = 0;
    bool rFromCatalogue = false;
    PeakCoefficient published; // the catalogue's row when there is one (also when the user's r won)
    bool hasPublished = false;
    std::vector<HyetographStep> steps;
    double total = 0;     // H(T), mm
    double peakMmH = 0;   // the largest step intensity
    int peakStep = 0;     // its index
    double peakTime = 0;  // r·T, minutes
    QStringList formulas; // the display texts of the formulas used, in order of first use

    QString rSourceKey() const; // "catalogue" or "user"
    // "雨峰系数 r=0.433（目录：…；适用历时 5–180 min）" or "雨峰系数 r=0.4（用户给定）".
    QString rNote() const;
    QString caption() const; // "郑州 P=5年 T=120min Δt=5min 芝加哥雨型"
};

// Thrown by BuildChicagoStorm when a window D has no formula (an automatic city's conditions):
// the message names P and D.
struct DesignStormNoFormula : RlError {
    using RlError::RlError;
};

// The storm for the province, city and formula of context (the city selected in the engine).
// The engine's AllData is overwritten. Throws RlError for a bad request, a missing r or a failed
// formula, DesignStormNoFormula where no formula applies.
Hyetograph BuildChicagoStorm(StormCalcEngine &engine, const CalcRequest &context,
                             const DesignStormRequest &request);
