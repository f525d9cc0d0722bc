#pragma once
// Which storm-intensity formula each segment of a line used, and how the outputs name them: in
// an automatic city the segments' return periods and confluence times may choose different ones.
#include "calc/StormCalcEngine.h"
#include "formula/FormulaStrings.h"

#include <QString>
#include <QStringList>
#include <QVector>

class SegmentTable;

// The text naming what a run used: the formula's display text, or the selector's text of a table
// look-up ("直接查表").
QString FormulaUsedBy(const CalcResult &run);

// A formula a line used, as the outputs describe it.
struct UsedFormula {
    QString formula;        // as in the segments' list (FormulaUsedBy)
    QString note;           // its title ("2016 t≤5min"), or "插值法公式 P=3" for an interpolated one
    FormulaStrings strings; // the fraction's parts; empty numerator for a table look-up
    QString source, area;
    bool hasCondition = false; // chosen by condition: the title names the condition
    bool interpolated = false;
};

// The formula a run used: its text, the interpolation's selector text when it interpolated
// (empty otherwise), and the run's formula record.
UsedFormula UsedFormulaOf(const QString &formula, const QString &interpolated, const TFormulaObject *record);

// Adds the formula a run used (its record as the run left it) to used, unless a formula of that
// text is there.
void NoteUsedFormula(QVector<UsedFormula> &used, const QString &formula, const QString &interpolated,
                     const TFormulaObject *record);

// The formula of every segment (row r at index r - 1) as a calculation at the table's return
// periods and confluence times chooses it; empty for a segment without them or without a formula.
// used, when given, gets the distinct formulas in the order of first use.
QStringList SegmentFormulasOf(const SegmentTable &table, StormCalcEngine &engine, const CalcRequest &context,
                              QVector<UsedFormula> *used = nullptr);

struct FormulaUse {
    QString formula;
    QStringList segments; // segment numbers in table order
    QString letter;       // "A", "B", … in the order of first use
    QString note;         // UsedFormula::note, when known
};

// The distinct formulas the segments used, in the order of first use, with their notes from used.
QVector<FormulaUse> FormulaUses(const SegmentTable &table, const QStringList &segmentFormulas,
                                const QVector<UsedFormula> &used = {});

// A formula with its note: "q=…（2016 t≤5min）".
QString FormulaWithNote(const FormulaUse &use);

// The legend line of a formula: "A: q=…（2016 t≤5min）".
QString FormulaLegendLine(const FormulaUse &use);

// The letter of every segment's formula (row r at index r - 1), empty where none is known.
QStringList SegmentFormulaLetters(const QStringList &segmentFormulas, const QVector<FormulaUse> &uses);

// The workbook's formula line: the one formula all segments used with its note,
// "按各管段重现期自动选用公式" when they used several, empty when nothing is known.
QString WorkbookFormulaText(const QVector<FormulaUse> &uses);

// The legend below the table when the segments used several formulas: a heading line, then a
// line per formula with its letter, naming its segments. Empty when they used one or none.
QStringList FormulaUseLines(const QVector<FormulaUse> &uses);
