#pragma once
// The comparison of return periods as one more table of the calculation sheet: the texts the
// comparison gave (the same the window, the workbook and the command line show), each period's
// header on lines of its own, the diameters that differ from the first period's on a grey ground.
#include "detail/CalcSheet.h"
#include "detail/MultiPeriod.h"

CalcSheetTable ComparisonSheetTable(const MultiPeriodResult &result);
