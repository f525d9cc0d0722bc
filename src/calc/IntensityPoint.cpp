#include "calc/IntensityPoint.h"

#include "common/Error.h"

#include <cmath>

IntensityPoint StormIntensityAt(StormCalcEngine &engine, const CalcRequest &context, double P, double t)
{
    IntensityPoint point;
    if (!std::isfinite(P) || !std::isfinite(t) || P <= 0 || t <= 0) {
        point.message = QStringLiteral("重现期和降雨历时必须大于0");
        return point;
    }
    // The detailed calculation's way: a run over segments takes P and t from AllData, one segment
    // of 1 ha with ψ = 1, and writes no report.
    CalcRequest request = context;
    request.mode = CalcMode::OutdoorDetailed;
    request.Bool_Loading = false;
    request.fields.EditStormTime = QStringLiteral("5");
    request.fields.EditHengGuanPoDu = QStringLiteral("1");
    TAllData &d = engine.AllData;
    d.A_重现期 = P;
    d.A_降雨历时 = t;
    d.A_汇水面积 = 10000;
    d.A_综合径流系数 = 1;
    d.A_管道数量 = 1;
    try {
        const CalcResult run = engine.MyCalcFuncMain(request);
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
        point.selectorText = run.placeholderText.value_or(QString());
    } catch (const RlError &e) {
        point.message = e.message();
        return point;
    }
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
