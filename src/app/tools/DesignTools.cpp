/*
 * Attaches the design tools to the main window and copies their current results into a calculation
 * sheet.
 */
#include "app/tools/DesignTools.h"

#include "app/tools/DesignStormWindow.h"
#include "app/tools/PsiCalculatorDialog.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "calc/DesignStorm.h"
#include "output/DesignToolSheets.h"

#include <QLineEdit>

void SetupDesignTools(TFormStormCalc *main)
{
    SetupDesignStormWindow(main);
    InputPanel *in = main->BottomGroup();
    AttachPsiCalculator(in->EditRunoffCoefficient, [in] { return in->EditRepeatYear->text(); });
}

void AddToolSheetSections(TFormStormCalc *main, CalcSheet &sheet)
{
    // Modes that work over segments skip the breakdown, as it explains the single ψ field.
    if (!TraitsOf(sheet.mode).overSegments)
        if (const std::optional<PsiBreakdown> psi =
                PsiBreakdownOf(main->BottomGroup()->EditRunoffCoefficient))
            sheet.psiBreakdown = PsiSheetTable(psi->rows, psi->raise);
    // The lookup gives null if the window was never opened; the province and city comparison keeps
    // out a storm built for another place.
    const DesignStormWindow *storm = DesignStormWindowOf(main);
    if (storm && storm->hasStorm() && storm->storm().province == sheet.province &&
        storm->storm().city == sheet.city)
        sheet.extraTables.push_back(HyetographSheetTable(storm->storm(), storm->chartImage()));
}
