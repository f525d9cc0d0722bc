// Manning's formula for circular pipes and the unit conversions of intensities and flows.
#include "calc/PipeHydraulics.h"
#include "calc/Units.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace
{
// Same value to 6 significant digits.
bool Close6(double a, double b)
{
    // The tolerance is relative to b, the expected value, and covers the largest error that
    // rounding to 6 significant digits can cause: an expected 0.00785398 allows about 3.9e-8
    // either way. A NaN in a fails, because the comparison is then false.
    return std::fabs(a - b) <= 5e-6 * std::fabs(b);
}
} // namespace

// Qt Test calls a slot ending in _data first, then runs its partner once for each row. The slots
// share no state, so they do not depend on their order.
class TestHydraulics : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void pipeFlow_data();
    void pipeFlow();
    void pipeFlowFailures_data();
    void pipeFlowFailures();
    void zeroSlopeIsNoFlow();
    void stormUnits_data();
    void stormUnits();
    void flowUnits_data();
    void flowUnits();
};

void TestHydraulics::pipeFlow_data()
{
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("fullness");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("n");
    QTest::addColumn<QList<double>>("expected"); // A, chi, R, V, Q
    // D is in mm and the slope in thousandths, while results are in metres and seconds: A = π/4 ·
    // 0.1² = 0.00785398, R = 0.1 / 4 = 0.025, V = 0.025^(2/3) · √0.01 / 0.009 = 0.949987 and Q = A
    // · V.
    QTest::newRow("DN100 full") << 100.0 << 1.0 << 10.0 << 0.009
                                << QList<double>{0.00785398, 0.314159, 0.025, 0.949987, 0.00746118};
    // Half fullness halves both area and wetted perimeter, so R and V stay those of the full pipe
    // and only Q halves.
    QTest::newRow("DN100 half") << 100.0 << 0.5 << 10.0 << 0.009
                                << QList<double>{0.00785398 / 2, 0.314159 / 2, 0.025, 0.949987,
                                                 0.00746118 / 2};
    // Fullness is depth over diameter: chi = 0.1 · acos(1 - 2 · 0.8) = 0.221430. R rises above
    // 0.025, so V exceeds the full pipe's 0.949987 while Q stays just below its 0.00746118.
    QTest::newRow("DN100 0.8") << 100.0 << 0.8 << 10.0 << 0.009
                               << QList<double>{0.00673574, 0.221430, 0.0304193, 1.08274, 0.00729305};
    QTest::newRow("DN200 full") << 200.0 << 1.0 << 3.0 << 0.013
                                << QList<double>{0.0314159, 0.628319, 0.05, 0.571826, 0.0179644};
}

void TestHydraulics::pipeFlow()
{
    QFETCH(double, D);
    QFETCH(double, fullness);
    QFETCH(double, slope);
    QFETCH(double, n);
    QFETCH(QList<double>, expected);
    double r[5] = {};
    // The argument order must match the order of the expected list and of names below, since the
    // loop pairs all three by index.
    QVERIFY(CalcPipeFlow(D, fullness, slope, n, r[0], r[1], r[2], r[3], r[4]));
    const char *names[5] = {"A", "chi", "R", "V", "Q"};
    for (int i = 0; i < 5; ++i)
        QVERIFY2(Close6(r[i], expected.at(i)),
                 qPrintable(QStringLiteral("%1 = %2").arg(QLatin1String(names[i])).arg(r[i], 0, 'g', 10)));
}

void TestHydraulics::pipeFlowFailures_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("fullness");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("n");
    QTest::newRow("roughness 0") << 100.0 << 1.0 << 10.0 << 0.0;
    QTest::newRow("negative roughness") << 100.0 << 1.0 << 10.0 << -0.013;
    QTest::newRow("fullness 0") << 100.0 << 0.0 << 10.0 << 0.013;
    QTest::newRow("diameter 0") << 0.0 << 1.0 << 10.0 << 0.013;
    QTest::newRow("diameter 0 part full") << 0.0 << 0.5 << 10.0 << 0.013;
    QTest::newRow("negative diameter") << -100.0 << 1.0 << 10.0 << 0.013;
    QTest::newRow("fullness above 1") << 100.0 << 1.2 << 10.0 << 0.013;
    QTest::newRow("negative fullness") << 100.0 << -0.5 << 10.0 << 0.013;
    QTest::newRow("negative slope") << 100.0 << 1.0 << -1.0 << 0.013;
    // NaN needs its own row because it compares false with both bounds: a check such as fullness
    // <= 0 || fullness > 1 would let it through.
    QTest::newRow("nan fullness") << 100.0 << nan << 10.0 << 0.013;
    QTest::newRow("infinite slope") << 100.0 << 1.0 << inf << 0.013;
    // Each input is finite and positive here, yet the squared diameter exceeds the range of a
    // double, so checking the inputs alone cannot catch this case.
    QTest::newRow("tiny roughness overflows") << 1e300 << 1.0 << 10.0 << 1e-300;
}

void TestHydraulics::pipeFlowFailures()
{
    QFETCH(double, D);
    QFETCH(double, fullness);
    QFETCH(double, slope);
    QFETCH(double, n);
    // The start values are finite, so outputs left untouched by a failed call satisfy the loop
    // below; an infinity or NaN written to one does not.
    double A = -1, chi = -1, R = -1, V = -1, Q = -1;
    QVERIFY(!CalcPipeFlow(D, fullness, slope, n, A, chi, R, V, Q));
    for (double v : {A, chi, R, V, Q})
        QVERIFY(std::isfinite(v));
}

void TestHydraulics::zeroSlopeIsNoFlow()
{
    // V and Q start at -1 so that the zeros checked below must have been written by the call.
    double A = 0, chi = 0, R = 0, V = -1, Q = -1;
    QVERIFY(CalcPipeFlow(300, 1, 0, 0.013, A, chi, R, V, Q));
    // Comparing with 0.0 leaves no tolerance, because QCOMPARE's margin for doubles scales with
    // the smaller value.
    QCOMPARE(V, 0.0);
    QCOMPARE(Q, 0.0);
    QVERIFY(A > 0);
}

void TestHydraulics::stormUnits_data()
{
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("iMin");
    QTest::addColumn<double>("iH");
    QTest::addColumn<double>("q2");
    QTest::addColumn<double>("iMin2");
    QTest::addColumn<double>("iH2");
    // 1 mm of rain on a hectare is 10000 L, so 1.5 mm/min is 15000 L in 60 s, or 250 L/s, and 1.5
    // · 60 = 90 mm/h. A zero marks a unit as not given.
    QTest::newRow("from q") << 250.0 << 0.0 << 0.0 << 250.0 << 1.5 << 90.0;
    QTest::newRow("from mm/min") << 0.0 << 1.5 << 0.0 << 250.0 << 1.5 << 90.0;
    QTest::newRow("from mm/h") << 0.0 << 0.0 << 90.0 << 250.0 << 1.5 << 90.0;
    QTest::newRow("q wins over stale others") << 250.0 << 7.0 << 7.0 << 250.0 << 1.5 << 90.0;
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestHydraulics::stormUnits()
{
    QFETCH(double, q);
    QFETCH(double, iMin);
    QFETCH(double, iH);
    QFETCH(double, q2);
    QFETCH(double, iMin2);
    QFETCH(double, iH2);
    ConvertStormUnits(q, iMin, iH);
    // The 1 is added because qFuzzyCompare is relative and would accept nothing but an exact zero
    // in the all-zero row.
    QVERIFY(qFuzzyCompare(1 + q, 1 + q2));
    QVERIFY(qFuzzyCompare(1 + iMin, 1 + iMin2));
    QVERIFY(qFuzzyCompare(1 + iH, 1 + iH2));
}

void TestHydraulics::flowUnits_data()
{
    QTest::addColumn<double>("ls");
    QTest::addColumn<double>("m3s");
    QTest::addColumn<double>("m3h");
    QTest::addColumn<double>("ls2");
    QTest::addColumn<double>("m3s2");
    QTest::addColumn<double>("m3h2");
    // 9.75 L/s is 0.00975 m³/s, and 0.00975 · 3600 = 35.1 m³/h.
    QTest::newRow("from L/s") << 9.75 << 0.0 << 0.0 << 9.75 << 0.00975 << 35.1;
    QTest::newRow("from m3/s") << 0.0 << 0.00975 << 0.0 << 9.75 << 0.00975 << 35.1;
    QTest::newRow("from m3/h") << 0.0 << 0.0 << 35.1 << 9.75 << 0.00975 << 35.1;
    // m³/h is the source before m³/s when both are set.
    QTest::newRow("m3/h before m3/s") << 0.0 << 5.0 << 36.0 << 10.0 << 0.01 << 36.0;
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestHydraulics::flowUnits()
{
    QFETCH(double, ls);
    QFETCH(double, m3s);
    QFETCH(double, m3h);
    QFETCH(double, ls2);
    QFETCH(double, m3s2);
    QFETCH(double, m3h2);
    // The three variables are both input and output, so the fetched values are overwritten and the
    // checks below read the converted ones.
    ConvertFlowUnits(ls, m3s, m3h);
    QVERIFY(qFuzzyCompare(1 + ls, 1 + ls2));
    QVERIFY(qFuzzyCompare(1 + m3s, 1 + m3s2));
    QVERIFY(qFuzzyCompare(1 + m3h, 1 + m3h2));
}

QTEST_GUILESS_MAIN(TestHydraulics)
#include "test_hydraulics.moc"
