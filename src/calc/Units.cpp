/*
 * Converts intensities and flows between units. ConvertStormUnitsFrom puts a value in its unit's
 * slot and ConvertStormUnits computes the other two, taking the first non-zero slot as the source.
 */
#include "Units.h"

#include "formula/FormulaStrings.h"

void ConvertStormUnits(double &q, double &iMin, double &iH)
{
    if (q != 0) {
        // One millimetre on a hectare is 10000 L, so q = 100 gives 0.6 mm/min and then 36 mm/h.
        iMin = q / 10000 * 60;
        iH = iMin * 60;
    } else if (iMin != 0) {
        q = iMin / 60 * 10000;
        iH = iMin * 60;
    } else if (iH != 0) {
        iMin = iH / 60;
        q = iH / 60 / 60 * 10000;
    }
}

void ConvertFlowUnits(double &ls, double &m3s, double &m3h)
{
    if (ls != 0) {
        m3h = ls * 3600 / 1000;
        m3s = ls / 1000;
    } else if (m3h != 0) {
        ls = m3h * 1000 / 3600;
        m3s = m3h / 3600;
    } else if (m3s != 0) {
        ls = m3s * 1000;
        m3h = m3s * 3600;
    }
}

StormUnit StormUnitOfType(int formulaType)
{
    switch (formulaType & FormulaType::UnitMask) {
    case FormulaType::UnitLsHa:
        return StormUnit::LsHa;
    case FormulaType::UnitMmMin:
        return StormUnit::MmMin;
    case FormulaType::UnitMmH:
        return StormUnit::MmH;
    default:
        return StormUnit::None;
    }
}

void ConvertStormUnitsFrom(StormUnit unit, double value, double &q, double &iMin, double &iH)
{
    // Clearing comes first because a leftover q would be taken as the source before iMin or iH.
    q = iMin = iH = 0;
    switch (unit) {
    case StormUnit::LsHa:
        q = value;
        break;
    case StormUnit::MmMin:
        iMin = value;
        break;
    case StormUnit::MmH:
        iH = value;
        break;
    case StormUnit::None:
        return;
    }
    ConvertStormUnits(q, iMin, iH);
}
