#pragma once
// A curve as the chart draws it, shared by the curves window's files: the durations and the
// intensity at each.
#include "app/tools/CurvesWindow.h"
#include "calc/IntensityPoint.h"

#include <vector>

struct CurvesWindow::Curve {
    std::vector<double> t;
    std::vector<IntensityPoint> points;
};
