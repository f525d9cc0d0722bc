#pragma once
// The table of storm intensities of the selected city's way over durations t (rows) and return
// periods P (columns), built point by point with StormCalcEngine::IntensityAt, so every value is the one a
// calculation at that P and t gives. A point where no formula applies (or where the formula
// fails) stays empty and is explained by a note; no value is ever made up for it. The curves of
// the curves window and the CLI's table command are built on it.
#include "calc/IntensityPoint.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The unit a table or curve shows: q in L/(s·ha), i in mm/min or i in mm/h.
enum class IntensityUnit { LsHa, MmMin, MmH };

QString IntensityUnitKey(IntensityUnit unit);     // "ls", "mmmin", "mmh" (command-line names)
QString IntensityUnitSymbol(IntensityUnit unit);  // "q" or "i"
QString IntensityUnitText(IntensityUnit unit);    // "L/(s·ha)", "mm/min", "mm/h"
QString IntensityUnitCaption(IntensityUnit unit); // "q L/(s·ha)", "i mm/min", "i mm/h"
// False for a name that is none of the keys.
bool IntensityUnitFromKey(const QString &key, IntensityUnit *unit);
// The point's intensity in the unit (the engine's own conversions filled all three).
double IntensityIn(const IntensityPoint &point, IntensityUnit unit);

// The range a table's P and t are taken from: the range the catalogue's formulas are made for.
inline constexpr double MinTablePeriod = 0.25, MaxTablePeriod = 1000;
inline constexpr double MinTableDuration = 1, MaxTableDuration = 1440;

QList<double> DefaultTablePeriods();   // 1, 2, 3, 5, 10, 20, 30, 50, 100
QList<double> DefaultTableDurations(); // 5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180

// A list of numbers as a person types it: separated by commas (also "，" and "、"), semicolons or
// blanks. Values are sorted and duplicates dropped. Throws RlError naming the item that is no
// number or lies outside [min, max] (what names the quantity: "重现期P"), or for an empty list.
QList<double> ParseTableValues(const QString &text, double min, double max, const QString &what);
// The list written back as parseable text ("1, 2, 3").
QString TableValuesText(const QList<double> &values);

struct IntensityTable {
    QString province, city;
    QList<double> periods;              // columns, years
    QList<double> durations;            // rows, minutes
    std::vector<IntensityPoint> points; // durations.size() × periods.size(), row by row

    const IntensityPoint &at(int row, int column) const;
    bool hasValue(int row, int column) const { return at(row, column).ok(); }
    bool anyValue() const;
    bool allNoFormula() const; // every point is one where no formula applies
    // The first point that failed (not a gap of the city's conditions), nullptr when none.
    const IntensityPoint *firstError() const;
    // The formula every value was computed with, empty when they differ or none was (a table
    // look-up, an automatic city that changes formula).
    QString commonFormula() const;
    // Why cells are empty: for each P with gaps "P=1年：t=5、10min 没有对应的公式", and the
    // distinct messages of points that failed.
    QStringList notes() const;

    // Texts as the window, the clipboard and the files show them: values with 2 decimals, an
    // empty text for a gap.
    QString cellText(int row, int column, IntensityUnit unit) const;
    static QString periodHeader(double P);     // "P=5年"
    static QString durationHeader(double t);   // "10"
    static QString cornerHeader();             // "t(min)"
    QString caption(IntensityUnit unit) const; // "北京-北京 暴雨强度 q (L/(s·ha))"
    // Caption, the formula line when there is a common formula, the header row, one row per t,
    // then a blank line and the notes when there are gaps.
    QList<QStringList> textRows(IntensityUnit unit) const;
    // The rows tab-separated, lines ending "\n": for the clipboard.
    QString tabText(IntensityUnit unit) const;
    // The rows as CSV: UTF-8 with BOM, CR LF, fields quoted where needed.
    QByteArray csvBytes(IntensityUnit unit) const;
};

// Rows of texts as the table's copy gives them (tab-separated, one line each) and as its CSV
// (UTF-8 with BOM, CRLF, fields quoted where needed); other tables of rows write the same.
QString RowsAsTabText(const QList<QStringList> &rows);
QByteArray RowsAsCsvBytes(const QList<QStringList> &rows);

// The table for the province, city and formula of context (as StormCalcEngine::IntensityAt takes
// them). A point that fails keeps its message; nothing throws.
IntensityTable BuildIntensityTable(StormCalcEngine &engine, const CalcRequest &context,
                                   const QList<double> &periods, const QList<double> &durations);

// Writes an export file in one step (a link is written through to its file; an existing file
// is replaced only once the new one is whole). Throws RlError naming the file.
void WriteExportFile(const QString &path, const QByteArray &bytes);
