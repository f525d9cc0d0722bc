// The intensity of a formula: the current formula's strings, its value for P and t in its unit, the
// intensity in all units, the flows, and the formula's lines of the report before the sizing.
#include "calc/EngineRun.h"

#include "calc/CalcReport.h"
#include "calc/FormulaRange.h"
#include "calc/Units.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/UnitFormula.h"

#include <cmath>

void CheckFinite(double x, const QString &what)
{
    if (!std::isfinite(x))
        throw RlError(QStringLiteral("%1超出数值范围（浮点溢出或无效运算）").arg(what));
}

void StormCalcEngine::Run::BuildStrings()
{
    if (!cur)
        throw RlError(QStringLiteral("没有对应的公式"));
    res.display.labels = BuildFormulaStrings(*cur);
    res.display.labelsBuilt = true;
    res.displayString = cur->A_显示公式;
}

void StormCalcEngine::Run::CalcStormByFormula()
{
    TFormulaObject &f = *cur;
    double r = 0;
    try {
        r = e.Compiled(f.A_计算公式).Evaluate(d.A_降雨历时, d.A_重现期);
    } catch (const RlError &) {
        // The string with t and P put in, whose character the error names.
        f.A_计算公式 = SubstituteTP(f.A_计算公式, d.A_降雨历时, d.A_重现期);
        throw;
    }
    CheckFinite(r, QStringLiteral("暴雨强度"));
    usedFormula = &f;

    const StormUnit unit = StormUnitOfType(f.Formula_Type);
    if (unit == StormUnit::None)
        throw RlError(QStringLiteral("公式类型代码%1没有指定暴雨强度的单位").arg(f.Formula_Type));
    double q = 0, iMin = 0, iH = 0;
    ConvertStormUnitsFrom(unit, r, q, iMin, iH);
    StoreIntensity(q, iMin, iH);
    if (overSegments())
        return;

    if (d.A_管道数量 == 0) {
        res.errorField = InputField::PipeNum;
        throw RlError(QStringLiteral("除数为零：管道数量n不能为0"));
    }
    double ls = d.A_总雨水流量_ls / d.A_管道数量, m3s = 0, m3h = 0;
    ConvertFlowUnits(ls, m3s, m3h);
    CheckFinite(ls, QStringLiteral("单根雨水管流量"));
    RL_SET(A_雨水流量_ls, ls);
    RL_SET(A_雨水流量_m3s, m3s);
    RL_SET(A_雨水流量_m3h, m3h);

    AppendFormulaReport(out, f);
    CalcPipeSize();
}

// The intensity in its three units, then the unit flow and the total flow (formula and table paths).
void StormCalcEngine::Run::StoreIntensity(double q, double iMin, double iH)
{
    if (!(q > 0)) {
        // A formula with lg P turns negative below one year; otherwise the duration is to blame.
        const QString text = QStringLiteral("数值过小，暴雨强度计算结果不大于0");
        if (overSegments())
            throw RlError(QStringLiteral("暴雨强度计算结果不大于0（重现期%1年，汇流时间%2分钟）")
                              .arg(FormatGeneral(d.A_重现期), FormatGeneral(d.A_降雨历时)));
        if (d.A_重现期 < 1)
            throw RunInputError{InputField::RepeatYear, QStringLiteral("出错：[重现期P]") + text};
        throw RunInputError{InputField::StormTime,
                            QStringLiteral("出错：[%1]").arg(req.btn_StormTime) + text};
    }
    RL_SET(A_暴雨强度_LSha, q);
    RL_SET(A_暴雨强度_MmMin, iMin);
    RL_SET(A_暴雨强度_MmH, iH);
    FillFlows();
}

void StormCalcEngine::Run::FillFlows()
{
    RL_SET(A_单位雨水流量_ls, d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha);
    double ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000, m3s = 0, m3h = 0;
    ConvertFlowUnits(ls, m3s, m3h);
    CheckFinite(ls, QStringLiteral("总雨水流量"));
    RL_SET(A_总雨水流量_ls, ls);
    RL_SET(A_总雨水流量_m3s, m3s);
    RL_SET(A_总雨水流量_m3h, m3h);
}

void StormCalcEngine::Run::AppendRangeWarnings()
{
    // A value outside the range its formula states is computed as asked, but never without a word.
    if (usedFormula) {
        const FormulaRange range = StatedRangeOf(*usedFormula);
        if (range.t.stated() && !range.t.contains(d.A_降雨历时))
            out += QStringLiteral("注意：t=%1分钟超出公式适用范围(%2)")
                       .arg(FormatGeneral(d.A_降雨历时), range.t.conditionText(QLatin1Char('T'))) +
                   CrLf();
        if (range.P.stated() && !range.P.contains(d.A_重现期))
            out += QStringLiteral("注意：P=%1年超出公式适用范围(%2)")
                       .arg(FormatGeneral(d.A_重现期), range.P.conditionText(QLatin1Char('P'))) +
                   CrLf();
    }
    if (d.A_综合径流系数 > 1)
        out += QStringLiteral("注意：综合径流系数ψ=%1大于1").arg(FormatGeneral(d.A_综合径流系数)) + CrLf();
}
