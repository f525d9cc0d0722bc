#pragma once
// Which storm-intensity formula each segment of a line used, and how the workbook names them: in
// an automatic city the segments' return periods and confluence times may choose different ones.
#include "calc/StormCalcEngine.h"

#include <QString>
#include <QStringList>
#include <QVector>

class SegmentTable;

// The text naming what a run used: the formula's display text, or the selector's text of a table
// look-up ("直接查表").
QString FormulaUsedBy(const CalcResult &run);

// The formula of every segment (row r at index r - 1) as a calculation at the table's return
// periods and confluence times chooses it; empty for a segment without them or without a formula.
// The engine's AllData is left as it was.
QStringList SegmentFormulasOf(const SegmentTable &table, StormCalcEngine &engine, const CalcRequest &context);

struct FormulaUse {
    QString formula;
    QStringList segments; // segment numbers in table order
};

// The distinct formulas the segments used, in the order of first use.
QVector<FormulaUse> FormulaUses(const SegmentTable &table, const QStringList &segmentFormulas);

// The workbook's formula line: the one formula all segments used, "按各管段重现期自动选用公式"
// when they used several, fallback when nothing is known.
QString WorkbookFormulaText(const QVector<FormulaUse> &uses, const QString &fallback);

// The list below the table when the segments used several formulas: a heading line, then a line per
// formula naming its segments. Empty when they used one or none.
QStringList FormulaUseLines(const QVector<FormulaUse> &uses);
