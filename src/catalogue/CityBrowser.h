#pragma once
// Browsing the catalogue: the province list, the cities of a province, and the formula records
// of a city (catalogue rows merged with the user's formula file, less the hidden ids). These
// operations return what the window shows; they hold no widgets and no state of their own.
#include "catalogue/FormulaCatalogue.h"
#include "formula/FormulaObject.h"
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One entry of FormulaList: the formula id (compared as text) and its owned record.
struct FormulaEntry {
    QString id;
    std::unique_ptr<TFormulaObject> record;
};
using TFormulaList = std::vector<FormulaEntry>;

// 1 → "一", 11 → "十一", 20 → "二十", 21 → "二十一". Numbers from 100 up (and below 1) are
// written in Arabic digits.
QString IntToChineseNum(int n);

// The formula selector's text of the n-th formula (1-based): "公式%s %s".
QString FormulaSelectorText(int n, const QString &title);

// What the window shows after a city is selected.
struct CitySelection {
    TFormulaList FormulaList;  // the city's records in display order (owned)
    QStringList selectorItems; // one per FormulaList entry; automatic cities end with "临时"
    QString notice;            // "共包括%d个公式", plus " [按P-t自动计算]" for automatic cities
    bool isAuto = false;       // the city has an autocity row
    int calc_type = 0;         // autocity calc_type, 0 when not automatic
    int autocityid = 0;
    // Calc type 4: the return period of each formula in order (general number form); formulas
    // whose condition carries no number after its first two characters give none.
    QStringList repeatYears;
    bool showRepeatYearSelector = false; // calc type 4: ComboBoxRepeatYear replaces EditRepeatYear
    // Formula selector, ButtonModify, menu_modify and menu_Del are enabled exactly when !isAuto.
    bool formulaControlsEnabled() const { return !isAuto; }
    // A copy with copies of the records (the records are owned, so the struct cannot be copied).
    CitySelection clone() const;
};

// The province list: distinct provinces of the listed catalogue rows merged with the provinces
// of the user's record lines, sorted by the collation of locale without regard to case,
// duplicates (equal under that collation) dropped. Throws RlError (naming the line) for a record
// line with fewer than two fields.
QStringList ListProvinces(const FormulaCatalogue &db, const QStringList &userLines,
                          const QLocale &locale = QLocale());

// The cities of a province (catalogue cities with at least one formula not hidden, plus cities of
// the user's record lines), sorted and deduplicated like the provinces. Throws RlError for a
// record line of that province with fewer than three fields.
QStringList SelectProvince(const FormulaCatalogue &db, const QStringList &userLines, const QString &province,
                           const QLocale &locale = QLocale());

// Builds the formula records of a city. Throws RlError (naming the line) for a record line of
// that city with fewer than nine fields or a type that is not a decimal integer.
CitySelection SelectCity(const FormulaCatalogue &db, const QStringList &userLines, const QString &province,
                         const QString &city);

class UserFormulaFile;

// The same on a user formula file's lines: messages name that file (the lists-only forms above
// name the default file).
QStringList ListProvincesInFile(const FormulaCatalogue &db, const UserFormulaFile &userFile,
                                const QLocale &locale = QLocale());
QStringList SelectProvinceInFile(const FormulaCatalogue &db, const UserFormulaFile &userFile,
                                 const QString &province, const QLocale &locale = QLocale());
CitySelection SelectCityInFile(const FormulaCatalogue &db, const UserFormulaFile &userFile,
                               const QString &province, const QString &city);

struct OpenFormulaDBResult {
    CatalogueOpenResult open;
    QStringList provinces; // empty unless open.ok()
};

// OpenFormulaDB without the window: opens (or reopens) the catalogue file dbTempFileName
// (FormulaCatalogue::Open: settings, version, FormulaCount, DataUpdateDate); when that succeeds,
// reloads the user formula file (lines in memory stay when it does not exist) and returns the
// province list. The caller acts on open.status (message, end) and, with provinces, selects the
// first province. Throws RlError when the user file cannot be read or holds a short line (the
// catalogue stays open; the province list is then not refilled).
OpenFormulaDBResult OpenFormulaDB(FormulaCatalogue &db, UserFormulaFile &userFile,
                                  const QString &dbTempFileName, const QLocale &locale = QLocale());
