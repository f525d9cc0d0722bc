#pragma once
// detail --P-list: the line calculated at several return periods, printed side by side.
#include <QString>

class CliArgs;
class SegmentTable;
class StormCalcEngine;
struct CalcRequest;

// The help line of the option.
QString PeriodListOptionHelp();
// Runs the comparison on copies of table and prints it (a table, or JSON with --json); writes
// the comparison workbook for --xlsx, and for --pdf the calculation sheet of the line at its own
// return periods with the comparison added. Returns the exit code: 0 when every segment has a
// pipe at every period, else 7 when a segment is too big at some period, 1 for any other failure
// (each period's failure on stderr); 2 for a bad list. When the line fails at its own periods no
// sheet is written: 7 or 1, and why on stderr.
int RunPeriodComparison(const CliArgs &args, const SegmentTable &table, StormCalcEngine &engine,
                        const CalcRequest &request);
