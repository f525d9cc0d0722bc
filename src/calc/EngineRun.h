#pragma once
// One run of StormCalcEngine::MyCalcFuncMain: the request, the result being filled and the
// engine's state. Its steps live in the engine's files by concern: inputs (InputRules.cpp),
// catalogue look-ups (CatalogueLookups.cpp), formula evaluation (StormIntensity.cpp), formula
// choice and interpolation and the table look-up (FormulaChoice.cpp), pipe sizing
// (PipeSizing.cpp); the report text comes from CalcReport.cpp. Only the engine includes this.
#include "calc/StormCalcEngine.h"

inline const QString &CrLf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

// Throws the run's error for a value that is no finite number.
void CheckFinite(double x, const QString &what);

struct StormCalcEngine::Run {
    StormCalcEngine &e;
    const CalcRequest &req;
    CalcResult &res;
    TAllData &d;
    QString &out; // CalcProcessText

    Run(StormCalcEngine &engine, const CalcRequest &request, CalcResult &result)
        : e(engine), req(request), res(result), d(engine.AllData), out(engine.CalcProcessText)
    {
    }

    void mark(int id) { res.written.set(size_t(id)); }
    bool mode4() const { return req.mode == 4; }
    FormulaCatalogue &db() const;

    void Main();

    // catalogue look-ups, kept between runs (the catalogue is read-only while open)
    const AutoCity &LookUpAutoCity();
    const MaterialRisers &LookUpRisers();

    // formula evaluation
    void BuildStrings();
    void CalcStormByFormula();
    void StoreIntensity(double q, double iMin, double iH);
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
    void SizeRiser();
};

// Stores a value into a field of AllData and marks the field written.
#define RL_SET(field, value)                                                                                 \
    do {                                                                                                     \
        d.field = (value);                                                                                   \
        mark(AllDataField::field);                                                                           \
    } while (0)
