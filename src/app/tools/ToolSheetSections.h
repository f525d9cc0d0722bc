#pragma once
// The design tools' parts of the main window's calculation sheet.
struct CalcSheet;
class TFormStormCalc;

// Adds what belongs to the sheet: in the simple modes how the ψ field's value was made (when the
// field still holds the calculator's value), and the design storm window's storm when it is of
// the sheet's city, with its chart.
void AddToolSheetSections(TFormStormCalc *main, CalcSheet &sheet);
