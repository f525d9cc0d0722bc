// Display and calculation strings built from a formula record, and putting in t and P.
#include "common/Error.h"
#include "formula/FormulaStrings.h"
#include "formula/UnitFormula.h"

#include <QtTest>

#include <cmath>

namespace
{
// Fills only the fields the strings are made from and leaves the rest of the record at its
// defaults. The parameters are texts, as in the record, so that blanks, signs and spellings such
// as 0.0 reach the code under test.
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

// Follows a formula record through its stages: MakeFormulaStrings builds a display text and a
// calculation text, SubstituteTP puts numbers in place of t and P, and TFormula evaluates the
// result. BuildFormulaStrings is the variant that writes both texts into the record.
// TCompiledFormula is the second route, which parses the calculation text once and takes t and P
// as numbers. The last test holds this route to the results of the first, errors included.
class TestFormulaStrings : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Qt Test pairs slots by name: the one ending in _data fills the rows and the other then runs
    // once for each row. Renaming one without the other breaks the pair.
    void strings_data();
    void strings();
    void labels();
    void buildStoresIntoRecord();
    void noStyleGivesEmptyCalc();
    void substitution_data();
    void substitution();
    void compiledMatchesText_data();
    void compiledMatchesText();
};

// The type is easier to follow in hex. Taken together, the rows show the first digit choosing lg
// (1) or ln (2), the second the style, the third the unit and the last the symbol q (1) or i (2).
// So 4369 is 0x1111, 4625 is 0x1211, 8482 is 0x2122 and 8754 is 0x2232.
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
    // The calculation text spells out what the display text leaves to the reader: each product
    // gets its star, the exponent its brackets, and lgP becomes 10gP, where g is an operator with
    // the base on its left and the argument on its right. In the same way lnP becomes egP.
    QTest::newRow("style one lg") << 4369 << "2011"
                                  << "0.811"
                                  << ""
                                  << "8"
                                  << "0.711"
                                  << "q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"
                                  << "2011*(1+0.811*(10gP))/(t+8)^(0.711)";
    // A zero c drops the whole bracket with the logarithm, so the calculation text no longer
    // contains P.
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
    // Zero is recognised by its text and not by its value: only a trimmed "0" drops the bracket,
    // while 0.0 keeps it and gives the same result with a longer formula.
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
    // A sign already present in b is used as it stands, so +5 gives t+5 and not t++5.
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
    // Style two keeps its brackets around the numerator when the logarithm goes, unlike style one,
    // which leaves the bare number.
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
    // The blanks have to go before the sign of b is looked at, or " -2" would be taken for an
    // unsigned value and get a plus in front.
    QTest::newRow("parameters with blanks") << 4369 << " 2011 "
                                            << " 0.811"
                                            << ""
                                            << " -2"
                                            << "0.711 "
                                            << "q=2011(1+0.811lgP)/(t-2)^0.711 (L/s.ha)"
                                            << "2011*(1+0.811*(10gP))/(t-2)^(0.711)";
    // An @ in a1 marks a formula typed in freely: c then holds the whole numerator and a1c the
    // whole denominator. The display text takes both as typed, while the calculation text wraps
    // each in brackets, adds the star after 167 and rewrites lg as 10g.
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
    // Without a style there is no formula body. The display text is left with symbol and unit, and
    // the calculation text is empty, which evaluation later reports as an error.
    QTest::newRow("no style bit") << 0x11 << "2011"
                                  << "0.811"
                                  << ""
                                  << "8"
                                  << "0.711"
                                  << "q= (L/s.ha)"
                                  << "";
    // The blank before the unit stays even when the unit is empty, so the expected text ends in a
    // space.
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

// Checks the separate pieces, which together make up the display text: symbol, numerator, a slash,
// base, ^ with the exponent, a space and the unit.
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

    // In free form the denominator carries its own power, so n is ignored: the 0.9 given here must
    // not turn up as an exponent.
    const FormulaStrings free = MakeFormulaStrings(Record(4369, "@", "167", "(t+5)^0.7", "", "0.9"));
    QCOMPARE(free.numerator, QStringLiteral("167"));
    QCOMPARE(free.base, QStringLiteral("(t+5)^0.7"));
    QVERIFY(free.exponent.isEmpty());
}

// The record's calculation text may hold the numbers of an earlier evaluation. Building has to
// replace it entirely, because a text without the letters t and P would give the old result for
// whatever values are put in next.
void TestFormulaStrings::buildStoresIntoRecord()
{
    TFormulaObject f = Record(4369, "2011", "0.811", "", "8", "0.711");
    f.A_计算公式 = QStringLiteral("2011*(1+0.811*(10g5))/(10+8)^(0.711)"); // left over from an evaluation
    BuildFormulaStrings(f);
    QCOMPARE(f.A_显示公式, QStringLiteral("q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"));
    QCOMPARE(f.A_计算公式, QStringLiteral("2011*(1+0.811*(10gP))/(t+8)^(0.711)"));
}

// An empty calculation text passes through SubstituteTP unchanged in effect, and Calc must reject
// it with an error instead of returning a number that could be mistaken for an intensity.
void TestFormulaStrings::noStyleGivesEmptyCalc()
{
    TFormulaObject f = Record(0x1011, "2011", "0.811", "", "8", "0.711");
    BuildFormulaStrings(f);
    const TFormula eval;
    try {
        eval.Calc(SubstituteTP(f.A_计算公式, 10, 5));
        // Reached only if Calc returns normally. The catch below takes RlError alone, so a
        // different exception would also fail the test.
        QFAIL("no error");
    } catch (const RlError &e) {
        QCOMPARE(e.message(), QStringLiteral("无效的表达式"));
    }
}

// Each row states the text after substitution as well as the value, so a failure shows which of
// the two stages went wrong.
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
    // By hand: lg 5 is 0.69897, the numerator is 2011 × 1.566865 = 3150.97, and 13^0.711 is about
    // 6.1946, which gives about 508.66.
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
    // With P = 10 the logarithm is 1, so the value is 167 × 2 / 15, about 22.27. The brackets
    // around P in the formula stay around the number.
    QTest::newRow("free form") << 4369 << "@"
                               << "167(1+lg(P))"
                               << "(t+5)"
                               << ""
                               << "" << 10.0 << 10.0 << "(167*(1+10g(10)))/((10+5))" << 167.0 * 2 / 15;
    // The evaluator takes e as 2.71828, so the expected value divides by the logarithm of that
    // number. Using std::log(2.0) alone would be off by roughly 2 parts in 10 million, far more
    // than the tolerance allows.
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
    // The tolerance is relative to the expected value and the comparison is strict, so a row
    // expecting exactly 0 could not pass. The message prints 17 digits so that a small difference
    // can be seen.
    QVERIFY2(std::fabs(v - value) < 1e-9 * std::fabs(value), qPrintable(QString::number(v, 'g', 17)));
}

// The rows carry no expected result, because the text route provides it. They are chosen for
// places where putting in text and putting in numbers could drift apart: rounding, signs,
// exponents, digits that touch, and the kinds of error.
void TestFormulaStrings::compiledMatchesText_data()
{
    QTest::addColumn<QString>("calc");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("P");
    // The small p here and the capital T further down make sure that both routes treat upper and
    // lower case alike.
    const QString style1 = QStringLiteral("2011*(1+0.811*(10gp))/(t+8)^(0.711)");
    QTest::newRow("whole t and P") << style1 << 10.0 << 5.0;
    QTest::newRow("fractions") << style1 << 12.5 << 0.33;
    // Thirds have no finite decimal form, so the compiled route has to work with the number that
    // the substituted text stands for, which need not be the double passed in.
    QTest::newRow("15 digits") << style1 << 1.0 / 3.0 << 2.0 / 3.0;
    // Written out, so small a P contains an e and a minus sign, both of which also have a meaning
    // inside a formula. The compiled form must give whatever the text gives.
    QTest::newRow("P written with an exponent") << style1 << 10.0 << 1e-7;
    QTest::newRow("huge t") << style1 << 1e20 << 5.0;
    QTest::newRow("negative t") << style1 << -5.0 << 5.0;
    // The sign of a zero can get lost on one route only, which is why the comparison looks at the
    // sign bit too.
    QTest::newRow("minus zero") << QStringLiteral("(t)^(-1)") << -0.0 << 1.0;
    QTest::newRow("ln, constants, spaces") << QStringLiteral("(e g p) * ∏ / (t - 1 0)") << 3.0 << 2.0;
    // Put in as text, t = 5 turns 2t into 25 and not into 2 × 5, so the sum is 25 + 3 = 28. The
    // compiled form has to reproduce this joining of digits.
    QTest::newRow("t glued to digits") << QStringLiteral("2t+P") << 5.0 << 3.0;
    // The operand 8x is neither a number nor a variable. Both routes must name the same character
    // position, although the substituted text can differ in length from the formula.
    QTest::newRow("unknown operand") << QStringLiteral("2001/(t+8x)^(0.711)") << 5.0 << 3.0;
    QTest::newRow("log of zero") << QStringLiteral("10g(p-1)") << 5.0 << 1.0;
    QTest::newRow("division by zero gives 0") << QStringLiteral("p/(t-5)") << 5.0 << 3.0;
    QTest::newRow("two operands, no operator") << QStringLiteral("t p") << 5.0 << 3.0;
    QTest::newRow("operand left over") << QStringLiteral("(t+1)(p)") << 5.0 << 3.0;
    QTest::newRow("lone operator") << QStringLiteral("+") << 5.0 << 3.0;
    QTest::newRow("only t") << QStringLiteral("T") << 7.25 << 3.0;
    QTest::newRow("empty") << QString() << 5.0 << 3.0;
    QTest::newRow("blank") << QStringLiteral("  ") << 5.0 << 3.0;
    // 1e10 to the power 400 would be 1e4000, beyond the range of a double, so this compares how
    // both routes deal with an overflow.
    QTest::newRow("overflow") << QStringLiteral("t^p") << 1e10 << 400.0;
}

// The parsed form gives the same value (to the bit) or the same error, with the same character,
// as evaluating the string with t and P put in as text.
void TestFormulaStrings::compiledMatchesText()
{
    QFETCH(QString, calc);
    QFETCH(double, t);
    QFETCH(double, P);
    // Turns either outcome into one string, so that a value on one side and an error on the other
    // also compare as different. Seventeen significant digits tell any two doubles apart, and the
    // sign bit is added to separate 0 from -0.
    auto run = [](auto &&f) -> QString {
        try {
            const double v = f();
            return QStringLiteral("value %1 %2").arg(v, 0, 'g', 17).arg(std::signbit(v));
        } catch (const RlError &e) {
            return QStringLiteral("error %1 at %2").arg(e.message()).arg(e.column());
        }
    };
    // Constructed outside run, so a malformed formula must not throw here: its error has to wait
    // until Evaluate, where the text route would report it as well.
    const TCompiledFormula compiled(calc);
    const QString expected = run([&] { return TFormula().Calc(SubstituteTP(calc, t, P)); });
    QCOMPARE(run([&] { return compiled.Evaluate(t, P); }), expected);
    QCOMPARE(run([&] { return compiled.Evaluate(t, P); }), expected); // evaluating changes nothing
}

QTEST_GUILESS_MAIN(TestFormulaStrings)
#include "test_formulastrings.moc"
