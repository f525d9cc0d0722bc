#pragma once
// What is selected in the catalogue: a province, a city of it and a formula of the city. The
// window's catalogue panel holds one; a calculation request carries one.
#include <QString>

struct CatalogueSelection {
    QString province;     // empty when none
    QString city;         // empty when none
    int formulaIndex = 0; // into the city's formulas (the selector's entry), -1 for none
    // The city chooses its formula by P and t: formulaIndex then shows the choice of the last
    // calculation, the user chooses nothing.
    bool isAuto = false;
};
