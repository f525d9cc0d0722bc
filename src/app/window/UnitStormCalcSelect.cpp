// Selecting a province, city and formula by name for the window's controllers (a loaded segment
// file's conditions): the same steps as the user's clicks in the lists and the selector.
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"

#include <QLineEdit>

void TFormStormCalc::SelectCatalogue(const CatalogueSelection &wanted, const QString &repeatYear)
{
    CataloguePanel *top = m_top;
    {
        const CataloguePanel::Change change(*top);
        top->selectProvince(top->provinceRow(wanted.province));
        if (!top->hasProvince())
            return;
        ListBoxProvinceClick();
        top->selectCity(top->cityRow(wanted.city));
        if (!top->hasCity())
            return;
        ListBoxCityClick();
        // A city choosing by its periods shows the given one where it offers it.
        if (m_input->repeatYearSelectorShown())
            syncRepeatYearSelector(repeatYear);
        else
            m_input->EditRepeatYear->setText(repeatYear);
        if (!wanted.isAuto && wanted.formulaIndex >= 0 && wanted.formulaIndex < top->formulaCount())
            top->selectFormula(wanted.formulaIndex);
    }
    MyCalcFuncMain();
}
