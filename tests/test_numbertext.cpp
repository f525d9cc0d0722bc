// Number texts: general form, half-up rounding, fixed decimals, pictures, parsing, padding.
#include "common/NumberText.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row. The
// column names and types given there must match the QFETCH lines, or the test aborts when it runs.
class TestNumberText : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void general_data();
    void general();
    void roundHalfUp_data();
    void roundHalfUp();
    void fixed_data();
    void fixed();
    void picture5_data();
    void picture5();
    void parse_data();
    void parse();
    void padToWidth();
    void displayColumns();
};

void TestNumberText::general_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << 2.5 << "2.5";
    QTest::newRow("integer") << 10.0 << "10";
    // The sum is 0.30000000000000004 as a double; at 15 significant digits the tail is gone and
    // the trailing zeros are dropped.
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -1.25 << "-1.25";
    QTest::newRow("15 digits") << 508.662634407649 << "508.662634407649";
    QTest::newRow("rounded to 15 digits") << 2.0 / 3.0 << "0.666666666666667";
    QTest::newRow("small fixed") << 0.00001 << "0.00001";
    // The change to exponent form lies between this value and 0.00001 in the row above. The
    // exponent has no plus sign and no leading zero: E-6 and E20, not E-06 or E+20.
    QTest::newRow("smaller gets exponent") << 0.0000015 << "1.5E-6";
    QTest::newRow("large fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("large gets exponent") << 1e20 << "1E20";
    QTest::newRow("negative integer") << -7.0 << "-7";
    // This is the largest whole number with 15 digits. The next one, 10^15, needs 16 and goes over
    // to exponent form.
    QTest::newRow("largest fixed integer") << 999999999999999.0 << "999999999999999";
    QTest::newRow("10^15 gets exponent") << 1e15 << "1E15";
    QTest::newRow("pi short") << 3.1415926 << "3.1415926";
}

void TestNumberText::general()
{
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(FormatGeneral(x), text);
}

void TestNumberText::roundHalfUp_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 0 << 2.5 << 3.0;
    // The negative rows fit adding one half and then cutting towards zero: -2.7 + 0.5 is -2.2,
    // which gives -2. Rounding to the nearest whole number would give -3.
    QTest::newRow("negative truncates") << 0 << -2.7 << -2.0;
    QTest::newRow("negative half") << 0 << -2.5 << -2.0;
    // The double nearest 1.005 lies just below it, and times 100 it is still under 100.5, so it
    // goes down. 2.675 is also stored a little low, but its product with 100 comes out as exactly
    // 267.5 and goes up.
    QTest::newRow("binary below half") << 2 << 1.005 << 1.00;
    QTest::newRow("binary reaches half") << 2 << 2.675 << 2.68;
    QTest::newRow("three decimals") << 3 << 508.6626344 << 508.663;
    // A double this large has no fraction to round, and scaled by 100 it is far beyond any 64-bit
    // integer.
    QTest::newRow("huge value unchanged") << 2 << 1e300 << 1e300;
    // The scale here is 10^200, which a double can hold but an integer type cannot.
    QTest::newRow("many decimals") << 200 << 1.5 << 1.5;
}

void TestNumberText::roundHalfUp()
{
    QFETCH(int, n);
    QFETCH(double, x);
    QFETCH(double, expected);
    // The column is an int, so a new row must keep n within 0 to 255 or the cast changes it.
    const double r = RoundHalfUp(std::uint8_t(n), x);
    QVERIFY(std::isfinite(r));
    // QCOMPARE allows doubles a relative difference of about 1e-12, far less than one step in the
    // second or third decimal.
    QCOMPARE(r, expected);
}

void TestNumberText::fixed_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded decimals") << 3 << 0.1 << "0.100";
    QTest::newRow("no separator at 0") << 0 << 2.5 << "3";
    QTest::newRow("no thousands separator") << 2 << 1234567.891 << "1234567.89";
    QTest::newRow("leading zero") << 2 << 0.004 << "0.00";
    // The value rounds to zero, and its minus sign has to go with it.
    QTest::newRow("no negative zero") << 2 << -0.001 << "0.00";
    // Negative values follow the rule of RoundHalfUp: -12.6 + 0.5 is -12.1, cut to -12, hence -1.2
    // and not -1.3.
    QTest::newRow("negative") << 1 << -1.26 << "-1.2";
    QTest::newRow("half up") << 2 << 2.675 << "2.68";
}

void TestNumberText::fixed()
{
    QFETCH(int, n);
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(FloatToFixedStr(std::uint8_t(n), x), text);
}

void TestNumberText::picture5_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 12.0 << "12";
    QTest::newRow("trailing zeros") << 0.5 << "0.5";
    QTest::newRow("five decimals") << 1.234567 << "1.23457";
    // Less than half of the fifth decimal, so nothing is left but a plain 0, without point or
    // sign.
    QTest::newRow("tiny is zero") << 0.000001 << "0";
    QTest::newRow("tiny negative is zero") << -0.000001 << "0";
}

void TestNumberText::picture5()
{
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(FormatPicture5(x), text);
}

void TestNumberText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "2.5" << true << 2.5;
    QTest::newRow("blanks") << "  10 " << true << 10.0;
    QTest::newRow("sign") << "-0.75" << true << -0.75;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    // A comma is refused both as decimal sign and as thousands separator, so "1,000" cannot be
    // taken for 1 or for 1000.
    QTest::newRow("comma") << "2,5" << false << 0.0;
    QTest::newRow("thousands") << "1,000" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    // Larger than the greatest double, about 1.8e308; it counts as a failure and not as infinity.
    QTest::newRow("overflow") << "1e400" << false << 0.0;
    QTest::newRow("trailing text") << "5m" << false << 0.0;
    QTest::newRow("full-width digit") << "５" << false << 0.0;
}

void TestNumberText::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // A value that no row expects, so a write on failure would show.
    double v = -12345;
    QCOMPARE(ParseNumber(text, &v), ok);
    QCOMPARE(v, ok ? value : -12345.0); // untouched on failure
}

void TestNumberText::padToWidth()
{
    const TextWidthFn columns = [](const QString &s) { return DisplayColumns(s); };
    QCOMPARE(PadToWidth(QStringLiteral("ab"), 5, QLatin1Char(' '), columns), QStringLiteral("ab   "));
    // Each of the two characters takes two columns, so 4 of the 6 are used and two blanks are
    // added.
    QCOMPARE(PadToWidth(QStringLiteral("暴雨"), 6, QLatin1Char(' '), columns), QStringLiteral("暴雨  "));
    // A text wider than the field comes back whole; padding does not cut.
    QCOMPARE(PadToWidth(QStringLiteral("abcdef"), 3, QLatin1Char(' '), columns), QStringLiteral("abcdef"));
    // A fill the measure does not see must not hang.
    const TextWidthFn fixedWidth = [](const QString &) { return 1; };
    // The measure stays at 1 and the width of 10 is never reached, so something other than the
    // measure must end the padding.
    QVERIFY(PadToWidth(QStringLiteral("x"), 10, QLatin1Char(' '), fixedWidth).size() <= 12);
}

void TestNumberText::displayColumns()
{
    QCOMPARE(DisplayColumns(QStringLiteral("q=12")), 4);
    // Four wide characters at two columns each and one narrow one: 9.
    QCOMPARE(DisplayColumns(QStringLiteral("暴雨强度q")), 9);
    QCOMPARE(DisplayColumns(QStringLiteral("（）")), 4);
    QCOMPARE(DisplayColumns(QString()), 0);
    QCOMPARE(DisplayColumns(QStringLiteral("\t1\u0301")), 1);       // control and combining mark take none
    // U+20000 takes two UTF-16 units but is measured as one character of two columns; with the
    // letter that makes 3.
    QCOMPARE(DisplayColumns(QString::fromUcs4(U"\U00020000a")), 3); // a wide character outside the BMP
    QCOMPARE(DisplayColumns(QString(QChar(0xD800)) + QLatin1Char('a')), 2); // an unpaired half: one column
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "test_numbertext.moc"
