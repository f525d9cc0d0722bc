// The formula language evaluator: values, postfix form, errors and robustness.
#include "common/Error.h"
#include "formula/UnitFormula.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

// Pins down the small formula language of TFormula, in which g is an infix logarithm: 10g1000 is
// the logarithm of 1000 to base 10. Data tables cover the values Calc returns, the token order
// ToPostfix produces and the inputs that must raise RlError. Further tests check the error column,
// reuse of an instance after a failure, and random strings. Several odd results, such as 6/0
// giving 0, are fixed on purpose by these rows, so a change to the evaluator that alters them
// fails here.
class TestEvaluator : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void values_data();
    void values();
    void postfix_data();
    void postfix();
    void errors_data();
    void errors();
    void errorPointsAtOperator();
    void instanceReusable();
    void randomStringsNeverCrash();
};

void TestEvaluator::values_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<double>("expected");
    QTest::newRow("precedence") << "1+2*3" << 7.0;
    QTest::newRow("left-assoc minus") << "10-2-3" << 5.0;
    // Grouped from the left: (2^3)^2 = 64, where grouping from the right would give 2^9 = 512.
    QTest::newRow("left-assoc power") << "2^3^2" << 64.0;
    QTest::newRow("log") << "10g1000" << 3.0;
    QTest::newRow("log binds tighter than *") << "2*10g100" << 4.0;
    // The constant is 3.1415926, so twice that is 6.2831852; a full-precision π would miss the
    // tolerance.
    QTest::newRow("pi constant") << "∏*2" << 6.2831852;
    QTest::newRow("division by zero") << "6/0" << 0.0;
    QTest::newRow("zero by zero") << "0/0" << 0.0;
    QTest::newRow("storm formula") << "2011*(1+0.811*(10g5))/(5+8)^(0.711)" << 508.662634407649;
    // Blanks alone count as 0, while a truly empty text is an error, see errors_data().
    QTest::newRow("blanks only") << "   " << 0.0;
    QTest::newRow("empty parens") << "()" << 0.0;
    QTest::newRow("single paren item") << "(5)" << 5.0;
    QTest::newRow("double parens") << "((5))" << 5.0;
    QTest::newRow("stray close paren") << "1+2)" << 3.0;
    QTest::newRow("blank inside number") << "1 000" << 1000.0;
    QTest::newRow("exponent numeral") << "1e3" << 1000.0;
    QTest::newRow("upper exponent numeral") << "2E2" << 200.0;
    QTest::newRow("e constant") << "e" << 2.71828;
    QTest::newRow("ln uses short e") << "eg2.71828" << 1.0;
    // Two operands with no operator between them give 0; there is no implied multiplication. In
    // the next row the operator takes the last two, 2+3 = 5, and the 1 is left over.
    QTest::newRow("leftover operands") << "(2)(3)" << 0.0;
    QTest::newRow("leftover operand after op") << "1+2(3)" << 5.0;
    QTest::newRow("power zero") << "0^0" << 1.0;
    QTest::newRow("negative base integral power") << "(0-2)^3" << -8.0;
    QTest::newRow("negative integral exponent") << "2^(0-2)" << 0.25;
    QTest::newRow("fractional power") << "4^0.5" << 2.0;
    QTest::newRow("zero base fractional power") << "0^0.5" << 0.0;
    // A zero base with a negative fractional exponent gives 0, but with the whole exponent -1 it
    // is an error.
    QTest::newRow("zero base negative fraction") << "0^(0-0.5)" << 0.0;
    // The exponent is the largest 32-bit int; multiplying once per unit would take over two
    // billion steps.
    QTest::newRow("huge integral power of one") << "1^2147483647" << 1.0;
    QTest::newRow("huge power of minus one") << "(0-1)^2147483647" << -1.0;
    QTest::newRow("underflow to zero") << "0.5^2147483647" << 0.0;
    // ^ and g share one priority and group from the left: (2^10)g1024 is the logarithm of 1024 to
    // base 1024, so 1.
    QTest::newRow("power then log same priority") << "2^10g1024" << 1.0;
    QTest::newRow("leading point") << ".5*2" << 1.0;
}

void TestEvaluator::values()
{
    QFETCH(QString, expr);
    QFETCH(double, expected);
    const TFormula f;
    const double v = f.Calc(expr);
    // The tolerance is relative above 1 and absolute below: about 5e-7 for the storm formula, 1e-9
    // for 0.25. A NaN fails too, since its comparison is false.
    QVERIFY2(std::fabs(v - expected) <= 1e-9 * std::max(1.0, std::fabs(expected)),
             qPrintable(QStringLiteral("%1 gave %2").arg(expr).arg(v, 0, 'g', 17)));
}

void TestEvaluator::postfix_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("expected");
    QTest::newRow("precedence") << "1+2*3"
                                << "1 2 3 * +";
    QTest::newRow("left-assoc") << "10-2-3"
                                << "10 2 - 3 -";
    QTest::newRow("power") << "2^3^2"
                           << "2 3 ^ 2 ^";
    QTest::newRow("log") << "2*10g100"
                         << "2 10 100 g *";
    QTest::newRow("storm formula") << "2011*(1+0.811*(10g5))/(5+8)^(0.711)"
                                   << "2011 1 0.811 10 5 g * + * 5 8 + 0.711 ^ /";
    // The open bracket survives as the last token, and Calc then rejects it as an unreadable
    // number.
    QTest::newRow("unmatched open paren kept") << "(1+2"
                                               << "1 2 + (";
    // A sign always ends a token, so 1E-3 becomes the unreadable 1E minus 3; 1e3 without a sign is
    // one numeral.
    QTest::newRow("exponent with sign splits") << "1E-3"
                                               << "1E 3 -";
    QTest::newRow("g splits any run") << "egE"
                                      << "e E g";
}

void TestEvaluator::postfix()
{
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    QCOMPARE(TFormula::ToPostfix(expr).join(QLatin1Char(' ')), expected);
}

void TestEvaluator::errors_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("message"); // empty: any arithmetic error
    const QString unknown = QStringLiteral("无法识别的数值!");
    // Raised when an operator finds too few operands.
    const QString unbalanced = QStringLiteral("Unbalanced stack or queue operation");
    QTest::newRow("empty") << "" << QStringLiteral("无效的表达式");
    QTest::newRow("unmatched open paren") << "(1+2" << unknown;
    QTest::newRow("signed exponent") << "1E-3" << unknown;
    QTest::newRow("upper E") << "E" << unknown;
    // Calc knows no variables: P and t must be replaced by numbers before the call.
    QTest::newRow("unreplaced P") << "2*P" << unknown;
    QTest::newRow("glued letter") << "2x" << unknown;
    QTest::newRow("glued constant") << "2∏" << unknown;
    QTest::newRow("comma") << "1,5" << unknown;
    QTest::newRow("two points") << "1.5.5" << unknown;
    QTest::newRow("numeral out of range") << "1e999" << unknown;
    // A single token is read as a number, hence this message and not the unbalanced one that +5
    // gets.
    QTest::newRow("lone operator") << "+" << unknown;
    // There is no unary minus, which is why negative values in these tables are written as (0-5).
    QTest::newRow("leading minus") << "-5" << unbalanced;
    QTest::newRow("leading plus") << "+5" << unbalanced;
    QTest::newRow("minus in parens") << "(-3)" << unbalanced;
    QTest::newRow("two operators") << "2*-3" << unbalanced;
    QTest::newRow("log of zero") << "10g0" << QString();
    QTest::newRow("log of negative") << "10g(0-5)" << QString();
    QTest::newRow("log base one") << "1g5" << QString();
    // By quotient of logarithms this would be 0/0, so base 1 has to be refused even for an
    // argument of 1.
    QTest::newRow("log base one of one") << "1g1" << QString();
    QTest::newRow("log base zero") << "0g5" << QString();
    QTest::newRow("log base negative") << "(0-2)g5" << QString();
    QTest::newRow("negative base fraction") << "(0-2)^0.5" << QString();
    QTest::newRow("negative base huge exponent") << "(0-2)^1e10" << QString();
    QTest::newRow("zero to negative power") << "0^(0-1)" << QString();
    QTest::newRow("power overflow") << "10^400" << QString();
    QTest::newRow("integral power overflow") << "2^2147483647" << QString();
    // 0.5^2147483647 underflows to 0, and its reciprocal has no finite value; the result must be
    // an error, not infinity.
    QTest::newRow("reciprocal overflow") << "0.5^(0-2147483647)" << QString();
    // 10^308.5 is about 3.16e308, above the largest double of about 1.8e308.
    QTest::newRow("fractional power overflow") << "10^308.5" << QString();
    QTest::newRow("exponent beyond int range") << "2^1e10" << QString();
    QTest::newRow("product overflow") << "1e308*10" << QString();
    QTest::newRow("sum overflow") << "1e308+1e308" << QString();
    QTest::newRow("quotient overflow") << "1e308/0.1" << QString();
}

void TestEvaluator::errors()
{
    QFETCH(QString, expr);
    QFETCH(QString, message);
    const TFormula f;
    try {
        const double v = f.Calc(expr);
        QFAIL(qPrintable(QStringLiteral("no error, value %1").arg(v)));
    } catch (const RlError &e) {
        // Rows without a text only require that the error says something.
        if (message.isEmpty())
            QVERIFY(!e.message().isEmpty());
        else
            QCOMPARE(e.message(), message);
    }
}

void TestEvaluator::errorPointsAtOperator()
{
    const TFormula f;
    try {
        f.Calc(QStringLiteral("1+10g0"));
        QFAIL("no error");
    } catch (const RlError &e) {
        // Columns count from 0: in 1+10g0 the g is the fifth character.
        QCOMPARE(e.column(), 4); // the "g"
    }
    try {
        f.Calc(QStringLiteral("3 + abc"));
        QFAIL("no error");
    } catch (const RlError &e) {
        // Blanks count towards the column although the evaluator ignores them, so the position
        // fits the text as typed.
        QCOMPARE(e.column(), 4); // start of the unknown token
    }
}

void TestEvaluator::instanceReusable()
{
    const TFormula f;
    // Fails with the operand 1 already read; if that were kept in the instance, the calls after it
    // could go wrong.
    QVERIFY_THROWS_EXCEPTION(RlError, f.Calc(QStringLiteral("1+")));
    QCOMPARE(f.Calc(QStringLiteral("1+1")), 2.0);
    QCOMPARE(f.Calc(QStringLiteral("1+1")), 2.0);
}

void TestEvaluator::randomStringsNeverCrash()
{
    // Strings over the language's alphabet plus a few strangers; every one must give a finite
    // value or an RlError.
    const QString alphabet = QStringLiteral("0123456789.   ()()+-*/^gg eE∏,xP\t1e9");
    // The fixed seed gives the same strings on each run, so a failure can be repeated.
    QRandomGenerator rng(20261215);
    const TFormula f;
    int values = 0;
    for (int i = 0; i < 4000; ++i) {
        QString s;
        // The upper bound is exclusive: lengths run from 1 to 23, and the empty text is left to
        // errors_data().
        const int len = int(rng.bounded(1, 24));
        // Characters listed more than once, such as blanks, brackets and g, are drawn more often.
        for (int k = 0; k < len; ++k)
            s += alphabet.at(qsizetype(rng.bounded(int(alphabet.size()))));
        try {
            // Only RlError is caught below, so an exception of another type fails the test.
            const double v = f.Calc(s);
            QVERIFY2(std::isfinite(v), qPrintable(s));
            ++values;
        } catch (const RlError &e) {
            QVERIFY2(!e.message().isEmpty(), qPrintable(s));
        }
    }
    QVERIFY(values > 100); // the generator reaches the evaluating paths, not only errors
}

QTEST_GUILESS_MAIN(TestEvaluator)
#include "test_evaluator.moc"
