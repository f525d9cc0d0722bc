#include "calc/InputRules.h"

#include "common/NumberText.h"

#include <charconv>
#include <cmath>

namespace
{
// Beyond these a value is a slip of the hand (1E308 years), not a design case.
constexpr double kLargestReturnPeriod = 1000;    // years
constexpr double kLongestDuration = 7 * 24 * 60; // minutes: a week
// A slip of the hand too (1E-320 years); and a smaller P's text (1E-6) is no number in a formula.
constexpr double kSmallestReturnPeriod = 0.001; // years

bool ReturnPeriodAccepted(double P, const CalcRequest &request)
{
    if (!(P >= kSmallestReturnPeriod) || P > kLargestReturnPeriod)
        return false;
    // Intended: the return-period rule names these two cities, whose formulas hold from one year up.
    if (request.city == QStringLiteral("成都") || request.city == QStringLiteral("广汉"))
        return P >= 1;
    return true;
}

bool DurationAccepted(double t, const CalcRequest &)
{
    return t >= 0 && t <= kLongestDuration;
}

// Areas, coefficients and counts: a negative value has no meaning (the window's keys cannot type
// one; the command line and files can).
bool NotNegative(double v, const CalcRequest &)
{
    return v >= 0;
}

// A pipe laid at zero or a negative slope carries nothing by gravity: an input fault, not a pipe
// too small.
bool Positive(double v, const CalcRequest &)
{
    return v > 0;
}

// The flow is shared by whole pipes: 2.5 pipes or none is an input fault (and none a division by zero).
bool WholeCount(double v, const CalcRequest &)
{
    return v >= 1 && v == std::floor(v);
}

#define RL_RULE(field, target) InputField::field, &TAllData::target, AllDataField::target
constexpr bool kPerSegment = true, kPerRun = false;
const std::vector<InputRule> kRules = {
    {RL_RULE(StormTime, A_地面集水时间t1), nullptr, &CalcRequest::btn_StormTime, kPerRun, DurationAccepted},
    {RL_RULE(HengGuanPoDu, A_横管坡度), nullptr, &CalcRequest::btn_HengGuanPoDu, kPerRun, Positive},
    {RL_RULE(RepeatYear, A_重现期), "[重现期P]", nullptr, kPerSegment, ReturnPeriodAccepted},
    {RL_RULE(FlowArea, A_汇水面积), "[汇水面积F]", nullptr, kPerSegment, NotNegative},
    {RL_RULE(StormTime, A_降雨历时), nullptr, &CalcRequest::btn_StormTime, kPerSegment, DurationAccepted},
    {RL_RULE(RunoffCoefficient, A_综合径流系数), "[综合径流系数ψ]", nullptr, kPerSegment, NotNegative},
    {RL_RULE(PipeNum, A_管道数量), "[管道数量]", nullptr, kPerSegment, WholeCount},
    {RL_RULE(XuanDiaoGuanPoDu, A_悬吊管坡度), "[悬吊管坡度]", nullptr, kPerRun, Positive},
    {RL_RULE(FlowK, A_流量校正系数), "[流量校正系数k]", nullptr, kPerRun, NotNegative},
};
#undef RL_RULE

bool InMode(const InputRule &rule, CalcMode mode)
{
    const CalcModeTraits &m = TraitsOf(mode);
    return m.fields.contains(rule.field) && !(rule.perSegment && m.overSegments);
}
} // namespace

const std::vector<InputRule> &InputRules()
{
    return kRules;
}

bool FieldReadInMode(InputField field, CalcMode mode)
{
    for (const InputRule &rule : kRules)
        if (rule.field == field && InMode(rule, mode))
            return true;
    return false;
}

bool ReadInputs(const CalcRequest &request, TAllData &d, CalcResult &result)
{
    for (const InputRule &rule : kRules) {
        if (!InMode(rule, request.mode))
            continue;
        double v = 0;
        bool ok = ReadNumber(request.fields.*InputFieldOf(rule.field).text, &v);
        if (ok) {
            d.*rule.target = v; // stays stored even when the check fails
            result.written.set(size_t(rule.allDataField));
            ok = !rule.accepts || rule.accepts(v, request);
        }
        if (!ok) {
            const QString label = rule.label ? QString::fromUtf8(rule.label)
                                             : QLatin1Char('[') + request.*rule.caption + QLatin1Char(']');
            result.status = CalcStatus::InputError;
            result.errorField = rule.field;
            result.balloonText = QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！");
            return false;
        }
    }
    return true;
}

bool ReadNumber(QStringView text, double *value)
{
    text = text.trimmed();
    char buf[64];
    qsizetype n = 0;
    if (!text.isEmpty() && text.size() < qsizetype(sizeof buf)) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            // A plus sign is left out because from_chars does not take a leading one; such text
            // goes to ParseNumber.
            if (!((u >= '0' && u <= '9') || u == '.' || u == '-' || u == 'e' || u == 'E')) {
                n = -1;
                break;
            }
            buf[n++] = char(u);
        }
        if (n > 0) {
            double v = 0;
            const auto r = std::from_chars(buf, buf + n, v, std::chars_format::general);
            // The whole text must be consumed: "1.2.3" parses as 1.2 with ".3" left over, so it is
            // not accepted here.
            if (r.ec == std::errc() && r.ptr == buf + n && std::isfinite(v)) {
                *value = v;
                return true;
            }
        }
    }
    return ParseNumber(text.toString(), value);
}
