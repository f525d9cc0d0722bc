#pragma once
// The detailed calculation of one line repeated for several return periods: each period runs
// on a copy of the segment table whose every segment takes that period, so the user's table is
// never changed. Per segment and period: the design flow and the chosen diameter, or why there
// is none. A period at which a segment fails goes on no further down the line (the next
// segments' confluence times need the failed segment's pipe); the other periods go on.
#include "detail/DetailCalc.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class SegmentTable;
class StormCalcEngine;

// A table as texts: what a printed sheet or a workbook takes as one more table.
struct TextTable {
    QString title;
    QStringList headers;
    QList<QStringList> rows;
};

// The return periods compared when the user gives none.
QVector<double> DefaultComparedPeriods(); // 2, 3, 5, 10

// Reads a list of return periods ("2,3,5,10"; commas, "，", "、", semicolons or spaces between):
// each a number above 0 with at most one decimal (the table holds P to one decimal), none twice,
// 1 to MaxComparedPeriods of them. False with a message naming the fault.
inline constexpr int MaxComparedPeriods = 12;
bool ParsePeriodList(const QString &text, QVector<double> &periods, QString &error);
QString PeriodListText(const QVector<double> &periods); // "2, 3, 5, 10"

struct MultiPeriodCell {
    QString flow;     // 设计流量 L/s as the table shows it; empty when not calculated
    QString diameter; // 设计管径 as the table shows it ("d300"); empty when none
    QString failure;  // why there is no diameter: empty when there is one
    bool ok() const { return failure.isEmpty(); }
};

struct MultiPeriodSegment {
    QString number;                 // 管段编号
    QVector<MultiPeriodCell> cells; // one per period, in the order of the periods
};

struct MultiPeriodResult {
    QVector<double> periods;
    QVector<MultiPeriodSegment> segments;
    QVector<DetailCalcOutcome> outcomes; // the calculation's outcome per period
    // The whole calculation failed before any segment (t1 or the default slope no number, an
    // empty table): nothing in segments, the outcome's message says why.
    bool inputFailed() const;
    // The diameter at period p differs from the one at the first period (both chosen).
    bool differsFromFirst(int segment, int p) const;
    // The comparison as one table: 管段编号, then per period 设计流量 and 设计管径.
    TextTable sheetTable() const;
    // The formulas the compared runs used: those of each run joined by "、" (an interpolated one
    // with its note), once when every period used the same, else "P=2年：…；P=3年：…".
    QString formulasText() const;
};

// Runs the detailed calculation once per period on copies of table, with the window's request
// as MyCalcFuncDetail takes it.
MultiPeriodResult CompareReturnPeriods(const SegmentTable &table, StormCalcEngine &engine,
                                       const CalcRequest &request, const QVector<double> &periods);
