#pragma once
// Unit conversions of intensities and flows. The first non-zero argument (in the order given
// below) is the source; the others are computed from it. All zero: nothing changes.

// Order q [L/(s·ha)], i [mm/min], i [mm/h].
void ConvertStormUnits(double &q, double &iMin, double &iH);

// Order L/s, then m³/h, then m³/s (m³/h is tested before m³/s).
void ConvertFlowUnits(double &ls, double &m3s, double &m3h);

// The unit of the intensity a formula (or a table row) gives, by the unit field of its type code.
enum class StormUnit { None, LsHa, MmMin, MmH };
StormUnit StormUnitOfType(int formulaType);

// The intensity in all three units from a value in the given unit (None: all three are 0).
void ConvertStormUnitsFrom(StormUnit unit, double value, double &q, double &iMin, double &iH);
