// Solving the intensity backwards (return period from q and t, duration from q and P) and the
// check of an existing pipe, on the engine's fixture catalogue.
#include "TestSupport.h"
#include "calc/IntensitySolve.h"
#include "calc/PipeCheck.h"
#include "calc/StormCalcEngine.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

namespace
{
// Relative difference with b as the reference. When b is 0 the result is infinite or NaN, and both
// fail the "not above tolerance" comparisons, so a zero reference fails a test instead of passing
// it.
double Rel(double a, double b)
{
    return std::fabs(a - b) / std::fabs(b);
}

// Manning's formula for a circular pipe, h/D = fullness, written out for the test: L/s and m/s.
std::pair<double, double> Manning(double Dmm, double fullness, double slopePerMille, double n)
{
    // The diameter comes in mm and is turned into metres here, since Manning's n below expects
    // metres. For 200 mm running full at 3 per mille with n = 0.009, the hydraulic radius is 0.05
    // m, v about 0.826 m/s and the flow about 25.9 L/s.
    const double d = Dmm / 1000;
    double A, wetted;
    // The full pipe has its own branch because acos has no value once fullness goes above 1.
    if (fullness >= 1) {
        A = std::numbers::pi * d * d / 4;
        wetted = std::numbers::pi * d;
    } else {
        // At fullness 0.75 the angle is 2·acos(-0.5), about 4.19 rad. At 0.5 it is π, which gives
        // half the circle's area and half its perimeter, so the hydraulic radius equals that of
        // the full pipe.
        const double theta = 2 * std::acos(1 - 2 * fullness); // central angle of the water
        A = d * d / 8 * (theta - std::sin(theta));
        wetted = d * theta / 2;
    }
    const double v = std::pow(A / wetted, 2.0 / 3) * std::sqrt(slopePerMille / 1000) / n;
    return {A * v * 1000, v};
}

// Wraps a number as a successful point, so that a lambda can stand in for the engine where the
// solver is tested alone.
IntensityPoint Value(double q)
{
    IntensityPoint p;
    p.status = IntensityPoint::Status::Ok;
    p.q = q;
    return p;
}

using Status = IntensitySolution::Status;
} // namespace

// Lets the enum travel through QVariant, as a test's data column does between addColumn and
// QFETCH.
Q_DECLARE_METATYPE(IntensitySolution::Status)
Q_DECLARE_METATYPE(PipeCheckField)

class TestSolve : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The engine is handed a pointer to this catalogue. Members are destroyed in reverse order of
    // declaration, so the engine goes first, then the catalogue, then the directory its fixture
    // copy was made with; keep the three in this order.
    FormulaCatalogue m_db;
    // One engine serves every test, and the city selected in it stays selected until the next call
    // of context().
    StormCalcEngine m_engine;

    // Builds the request and, as a side effect, selects the city in the shared engine. Call it
    // before asking the engine for an intensity; a later call for another city changes the
    // selection under any request built earlier.
    CalcRequest context(const QString &city, int formula = 0)
    {
        CalcRequest r;
        r.province = QStringLiteral("测试省");
        r.city = city;
        r.formulaIndex = formula;
        m_engine.SelectCity(r.province, r.city);
        return r;
    }

    // The forward calculation, q from P and t, which gives the tests their targets. A failed point
    // only prints its message and its q is returned all the same, so a caller that depends on
    // success has to test the value itself.
    double qAt(const CalcRequest &c, double P, double t)
    {
        const IntensityPoint p = m_engine.IntensityAt(c, P, t);
        if (!p.ok())
            qWarning("%s", qPrintable(p.message));
        return p.q;
    }

    // A valid input from which each test changes only what it is about: slope 3 per mille, P = 3
    // years, t = 20 minutes. Only the diameter and the fullness are left to the caller.
    PipeCheckInput pipe(double diameter, double fullness = 1.0)
    {
        PipeCheckInput in;
        in.material = QStringLiteral("测试塑料管");
        in.diameter = diameter;
        in.slope = 3;
        in.fullness = fullness;
        in.F = 5000;
        in.psi = 0.65;
        in.t = 20;
        in.P = 3;
        return in;
    }

  private Q_SLOTS:
    // Qt Test runs this once before the other tests and skips them all if it fails, so they can
    // rely on an open catalogue attached to the engine.
    void initTestCase()
    {
        // Checked first because the next step needs the directory for its copy of the fixture.
        QVERIFY(m_dir.isValid());
        const CatalogueOpenResult r = OpenFixtureCopy(m_db, kEngineDb, m_dir);
        QVERIFY2(r.ok(), qPrintable(r.message));
        m_engine.AttachCatalogue(&m_db);
    }

    // P → q → P. A formula continuous in P gives P back to the last bits. Interpolation and
    // interval variables write their coefficients with five decimals, as the calculation does,
    // so where those carry the change with P, q climbs in tiny steps: there the P found gives
    // the same q and lies within a step of the P started from.
    void returnPeriodRoundTrip_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("formula");
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("t");
        // Both tolerances are relative. They are set per row because a stepped q pins P down less
        // tightly than a continuous one.
        QTest::addColumn<double>("tolP");
        QTest::addColumn<double>("tolQ");
        QTest::newRow("plain, range start") << "平城" << 0 << 0.25 << 20.0 << 1e-9 << 1e-12;
        QTest::newRow("plain 2.7") << "平城" << 0 << 2.7 << 20.0 << 1e-9 << 1e-12;
        // Close to the upper end of both ranges, P = 1000 and t = 1440, where q is small for its
        // P.
        QTest::newRow("plain 999, t 1440") << "平城" << 0 << 999.0 << 1440.0 << 1e-9 << 1e-12;
        QTest::newRow("mm/min with ln P") << "平城" << 1 << 5.0 << 10.0 << 1e-9 << 1e-12;
        QTest::newRow("interpolation") << "样式二插值城" << 0 << 3.0 << 30.0 << 1e-9 << 1e-12;
        QTest::newRow("extrapolated below") << "样式二插值城" << 0 << 0.5 << 30.0 << 1e-9 << 1e-12;
        // Only the rounded coefficients change with P here (a1 = 167(10+2lnP) …).
        QTest::newRow("interval variables") << "区间城" << 0 << 4.0 << 8.0 << 1e-6 << 1e-8;
        QTest::newRow("extrapolated above") << "样式二插值城" << 0 << 200.0 << 30.0 << 1e-6 << 1e-8;
    }

    void returnPeriodRoundTrip()
    {
        QFETCH(QString, city);
        QFETCH(int, formula);
        QFETCH(double, P);
        QFETCH(double, t);
        QFETCH(double, tolP);
        QFETCH(double, tolQ);
        const CalcRequest c = context(city, formula);
        const double q = qAt(c, P, t);
        // The solver refuses an intensity that is not above 0, and Rel divides by this q below.
        QVERIFY(q > 0);
        const IntensitySolution s = SolveReturnPeriod(IntensityFunctionOf(m_engine, c), q, t);
        QVERIFY2(s.ok(), qPrintable(s.message));
        // Seventeen significant digits show a double in full; the default six would hide a
        // deviation of the size tested here.
        QVERIFY2(Rel(s.value, P) <= tolP, qPrintable(QString::number(s.value, 'g', 17)));
        QVERIFY(Rel(s.q, q) <= tolQ);
        // Puts the P found through the engine once more, so the answer is checked against the real
        // calculation and not only against the q the solver reports about itself.
        QVERIFY(Rel(qAt(c, s.value, t), q) <= tolQ);
        // In these rows q changes with P, so a single P must come back and not a stretch of them.
        QVERIFY(!s.plateau);
        QVERIFY(s.evaluations < 400); // bounded: grid plus two bisections
    }

    // t → q → t: for a fixed P every formula is continuous in t.
    void durationRoundTrip_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("formula");
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("t");
        // The ends of the range, here t = 1 and below t = 1440, must be found as solutions and not
        // reported as lying outside it.
        QTest::newRow("plain, range start") << "平城" << 0 << 3.0 << 1.0;
        QTest::newRow("plain") << "平城" << 0 << 3.0 << 47.3;
        QTest::newRow("plain, range end") << "平城" << 0 << 3.0 << 1440.0;
        // (t-2)^0.75: no value below t = 2, where q grows without bound.
        QTest::newRow("undefined below t 2") << "平城" << 1 << 3.0 << 2.001;
        // P = 20 lies above the change at 10 years, so the doubled formula applies: q =
        // 2000/55^0.7, about 121.
        QTest::newRow("condition") << "条件城" << 0 << 20.0 << 45.0;
        QTest::newRow("interval variables") << "区间城" << 0 << 4.0 << 8.0;
        QTest::newRow("interpolation") << "插值城" << 0 << 3.0 << 30.0;
    }

    // Only t is compared, with one tolerance for every row: P is fixed here, so the steps in P
    // that need looser limits in the other direction do not arise.
    void durationRoundTrip()
    {
        QFETCH(QString, city);
        QFETCH(int, formula);
        QFETCH(double, P);
        QFETCH(double, t);
        const CalcRequest c = context(city, formula);
        const double q = qAt(c, P, t);
        const IntensitySolution s = SolveDuration(IntensityFunctionOf(m_engine, c), q, P);
        QVERIFY2(s.ok(), qPrintable(s.message));
        QVERIFY2(Rel(s.value, t) <= 1e-9, qPrintable(QString::number(s.value, 'g', 17)));
    }

    // What the engineer reads when there is no single answer.
    void noSolution_data()
    {
        // The target is given as a factor on a known intensity, so the rows need no copied
        // figures. In the jump row, for example, 1.5 times q(5, 20) falls midway between the lower
        // formula's q and the doubled one, a value that no P gives.
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("solveP");
        QTest::addColumn<double>("q"); // factor on the intensity at (qP, qt) when qP > 0, else q itself
        QTest::addColumn<double>("qP");
        QTest::addColumn<double>("qt");
        // The variable held constant: t when solving for P, and P when solving for t.
        QTest::addColumn<double>("fixed");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("above P 1000") << "平城" << true << 1.01 << 1000.0 << 20.0 << 20.0
                                      << Status::AboveRange << "大于该公式在P=1000年、t=20分钟时的暴雨强度";
        QTest::newRow("below P 0.25") << "平城" << true << 0.99 << 0.25 << 20.0 << 20.0 << Status::BelowRange
                                      << "小于该公式在P=0.25年、t=20分钟时的暴雨强度";
        // q falls as t grows, so the shortest duration has the greatest intensity. "Above" and
        // "below" in the status speak of q, not of t: too large a q is reported at t = 1.
        QTest::newRow("above t 1") << "平城" << false << 1.1 << 3.0 << 1.0 << 3.0 << Status::AboveRange
                                   << "大于该公式在t=1分钟、P=3年时的暴雨强度";
        QTest::newRow("below t 1440") << "平城" << false << 0.5 << 3.0 << 1440.0 << 3.0 << Status::BelowRange
                                      << "，降雨历时在1～1440分钟范围内无解";
        // q = 1000/(t+10)^0.7 for P ≤ 10, twice that above.
        QTest::newRow("jump at P 10")
            << "条件城" << true << 1.5 << 5.0 << 20.0 << 20.0 << Status::Jump << "暴雨强度在P=10年处由";
        // Formulas only from P = 1 on.
        QTest::newRow("below where formulas start") << "区间城" << true << 0.9 << 1.0 << 8.0 << 8.0
                                                    << Status::BelowRange << "，而P<1年没有对应的公式";
        // Formulas only up to t = 120.
        QTest::newRow("below where formulas end") << "双条件城" << false << 0.9 << 3.0 << 120.0 << 3.0
                                                  << Status::BelowRange << "t=120分钟、P=3年时的暴雨强度";
        // Extrapolated beyond its last formula, n grows with P until q falls again: q = q(3)
        // comes back near P = 50.
        QTest::newRow("two answers") << "插值城" << true << 1.0 << 3.0 << 30.0 << 30.0 << Status::NotMonotone
                                     << "暴雨强度随重现期不单调";
        // With qP at 0 the 100 is the target itself. This city's formulas stop at t = 120, so at t
        // = 200 there is no P to search.
        QTest::newRow("none at all") << "双条件城" << true << 100.0 << 0.0 << 0.0 << 200.0
                                     << Status::NoFormula << "都没有对应的公式";
        QTest::newRow("q 0") << "平城" << true << 0.0 << 0.0 << 0.0 << 20.0 << Status::Error
                             << "暴雨强度必须大于0";
        // The fixed variable is held to its range too, before any solution is sought.
        QTest::newRow("t outside") << "平城" << true << 100.0 << 0.0 << 0.0 << 2000.0 << Status::Error
                                   << "降雨历时t应在1～1440分钟之间";
    }

    void noSolution()
    {
        QFETCH(QString, city);
        QFETCH(bool, solveP);
        QFETCH(double, q);
        QFETCH(double, qP);
        QFETCH(double, qt);
        QFETCH(double, fixed);
        QFETCH(Status, status);
        QFETCH(QString, message);
        const CalcRequest c = context(city);
        // qP decides how q is read: above 0 it is a factor on the engine's own intensity,
        // otherwise the target as it stands.
        const double target = qP > 0 ? q * qAt(c, qP, qt) : q;
        const IntensityFunction f = IntensityFunctionOf(m_engine, c);
        const IntensitySolution s =
            solveP ? SolveReturnPeriod(f, target, fixed) : SolveDuration(f, target, fixed);
        QCOMPARE(s.status, status);
        // Only a telling part of the message is compared, since the full text also carries
        // computed figures.
        QVERIFY2(s.message.contains(message), qPrintable(s.message));
        // For a target out of range the solver names the end it stopped at. The rows build their
        // target from the intensity at that very end, so qP or qt is the value expected; a new row
        // with one of these statuses has to do the same.
        if (status == Status::AboveRange || status == Status::BelowRange)
            QVERIFY2(Rel(s.endValue, solveP ? qP : qt) < 1e-9, qPrintable(QString::number(s.endValue)));
    }

    // A formula without lg P: every P up to 10 years gives the same q. The first edge is the
    // range's start, the last one 10; a pipe check asks for the last.
    void plateau()
    {
        const CalcRequest c = context(QStringLiteral("条件城"));
        // P = 5 is an arbitrary point of the flat stretch; any P from 0.25 to 10 would give this
        // q.
        const double q = qAt(c, 5, 20);
        const IntensityFunction f = IntensityFunctionOf(m_engine, c);
        // Asked for the first edge, the solver returns 0.25 as the value and the far edge, 10, in
        // other.
        const IntensitySolution first = SolveReturnPeriod(f, q, 20, SolveEdge::First);
        QVERIFY2(first.ok(), qPrintable(first.message));
        QCOMPARE(first.value, SolveRange::kMinP);
        QVERIFY(first.plateau);
        QVERIFY(Rel(first.other, 10) < 1e-12);
        QVERIFY2(first.message.contains(QStringLiteral("重现期在P=0.25～10年之间暴雨强度都等于")),
                 qPrintable(first.message));
        // The same target with the other edge asked for. For a pipe this is the useful answer, the
        // longest return period with the same flow.
        const IntensitySolution last = SolveReturnPeriod(f, q, 20, SolveEdge::Last);
        QVERIFY(last.ok());
        QVERIFY(Rel(last.value, 10) < 1e-12);
        // The P returned must still lie on the lower side of the change. A value a hair above 10
        // would pass the tolerance above but give twice the intensity here.
        QCOMPARE(qAt(c, last.value, 20), q);
    }

    // A function that rises and falls has two answers; an error everywhere is reported as such.
    void notMonotoneAndErrors()
    {
        // A parabola in lg P with its peak of 200 at P = 10. It falls to about 174 at P = 0.25 and
        // to 160 at P = 1000.
        const IntensityFunction hump = [](double P, double) {
            return Value(200 - 10 * std::pow(std::log10(P) - 1, 2));
        };
        // 195 is reached where lg P = 1 ± 0.707, at P of about 1.96 and 50.9. It is more than q at
        // both ends of the range, so a solver that looked at the ends alone would wrongly call it
        // out of range.
        IntensitySolution s = SolveReturnPeriod(hump, 195, 20);
        QCOMPARE(s.status, Status::NotMonotone);
        QVERIFY2(s.message.contains(QStringLiteral("暴雨强度随重现期不单调")), qPrintable(s.message));

        // The status is left at its default, which has to count as an error, and the point's own
        // message must reach the caller unchanged.
        const IntensityFunction broken = [](double, double) {
            IntensityPoint p;
            p.message = QStringLiteral("公式有误");
            return p;
        };
        s = SolveDuration(broken, 100, 3);
        QCOMPARE(s.status, Status::Error);
        QCOMPARE(s.message, QStringLiteral("公式有误"));
    }

    // The capacity and velocity against Manning written out here, full and part full, by the
    // nominal and the inner diameter; the design flow against the formula written out; the
    // verdict and the largest P, whose design flow is the capacity.
    void pipeCheck_data()
    {
        QTest::addColumn<double>("diameter");
        // The diameter the hydraulics work with: equal to the nominal one, or the inner one listed
        // for it, as 152 for 160.
        QTest::addColumn<double>("used");
        QTest::addColumn<bool>("byInner");
        QTest::addColumn<double>("fullness");
        QTest::addColumn<double>("F");
        QTest::addColumn<bool>("satisfied");
        QTest::newRow("full, nominal, carries") << 200.0 << 200.0 << false << 1.0 << 1000.0 << true;
        // At full flow 152 mm carries about 12.5 L/s and 200 mm about 25.9 L/s. The design flow is
        // the same in all four rows and lies between these, hence the different verdicts.
        QTest::newRow("full, inner, too small") << 160.0 << 152.0 << true << 1.0 << 1000.0 << false;
        QTest::newRow("part full 0.6, inner") << 160.0 << 152.0 << true << 0.6 << 1000.0 << false;
        QTest::newRow("part full 0.75, nominal") << 200.0 << 200.0 << false << 0.75 << 1000.0 << true;
    }

    void pipeCheck()
    {
        QFETCH(double, diameter);
        QFETCH(double, used);
        QFETCH(bool, byInner);
        QFETCH(double, fullness);
        QFETCH(double, F);
        QFETCH(bool, satisfied);
        const CalcRequest c = context(QStringLiteral("平城"));
        PipeCheckInput in = pipe(diameter, fullness);
        in.byInner = byInner;
        in.F = F;
        const PipeCheckResult r = CheckExistingPipe(m_engine, c, in);
        QVERIFY2(r.ok(), qPrintable(r.message));
        const double n = m_db.Pipe(in.material)->CrudeRadio;
        // Pins the fixture's value, which serves as Manning's n. pipeCheckAtAChangeOfFormula
        // writes 0.009 out, so a changed fixture shows up here first.
        QCOMPARE(n, 0.009);
        const auto [capacity, velocity] = Manning(used, fullness, in.slope, n);
        QVERIFY(Rel(r.capacityLs, capacity) < 1e-9);
        QVERIFY(Rel(r.velocity, velocity) < 1e-9);
        QCOMPARE(r.calcDiameter, used);
        // The runoff coefficient times q times the area, divided by 10000 to bring F to the area
        // unit of q; the result is in L/s like the capacity.
        const double design = in.psi * PlainQ(in.P, in.t) * in.F / 10000;
        QVERIFY(Rel(r.designFlowLs, design) < 1e-9);
        QCOMPARE(r.satisfied, satisfied);
        QCOMPARE(r.verdict, satisfied ? QStringLiteral("满足") : QStringLiteral("不满足"));
        // Design flow over capacity, so a ratio above 1 goes with a pipe that is too small.
        QVERIFY(Rel(r.ratio, design / capacity) < 1e-9);

        QVERIFY2(r.largest.ok(), qPrintable(r.largestText));
        const double Pmax = r.largest.value;
        // q rises with P in this city, so the pipe carries its design P exactly when the largest P
        // it can carry is no smaller.
        QCOMPARE(Pmax >= in.P, satisfied);
        // Put back into the written-out formula, the largest P must use up the capacity, which
        // ties the backward solution to the Manning figure above.
        QVERIFY(Rel(in.psi * PlainQ(Pmax, in.t) * in.F / 10000, capacity) < 1e-9);
        // Rounded down (a tenth of a year, a hundredth below one year): the text never claims
        // more than the pipe carries.
        const int decimals = Pmax < 1 ? 2 : 1;
        // With Pmax = 3.47 the scale is 10 and floor(34.7)/10 gives 3.4; with 0.478 it is 100 and
        // gives 0.47. Rounding to nearest would print 3.5, a period whose flow exceeds the
        // capacity.
        const double scale = std::pow(10, decimals);
        const QString figure = QString::number(std::floor(Pmax * scale) / scale, 'f', decimals);
        QCOMPARE(r.largestText, QStringLiteral("该管道可承担的最大重现期 P = %1年").arg(figure));
        QVERIFY(PipeCheckText(in, r).contains(QStringLiteral("校核结论：") + r.verdict));
    }

    void pipeCheckEnds_data()
    {
        // The area is driven to extremes so that no P within the range matches the capacity, and
        // the text has to give a bound in place of a figure.
        QTest::addColumn<QString>("city");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("F");
        QTest::addColumn<QString>("text");
        QTest::newRow("carries even P 1000")
            << "平城" << 200.0 << 100.0
            << "该管道在重现期 P = 1000年时仍满足（反算范围的上限），可承担的最大重现期 P ≥ 1000年";
        // A full 75 mm pipe carries about 1.9 L/s, while this area brings 0.65·q·10, that is 6.5
        // times q. Any q above about 0.3 is already too much.
        QTest::newRow("not even P 0.25")
            << "平城" << 75.0 << 100000.0
            << "该管道连重现期 P = 0.25年的设计流量也不能承担，可承担的最大重现期 P < 0.25年";
        // The formulas start at P = 1 (t = 20).
        QTest::newRow("not even where formulas start")
            << "区间城" << 75.0 << 100000.0
            << "该管道连重现期 P = 1年的设计流量也不能承担，可承担的最大重现期 P < "
               "1年（P<1年没有对应的公式）";
    }

    void pipeCheckEnds()
    {
        QFETCH(QString, city);
        QFETCH(double, diameter);
        QFETCH(double, F);
        QFETCH(QString, text);
        PipeCheckInput in = pipe(diameter);
        in.F = F;
        const PipeCheckResult r = CheckExistingPipe(m_engine, context(city), in);
        // A largest P outside the range does not make the check fail; only the wording of the
        // result changes.
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.largestText, text);
    }

    // A condition city: the largest P carried ends at the change of formula, where q doubles.
    void pipeCheckAtAChangeOfFormula()
    {
        const CalcRequest c = context(QStringLiteral("条件城"));
        PipeCheckInput in = pipe(200);
        // Any P up to 10 gives this q. Dividing by 1.5 times it below makes the lower formula's
        // flow two thirds of the capacity and the doubled one four thirds, so the pipe carries the
        // first and not the second.
        const double qLow = qAt(c, 5, in.t);
        // The capacity lies between the flows of the two formulas.
        in.F = Manning(200, 1, in.slope, 0.009).first * 10000 / (in.psi * qLow * 1.5);
        const PipeCheckResult r = CheckExistingPipe(m_engine, c, in);
        QVERIFY2(r.ok(), qPrintable(r.message));
        // No P gives a flow equal to the capacity, yet the status Jump still carries a usable
        // answer: the last P before the change.
        QCOMPARE(r.largest.status, Status::Jump);
        QCOMPARE(r.largestText, QStringLiteral("该管道可承担的最大重现期 P = 10.0年"));
    }

    void pipeCheckInputErrors_data()
    {
        QTest::addColumn<QString>("city");
        // Names the one input that the row spoils with the value; everything else stays as pipe()
        // set it, so the error can have no other cause.
        QTest::addColumn<QString>("what");
        QTest::addColumn<double>("value");
        QTest::addColumn<PipeCheckField>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("diameter not listed") << "平城"
                                             << "diameter" << 150.0 << PipeCheckField::Diameter
                                             << "出错：测试塑料管没有管径150（可选：75、110、160、200）";
        QTest::newRow("fullness 0") << "平城"
                                    << "fullness" << 0.0 << PipeCheckField::Fullness
                                    << "出错：[充满度h/D]应大于0且不大于1";
        QTest::newRow("fullness 1.2")
            << "平城"
            << "fullness" << 1.2 << PipeCheckField::Fullness << "出错：[充满度h/D]应大于0且不大于1";
        QTest::newRow("slope 0") << "平城"
                                 << "slope" << 0.0 << PipeCheckField::Slope
                                 << "出错：[管道坡度(‰)]数值有误，请检查！";
        QTest::newRow("F 0") << "平城"
                             << "F" << 0.0 << PipeCheckField::Area << "出错：[汇水面积F]数值有误，请检查！";
        // NaN answers false to every comparison, so a check written only as "not above 0" would
        // let it through.
        QTest::newRow("psi NaN") << "平城"
                                 << "psi" << std::nan("") << PipeCheckField::RunoffCoefficient
                                 << "出错：[综合径流系数ψ]数值有误，请检查！";
        // The calculation's own rules answer for P and t.
        QTest::newRow("P 0") << "平城"
                             << "P" << 0.0 << PipeCheckField::ReturnPeriod
                             << "出错：[重现期P]数值有误，请检查！";
        QTest::newRow("P 0.01, q not above 0") << "平城"
                                               << "P" << 0.01 << PipeCheckField::ReturnPeriod
                                               << "出错：[重现期P]数值过小，暴雨强度计算结果不大于0";
        QTest::newRow("t -1") << "平城"
                              << "t" << -1.0 << PipeCheckField::Duration
                              << "出错：[降雨历时t(分钟)：]数值有误，请检查！";
        // One minute past the last formula of this city. P and t are each valid alone and only the
        // pair has no formula, so no single field is marked.
        QTest::newRow("no formula") << "双条件城"
                                    << "t" << 121.0 << PipeCheckField::None
                                    << "重现期3年、降雨历时121分钟没有对应的公式";
    }

    void pipeCheckInputErrors()
    {
        QFETCH(QString, city);
        QFETCH(QString, what);
        QFETCH(double, value);
        QFETCH(PipeCheckField, field);
        QFETCH(QString, message);
        PipeCheckInput in = pipe(160);
        // Picks the member by its name in the row. The last branch takes any name not listed above
        // it, so a new input needs its own branch or its value would land in t.
        double PipeCheckInput::*member = what == u"diameter"   ? &PipeCheckInput::diameter
                                         : what == u"fullness" ? &PipeCheckInput::fullness
                                         : what == u"slope"    ? &PipeCheckInput::slope
                                         : what == u"F"        ? &PipeCheckInput::F
                                         : what == u"psi"      ? &PipeCheckInput::psi
                                         : what == u"P"        ? &PipeCheckInput::P
                                                               : &PipeCheckInput::t;
        in.*member = value;
        const PipeCheckResult r = CheckExistingPipe(m_engine, context(city), in);
        QVERIFY(!r.ok());
        QCOMPARE(r.field, field);
        QCOMPARE(r.message, message);
        // For a failed check the report is the error message alone, without a half-filled table
        // around it.
        QCOMPARE(PipeCheckText(in, r), message);
    }

    // The design rules judge the existing pipe (full-flow velocity, slope) and the formula's
    // stated range, with the limits the context carries.
    void pipeCheckDesignRules_data()
    {
        QTest::addColumn<int>("formula");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("minVelocity");
        QTest::addColumn<QStringList>("rules");
        // This value and the limit after it describe the first finding only; the further ones are
        // compared by rule name.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("limit");
        QTest::newRow("none broken") << 0 << 200.0 << 3.0 << 20.0 << 0.75 << QStringList() << 0.0 << 0.0;
        QTest::newRow("slow") << 0 << 75.0 << 3.0 << 20.0 << 0.75 << QStringList{"流速过小"} << 0.43 << 0.75;
        // Velocity grows with the root of the slope: 150 per mille is 50 times the usual 3, so
        // 0.826 becomes 0.826·7.07, about 5.84 m/s.
        QTest::newRow("fast") << 0 << 200.0 << 150.0 << 20.0 << 0.75 << QStringList{"流速过大"} << 5.84
                              << 5.0;
        // A third of the usual slope gives 0.826/1.73, about 0.48 m/s. Two rules are broken at
        // once, and the velocity must come first.
        QTest::newRow("flat and slow")
            << 0 << 200.0 << 1.0 << 20.0 << 0.75 << QStringList{"流速过小", "坡度过小"} << 0.48 << 0.75;
        QTest::newRow("t below the formula's T≥5")
            << 1 << 200.0 << 3.0 << 3.0 << 0.75 << QStringList{"t超范围"} << 3.0 << 5.0;
        // The pipe of the first row again, at 0.83 m/s; only the raised limit makes it too slow.
        QTest::newRow("limit from the settings")
            << 0 << 200.0 << 3.0 << 20.0 << 0.9 << QStringList{"流速过小"} << 0.83 << 0.9;
    }

    void pipeCheckDesignRules()
    {
        QFETCH(int, formula);
        QFETCH(double, diameter);
        QFETCH(double, slope);
        QFETCH(double, t);
        QFETCH(double, minVelocity);
        QFETCH(QStringList, rules);
        QFETCH(double, value);
        QFETCH(double, limit);
        CalcRequest c = context(QStringLiteral("平城"), formula);
        // The limit travels in the request, not in the pipe input, so the check has to read it
        // from there.
        c.checkSettings.minVelocity = minVelocity;
        PipeCheckInput in = pipe(diameter);
        in.slope = slope;
        in.t = t;
        const PipeCheckResult r = CheckExistingPipe(m_engine, c, in);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QStringList found;
        for (const DesignCheckFinding &f : r.checks)
            found << f.rule;
        // Compares the order as well as the names, since the figures below are read from the front
        // of the list.
        QCOMPARE(found, rules);
        const QString text = PipeCheckText(in, r);
        QCOMPARE(text.contains(QStringLiteral("[设计校核]")), !rules.isEmpty());
        // Nothing more to compare, and front() on an empty list would be undefined.
        if (rules.isEmpty())
            return;
        // The expected figures have two decimals, so the finding must hold the rounded velocity:
        // 0.43, not 0.4295.
        QCOMPARE(r.checks.front().value, value);
        QCOMPARE(r.checks.front().limit, limit);
        for (const DesignCheckFinding &f : r.checks)
            QVERIFY(text.contains(f.message));
    }

    void unknownMaterial()
    {
        PipeCheckInput in = pipe(160);
        // Everything but the material stays valid, so the error must point at that field and quote
        // the name as given.
        in.material = QStringLiteral("无此管");
        const PipeCheckResult r = CheckExistingPipe(m_engine, context(QStringLiteral("平城")), in);
        QCOMPARE(r.status, PipeCheckResult::Status::InputError);
        QCOMPARE(r.field, PipeCheckField::Material);
        QCOMPARE(r.message, QStringLiteral("出错：没有管道材质“无此管”"));
    }
};

// A main without a GUI application, so the tests run without a display. The .moc file included
// after it holds the meta-object code of the class above, through which Qt Test finds the slots.
QTEST_GUILESS_MAIN(TestSolve)
#include "test_solve.moc"
