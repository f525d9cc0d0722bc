/*
 * Judges one existing pipe against the rain of its catchment. CheckExistingPipe looks up the
 * material and diameter, works out the pipe's capacity, then lets the engine run an outdoor
 * estimate on the same inputs for the design flow. The comparison of the two gives the verdict,
 * and the capacity turned back into an intensity gives the largest return period. One
 * PipeCheckResult is filled along the way, so the hydraulics must come before the design rules and
 * the solving, which read its roughness, diameter and capacity. PipeCheckText then only formats
 * the finished result.
 */
#include "calc/PipeCheck.h"

#include "calc/DesignChecks.h"
#include "calc/InputFields.h"
#include "calc/PipeHydraulics.h"
#include "calc/Units.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <cmath>
#include <optional>

namespace
{
// Every digit of a double, so the run reads back the very value given.
QString Exact(double v)
{
    // 17 significant digits are enough for a double to survive the trip through text: 0.1 is
    // written as 0.10000000000000001 and parses to the same value. Fewer digits could make the
    // engine calculate with a slightly different P, t or slope than the hydraulics here.
    return QString::number(v, 'g', 17);
}

// Starts from a fresh result, so an input error carries only its field and message; the numbers
// stay at their defaults even when the hydraulics were already done.
PipeCheckResult InputError(PipeCheckField field, const QString &message)
{
    PipeCheckResult r;
    r.status = PipeCheckResult::Status::InputError;
    r.field = field;
    r.message = message;
    return r;
}

QString Balloon(const char *label)
{
    return QStringLiteral("出错：%1数值有误，请检查！").arg(QString::fromUtf8(label));
}

// Translates the engine's field into the check's own. Fields the caller of a check has no input
// for, such as the pipe count, which is fixed here, end as None, as does a missing field.
PipeCheckField FieldOf(std::optional<InputField> field)
{
    if (!field)
        return PipeCheckField::None;
    switch (*field) {
    case InputField::RepeatYear:
        return PipeCheckField::ReturnPeriod;
    case InputField::StormTime:
        return PipeCheckField::Duration;
    case InputField::FlowArea:
        return PipeCheckField::Area;
    case InputField::RunoffCoefficient:
        return PipeCheckField::RunoffCoefficient;
    case InputField::HengGuanPoDu:
        return PipeCheckField::Slope;
    default:
        return PipeCheckField::None;
    }
}

// Needs r.largest to be solved already. A jump in the intensity still yields a usable P and reads
// like an ordinary solution, while the two range cases can only give a bound, taken from the end
// of the searched range.
QString LargestText(const PipeCheckResult &r)
{
    const IntensitySolution &s = r.largest;
    switch (s.status) {
    case IntensitySolution::Status::Ok:
    case IntensitySolution::Status::Jump:
        return QStringLiteral("该管道可承担的最大重现期 P = %1年").arg(ReturnPeriodFigure(s.value, true));
    case IntensitySolution::Status::AboveRange:
        return QStringLiteral("该管道在重现期 P = %1年时仍满足（%2），可承担的最大重现期 P ≥ %1年")
            .arg(QString::number(s.endValue, 'g', 6),
                 s.endNote.isEmpty() ? QStringLiteral("反算范围的上限") : s.endNote);
    // The note is optional here and is dropped together with its brackets, whereas the case above
    // puts a general wording in its place.
    case IntensitySolution::Status::BelowRange:
        return QStringLiteral("该管道连重现期 P = %1年的设计流量也不能承担，可承担的最大重现期 P < %1年")
                   .arg(QString::number(s.endValue, 'g', 6)) +
               (s.endNote.isEmpty() ? QString() : QStringLiteral("（%1）").arg(s.endNote));
    case IntensitySolution::Status::NoFormula:
    case IntensitySolution::Status::NotMonotone:
    case IntensitySolution::Status::Error:
        break;
    }
    return QStringLiteral("无法求出该管道可承担的最大重现期：") + s.message;
}

// The numbers a check cannot start without: the slope, the fullness, the area and ψ.
std::optional<PipeCheckResult> NumberError(const PipeCheckInput &in)
{
    // The first bad number wins, so one field is reported at a time. P and t are not tested here:
    // the engine's run applies its input rules to them, and its error is mapped back through
    // FieldOf.
    if (!std::isfinite(in.slope) || !(in.slope > 0))
        return InputError(PipeCheckField::Slope, Balloon("[管道坡度(‰)]"));
    if (!std::isfinite(in.fullness) || !(in.fullness > 0 && in.fullness <= 1))
        return InputError(PipeCheckField::Fullness, QStringLiteral("出错：[充满度h/D]应大于0且不大于1"));
    // A pipe without a catchment has nothing to carry: an input slip, not a verdict.
    if (!std::isfinite(in.F) || !(in.F > 0))
        return InputError(PipeCheckField::Area, Balloon("[汇水面积F]"));
    if (!std::isfinite(in.psi) || !(in.psi > 0))
        return InputError(PipeCheckField::RunoffCoefficient, Balloon("[综合径流系数ψ]"));
    return std::nullopt;
}

// The design rules, on the existing pipe rather than the one the estimate would choose. The
// velocity rules are stated for a pipe flowing full; like the outdoor estimate, the minimum
// diameter of a storm sewer is not applied (the pipe may be a yard or building drain).
void CheckPipeDesign(const CalcResult &calc, const DesignCheckSettings &settings, const PipeCheckInput &in,
                     const PipeRow &pipe, const std::pair<double, double> &size, PipeCheckResult &r)
{
    // The formula's range is checked before the hydraulics, so its findings are kept even if the
    // full-flow calculation fails and the pipe limits are skipped.
    CheckedPipe checked;
    checked.returnPeriod = in.P;
    checked.duration = in.t;
    // The condition is filled in only when the run shows a formula; for a table value it stays
    // empty.
    if (!calc.displayString.isEmpty() && calc.formula)
        checked.condition = calc.formula->A_condition;
    CheckFormulaRange(checked, r.checks);
    double fullA = 0, fullChi = 0, fullR = 0, fullV = 0, fullQ = 0;
    if (CalcPipeFlow(r.calcDiameter, 1.0, in.slope, r.roughness, fullA, fullChi, fullR, fullV, fullQ)) {
        checked.sized = true;
        checked.slope = in.slope;
        // The limits see the velocity rounded to two decimals, so 0.748 m/s is checked as 0.75.
        checked.velocity = RoundHalfUp(2, fullV);
        checked.prefix = pipe.Prefix;
        checked.nominal = size.first;
        checked.inner = size.second;
        checked.kind = PipeKindOf(pipe.PipeType);
        checked.sizes = pipe.sizes;
        CheckPipeLimits(checked, settings, false, r.checks);
    }
}
} // namespace

std::vector<std::pair<double, double>> PipeDiametersOf(const FormulaCatalogue &db, const QString &material)
{
    const std::optional<PipeRow> row = db.Pipe(material);
    if (!row)
        throw RlError(QStringLiteral("没有管道材质“%1”").arg(material));
    return row->sizes;
}

PipeCheckResult CheckExistingPipe(StormCalcEngine &engine, const CalcRequest &context,
                                  const PipeCheckInput &in)
{
    FormulaCatalogue *db = engine.Catalogue();
    if (!db || !db->IsOpen()) {
        // A new result already has the status Error, so the early returns of this function that
        // report an error set the message alone.
        PipeCheckResult r;
        r.message = QStringLiteral("公式数据库没有打开");
        return r;
    }
    std::optional<PipeRow> row;
    try {
        row = db->Pipe(in.material);
    } catch (const RlError &e) {
        PipeCheckResult r;
        r.message = e.message();
        return r;
    }
    if (in.material.isEmpty() || !row)
        return InputError(PipeCheckField::Material,
                          QStringLiteral("出错：没有管道材质“%1”").arg(in.material));
    // Points into row->sizes, so row must stay alive and unchanged until the last use of size.
    const std::pair<double, double> *size = nullptr;
    QStringList listed;
    for (const auto &s : row->sizes) {
        listed << FormatGeneral(s.first);
        // Exact comparison: the diameter has to be the listed nominal value itself, with no
        // nearest match. The listed sizes are gathered in the same pass for the error message.
        if (s.first == in.diameter)
            size = &s;
    }
    if (!size)
        return InputError(PipeCheckField::Diameter, QStringLiteral("出错：%1没有管径%2（可选：%3）")
                                                        .arg(in.material, FormatGeneral(in.diameter),
                                                             listed.join(QStringLiteral("、"))));
    if (const std::optional<PipeCheckResult> error = NumberError(in))
        return *error;

    PipeCheckResult r;
    r.prefix = row->Prefix;
    r.roughness = row->CrudeRadio;
    r.calcDiameter = in.byInner ? size->second : size->first;
    double A = 0, chi = 0, R = 0;
    // Capacity and velocity are taken at the fullness asked for; CheckPipeDesign repeats the
    // calculation at full flow for the velocity rules.
    if (!CalcPipeFlow(r.calcDiameter, in.fullness, in.slope, r.roughness, A, chi, R, r.velocity,
                      r.capacityM3s)) {
        r.message = QStringLiteral("%1%2的水力计算无法进行（管径%3mm，粗糙系数n=%4）")
                        .arg(row->Prefix, FormatGeneral(size->first), FormatGeneral(r.calcDiameter),
                             FormatGeneral(r.roughness));
        return r;
    }
    double m3h = 0;
    r.capacityLs = 0;
    ConvertFlowUnits(r.capacityLs, r.capacityM3s, m3h);

    // The design flow as the outdoor estimate computes it: the same input rules, the city's way
    // to the intensity, Q = k·ψ·q·F/10000 with k = 1, one pipe.
    FieldTexts f = DesignedFieldDefaults();
    // Has to come before the assignments below, since it overwrites the fields the mode sets and
    // would replace the caller's values.
    ApplyModeDefaults(CalcMode::OutdoorEstimate, f);
    f.EditRepeatYear = Exact(in.P);
    f.EditStormTime = Exact(in.t);
    f.EditFlowArea = Exact(in.F);
    f.EditRunoffCoefficient = Exact(in.psi);
    f.EditHengGuanPoDu = Exact(in.slope);
    // With one pipe the whole catchment's flow is set against this single pipe.
    f.EditPipeNum = QStringLiteral("1");
    CalcRequest run = RequestForMode(CalcMode::OutdoorEstimate, f);
    run.province = context.province;
    run.city = context.city;
    run.formulaIndex = context.formulaIndex;
    run.pipeMaterial = in.material;
    run.chk_CalcByInner = in.byInner;
    run.checkSettings = context.checkSettings;
    const CalcResult calc = engine.MyCalcFuncMain(run);
    switch (calc.status) {
    case CalcStatus::Ok:
        break;
    case CalcStatus::InputError:
        return InputError(FieldOf(calc.errorField), calc.balloonText);
    case CalcStatus::NoFormula:
        // Unlike an input error, this keeps r, so the capacity and velocity already found still
        // reach the caller.
        r.status = PipeCheckResult::Status::NoFormula;
        r.message = QStringLiteral("重现期%1年、降雨历时%2分钟没有对应的公式")
                        .arg(FormatGeneral(in.P), FormatGeneral(in.t));
        return r;
    case CalcStatus::Loading:
    case CalcStatus::Error:
        r.message = calc.errorMessage;
        return r;
    }
    const TAllData &d = calc.data;
    r.q = d.A_暴雨强度_LSha;
    r.designFlowLs = d.A_总雨水流量_ls;
    r.formula = calc.displayString;
    // Equality counts as carried, and the flows are compared unrounded, so the verdict does not
    // depend on the two decimals shown in the text.
    r.satisfied = r.designFlowLs <= r.capacityLs;
    r.ratio = r.capacityLs > 0 ? r.designFlowLs / r.capacityLs : 0;
    r.verdict = r.satisfied ? QStringLiteral("满足") : QStringLiteral("不满足");

    CheckPipeDesign(calc, context.checkSettings, in, *row, *size, r);

    // The flow is proportional to q: the pipe carries every P whose intensity stays within the
    // intensity its capacity stands for.
    const double qCarried = r.capacityLs * 10000 / (d.A_流量校正系数 * in.psi * in.F);
    // The duration stays fixed and only P is searched. SolveEdge::Last asks for the far end where
    // several P share the intensity, as the largest P is wanted.
    r.largest = SolveReturnPeriod(IntensityFunctionOf(engine, context), qCarried, in.t, SolveEdge::Last);
    r.largestText = LargestText(r);
    // Ok even when no largest P was found: the verdict stands by itself, and largestText then
    // gives the reason.
    r.status = PipeCheckResult::Status::Ok;
    return r;
}

QString PipeCheckText(const PipeCheckInput &in, const PipeCheckResult &r)
{
    // Only the Error status gets the prefix here; the input messages built above already begin
    // with it.
    if (r.status == PipeCheckResult::Status::Error)
        return QStringLiteral("出错：") + r.message;
    if (!r.ok())
        return r.message;
    const QString nl = QStringLiteral("\n");
    QString s;
    s += QStringLiteral("管道：%1 %2%3").arg(in.material, r.prefix, FormatGeneral(in.diameter));
    if (in.byInner)
        s += QStringLiteral("（按内径计算，计算管径%1mm）").arg(FormatGeneral(r.calcDiameter));
    s += QStringLiteral("，粗糙系数n = %1").arg(FormatGeneral(r.roughness)) + nl;
    s += QStringLiteral("坡度 i = %1‰，充满度 h/D = %2")
             .arg(FormatGeneral(in.slope), FormatGeneral(in.fullness)) +
         nl;
    s += QStringLiteral("排水能力 Q = %1 L/s（%2 m³/s），流速 v = %3 m/s")
             .arg(FloatToFixedStr(2, r.capacityLs), FloatToFixedStr(4, r.capacityM3s),
                  FloatToFixedStr(2, r.velocity)) +
         nl;
    if (!r.formula.isEmpty())
        s += QStringLiteral("暴雨强度公式：%1").arg(r.formula) + nl;
    s += QStringLiteral("暴雨强度 q = %1 L/(s·ha)（P = %2年，t = %3分钟）")
             .arg(FloatToFixedStr(2, r.q), FormatGeneral(in.P), FormatGeneral(in.t)) +
         nl;
    s += QStringLiteral("设计流量 Q = ψ·q·F/10000 = %1 L/s（ψ = %2，F = %3 m²）")
             .arg(FloatToFixedStr(2, r.designFlowLs), FormatGeneral(in.psi), FormatGeneral(in.F)) +
         nl;
    s +=
        QStringLiteral("校核结论：%1（设计流量/排水能力 = %2）").arg(r.verdict, FloatToFixedStr(2, r.ratio)) +
        nl;
    // From here on each part brings its own leading line break, so the text ends without one
    // whichever optional parts are present.
    s += r.largestText;
    if (r.largest.ok() && r.largest.plateau)
        s += nl + QStringLiteral("（") + r.largest.message + QStringLiteral("）");
    if (!r.checks.empty()) {
        s += nl + nl + QStringLiteral("[设计校核]");
        for (const DesignCheckFinding &f : r.checks)
            s += nl + QStringLiteral("  ") + DesignCheckLine(f);
    }
    return s;
}
