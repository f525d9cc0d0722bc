// Backward solving by bracketing and bisection on the logarithm of P or t. The range is first
// sampled on a grid, which finds the bracket, the ends the asked intensity lies beyond, the
// stretches without a formula and an intensity that rises and falls; the bisection then narrows
// the bracket to neighbouring doubles, so a continuous formula gives its root to the last bits.
#include "calc/IntensitySolve.h"

#include "common/NumberText.h"

#include <cmath>
#include <optional>
#include <vector>

namespace
{
constexpr int kGridSteps = 64;      // grid points: kGridSteps + 1, evenly spaced in log x
constexpr int kMaxBisections = 200; // neighbouring doubles are reached long before
// Below this the intensity is one value across a boundary: the steps of an interpolated formula's
// rounded coefficients are about 1e-4. Above it the intensity jumps.
constexpr double kJumpTolerance = 1e-3;
constexpr double kPlateauWidth = 1e-2;

struct Sample {
    double x = 0;
    bool has = false;
    double q = 0;
    IntensityPoint::Status status = IntensityPoint::Status::Error;
    QString message;
};

QString QText(double q)
{
    return FloatToFixedStr(2, q);
}

// Six significant digits: a solved boundary reads 10, not 10.0000000000002.
QString Short(double x)
{
    return QString::number(x, 'g', 6);
}

class Solver
{
  public:
    Solver(const IntensityFunction &f, bool solveP, double fixed, double q0, SolveEdge edge)
        : m_f(f), m_solveP(solveP), m_fixed(fixed), m_q0(q0), m_first(edge == SolveEdge::First)
    {
        // The order in which the answer is the first point whose h reaches h0, h rising along it.
        m_sign = (solveP == m_first) ? 1 : -1;
    }

    IntensitySolution Run();

  private:
    const IntensityFunction &m_f;
    bool m_solveP;
    double m_fixed, m_q0;
    bool m_first;
    int m_sign = 1;
    IntensitySolution m_res;

    double lo() const { return m_solveP ? SolveRange::kMinP : SolveRange::kMinT; }
    double hi() const { return m_solveP ? SolveRange::kMaxP : SolveRange::kMaxT; }
    double h(const Sample &s) const { return m_sign * s.q; }
    double h0() const { return m_sign * m_q0; }

    Sample Eval(double x)
    {
        ++m_res.evaluations;
        const IntensityPoint p = m_solveP ? m_f(x, m_fixed) : m_f(m_fixed, x);
        Sample s;
        s.x = x;
        s.status = p.status;
        s.has = p.ok() && std::isfinite(p.q);
        s.q = p.q;
        s.message = p.message;
        return s;
    }

    QString Var() const { return m_solveP ? QStringLiteral("P") : QStringLiteral("t"); }
    QString Unit() const { return m_solveP ? QStringLiteral("年") : QStringLiteral("分钟"); }
    QString Name() const { return m_solveP ? QStringLiteral("重现期") : QStringLiteral("降雨历时"); }
    QString At(double x) const { return Var() + QLatin1Char('=') + Short(x) + Unit(); }
    QString Fixed() const
    {
        return m_solveP ? QStringLiteral("t=%1分钟").arg(FormatGeneral(m_fixed))
                        : QStringLiteral("P=%1年").arg(FormatGeneral(m_fixed));
    }
    QString Range() const
    {
        return QStringLiteral("%1在%2～%3%4范围内无解")
            .arg(Name(), FormatGeneral(lo()), FormatGeneral(hi()), Unit());
    }
    QString Target() const { return QStringLiteral("q=%1 L/(s·ha)").arg(QText(m_q0)); }

    IntensitySolution Fail(IntensitySolution::Status status, const QString &message)
    {
        m_res.status = status;
        m_res.message = message;
        return m_res;
    }

    // q lies beyond every intensity on the grid: above (sign = +1 order) or below.
    // note: what follows the end ("，而P>5年没有对应的公式"), empty when the end is the range's.
    IntensitySolution Beyond(const Sample &end, bool beyondLargest, const QString &note = QString())
    {
        const bool above = (m_sign > 0) == beyondLargest;
        m_res.endValue = end.x;
        m_res.endQ = end.q;
        m_res.endNote = note.mid(2); // without the "，而" that joins it to the message
        return Fail(above ? IntensitySolution::Status::AboveRange : IntensitySolution::Status::BelowRange,
                    QStringLiteral("%1%2该公式在%3、%4时的暴雨强度%5 L/(s·ha)%6，%7")
                        .arg(Target(), above ? QStringLiteral("大于") : QStringLiteral("小于"), At(end.x),
                             Fixed(), QText(end.q), note, Range()));
    }

    // The point with a value nearest to where the values end, between present and missing.
    Sample LastPresent(Sample present, Sample missing)
    {
        for (int i = 0; i < kMaxBisections; ++i) {
            const double m = std::sqrt(present.x) * std::sqrt(missing.x);
            if (!(m > std::min(present.x, missing.x) && m < std::max(present.x, missing.x)))
                break;
            Sample s = Eval(m);
            (s.has ? present : missing) = s;
        }
        return present;
    }

    QString NoFormulaBeyond(const Sample &end, const Sample &missing) const
    {
        const QString why = missing.status == IntensityPoint::Status::NoFormula
                                ? QStringLiteral("没有对应的公式")
                                : QStringLiteral("无法计算暴雨强度（%1）").arg(missing.message);
        return QStringLiteral("，而%1%2%3%4%5")
            .arg(Var(), missing.x > end.x ? QStringLiteral(">") : QStringLiteral("<"), Short(end.x), Unit(),
                 why);
    }

    IntensitySolution NoFormulaAt(const Sample &s, double from, double to)
    {
        const QString why =
            s.status == IntensityPoint::Status::NoFormula ? QStringLiteral("没有对应的公式") : s.message;
        return Fail(IntensitySolution::Status::NoFormula,
                    QStringLiteral("%1对应的%2落在%3=%4～%5%6之间，而%7处%8，无法反算")
                        .arg(Target(), Name(), Var(), Short(std::min(from, to)), Short(std::max(from, to)),
                             Unit(), At(s.x), why));
    }

    // Narrows a (h < h0) and b (h ≥ h0), neighbours in the order, to neighbouring doubles.
    bool Bisect(Sample &a, Sample &b)
    {
        for (int i = 0; i < kMaxBisections; ++i) {
            const double m = std::sqrt(a.x) * std::sqrt(b.x);
            if (!(m > std::min(a.x, b.x) && m < std::max(a.x, b.x)))
                return true;
            Sample s = Eval(m);
            if (!s.has) {
                NoFormulaAt(s, a.x, b.x);
                return false;
            }
            if (h(s) >= h0())
                b = s;
            else
                a = s;
        }
        return true;
    }

    // The other end of a stretch where the intensity stays at the answer's value: the last point
    // in the order from b on whose h does not exceed h(b).
    double PlateauEnd(const Sample &b, const std::vector<Sample> &grid, size_t k)
    {
        const double level = h(b);
        Sample a = b;
        Sample c;
        bool found = false;
        for (size_t j = k; j < grid.size(); ++j) {
            if (grid[j].x == b.x)
                continue;
            if (!grid[j].has)
                break;
            if (h(grid[j]) > level) {
                c = grid[j];
                found = true;
                break;
            }
            a = grid[j];
        }
        if (!found)
            return a.x;
        for (int i = 0; i < kMaxBisections; ++i) {
            const double m = std::sqrt(a.x) * std::sqrt(c.x);
            if (!(m > std::min(a.x, c.x) && m < std::max(a.x, c.x)))
                break;
            Sample s = Eval(m);
            if (!s.has)
                break;
            if (h(s) > level)
                c = s;
            else
                a = s;
        }
        return a.x;
    }

    // The grid in the order of the search.
    std::vector<Sample> Grid()
    {
        std::vector<Sample> grid;
        grid.reserve(kGridSteps + 1);
        const double span = std::log(hi() / lo());
        for (int i = 0; i <= kGridSteps; ++i) {
            const int j = m_first ? i : kGridSteps - i;
            const double x = j == 0 ? lo() : j == kGridSteps ? hi() : lo() * std::exp(span * j / kGridSteps);
            grid.push_back(Eval(x));
        }
        return grid;
    }

    // The bracket a (h < h0, or b itself) and b (h ≥ h0) from grid[k], the first point reaching
    // h0; the solution instead when the answer would lie where the range or the formula ends.
    std::optional<IntensitySolution> Bracket(const std::vector<Sample> &grid, size_t k, Sample &a, Sample &b);
    // The answer at b once a and b are neighbours: a jump, a plateau or the root.
    IntensitySolution Answer(const Sample &a, const Sample &b, const std::vector<Sample> &grid, size_t k);
};

IntensitySolution Solver::Run()
{
    if (!std::isfinite(m_q0) || !(m_q0 > 0))
        return Fail(IntensitySolution::Status::Error, QStringLiteral("暴雨强度必须大于0"));
    const double fixedLo = m_solveP ? SolveRange::kMinT : SolveRange::kMinP;
    const double fixedHi = m_solveP ? SolveRange::kMaxT : SolveRange::kMaxP;
    if (!std::isfinite(m_fixed) || m_fixed < fixedLo || m_fixed > fixedHi)
        return Fail(IntensitySolution::Status::Error,
                    (m_solveP ? QStringLiteral("降雨历时t应在%1～%2分钟之间")
                              : QStringLiteral("重现期P应在%1～%2年之间"))
                        .arg(FormatGeneral(fixedLo), FormatGeneral(fixedHi)));

    const std::vector<Sample> grid = Grid();
    const Sample *firstPresent = nullptr;
    const Sample *best = nullptr; // largest h
    for (const Sample &s : grid) {
        if (!s.has)
            continue;
        if (!firstPresent)
            firstPresent = &s;
        if (!best || h(s) >= h(*best))
            best = &s;
    }
    if (!firstPresent) {
        for (const Sample &s : grid)
            if (s.status == IntensityPoint::Status::Error)
                return Fail(IntensitySolution::Status::Error, s.message);
        return Fail(IntensitySolution::Status::NoFormula,
                    QStringLiteral("%1在%2～%3%4范围内（%5）都没有对应的公式")
                        .arg(Name(), FormatGeneral(lo()), FormatGeneral(hi()), Unit(), Fixed()));
    }

    size_t k = grid.size();
    for (size_t i = 0; i < grid.size(); ++i)
        if (grid[i].has && h(grid[i]) >= h0()) {
            k = i;
            break;
        }
    if (k == grid.size()) {
        const size_t i = size_t(best - grid.data());
        if (i + 1 < grid.size() && !grid[i + 1].has) {
            const Sample end = LastPresent(*best, grid[i + 1]);
            return Beyond(end, true, NoFormulaBeyond(end, grid[i + 1]));
        }
        return Beyond(*best, true);
    }
    for (size_t j = k + 1; j < grid.size(); ++j)
        if (grid[j].has && h(grid[j]) < h0()) {
            const double from = grid[k].x, to = grid[j].x;
            return Fail(
                IntensitySolution::Status::NotMonotone,
                QStringLiteral(
                    "暴雨强度随%1不单调（%2=%3～%4%5之间先升后降或先降后升），%6对应的%1不唯一，无法反算")
                    .arg(Name(), Var(), Short(std::min(from, to)), Short(std::max(from, to)), Unit(),
                         Target()));
        }

    Sample a, b;
    if (const std::optional<IntensitySolution> end = Bracket(grid, k, a, b))
        return *end;
    if (a.x != b.x && !Bisect(a, b))
        return m_res;
    return Answer(a, b, grid, k);
}

std::optional<IntensitySolution> Solver::Bracket(const std::vector<Sample> &grid, size_t k, Sample &a,
                                                 Sample &b)
{
    b = grid[k];
    if (k == 0) {
        if (h(b) > h0())
            return Beyond(b, false);
        a = b; // the range's end is the answer itself
    } else if (grid[k - 1].has) {
        a = grid[k - 1];
    } else {
        // A stretch without a formula just before: find where the formula starts.
        Sample missing = grid[k - 1];
        for (int i = 0; i < kMaxBisections; ++i) {
            const double m = std::sqrt(missing.x) * std::sqrt(b.x);
            if (!(m > std::min(missing.x, b.x) && m < std::max(missing.x, b.x)))
                break;
            Sample s = Eval(m);
            if (s.has && h(s) >= h0())
                b = s;
            else if (s.has) {
                a = s;
                break;
            } else
                missing = s;
        }
        if (!a.has) {
            // The formula starts at b with an intensity already beyond q: the answer would lie
            // where there is none.
            if (h(b) > h0()) {
                size_t p = k;
                while (p > 0 && !grid[p - 1].has)
                    --p;
                if (p == 0)
                    return Beyond(b, false, NoFormulaBeyond(b, missing));
                return NoFormulaAt(missing, grid[p - 1].x, b.x);
            }
            a = b;
        }
    }
    return std::nullopt;
}

IntensitySolution Solver::Answer(const Sample &a, const Sample &b, const std::vector<Sample> &grid, size_t k)
{
    m_res.value = b.x;
    m_res.q = b.q;
    m_res.other = b.x;
    if (a.x != b.x && h(b) - h(a) > kJumpTolerance * m_q0 && h(b) - h0() > kJumpTolerance * m_q0) {
        // The intensity leaps over q at b. For the largest P a pipe carries, b is still the
        // answer: the caller decides.
        const Sample &left = a.x < b.x ? a : b, &right = a.x < b.x ? b : a;
        return Fail(IntensitySolution::Status::Jump,
                    QStringLiteral("暴雨强度在%1处由%2跃变为%3 L/(s·ha)，%4落在其间，没有恰好对应的%5")
                        .arg(At(b.x), QText(left.q), QText(right.q), Target(), Name()));
    }
    m_res.other = PlateauEnd(b, grid, k);
    m_res.plateau = std::fabs(m_res.other / m_res.value - 1) > kPlateauWidth;
    m_res.status = IntensitySolution::Status::Ok;
    if (m_res.plateau)
        m_res.message = QStringLiteral("%1在%2=%3～%4%5之间暴雨强度都等于%6")
                            .arg(Name(), Var(), Short(std::min(m_res.value, m_res.other)),
                                 Short(std::max(m_res.value, m_res.other)), Unit(), Target());
    return m_res;
}
} // namespace

IntensityFunction IntensityFunctionOf(StormCalcEngine &engine, const CalcRequest &context)
{
    return [&engine, context](double P, double t) { return engine.IntensityAt(context, P, t); };
}

IntensitySolution SolveReturnPeriod(const IntensityFunction &intensity, double q, double t, SolveEdge edge)
{
    return Solver(intensity, true, t, q, edge).Run();
}

IntensitySolution SolveDuration(const IntensityFunction &intensity, double q, double P, SolveEdge edge)
{
    return Solver(intensity, false, P, q, edge).Run();
}

QString ReturnPeriodFigure(double P, bool down)
{
    const std::uint8_t decimals = P < 1 ? 2 : 1;
    const double scale = decimals == 2 ? 100 : 10;
    // A tiny allowance so that 2.7 computed as 2.6999999999 still reads 2.7.
    const double v = down ? std::floor(P * scale * (1 + 1e-12)) / scale : P;
    return FloatToFixedStr(decimals, v);
}

QString DurationFigure(double t)
{
    return FloatToFixedStr(1, t);
}
