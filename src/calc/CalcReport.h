#pragma once
// The report texts of a run (CalcProcessText), built from AllData after the numbers are made.
// Lines end with CR LF; two values on a line are aligned by padding the first to 180, 145 or
// 220 pixels as the measure function counts them.
#include "calc/AllData.h"
#include "common/NumberText.h"
#include "formula/FormulaObject.h"

// PadToWidth with a space, reaching the result in a few measurements.
QString PadReportText(const QString &text, int width, const TextWidthFn &measure);

// "暴雨强度公式：" and the formula's display string, source, area and conditions.
QString FormulaReportLines(const TFormulaObject &f);

// Inputs, flows and the sizing of riser, suspended and discharge pipe of modes 1 to 3.
QString SizingReport(const TAllData &d, int mode, const TextWidthFn &measure);

// The inputs and flow of a looked-up intensity q (L/s·ha).
QString TableStormReport(const TAllData &d, double q, const TextWidthFn &measure);
