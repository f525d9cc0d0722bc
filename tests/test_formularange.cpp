// The range a formula states for itself, read from its condition or title, and the range of a city's
// formulas together.
#include "calc/FormulaRange.h"
#include "formula/FormulaObject.h"

#include <QFile>
#include <QtTest>

// Checks how the stated limits of a formula are read, preferred and merged. ParseFormulaRange
// turns a text into separate bounds for P and t, and the tests write these back through
// conditionText, so a row compares two readable strings instead of four numbers and their open or
// closed flags. StatedRangeOf is then tested on a record with both condition and title, and
// RangeEnvelope on several parsed conditions added one after another. The last test runs the
// parser over the catalogue itself and needs that file at a path relative to RL_FIXTURES.
class TestFormulaRange : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Expected texts are in the normal form of conditionText: capital letter, minutes, and the
    // lower bound on the left when both ends are stated. An empty expected text means that the
    // variable has no stated range.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("P"); // the stated bounds as a condition, empty when none
        QTest::addColumn<QString>("t");
        QTest::newRow("catalogue t") << "T≤180"
                                     << ""
                                     << "T≤180";
        // Items separated by a bar all apply together, so P≥1 and P<10 join into the one chain
        // 1≤P<10, with each end keeping its own open or closed sign.
        QTest::newRow("catalogue items") << "P≥1|P<10|T>180|T≤1440"
                                         << "1≤P<10"
                                         << "180<T≤1440";
        QTest::newRow("catalogue both closed") << "P≥2|P≤100|T≥5|T≤180"
                                               << "2≤P≤100"
                                               << "5≤T≤180";
        QTest::newRow("lower case") << "p>10"
                                    << "P>10"
                                    << "";
        QTest::newRow("single return period") << "P=5|T≤180"
                                              << "P=5"
                                              << "T≤180";
        // The year in front must not be taken for a bound: only the 5 that touches the operator
        // counts, and min is accepted as the unit of t.
        QTest::newRow("title chain with unit") << "2016 5<t≤1440min"
                                               << ""
                                               << "5<T≤1440";
        QTest::newRow("title interval") << "2024 西部流域和水系 区间公式 1≤P<10"
                                        << "1≤P<10"
                                        << "";
        QTest::newRow("title one period") << "2024 西部流域和水系 P=5年"
                                          << "P=5"
                                          << "";
        QTest::newRow("span with tilde") << "P=2~100年"
                                         << "2≤P≤100"
                                         << "";
        QTest::newRow("minutes") << "t≤120min"
                                 << ""
                                 << "T≤120";
        // Full-width letters, digits and signs read like the plain ones, and hours are converted,
        // so 2ｈ comes back as 120 minutes.
        QTest::newRow("full width, hours") << "Ｐ＝２～１００年，ｔ≤２ｈ"
                                           << "2≤P≤100"
                                           << "T≤120";
        QTest::newRow("two-character operators") << "t>=5, t<=120分钟"
                                                 << ""
                                                 << "5≤T≤120";
        // With the number on the left the operator has to be turned round: 10<P is a lower bound.
        QTest::newRow("reversed") << "10<P"
                                  << "P>10"
                                  << "";
        // Texts that state nothing this reader can vouch for: no range, never a guess.
        QTest::newRow("standard number") << "2020 DB4201/T 641-2020"
                                         << ""
                                         << "";
        QTest::newRow("year in a title") << "2017年修订"
                                         << ""
                                         << "";
        QTest::newRow("no number") << "T≤abc"
                                   << ""
                                   << "";
        // One unreadable item discards everything said about its own variable, even the readable
        // T≤180, because the lost item might have been narrower. The other variable is not
        // affected.
        QTest::newRow("one item unread") << "T≤180|T≥x|P≤100"
                                         << "P≤100"
                                         << "";
        // No P is above 10 and below 5 at once, so the contradiction counts as no statement.
        QTest::newRow("holds nothing") << "P>10|P<5"
                                       << ""
                                       << "";
        // A unit that does not fit the variable voids the bound, since 年 measures P and not t.
        QTest::newRow("duration in years") << "t≤5年"
                                           << ""
                                           << "";
        QTest::newRow("number glued to letters") << "T≤180abc"
                                                 << ""
                                                 << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, P);
        QFETCH(QString, t);
        const FormulaRange r = ParseFormulaRange(text);
        QCOMPARE(r.P.conditionText(QLatin1Char('P')), P);
        QCOMPARE(r.t.conditionText(QLatin1Char('T')), t);
        // stated() has to agree with the text, so a range that prints as nothing must also report
        // itself as unstated.
        QCOMPARE(r.P.stated(), !P.isEmpty());
        QCOMPARE(r.t.stated(), !t.isEmpty());
    }

    void contains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("P");
        QTest::addColumn<bool>("inside");
        QTest::newRow("at the closed lower end") << "P≥1|P<10" << 1.0 << true;
        QTest::newRow("at the open upper end") << "P≥1|P<10" << 10.0 << false;
        QTest::newRow("below") << "P≥1|P<10" << 0.5 << false;
        // A single period acts as an interval closed at both ends, 5≤P≤5, so 5 is inside and 5.5
        // is not.
        QTest::newRow("the one period") << "P=5" << 5.0 << true;
        QTest::newRow("another period") << "P=5" << 5.5 << false;
        QTest::newRow("open lower end") << "P>2" << 2.0 << false;
    }

    void contains()
    {
        QFETCH(QString, text);
        QFETCH(double, P);
        QFETCH(bool, inside);
        QCOMPARE(ParseFormulaRange(text).P.contains(P), inside);
    }

    // The choice between condition and title is made for each variable separately. Here t takes
    // 180 from the condition over the 120 of the title, while P falls back to the title.
    void conditionBeforeTitle()
    {
        TFormulaObject f;
        f.A_title = QStringLiteral("2022 黄埔区 短历时区间公式 1≤P<10 t≤120min");
        f.A_condition = QStringLiteral("T≤180");
        const FormulaRange r = StatedRangeOf(f);
        QCOMPARE(r.t.conditionText(QLatin1Char('T')), QStringLiteral("T≤180"));
        QCOMPARE(r.P.conditionText(QLatin1Char('P')),
                 QStringLiteral("1≤P<10")); // the condition is silent on P
    }

    void envelope_data()
    {
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QString>("text");
        // The envelope is the union: P runs from 1 to 100 across the four formulas. For t the
        // first three have no lower end, so the 180 that opens the last one does not show up as a
        // lower limit.
        QTest::newRow("periods and intervals")
            << QStringList{"P=1|T≤180", "P=100|T≤180", "P≥1|P<10|T≤180", "P≥10|P≤100|T>180|T≤1440"}
            << QStringLiteral("P 1–100年，t ≤1440分钟");
        // None of these states P, so the P part is left out of the text altogether.
        QTest::newRow("split at 5 minutes")
            << QStringList{"T≤5", "T>5|T≤1440"} << QStringLiteral("t ≤1440分钟");
        QTest::newRow("closed both") << QStringList{"P≥2|P≤100|T≥5|T≤180"}
                                     << QStringLiteral("P 2–100年，t 5–180分钟");
        QTest::newRow("open lower end") << QStringList{"P>2|T≤120"} << QStringLiteral("P >2年，t ≤120分钟");
        // The second formula states no limit, so the union is unlimited too, and the 10 of the
        // first must not be shown as a limit for the city.
        QTest::newRow("one formula unbounded") << QStringList{"P≤10", ""} << QString();
        QTest::newRow("one period") << QStringList{"P=5"} << QStringLiteral("P 5年");
        QTest::newRow("no formula") << QStringList{} << QString();
    }

    void envelope()
    {
        QFETCH(QStringList, conditions);
        QFETCH(QString, text);
        RangeEnvelope e;
        for (const QString &c : conditions)
            e.add(ParseFormulaRange(c));
        QCOMPARE(e.text(), text);
    }

    // Every condition of the built-in catalogue states a range for each variable it names.
    void catalogueConditionsRead()
    {
        QFile file(QStringLiteral(RL_FIXTURES "/../../resources/catalogue/storm.tsv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The column is found by its heading, and indexOf gives -1 when the heading is missing,
        // which the next check catches.
        const int column = int(lines.value(0).split(QLatin1Char('\t')).indexOf(QStringLiteral("condition")));
        QVERIFY(column > 0);
        int read = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // value() gives an empty string for a row that is too short, so the blank line after a
            // final newline is skipped instead of failing.
            const QString condition = lines[i].split(QLatin1Char('\t')).value(column).trimmed();
            if (condition.isEmpty())
                continue;
            const FormulaRange r = ParseFormulaRange(condition);
            const QString upper = condition.toUpper();
            // The comparison works both ways: a condition that names P must yield a range for P,
            // and one that does not name it must not yield one.
            QVERIFY2(r.P.stated() == upper.contains(QLatin1Char('P')), qPrintable(condition));
            QVERIFY2(r.t.stated() == upper.contains(QLatin1Char('T')), qPrintable(condition));
            ++read;
        }
        // Without this count the test would pass even if the loop had skipped every row.
        QVERIFY(read > 100);
    }
};

QTEST_GUILESS_MAIN(TestFormulaRange)
#include "test_formularange.moc"
