#pragma once
// Passing own formulas between installations: export to a CSV file (UTF-8 with BOM, CR LF, one
// header row "省份,城市,强度单位,公式样式,对数,系数a1,系数c,系数a1c,系数b,指数n,出处,备注") and
// import from such a CSV (or one with the English header of earlier exports,
// "province,city,unit,style,log,a1,c,a1c,b,n,source,note"), or from another installation's
// user formula file. Imported formulas are appended as own formulas with new ids; a row that
// fails the own-formula check, or that repeats a formula the file already holds, is refused with
// its line number and the reason.
//
// The user formula file has no place for a formula's source and note: they travel as comment
// lines right above the record line ("// 出处：…", "// 备注：…"), which every reader skips.
#include "catalogue/UserFormulaFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct ExchangedFormula {
    int line = 0; // 1-based line of the row (CSV) or record line (user formula file)
    UserFormulaRecord record;
    QString source;
    QString note;
    double q = 0; // q(P=2, t=10) in L/(s·ha), set for imported rows that passed the check
};

struct RefusedRow {
    int line = 0;
    QString reason;
};

struct FormulaImport {
    QList<ExchangedFormula> accepted; // in file order
    QList<RefusedRow> refused;        // in file order
};

struct FormulaExport {
    QByteArray csv;
    int count = 0;
    QList<RefusedRow> skipped; // record lines whose type has no unit, style or logarithm
};

// The formulas the user's lines stand for, as the lists show them: the last record line of each
// (province, city, id), hidden ids left out, in file order of those lines. Lines with fewer than
// nine fields or a type that is not an integer are left out.
QList<ExchangedFormula> OwnFormulasOf(const QStringList &userLines);

// Texts of the unit, style and logarithm columns for a type code (empty when the code has none).
QString UnitColumnText(int type);
QString StyleColumnText(int type);
QString LogColumnText(int type);

FormulaExport ExportFormulasCsv(const QStringList &userLines);

// Reads a CSV (UTF-8, with or without BOM; GBK as spreadsheets on Chinese systems save it) or a
// user formula file, checks every row against the own-formula rules and against the formulas of
// existingLines (and the rows before it). Throws RlError when the bytes are neither (no header
// row, a missing column).
FormulaImport ParseFormulaImport(const QByteArray &bytes, const QStringList &existingLines);

// Appends the accepted rows as own formulas (new ids, comment lines for source and note) and
// writes the file once. Returns the new ids in row order. Throws RlError when the file cannot be
// written (nothing is then changed).
QList<int> AppendImportedFormulas(UserFormulaFile &file, const QList<ExchangedFormula> &rows);
