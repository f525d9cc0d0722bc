// Display and calculation strings built from a formula record, and putting in t and P.
#include "common/Error.h"
#include "formula/FormulaStrings.h"
#include "formula/UnitFormula.h"

#include <QtTest>

#include <cmath>

namespace
{
TFormulaObject Record(int type, const QString &a1, const QString &c, const QString &a1c, const QString &b,
                      const QString &n)
{
    TFormulaObject f;
    f.Formula_Type = type;
    f.a1 = a1;
    f.c = c;
    f.a1c = a1c;
    f.b = b;
    f.n = n;
    return f;
}
} // namespace

class TestFormulaStrings : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void strings_data();
    void strings();
    void labels();
    void buildStoresIntoRecord();
    void noStyleGivesEmptyCalc();
    void substitution_data();
    void substitution();
};

void TestFormulaStrings::strings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("a1c");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("calc");
    QTest::newRow("style one lg") << 4369 << "2011"
                                  << "0.811"
                                  << ""
                                  << "8"
                                  << "0.711"
                                  << "q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"
                                  << "2011*(1+0.811*(10gP))/(t+8)^(0.711)";
    QTest::newRow("style one c zero") << 4369 << "2011"
                                      << "0"
                                      << ""
                                      << "8"
                                      << "0.711"
                                      << "q=2011/(t+8)^0.711 (L/s.ha)"
                                      << "2011/(t+8)^(0.711)";
    QTest::newRow("style one c blank-padded zero") << 4369 << "2011"
                                                   << " 0 "
                                                   << ""
                                                   << "8"
                                                   << "0.711"
                                                   << "q=2011/(t+8)^0.711 (L/s.ha)"
                                                   << "2011/(t+8)^(0.711)";
    QTest::newRow("style one c 0.0 is not zero") << 4369 << "2011"
                                                 << "0.0"
                                                 << ""
                                                 << "8"
                                                 << "0.711"
                                                 << "q=2011(1+0.0lgP)/(t+8)^0.711 (L/s.ha)"
                                                 << "2011*(1+0.0*(10gP))/(t+8)^(0.711)";
    QTest::newRow("style one ln negative b") << 8482 << "10.5"
                                             << "0.6"
                                             << ""
                                             << "-2"
                                             << "0.75"
                                             << "i=10.5(1+0.6lnP)/(t-2)^0.75 (mm/min)"
                                             << "10.5*(1+0.6*(egP))/(t-2)^(0.75)";
    QTest::newRow("style one b with plus") << 4369 << "2011"
                                           << "0"
                                           << ""
                                           << "+5"
                                           << "0.7"
                                           << "q=2011/(t+5)^0.7 (L/s.ha)"
                                           << "2011/(t+5)^(0.7)";
    QTest::newRow("style two lg") << 4625 << "1600"
                                  << ""
                                  << "1200"
                                  << "10"
                                  << "0.8"
                                  << "q=(1600+1200lgP)/(t+10)^0.8 (L/s.ha)"
                                  << "(1600+1200*(10gP))/(t+10)^(0.8)";
    QTest::newRow("style two a1c zero") << 4625 << "1600"
                                        << ""
                                        << "0"
                                        << "10"
                                        << "0.8"
                                        << "q=(1600)/(t+10)^0.8 (L/s.ha)"
                                        << "(1600)/(t+10)^(0.8)";
    QTest::newRow("style two ln mm/h") << 8754 << "9.6"
                                       << ""
                                       << "5.2"
                                       << "12"
                                       << "0.7"
                                       << "i=(9.6+5.2lnP)/(t+12)^0.7 (mm/h)"
                                       << "(9.6+5.2*(egP))/(t+12)^(0.7)";
    // A signed b in style two keeps its sign instead of giving the invalid "(t+-2)".
    QTest::newRow("style two negative b") << 4625 << "1600"
                                          << ""
                                          << "1200"
                                          << "-2"
                                          << "0.8"
                                          << "q=(1600+1200lgP)/(t-2)^0.8 (L/s.ha)"
                                          << "(1600+1200*(10gP))/(t-2)^(0.8)";
    QTest::newRow("parameters with blanks") << 4369 << " 2011 "
                                            << " 0.811"
                                            << ""
                                            << " -2"
                                            << "0.711 "
                                            << "q=2011(1+0.811lgP)/(t-2)^0.711 (L/s.ha)"
                                            << "2011*(1+0.811*(10gP))/(t-2)^(0.711)";
    QTest::newRow("free form") << 4369 << "@"
                               << "167(1+lg(P))"
                               << "(t+5)"
                               << ""
                               << ""
                               << "q=167(1+lg(P))/(t+5) (L/s.ha)"
                               << "(167*(1+10g(P)))/((t+5))";
    QTest::newRow("free form trimmed marker") << 4369 << " @ "
                                              << "100"
                                              << "t"
                                              << ""
                                              << ""
                                              << "q=100/t (L/s.ha)"
                                              << "(100)/(t)";
    QTest::newRow("no style bit") << 0x11 << "2011"
                                  << "0.811"
                                  << ""
                                  << "8"
                                  << "0.711"
                                  << "q= (L/s.ha)"
                                  << "";
    QTest::newRow("no unit") << 0x1101 << "2011"
                             << "0"
                             << ""
                             << "8"
                             << "0.711"
                             << "q=2011/(t+8)^0.711 "
                             << "2011/(t+8)^(0.711)";
}

void TestFormulaStrings::strings()
{
    QFETCH(int, type);
    QFETCH(QString, a1);
    QFETCH(QString, c);
    QFETCH(QString, a1c);
    QFETCH(QString, b);
    QFETCH(QString, n);
    QFETCH(QString, display);
    QFETCH(QString, calc);
    const FormulaStrings s = MakeFormulaStrings(Record(type, a1, c, a1c, b, n));
    QCOMPARE(s.display, display);
    QCOMPARE(s.calc, calc);
}

void TestFormulaStrings::labels()
{
    const FormulaStrings s = MakeFormulaStrings(Record(4369, "2011", "0.811", "", "8", "0.711"));
    QCOMPARE(s.symbol, QStringLiteral("q="));
    QCOMPARE(s.numerator, QStringLiteral("2011(1+0.811lgP)"));
    QCOMPARE(s.base, QStringLiteral("(t+8)"));
    QCOMPARE(s.exponent, QStringLiteral("0.711"));
    QCOMPARE(s.unit, QStringLiteral("(L/s.ha)"));

    const FormulaStrings mmh = MakeFormulaStrings(Record(0x1132, "10", "0", "", "8", "0.7"));
    QCOMPARE(mmh.symbol, QStringLiteral("i="));
    QCOMPARE(mmh.unit, QStringLiteral("(mm/h)")); // 0x30 is its own unit, not L/s.ha

    const FormulaStrings free = MakeFormulaStrings(Record(4369, "@", "167", "(t+5)^0.7", "", "0.9"));
    QCOMPARE(free.numerator, QStringLiteral("167"));
    QCOMPARE(free.base, QStringLiteral("(t+5)^0.7"));
    QVERIFY(free.exponent.isEmpty());
}

void TestFormulaStrings::buildStoresIntoRecord()
{
    TFormulaObject f = Record(4369, "2011", "0.811", "", "8", "0.711");
    f.A_计算公式 = QStringLiteral("2011*(1+0.811*(10g5))/(10+8)^(0.711)"); // left over from an evaluation
    BuildFormulaStrings(f);
    QCOMPARE(f.A_显示公式, QStringLiteral("q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"));
    QCOMPARE(f.A_计算公式, QStringLiteral("2011*(1+0.811*(10gP))/(t+8)^(0.711)"));
}

void TestFormulaStrings::noStyleGivesEmptyCalc()
{
    TFormulaObject f = Record(0x1011, "2011", "0.811", "", "8", "0.711");
    BuildFormulaStrings(f);
    const TFormula eval;
    try {
        eval.Calc(SubstituteTP(f.A_计算公式, 10, 5));
        QFAIL("no error");
    } catch (const RlError &e) {
        QCOMPARE(e.message(), QStringLiteral("无效的表达式"));
    }
}

void TestFormulaStrings::substitution_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("a1c");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("n");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("P");
    QTest::addColumn<QString>("substituted");
    QTest::addColumn<double>("value");
    QTest::newRow("default formula") << 4369 << "2011"
                                     << "0.811"
                                     << ""
                                     << "8"
                                     << "0.711" << 5.0 << 5.0 << "2011*(1+0.811*(10g5))/(5+8)^(0.711)"
                                     << 508.662634407649;
    QTest::newRow("t fraction") << 4369 << "2011"
                                << "0.811"
                                << ""
                                << "8"
                                << "0.711" << 2.5 << 5.0 << "2011*(1+0.811*(10g5))/(2.5+8)^(0.711)"
                                << 2011 * (1 + 0.811 * std::log10(5.0)) / std::pow(10.5, 0.711);
    QTest::newRow("free form") << 4369 << "@"
                               << "167(1+lg(P))"
                               << "(t+5)"
                               << ""
                               << "" << 10.0 << 10.0 << "(167*(1+10g(10)))/((10+5))" << 167.0 * 2 / 15;
    QTest::newRow("ln uses short e") << 8482 << "10.5"
                                     << "0.6"
                                     << ""
                                     << "-2"
                                     << "0.75" << 10.0 << 2.0 << "10.5*(1+0.6*(eg2))/(10-2)^(0.75)"
                                     << 10.5 * (1 + 0.6 * std::log(2.0) / std::log(2.71828)) /
                                            std::pow(8.0, 0.75);
}

void TestFormulaStrings::substitution()
{
    QFETCH(int, type);
    QFETCH(QString, a1);
    QFETCH(QString, c);
    QFETCH(QString, a1c);
    QFETCH(QString, b);
    QFETCH(QString, n);
    QFETCH(double, t);
    QFETCH(double, P);
    QFETCH(QString, substituted);
    QFETCH(double, value);
    const QString s = SubstituteTP(MakeFormulaStrings(Record(type, a1, c, a1c, b, n)).calc, t, P);
    QCOMPARE(s, substituted);
    const double v = TFormula().Calc(s);
    QVERIFY2(std::fabs(v - value) < 1e-9 * std::fabs(value), qPrintable(QString::number(v, 'g', 17)));
}

QTEST_GUILESS_MAIN(TestFormulaStrings)
#include "test_formulastrings.moc"
