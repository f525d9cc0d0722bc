#pragma once
// The design tools of the main window: the design storm window, the composite runoff
// coefficient calculator of the ψ field, and their parts of the calculation sheet.
struct CalcSheet;
class TFormStormCalc;

// Adds the entry of the design storm window to the 工具 menu and the calculator to the ψ field.
void SetupDesignTools(TFormStormCalc *main);

// Adds what belongs to the sheet: in the simple modes how the ψ field's value was made (when the
// field still holds the calculator's value), and the design storm window's storm when it is of
// the sheet's city, with its chart.
void AddToolSheetSections(TFormStormCalc *main, CalcSheet &sheet);
