/*
 * Judges calculated pipes against the settings' limits and the P and t range of their formula, and
 * appends each breach to the caller's list as a finding. A line of segments goes through
 * CheckPipeLine, which runs the range check and the single-pipe limits for a segment and then
 * compares it with the one above. A simple run goes through CheckSimpleRun, which builds one pipe
 * from the run's record and uses the same two checks. The text functions turn findings into report
 * lines. Apart from constant tables, the only state kept between calls is a per-thread cache of
 * condition texts.
 */
#include "calc/DesignChecks.h"

#include "calc/AllData.h"
#include "calc/CalcMode.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/FormulaObject.h"

#include <QHash>
#include <QStringList>

#include <cmath>

// Each row reaches its setting through a member pointer, so a caller reads or writes a limit as
// settings.*field without knowing which one it is. The pointer type is double, so the int
// maxStepDown and the bool floorUpstreamDiameter cannot be rows here. The second string is both
// caption and settings key: rewording it also changes the key a stored value is found under.
const std::vector<DesignCheckLimit> &DesignCheckLimits()
{
    static const std::vector<DesignCheckLimit> limits{
        {"edt_MinVelocity", "最小设计流速", DesignClause::MinVelocity, "m/s",
         &DesignCheckSettings::minVelocity, 0, 20, 2},
        {"edt_MaxVelocityNonMetal", "非金属管最大设计流速", DesignClause::MaxVelocity, "m/s",
         &DesignCheckSettings::maxVelocityNonMetal, 0.1, 50, 2},
        {"edt_MaxVelocityMetal", "金属管最大设计流速", DesignClause::MaxVelocity, "m/s",
         &DesignCheckSettings::maxVelocityMetal, 0.1, 50, 2},
        {"edt_MinDiameter", "雨水管最小管径", DesignClause::MinDiameterSlope, "mm",
         &DesignCheckSettings::minDiameter, 0, 5000, 0},
        {"edt_MinSlope", "最小管径时最小设计坡度", DesignClause::MinDiameterSlope, "‰",
         &DesignCheckSettings::minSlope, 0, 100, 2},
        {"edt_MinSlopePlastic", "塑料管最小管径时最小设计坡度", DesignClause::MinDiameterSlope, "‰",
         &DesignCheckSettings::minSlopePlastic, 0, 100, 2},
        {"edt_MinCover", "最小覆土", DesignClause::MinCover, "m", &DesignCheckSettings::minCover, 0, 10, 2,
         "最小覆土常用取值：车行道下 0.7 m，人行道下 0.6 m（GB 50014-2021 管顶最小覆土深度）。"
         "本程序未核对该条文原文，请按标准正本和当地经验确认。"},
    };
    return limits;
}

// Matches by substring and the first hit wins, so the order of the tests is part of the rule.
PipeKind PipeKindOf(const QString &pipeType)
{
    // Concrete first: "钢筋混凝土" holds "钢" but is no metal pipe.
    if (pipeType.contains(QStringLiteral("混凝土")) || pipeType.contains(QStringLiteral("水泥")))
        return PipeKind::NonMetal;
    // Tested before the metals, so a class naming both "塑料" and "钢" counts as plastic and gets the
    // plastic slope limit and the non-metal velocity limit.
    if (pipeType.contains(QStringLiteral("塑料")))
        return PipeKind::Plastic;
    for (const char *metal : {"钢", "铁", "铜", "铝", "金属"})
        if (pipeType.contains(QString::fromUtf8(metal)))
            return PipeKind::Metal;
    return PipeKind::NonMetal;
}

bool ConditionRange::holdsP(double p) const
{
    // An absent bound passes, so a range with no P item accepts every P. With "P≥10|P≤100" both 10
    // and 100 hold; with "T>180" the value 180 does not.
    return (!pMin || (pMin->strict ? p > pMin->value : p >= pMin->value)) &&
           (!pMax || (pMax->strict ? p < pMax->value : p <= pMax->value));
}

bool ConditionRange::holdsT(double t) const
{
    return (!tMin || (tMin->strict ? t > tMin->value : t >= tMin->value)) &&
           (!tMax || (tMax->strict ? t < tMax->value : t <= tMax->value));
}

namespace
{

// A number with an optional unit of its variable (年 for P; min, 分钟 for T).
bool readNumber(QString text, bool isP, double &v)
{
    text = text.trimmed();
    const QStringList units =
        isP ? QStringList{QStringLiteral("年")} : QStringList{QStringLiteral("分钟"), QStringLiteral("min")};
    // At most one unit is taken off the end: "180min" leaves "180" for ParseNumber. A unit of the
    // other variable stays in the text, since the list is picked by isP.
    for (const QString &u : units)
        if (text.endsWith(u, Qt::CaseInsensitive)) {
            text.chop(u.size());
            break;
        }
    return ParseNumber(text, &v);
}

// Narrows a bound: the tighter of two lower (upper) bounds wins.
void narrow(std::optional<ConditionRange::Bound> &b, ConditionRange::Bound n, bool lower)
{
    // At equal values the strict bound wins, as it excludes more: "T≤180|T<180" ends as T<180 in
    // either order. An inclusive bound never loosens a strict one of the same value.
    if (!b || (lower ? n.value > b->value : n.value < b->value) || (n.value == b->value && n.strict))
        b = n;
}

} // namespace

namespace
{
// Does the reading behind ParseConditionRange, without its cache. One item that cannot be read
// discards the whole text, because dropping just that item would leave a range wider than the one
// stated.
std::optional<ConditionRange> ReadConditionRange(const QString &condition)
{
    if (condition.trimmed().isEmpty())
        return std::nullopt;
    ConditionRange r;
    for (const QString &raw : condition.split(QLatin1Char('|'))) {
        const QString item = raw.trimmed();
        // An item needs a variable, an operator and at least one character of number. An empty
        // item, as a trailing "|" leaves, therefore also makes the text unreadable.
        if (item.size() < 3)
            return std::nullopt;
        const QChar var = item.at(0).toUpper();
        if (var != QLatin1Char('P') && var != QLatin1Char('T'))
            return std::nullopt;
        const bool isP = var == QLatin1Char('P');
        // References into r, so the operator branches below narrow the right pair of bounds
        // without asking again which variable the item names.
        auto &lo = isP ? r.pMin : r.tMin;
        auto &hi = isP ? r.pMax : r.tMax;
        const QChar op = item.at(1);
        const QString rest = item.mid(2);
        double v = 0;
        if (op == QLatin1Char('=')) {
            // "P=2~100年": a range written out; otherwise a single value.
            qsizetype tilde = rest.indexOf(QLatin1Char('~'));
            if (tilde < 0)
                tilde = rest.indexOf(QChar(u'～'));
            if (tilde >= 0) {
                double a = 0, b = 0;
                // Both ends must read and be in order: "P=100~2" gives no range, while "P=5~5" is
                // accepted and means exactly 5.
                if (!readNumber(rest.left(tilde), isP, a) || !readNumber(rest.mid(tilde + 1), isP, b) ||
                    a > b)
                    return std::nullopt;
                narrow(lo, {a, false}, true);
                narrow(hi, {b, false}, false);
                continue;
            }
            if (!readNumber(rest, isP, v))
                return std::nullopt;
            // A single value sets both bounds to itself, inclusive, so "P=10" holds for 10 alone.
            narrow(lo, {v, false}, true);
            narrow(hi, {v, false}, false);
            continue;
        }
        if (!readNumber(rest, isP, v))
            return std::nullopt;
        if (op == QChar(u'≥'))
            narrow(lo, {v, false}, true);
        else if (op == QLatin1Char('>'))
            narrow(lo, {v, true}, true);
        else if (op == QChar(u'≤'))
            narrow(hi, {v, false}, false);
        else if (op == QLatin1Char('<'))
            narrow(hi, {v, true}, false);
        else
            return std::nullopt;
    }
    return r;
}
} // namespace

std::optional<ConditionRange> ParseConditionRange(const QString &condition)
{
    // Every run of the checks reads the condition of the formula used: each text once per thread.
    thread_local QHash<QString, std::optional<ConditionRange>> read;
    // Texts that gave no range are cached as nullopt too, so an unreadable condition is not parsed
    // again on each run. The result is returned by value, so clearing the cache later cannot
    // affect a caller.
    if (const auto it = read.constFind(condition); it != read.cend())
        return *it;
    // Bounds the memory by dropping everything at 512 texts; an entry lost this way is simply read
    // again.
    if (read.size() >= 512)
        read.clear();
    std::optional<ConditionRange> r = ReadConditionRange(condition);
    read.insert(condition, r);
    return r;
}

namespace
{

QString whose(const CheckedPipe &p)
{
    // Segment 0 marks a pipe of the simple modes, which has no table row to name, so its messages
    // carry no prefix.
    return p.segment > 0 ? QStringLiteral("管段\"%1\"：").arg(p.name.trimmed()) : QString();
}

QString diameterText(const CheckedPipe &p, double nominal)
{
    return p.prefix + FormatGeneral(nominal);
}

// Fills a finding for every rule in one place, so the displayed name always matches ruleId. The
// meaning of value and limit follows the rule: for StepDown they are counts of sizes, not
// diameters.
void add(DesignCheckFindings &out, const CheckedPipe &p, DesignRule rule, const QString &clause, double value,
         double limit, const QString &message, bool warning = false)
{
    DesignCheckFinding f;
    f.segment = p.segment;
    f.ruleId = rule;
    f.rule = DesignRuleName(rule);
    f.clause = clause;
    f.value = value;
    f.limit = limit;
    f.message = whose(p) + message;
    f.warning = warning;
    out.push_back(std::move(f));
}

// The sizes of the line's list between a smaller and a larger bore: how many steps a diameter
// dropped. Counted on the downstream material's list, so two materials compare by bore.
int stepsDown(const CheckedPipe &down, double upperInner)
{
    int steps = 0;
    // The tolerance leaves out the downstream pipe's own bore and includes the upstream one. With
    // bores 400, 450, 500 and 600, a drop from 600 to 400 counts 450, 500 and 600: three steps.
    for (const auto &[nominal, inner] : down.sizes)
        if (inner > down.inner + 1e-9 && inner <= upperInner + 1e-9)
            ++steps;
    return steps;
}

// The slope limit of table 5.2.10 belongs to the minimum diameter: it applies to the pipe of the
// material's smallest size that meets that diameter (and to anything smaller), not to larger pipes.
bool atMinimumDiameter(const CheckedPipe &p, double minDiameter)
{
    // Returns at the first size that meets the minimum, so the list must run in ascending order.
    // With sizes 200, 315, 400 and a minimum of 300, the 315 pipe is judged and the 400 pipe is
    // not.
    for (const auto &[nominal, inner] : p.sizes)
        if (nominal >= minDiameter - 1e-9)
            return p.nominal <= nominal + 1e-9;
    // Without a list the nominal diameter is compared with the minimum directly. A list whose
    // sizes all lie below the minimum puts every pipe of that material under the slope limit.
    return p.sizes.empty() ? p.nominal <= minDiameter + 1e-9 : true;
}

} // namespace

// P and t are judged separately, so one pipe can give two findings. A condition that is empty or
// cannot be read gives none.
void CheckFormulaRange(const CheckedPipe &p, DesignCheckFindings &out)
{
    const std::optional<ConditionRange> range = ParseConditionRange(p.condition);
    if (!range)
        return;
    const QString clause = QStringLiteral("公式适用条件");
    // The bound that is broken: the lower one when the value is not above it, else the upper one.
    auto broken = [](const std::optional<ConditionRange::Bound> &lo,
                     const std::optional<ConditionRange::Bound> &hi, double x) {
        // The negated tests mirror holdsP and holdsT, strictness included: for "T>180|T≤1440" and
        // t=180 the reported limit is 180, and for t=1500 it is 1440.
        const bool belowLower = lo && (lo->strict ? !(x > lo->value) : !(x >= lo->value));
        return belowLower ? lo->value : hi ? hi->value : 0.0;
    };
    if (!range->holdsP(p.returnPeriod))
        add(out, p, DesignRule::POutOfRange, clause, p.returnPeriod,
            broken(range->pMin, range->pMax, p.returnPeriod),
            QStringLiteral("重现期P=%1年超出公式的适用范围（%2）")
                .arg(FormatGeneral(p.returnPeriod), p.condition.trimmed()));
    if (!range->holdsT(p.duration))
        add(out, p, DesignRule::TOutOfRange, clause, p.duration, broken(range->tMin, range->tMax, p.duration),
            QStringLiteral("降雨历时t=%1分钟超出公式的适用范围（%2）")
                .arg(FormatGeneral(p.duration), p.condition.trimmed()));
}

void CheckPipeLimits(const CheckedPipe &p, const DesignCheckSettings &s, bool withDiameter,
                     DesignCheckFindings &out)
{
    // Without a diameter the pipe fields may still hold their zero defaults, which would be
    // reported as too slow and too flat.
    if (!p.sized)
        return;
    // §5.2.7: a storm sewer flowing full silts up below this velocity.
    if (p.velocity < s.minVelocity)
        add(out, p, DesignRule::MinVelocity, QString::fromUtf8(DesignClause::MinVelocity), p.velocity,
            s.minVelocity,
            QStringLiteral("满流流速%1m/s小于最小设计流速%2m/s，应采取防淤、清淤措施")
                .arg(FormatGeneral(p.velocity), FormatGeneral(s.minVelocity)));
    // §5.2.5: metal pipes stand higher velocities than non-metal ones.
    const bool metal = p.kind == PipeKind::Metal;
    // Plastic falls on the non-metal side here; it is told apart only for the slope limit below.
    const double vMax = metal ? s.maxVelocityMetal : s.maxVelocityNonMetal;
    if (p.velocity > vMax)
        add(out, p, DesignRule::MaxVelocity, QString::fromUtf8(DesignClause::MaxVelocity), p.velocity, vMax,
            QStringLiteral("流速%1m/s大于%2管道的最大设计流速%3m/s")
                .arg(FormatGeneral(p.velocity), metal ? QStringLiteral("金属") : QStringLiteral("非金属"),
                     FormatGeneral(vMax)));
    // Table 5.2.10: minimum diameter of a storm sewer, and the slope that goes with it.
    if (withDiameter && p.nominal < s.minDiameter - 1e-9)
        add(out, p, DesignRule::MinDiameter, QString::fromUtf8(DesignClause::MinDiameterSlope), p.nominal,
            s.minDiameter,
            QStringLiteral("管径%1小于雨水管最小管径%2mm")
                .arg(diameterText(p, p.nominal), FormatGeneral(s.minDiameter)));
    const bool plastic = p.kind == PipeKind::Plastic;
    const double slopeMin = plastic ? s.minSlopePlastic : s.minSlope;
    // Both conditions are needed: a slope under the limit is accepted on a pipe larger than the
    // material's smallest permitted size.
    if (p.slope < slopeMin - 1e-9 && atMinimumDiameter(p, s.minDiameter))
        add(out, p, DesignRule::MinSlope, QString::fromUtf8(DesignClause::MinDiameterSlope), p.slope,
            slopeMin,
            QStringLiteral("管径%1的坡度%2‰小于最小设计坡度%3‰%4")
                .arg(diameterText(p, p.nominal), FormatGeneral(p.slope), FormatGeneral(slopeMin),
                     plastic ? QStringLiteral("（塑料管）") : QString()));
}

// When upstream is not empty it must hold one entry per segment, each either negative or a valid
// index into line, as neither is checked here.
DesignCheckFindings CheckPipeLine(const std::vector<CheckedPipe> &line, const DesignCheckSettings &s,
                                  const std::vector<int> &upstream)
{
    DesignCheckFindings out;
    for (size_t i = 0; i < line.size(); ++i) {
        const CheckedPipe &p = line[i];
        CheckFormulaRange(p, out);
        if (p.floored)
            add(out, p, DesignRule::UpstreamDiameter, QStringLiteral("下游管径不小于上游"), p.nominal,
                p.neededNominal,
                QStringLiteral("按“下游管径不小于上游”取上游管径%1（按流量只需%2）")
                    .arg(diameterText(p, p.nominal), diameterText(p, p.neededNominal)),
                true);
        CheckPipeLimits(p, s, true, out);
        // In a plain line the first segment gets -1 and so skips the comparisons, just like a
        // segment whose entry in upstream is negative.
        const int above = upstream.empty() ? int(i) - 1 : upstream[i];
        if (above < 0)
            continue;
        const CheckedPipe &up = line[size_t(above)];
        // §5.2.11: a diameter may drop where the slope steepens, by at most two sizes.
        if (p.sized && up.sized && p.inner < up.inner - 1e-9) {
            // Steps are counted on this pipe's own list, so a smaller bore can still give 0 steps
            // when the materials differ. From a bore of 590 to 500, with 600 the next listed size,
            // nothing is counted and nothing is reported.
            const int steps = stepsDown(p, up.inner);
            const bool steeper = p.slope > up.slope + 1e-9;
            // Without a steeper slope no step is allowed, so a single size down is already a
            // finding. With the default of 2, a steeper pipe may drop two sizes and is reported at
            // three.
            const int allowed = steeper ? s.maxStepDown : 0;
            if (steps > allowed) {
                const QString from = up.prefix + FormatGeneral(up.nominal);
                const QString to = diameterText(p, p.nominal);
                add(out, p, DesignRule::StepDown, QString::fromUtf8(DesignClause::StepDown), steps, allowed,
                    steeper ? QStringLiteral("管径由上游%1减为%2，减小%3级，超过允许的%4级")
                                  .arg(from, to)
                                  .arg(steps)
                                  .arg(allowed)
                            : QStringLiteral("坡度%1‰未比上游%2‰变陡，管径不应由上游%3减为%4")
                                  .arg(FormatGeneral(p.slope), FormatGeneral(up.slope), from, to));
            }
        }
        // A flow that drops downstream: the pipe time of the line above outweighs the area added.
        if (p.designFlow < up.designFlow)
            add(out, p, DesignRule::FlowDrop, QStringLiteral("设计流量"), p.designFlow, up.designFlow,
                QStringLiteral("设计流量%1L/s小于上游管段的%2L/s（上游管内流动时间偏长），请核对")
                    .arg(FormatGeneral(p.designFlow), FormatGeneral(up.designFlow)),
                true);
    }
    return out;
}

QString DesignRuleName(DesignRule rule)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a rule is added without a name.
    switch (rule) {
    case DesignRule::POutOfRange:
        return QStringLiteral("P超范围");
    case DesignRule::TOutOfRange:
        return QStringLiteral("t超范围");
    case DesignRule::MinVelocity:
        return QStringLiteral("流速过小");
    case DesignRule::MaxVelocity:
        return QStringLiteral("流速过大");
    case DesignRule::MinDiameter:
        return QStringLiteral("管径过小");
    case DesignRule::MinSlope:
        return QStringLiteral("坡度过小");
    case DesignRule::UpstreamDiameter:
        return QStringLiteral("管径取上游");
    case DesignRule::StepDown:
        return QStringLiteral("管径骤减");
    case DesignRule::FlowDrop:
        return QStringLiteral("流量减小");
    case DesignRule::ShallowCover:
        return QStringLiteral("覆土不足");
    }
    return {};
}

QString DesignCheckLine(const DesignCheckFinding &f)
{
    // The arg call applies to the clause suffix alone, so a percent sign in the message is never
    // taken for a placeholder.
    return (f.warning ? QStringLiteral("! ") : QStringLiteral("× ")) + f.message +
           QStringLiteral("（%1）").arg(f.clause);
}

QString DesignCheckReportBlock(const DesignCheckFindings &findings)
{
    // No findings give an empty string rather than a bare heading, so the result can be appended
    // to a report without a test.
    if (findings.empty())
        return QString();
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("[设计校核]") + crlf;
    for (const DesignCheckFinding &f : findings)
        out += QStringLiteral("  ") + DesignCheckLine(f) + crlf;
    return out + crlf;
}

// formula and db may both be null: without a formula the condition stays empty and the range check
// reports nothing, and without db the pipe is judged with no material data.
DesignCheckFindings CheckSimpleRun(const TAllData &d, CalcMode mode, const TFormulaObject *formula,
                                   const FormulaCatalogue *db, const DesignCheckSettings &s)
{
    DesignCheckFindings out;
    CheckedPipe p;
    p.returnPeriod = d.A_重现期;
    p.duration = d.A_降雨历时;
    if (formula)
        p.condition = formula->A_condition;
    CheckFormulaRange(p, out);
    // The range check above applies to every mode; the pipe rules need a sewer mode and a pipe
    // that was found.
    if (!TraitsOf(mode).sewer || !d.A_横管状态)
        return out;
    // The outdoor pipe as the report shows it.
    p.sized = true;
    p.slope = d.A_横管坡度;
    // Rounded to two decimals before judging, so the verdict agrees with the figure shown: 0.746
    // becomes 0.75 and passes a minimum of 0.75.
    p.velocity = RoundHalfUp(2, d.A_横管流速_ms);
    p.prefix = d.A_横管管径前缀;
    p.nominal = d.A_横管管径;
    std::optional<PipeRow> material;
    try {
        material = db ? db->Pipe(d.A_管道材质) : std::nullopt;
    } catch (const RlError &) {
        // A failed look-up does not stop the checks. The pipe keeps the non-metal kind and an
        // empty size list, so the non-metal velocity limit applies and the slope rule compares the
        // nominal diameter itself.
        material.reset();
    }
    if (material) {
        p.kind = PipeKindOf(material->PipeType);
        p.sizes = material->sizes;
    }
    // The minimum diameter of a storm sewer is not the outdoor estimate's (it sizes yard and
    // building drains as well); velocity and slope apply to every gravity pipe.
    CheckPipeLimits(p, s, false, out);
    return out;
}
