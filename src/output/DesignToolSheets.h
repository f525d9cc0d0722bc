#pragma once
// The design tools' sections of the calculation sheet: the design storm's table (with its chart
// when the window drew one) and how the composite runoff coefficient was made.
#include "calc/DesignStorm.h"
#include "calc/RunoffCoefficient.h"
#include "output/CalcSheet.h"

#include <QImage>
#include <optional>
#include <vector>

// "设计暴雨雨型（芝加哥雨型）": the caption, r and its source, the formulas and the summary in
// the note; one row per step.
CalcSheetTable HyetographSheetTable(const Hyetograph &storm, const QImage &chart = QImage());

// How ψ was made: the rows (kind, range, area, value and whether it is the range's middle), the
// weighted mean and the raise of clause 4.1.8 when one was chosen (P and percent).
struct PsiRaiseChoice {
    double P = 0, percent = 0;
};
CalcSheetTable PsiSheetTable(const std::vector<SurfaceRow> &rows, const std::optional<PsiRaiseChoice> &raise);
