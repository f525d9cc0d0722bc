#pragma once
// The comparison of return periods as one more table of the calculation sheet: the texts the
// comparison gave (the same the window, the workbook and the command line show), each period's
// header on lines of its own, the diameters that differ from the first period's on a grey ground.
#include "detail/MultiPeriod.h"
#include "output/CalcSheet.h"

CalcSheetTable ComparisonSheetTable(const MultiPeriodResult &result);

class SegmentTable;
struct CalcRequest;

// Whether a comparison run on line a with request ra still stands for line b with request rb:
// the same segments with the same inputs (length, area, runoff coefficient, material, slope;
// the return periods are the comparison's own), the same city, formula, material, inner-diameter
// choice and fields the detailed mode reads (t1, the default slope).
bool SameComparedLine(const SegmentTable &a, const CalcRequest &ra, const SegmentTable &b,
                      const CalcRequest &rb);
