#pragma once
// The catalogue formulas the user has hidden (deleted from the lists: their ids on the
// hidden-ids line of the user formula file), as the dialog that shows them again lists them.
#include "catalogue/FormulaCatalogue.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

struct HiddenFormula {
    QString id;
    QString province, city, title;
    QString display; // the formula in one line (A_显示公式)
};

// The hidden ids the catalogue lists, sorted by province and city (the collation of locale,
// without regard to case), then in the order they were hidden. Ids the catalogue does not hold,
// or hides itself, are left out: showing them again would bring nothing back.
QList<HiddenFormula> HiddenCatalogueFormulas(const FormulaCatalogue &db, const QStringList &userLines,
                                             const QLocale &locale = QLocale());
