#pragma once
// One run of StormCalcEngine::MyCalcFuncMain: the request, the result being filled and the
// engine's state. Its steps live in the engine's files by concern: inputs (InputRules.cpp),
// catalogue look-ups (CatalogueLookups.cpp), formula evaluation (StormIntensity.cpp), formula
// choice and interpolation and the table look-up (FormulaChoice.cpp), pipe sizing
// (PipeSizing.cpp); the report text comes from CalcReport.cpp. Only the engine includes this.
#include "calc/CalcReport.h"
#include "calc/StormCalcEngine.h"

inline const QString &CrLf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

// A value the run can judge only from what it gives (an intensity not above zero): ends the run
// as an input error at that field, like a value that does not read.
struct RunInputError {
    InputField field;
    QString balloonText;
};

// Throws the run's error for a value that is no finite number.
void CheckFinite(double x, const QString &what);

struct StormCalcEngine::Run {
    StormCalcEngine &e;
    const CalcRequest &req;
    CalcResult &res;
    TAllData &d;        // the run's record, res.data
    QString &out;       // the report being written
    TFormulaList &list; // the records of the request's city
    // The record of the current calculation (one of list's, or temp), and the one record of
    // derived formulas (interval coefficients, interpolation).
    TFormulaObject *cur = nullptr;
    TFormulaObject temp;
    // The formula the intensity came from (a catalogue record or the derived temp).
    const TFormulaObject *usedFormula = nullptr;

    Run(StormCalcEngine &engine, const CalcRequest &request, CalcResult &result, TFormulaList &formulas)
        : e(engine), req(request), res(result), d(result.data), out(engine.m_report), list(formulas)
    {
    }

    void mark(int id) { res.written.set(size_t(id)); }
    // A run of one segment of the detailed calculation: P, t, F, ψ and the material come in req.segment.
    bool overSegments() const { return TraitsOf(req.mode).overSegments; }
    FormulaCatalogue &db() const;

    void Main();

    // catalogue look-ups, kept between runs (the catalogue is read-only while open)
    const AutoCity &LookUpAutoCity();
    const MaterialRisers &LookUpRisers();

    // formula evaluation
    void BuildStrings();
    void CalcStormByFormula();
    void StoreIntensity(double q, double iMin, double iH);
    void AppendRangeWarnings(); // the report's last lines: t, P or ψ beyond what the formula holds for
    void FillFlows();

    // formula choice by conditions, interpolation, table look-up
    void SelectPlaceholder(const QString &text);
    void SelectFormulaByCondition();
    void CalcIntervalVariables();
    QString CalcVariableExpr(const QString &expression);
    void CalcByCondition();
    void ShowNoFormula();
    void CalcByInterpolation();
    void InterpolateFormula(const TFormulaObject &L, const TFormulaObject &U);
    void CalcByStormTable();

    // pipe sizing
    void CalcPipeSize();
    RiserOutcome SizeRiser();
};

// Stores a value into a field of AllData and marks the field written.
#define RL_SET(field, value)                                                                                 \
    do {                                                                                                     \
        d.field = (value);                                                                                   \
        mark(AllDataField::field);                                                                           \
    } while (0)
