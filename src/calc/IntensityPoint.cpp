/*
 * Gets one storm intensity by running the whole calculation on a made-up request of a single
 * segment. The point starts with status Error, so an early return needs only a message, except for
 * NoFormula. An RlError thrown by the run becomes a message too and does not reach the caller.
 */
#include "calc/IntensityPoint.h"

#include "common/Error.h"

#include <cmath>

IntensityPoint StormCalcEngine::IntensityAt(const CatalogueSelection &selection, double P, double t)
{
    IntensityPoint point;
    if (!std::isfinite(P) || !std::isfinite(t) || P <= 0 || t <= 0) {
        point.message = QStringLiteral("重现期和降雨历时必须大于0");
        return point;
    }
    // The detailed calculation's way: one segment of 1 ha with ψ = 1, which writes no report.
    CalcRequest request;
    // Copies only the selection: a caller passing a full CalcRequest does not bring its mode or
    // field texts into this run.
    static_cast<CatalogueSelection &>(request) = selection;
    request.mode = CalcMode::OutdoorDetailed;
    // Filler that satisfies the per-run input rules (duration 0 to a week, slope above 0); the P
    // and t asked for travel in the segment.
    request.fields.EditStormTime = QStringLiteral("5");
    request.fields.EditHengGuanPoDu = QStringLiteral("1");
    request.segment = SegmentInputs{P, t, 10000, 1, QString()};
    TAllData d;
    try {
        const CalcResult run = MyCalcFuncMain(request);
        d = run.data;
        switch (run.status) {
        case CalcStatus::Ok:
            break;
        case CalcStatus::NoFormula:
            point.status = IntensityPoint::Status::NoFormula;
            point.message = QStringLiteral("重现期%1年、降雨历时%2分钟没有对应的公式。%3")
                                .arg(FormatGeneral(P), FormatGeneral(t), run.cityRangeText);
            return point;
        case CalcStatus::InputError:
            point.message = run.balloonText;
            return point;
        case CalcStatus::Loading:
        case CalcStatus::Error:
            point.message = run.errorMessage;
            return point;
        }
        point.formula = run.displayString;
        if (!run.displayString.isEmpty())
            point.record = run.formula;
        point.selectorText = run.placeholderText.value_or(QString());
    } catch (const RlError &e) {
        point.message = e.message();
        return point;
    }
    // A run that ends Ok can still yield infinity or NaN.
    if (!std::isfinite(d.A_暴雨强度_LSha)) {
        point.message = QStringLiteral("暴雨强度计算结果无效");
        return point;
    }
    point.status = IntensityPoint::Status::Ok;
    point.q = d.A_暴雨强度_LSha;
    point.iMmMin = d.A_暴雨强度_MmMin;
    point.iMmH = d.A_暴雨强度_MmH;
    return point;
}
