/*
 * Turns rows of surface kind, area and optional ψ into one area-weighted coefficient, using a
 * fixed table of ranges. A row stores its kind as an index into that table, which SurfaceKindIndex
 * finds from text, so reordering the table changes what stored indexes mean. CompositePsi passes
 * each row through SurfaceRowError before taking its value. The raise is a separate step:
 * PsiRaiseFor gives the percent range, and RaisedPsi applies the one percentage its caller passes.
 */
#include "calc/RunoffCoefficient.h"

#include "common/Error.h"
#include "common/NumberText.h"

#include <algorithm>
#include <cmath>

// Three decimals are needed: 0.35 and 0.40 give 0.375, which two decimals would turn into 0.38.
double SurfaceKind::middle() const
{
    // The bounds have two decimals: their middle has three at most.
    return std::round((min + max) / 2 * 1000) / 1000;
}

QString SurfaceKind::rangeText() const
{
    return FloatToFixedStr(2, min) + QStringLiteral("～") + FloatToFixedStr(2, max);
}

const std::vector<SurfaceKind> &SurfaceKinds()
{
    static const std::vector<SurfaceKind> kinds = {
        {QStringLiteral("各种屋面、混凝土或沥青路面"), 0.85, 0.95},
        {QStringLiteral("大块石铺砌路面或沥青表面各种的碎石路面"), 0.55, 0.65},
        {QStringLiteral("级配碎石路面"), 0.40, 0.50},
        {QStringLiteral("干砌砖石或碎石路面"), 0.35, 0.40},
        {QStringLiteral("非铺砌土路面"), 0.25, 0.35},
        {QStringLiteral("公园或绿地"), 0.10, 0.20},
    };
    return kinds;
}

QString SurfaceTableName()
{
    return QStringLiteral("GB 50014-2021 表4.1.8-1");
}

int SurfaceKindIndex(const QString &text)
{
    const QString wanted = text.trimmed();
    const std::vector<SurfaceKind> &kinds = SurfaceKinds();
    // Tested before the search because an empty string is contained in every name and would be
    // reported as ambiguous.
    if (wanted.isEmpty())
        throw RlError(QStringLiteral("地面种类为空"));
    QList<int> found;
    for (size_t i = 0; i < kinds.size(); ++i) {
        // A whole name wins at once, whatever partial matches came before it. Parts are only
        // collected: "碎石路面" occurs in three names and so ends in the last error, while "绿地" occurs
        // in one.
        if (kinds[i].name == wanted)
            return int(i);
        if (kinds[i].name.contains(wanted))
            found << int(i);
    }
    if (found.size() == 1)
        return found.first();
    QStringList names;
    for (const SurfaceKind &k : kinds)
        names << k.name;
    if (found.isEmpty())
        throw RlError(QStringLiteral("未知的地面种类“%1”（%2：%3）")
                          .arg(wanted, SurfaceTableName(), names.join(QStringLiteral("；"))));
    QStringList several;
    for (int i : found)
        several << kinds[size_t(i)].name;
    throw RlError(QStringLiteral("地面种类“%1”可指多种：%2").arg(wanted, several.join(QStringLiteral("；"))));
}

double SurfaceRow::value() const
{
    return psi ? *psi : SurfaceKinds().at(size_t(kind)).middle();
}

QString SurfaceRowError(const SurfaceRow &row)
{
    if (row.kind < 0 || size_t(row.kind) >= SurfaceKinds().size())
        return QStringLiteral("没有选择地面种类");
    // NaN compares false with everything, so only the isfinite test stops it.
    if (!std::isfinite(row.area) || row.area <= 0)
        return QStringLiteral("面积应大于0");
    const SurfaceKind &k = SurfaceKinds()[size_t(row.kind)];
    // The table's ranges are given to two decimals; a value typed at a bound is inside.
    if (row.psi && !(std::isfinite(*row.psi) && *row.psi >= k.min - 1e-9 && *row.psi <= k.max + 1e-9))
        return QStringLiteral("径流系数%1不在%2之内").arg(FormatGeneral(*row.psi), k.rangeText());
    return {};
}

double CompositePsi(const std::vector<SurfaceRow> &rows)
{
    if (rows.empty())
        throw RlError(QStringLiteral("没有地面种类和面积"));
    double area = 0, weighted = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString error = SurfaceRowError(rows[i]);
        if (!error.isEmpty())
            throw RlError(QStringLiteral("第%1行：%2").arg(i + 1).arg(error), int(i) + 1);
        area += rows[i].area;
        weighted += rows[i].area * rows[i].value();
    }
    // Each accepted area is above 0, so the divisor is too. Example: 100 m² at 0.9 and 300 m² at
    // 0.15 give (90 + 45) / 400 = 0.3375.
    return weighted / area;
}

std::optional<PsiRaise> PsiRaiseFor(double P)
{
    if (!std::isfinite(P) || P < 20 || P > 100)
        return std::nullopt;
    // A shared bound belongs to the higher band: P = 30 gives 20–25 % and P = 50 gives 30–50 %.
    if (P < 30)
        return PsiRaise{10, 15};
    if (P < 50)
        return PsiRaise{20, 25};
    return PsiRaise{30, 50};
}

QString PsiRaiseClause()
{
    return QStringLiteral("GB 50014-2021 第4.1.8条");
}

double RaisedPsi(double psi, double percent)
{
    // 0.6 raised by 10 % gives 0.66; 0.9 raised by 15 % would be 1.035 and is held at 1.
    return std::min(1.0, psi * (1 + percent / 100));
}
