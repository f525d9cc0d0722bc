/*
 * Builds a rainfall curve over time for one return period by differencing a cumulative depth curve
 * at the step ends. A request is checked first, then the peak coefficient is settled (the user's
 * value, else the catalogue's), and then the engine is asked for an intensity at each window
 * length the curve needs. Input checks come back as text, which BuildChicagoStorm turns into an
 * exception before it touches the engine.
 */
#include "calc/DesignStorm.h"

#include "calc/IntensityTable.h"
#include "common/NumberText.h"

#include <cmath>

QList<double> StormSteps()
{
    return {1, 5, 10};
}

namespace
{

std::optional<PeakCoefficient> rowOf(const FormulaCatalogue &db, const CatalogueSelection &where,
                                     const QString &formulaId)
{
    bool numeric = false;
    const qlonglong id = formulaId.toLongLong(&numeric);
    if (!numeric)
        return std::nullopt; // a formula of the user's file
    SqlResult rows;
    try {
        rows = db.Query(QStringLiteral("SELECT r, durations, source FROM raintype "
                                       "WHERE formula_id = ? AND province = ? AND city = ?"),
                        {id, where.province, where.city});
    } catch (const RlError &) {
        return std::nullopt; // a catalogue made before design storms
    }
    if (!rows.HasRows() || !rows.Value(0, QStringLiteral("r")).isValid())
        return std::nullopt;
    PeakCoefficient c;
    c.r = rows.Value(0, QStringLiteral("r")).toDouble();
    c.durations = rows.Text(0, QStringLiteral("durations"));
    c.source = rows.Text(0, QStringLiteral("source"));
    // The table writes "同上" for a city's further formulas of the same notice: name the notice.
    if (c.source == QStringLiteral("同上")) {
        // Takes the nearest lower formula id of the city whose source is spelled out: with 11
        // naming a notice and 12 and 13 both "同上", id 13 gets the text of 11. With no such row the
        // source stays "同上".
        const SqlResult first =
            db.Query(QStringLiteral("SELECT source FROM raintype WHERE province = ? AND city = ? "
                                    "AND formula_id < ? AND source <> '同上' "
                                    "ORDER BY formula_id DESC LIMIT 1"),
                     {where.province, where.city, id});
        if (first.HasRows())
            c.source = first.Text(0, QStringLiteral("source"));
    }
    // Both ends are excluded because the mass curve divides by r and by 1 − r. The negated form
    // also turns away NaN, which fails both comparisons.
    if (!(c.r > 0 && c.r < 1))
        return std::nullopt;
    return c;
}

} // namespace

std::optional<PeakCoefficient> PublishedPeakCoefficient(StormCalcEngine &engine,
                                                        const CatalogueSelection &context)
{
    const FormulaCatalogue *db = engine.Catalogue();
    if (!db || !db->IsOpen())
        return std::nullopt;
    // Read without selecting: the engine's selected city stays as the window chose it.
    const CitySelection &sel = engine.CityOf(context);
    if (!sel.isAuto) {
        const int k = context.formulaIndex;
        // The sign is tested before the cast, since a negative index would wrap to a huge size_t.
        if (k < 0 || size_t(k) >= sel.FormulaList.size())
            return std::nullopt;
        return rowOf(*db, context, sel.FormulaList[size_t(k)].id);
    }
    // Formulas without a usable row have no say: 0.4, none, 0.4 gives 0.4, while 0.4 and 0.45 give
    // nothing. The durations and source returned are those of the first formula with a value.
    std::optional<PeakCoefficient> agreed;
    for (const FormulaEntry &e : sel.FormulaList) {
        const std::optional<PeakCoefficient> c = rowOf(*db, context, e.id);
        if (!c)
            continue;
        if (agreed && agreed->r != c->r)
            return std::nullopt;
        if (!agreed)
            agreed = c;
    }
    return agreed;
}

QString DesignStormInputError(const DesignStormRequest &request)
{
    // NaN would slip through both range comparisons, hence the separate finite test.
    if (!std::isfinite(request.P) || request.P < MinTablePeriod || request.P > MaxTablePeriod)
        return QStringLiteral("重现期P应在%1～%2年之间")
            .arg(FormatGeneral(MinTablePeriod), FormatGeneral(MaxTablePeriod));
    if (!std::isfinite(request.duration) || request.duration < MinStormDuration ||
        request.duration > MaxStormDuration)
        return QStringLiteral("降雨历时T应在%1～%2分钟之间")
            .arg(FormatGeneral(MinStormDuration), FormatGeneral(MaxStormDuration));
    // Only listed steps pass, so the division below never has a zero divisor.
    if (!StormSteps().contains(request.step))
        return QStringLiteral("时间步长Δt应为1、5或10分钟");
    const double steps = request.duration / request.step;
    // T=125 with Δt=10 gives 12.5 steps and is refused; with Δt=5 it gives 25 and passes.
    if (std::abs(steps - std::round(steps)) > 1e-9)
        return QStringLiteral("降雨历时T应为时间步长Δt的整数倍");
    // An absent r is no error here; BuildChicagoStorm reports it once the catalogue has none
    // either.
    if (request.userR && !(std::isfinite(*request.userR) && *request.userR > 0 && *request.userR < 1))
        return QStringLiteral("雨峰系数r应大于0且小于1");
    return {};
}

QString Hyetograph::rSourceKey() const
{
    return rFromCatalogue ? QStringLiteral("catalogue") : QStringLiteral("user");
}

QString Hyetograph::rNote() const
{
    if (rFromCatalogue)
        return QStringLiteral("雨峰系数 r=%1（目录：%2；适用历时 %3）")
            .arg(FormatGeneral(r), published.source, published.durations);
    QString note = QStringLiteral("雨峰系数 r=%1（用户给定）").arg(FormatGeneral(r));
    if (hasPublished)
        note += QStringLiteral("；目录中的 r=%1").arg(FormatGeneral(published.r));
    return note;
}

QString Hyetograph::caption() const
{
    // One arg call with all the texts fills the places in a single pass, so a percent sign inside
    // a city name is not taken for a place.
    return QStringLiteral("%1 P=%2年 T=%3min Δt=%4min 芝加哥雨型")
        .arg(city, FormatGeneral(P), FormatGeneral(duration), FormatGeneral(step));
}

namespace
{

// H(D) = D·i(P, D) in mm; 0 for a window of no length.
struct DepthCurve {
    StormCalcEngine &engine;
    const CalcRequest &context;
    double P;
    // Refers to the hyetograph's own list, so the const call operator can still add to it, and the
    // hyetograph must outlive the curve.
    QStringList &formulas;

    double operator()(double D) const
    {
        if (D <= 1e-9)
            return 0;
        const IntensityPoint point = engine.IntensityAt(context, P, D);
        // Tested before the general failure so that callers can tell a window without a formula
        // from other errors.
        if (point.status == IntensityPoint::Status::NoFormula)
            throw DesignStormNoFormula(point.message);
        if (!point.ok())
            throw RlError(point.message);
        if (!point.formula.isEmpty() && !formulas.contains(point.formula))
            formulas << point.formula;
        return D * point.iMmMin;
    }
};

} // namespace

Hyetograph BuildChicagoStorm(StormCalcEngine &engine, const CalcRequest &context,
                             const DesignStormRequest &request)
{
    const QString inputError = DesignStormInputError(request);
    if (!inputError.isEmpty())
        throw RlError(inputError);
    Hyetograph h;
    h.province = context.province;
    h.city = context.city;
    h.P = request.P;
    h.duration = request.duration;
    h.step = request.step;
    // Looked up even when the user gives r, because rNote shows the catalogue's value beside it.
    const std::optional<PeakCoefficient> published = PublishedPeakCoefficient(engine, context);
    if (published) {
        h.published = *published;
        h.hasPublished = true;
    }
    if (request.userR) {
        h.r = *request.userR;
    } else if (published) {
        h.r = published->r;
        h.rFromCatalogue = true;
    } else {
        throw RlError(QStringLiteral("本城市的公式没有公布雨峰系数r，请输入r（0<r<1）"));
    }

    const double r = h.r, T = h.duration, dt = h.step;
    const DepthCurve H{engine, context, h.P, h.formulas};
    h.total = H(T);
    h.peakTime = r * T;
    // The mass curve from the storm's start: the depth before the peak is r·H(T) in all.
    const double before = r * h.total;
    // With r=0.4 and T=120 the peak is at 48: t=20 gives before − 0.4·H(70), and t=120 gives
    // before + 0.6·H(120), which is H(120). Both branches equal before at the peak, where the
    // window shrinks to nothing.
    const auto cumulative = [&](double t) {
        if (t < h.peakTime)
            return before - r * H((h.peakTime - t) / r);
        return before + (1 - r) * H((t - h.peakTime) / (1 - r));
    };
    const int n = int(std::lround(T / dt));
    h.steps.reserve(size_t(n));
    double last = 0; // the mass curve at 0 is 0: H((rT − 0)/r) = H(T)
    for (int k = 1; k <= n; ++k) {
        HyetographStep s;
        s.start = (k - 1) * dt;
        s.end = k * dt;
        // The last step takes the total itself, so rounding in the window length cannot shift the
        // sum away from H(T) or push D just past a formula's limit.
        const double now = k == n ? h.total : cumulative(s.end);
        s.depth = now - last;
        last = now;
        s.iMmMin = s.depth / dt;
        s.iMmH = s.iMmMin * 60;
        // The strict comparison keeps the earliest of equal peaks; peakStep counts from 0, so k=10
        // is stored as 9.
        if (s.iMmH > h.peakMmH) {
            h.peakMmH = s.iMmH;
            h.peakStep = k - 1;
        }
        h.steps.push_back(s);
    }
    return h;
}
