// Several return periods side by side: detail --P-list against a separate detail run at each
// period, a period at which a segment is too big, and the period list's reading.
#include "TestSupport.h"
#include "detail/MultiPeriod.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// Checks the comparison of several return periods by obtaining the same figures another way: a
// separate detail run for each period, a calc run for each formula name, and the finished workbook
// and PDF read back by outside tools. Two helpers serve the command-line tests: writeLine makes a
// three-segment CSV and detail runs the program on it with --json. The last test calls the list
// parser directly, without starting the program. Python with openpyxl, and pdftotext, must be
// installed for the workbook and PDF tests to pass.
class TestCliPeriods : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    using Output = ProgramRun;

    // Place, material and catalogue are fixed here, and extra goes at the end. The user file is a
    // name no test in this class creates. Since --json is part of the fixed arguments, a test can
    // parse stdout even when it also asks for a workbook or a PDF.
    Output detail(const QString &csv, const QStringList &extra)
    {
        QStringList args{QStringLiteral("detail"),
                         csv,
                         QStringLiteral("--province"),
                         QStringLiteral("测试省"),
                         QStringLiteral("--city"),
                         QStringLiteral("平城"),
                         QStringLiteral("--material-index"),
                         QStringLiteral("1"),
                         QStringLiteral("--catalogue"),
                         kEngineDb,
                         QStringLiteral("--user-file"),
                         m_dir.filePath(QStringLiteral("none.txt")),
                         QStringLiteral("--json")};
        return RunCli(args + extra);
    }

    // A line of three segments; P of every row is period (as the CSV's text).
    QString writeLine(const QString &name, const QString &period)
    {
        // An existing file of this name is truncated, which lets one test rewrite at.csv for each
        // period in turn.
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        QString csv = QStringLiteral("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n");
        csv += QStringLiteral("40,0.01,%1,0.6,,5\n").arg(period);
        csv += QStringLiteral("60,0.03,%1,0.7,测试铸铁管,4\n").arg(period);
        csv += QStringLiteral("50,0.05,%1,0.5,,3\n").arg(period);
        f.write(csv.toUtf8());
        // f is flushed and closed as it goes out of scope here, so the program started next reads
        // the complete text.
        return path;
    }

  private Q_SLOTS:
    // Each period's flows and diameters are those of a detail run with every segment at that
    // period; the file compared keeps its own period (1).
    void eachPeriodAsASeparateRun()
    {
        // Period 1 is not in the list below, so figures computed at the file's own period instead
        // of the listed one would not pass as right.
        const QString line = writeLine(QStringLiteral("line.csv"), QStringLiteral("1"));
        const QStringList periods{"2", "3", "5", "10", "100"};
        const QString xlsx = m_dir.filePath(QStringLiteral("cmp.xlsx"));
        const Output cmp = detail(line, {QStringLiteral("--P-list"), periods.join(QLatin1Char(',')),
                                         QStringLiteral("--xlsx"), xlsx});
        const QJsonObject j = QJsonDocument::fromJson(cmp.raw).object();
        const QJsonArray segments = j.value(QStringLiteral("segments")).toArray();
        QCOMPARE(segments.size(), 3);
        QCOMPARE(j.value(QStringLiteral("periods")).toArray().size(), periods.size());

        // These record that the data really produced both cases; without them the loop could pass
        // on a line where all periods give the same diameters and none fails.
        bool sawTooBig = false, sawDifferentDiameter = false;
        for (qsizetype p = 0; p < periods.size(); ++p) {
            const Output alone = detail(writeLine(QStringLiteral("at.csv"), periods.at(p)), {});
            const QJsonArray rows =
                QJsonDocument::fromJson(alone.raw).object().value(QStringLiteral("rows")).toArray();
            QCOMPARE(rows.size(), 3);
            // Starts afresh for each period: a segment too big at P=100 says nothing about the
            // same segment at P=2.
            bool failedAbove = false;
            for (int s = 0; s < 3; ++s) {
                const QJsonObject r =
                    segments.at(s).toObject().value(QStringLiteral("results")).toArray().at(p).toObject();
                // The separate run's rows are read by position: 0 is the segment number, 11 the
                // flow and 13 the diameter. A column added before one of these shifts what is
                // compared.
                const QJsonArray row = rows.at(s).toArray();
                const QByteArray where =
                    "P=" + periods.at(p).toUtf8() + " segment " + QByteArray::number(s + 1);
                QVERIFY2(r.value(QStringLiteral("P")).toDouble() == periods.at(p).toDouble(), where);
                QCOMPARE(segments.at(s).toObject().value(QStringLiteral("number")).toString(),
                         row.at(0).toString());
                // Once a segment is too big, those after it in the same period have no result,
                // only an error beginning 未计算, so there is no flow or diameter to compare.
                if (failedAbove) {
                    QVERIFY2(r.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("未计算")),
                             where);
                    continue;
                }
                // Compared before the diameter is looked at, because a segment that is too big
                // still has its flow. Both sides are the program's formatted texts, so no
                // tolerance is needed.
                QVERIFY2(r.value(QStringLiteral("Q")).toString() == row.at(11).toString(), where);
                if (row.at(13).toString().isEmpty()) { // too big in the separate run (exit 7)
                    QCOMPARE(alone.code, 7);
                    QVERIFY2(r.value(QStringLiteral("error")).toString() == QStringLiteral("超出管径上限"),
                             where);
                    failedAbove = sawTooBig = true;
                } else {
                    QVERIFY2(r.value(QStringLiteral("D")).toString() == row.at(13).toString(), where);
                    // The diameter at the first listed period, P=2, is the one the other periods
                    // are measured against, as in the workbook's colouring below.
                    const QString first = segments.at(s)
                                              .toObject()
                                              .value("results")
                                              .toArray()
                                              .at(0)
                                              .toObject()
                                              .value("D")
                                              .toString();
                    sawDifferentDiameter |= first != row.at(13).toString();
                }
            }
        }
        // The line is chosen so that the comparison shows both kinds of difference.
        QVERIFY(sawTooBig);
        QVERIFY(sawDifferentDiameter);
        // One period that fails is enough for 7, although results for the other periods are still
        // given; stderr names the period concerned.
        QCOMPARE(cmp.code, 7);
        QVERIFY(cmp.err.contains(QStringLiteral("P=100年：管段")));

        // The workbook, read by an independent reader: the same texts, the differing diameters on
        // a yellow ground.
        QProcess py;
        // Segments start at row 5 of the sheet. Each is printed as one line of cells joined by
        // "|", with "*" after a cell that has any fill, so text and marking can be compared
        // together.
        py.start(Python(),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import openpyxl,sys\n"
                      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for row in ws.iter_rows(min_row=5):\n"
                      "  print('|'.join(str(c.value)+('*' if c.fill.fill_type else '') for c in row))\n"),
                  xlsx});
        // False also when the interpreter cannot be started, so a missing Python fails the test
        // here.
        QVERIFY(py.waitForFinished(60000));
        const QStringList sheet = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The final newline leaves an empty last entry after the split, hence at least 3 and not
        // exactly 3. If the script failed, its error output becomes the message.
        QVERIFY2(sheet.size() >= 3, py.readAllStandardError());
        for (int s = 0; s < 3; ++s) {
            const QStringList cells = sheet.at(s).split(QLatin1Char('|'));
            const QJsonArray results = segments.at(s).toObject().value(QStringLiteral("results")).toArray();
            QCOMPARE(cells.value(0), segments.at(s).toObject().value(QStringLiteral("number")).toString());
            const QJsonObject first = results.at(0).toObject();
            for (qsizetype p = 0; p < periods.size(); ++p) {
                const QJsonObject r = results.at(p).toObject();
                const QString shown = r.contains(QStringLiteral("D"))
                                          ? r.value(QStringLiteral("D")).toString()
                                          : r.value(QStringLiteral("error")).toString();
                // The first period is the reference and is never marked. An error text at a later
                // period differs from a diameter too, so it is expected on a coloured ground as
                // well.
                const bool differs = p > 0 && shown != first.value(QStringLiteral("D")).toString();
                // After the number in column 0 each period takes two columns, the diameter being
                // the second: index 2 for P=2, 4 for P=3, up to 10 for P=100.
                QCOMPARE(cells.value(2 + 2 * p), shown + (differs ? QStringLiteral("*") : QString()));
            }
        }
    }

    // The comparison's workbook names the formula each period's run used (here P=2 and P=5 have
    // their own, P=3 interpolates between them), as a calculation at that period names it.
    void workbookNamesEachPeriodsFormula()
    {
        const QString line = writeLine(QStringLiteral("line.csv"), QStringLiteral("1"));
        const QString xlsx = m_dir.filePath(QStringLiteral("formulas.xlsx"));
        // Written out here instead of using detail(), which is tied to another city, and so that
        // detail and calc get the same place, material and catalogue.
        const QStringList base{
            QStringLiteral("--province"),       QStringLiteral("测试省"),
            QStringLiteral("--city"),           QStringLiteral("插值城"),
            QStringLiteral("--material-index"), QStringLiteral("1"),
            QStringLiteral("--catalogue"),      kEngineDb,
            QStringLiteral("--user-file"),      m_dir.filePath(QStringLiteral("none.txt"))};
        const Output cmp = RunCli(
            QStringList{QStringLiteral("detail"), line} + base +
            QStringList{QStringLiteral("--P-list"), QStringLiteral("2,3,5"), QStringLiteral("--xlsx"), xlsx});
        QVERIFY2(cmp.code == 0, qPrintable(cmp.err));
        QProcess py;
        py.start(Python(), {QStringLiteral("-c"),
                            QStringLiteral("import openpyxl,sys\n"
                                           "print(openpyxl.load_workbook(sys.argv[1]).active['A2'].value)\n"),
                            xlsx});
        QVERIFY(py.waitForFinished(60000));
        const QString header = QString::fromUtf8(py.readAllStandardOutput()).trimmed();
        QStringList formulas;
        for (const QString &P : {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}) {
            const Output calc = RunCli(QStringList{QStringLiteral("calc")} + base +
                                       QStringList{QStringLiteral("--mode"), QStringLiteral("3"),
                                                   QStringLiteral("--P"), P, QStringLiteral("--json")});
            // The expected name is taken from calc's own answer and not typed in, so the test
            // follows the fixture's formulas if they change.
            const QString formula =
                QJsonDocument::fromJson(calc.raw).object().value(QStringLiteral("formula")).toString();
            // An empty name would make the search below look only for "P=2年：" and pass without
            // proving anything.
            QVERIFY(!formula.isEmpty());
            formulas << formula;
            // The two-argument arg() fills both places in one pass, so a percent sign within the
            // formula text would not be taken for a placeholder.
            QVERIFY2(header.contains(QStringLiteral("P=%1年：%2").arg(P, formula)), qPrintable(header));
        }
        // Three different names are needed to show that each period has its own; if they were
        // equal, a header repeating one formula would pass.
        QCOMPARE(QSet<QString>(formulas.begin(), formulas.end()).size(), 3);
        QVERIFY2(header.contains(QStringLiteral("插值法公式 P=3")), qPrintable(header));
    }

    // --pdf: the line's own sheet with the comparison after it, each period's figures as --json
    // gives them; a line that fails at its own periods gets no sheet.
    void comparisonInTheSheet()
    {
        const QString line = writeLine(QStringLiteral("line.csv"), QStringLiteral("1"));
        const QString list = QStringLiteral("2,3,5,10,100");
        const Output json = detail(line, {QStringLiteral("--P-list"), list});
        const QJsonArray segments =
            QJsonDocument::fromJson(json.raw).object().value(QStringLiteral("segments")).toArray();
        QCOMPARE(segments.size(), 3);
        const QString pdf = m_dir.filePath(QStringLiteral("cmp.pdf"));
        const Output sheet = detail(line, {QStringLiteral("--P-list"), list, QStringLiteral("--pdf"), pdf,
                                           QStringLiteral("--project"), QStringLiteral("滨河路")});
        QCOMPARE(sheet.code, json.code); // 7: a segment too big at P = 100, the sheet written all the same
        // Asking for a PDF must leave stdout exactly as it was, so a script reading the JSON is
        // not disturbed.
        QCOMPARE(sheet.raw, json.raw);
        QProcess p;
        // -layout keeps the cells of a table row on one text line, which the row comparison below
        // relies on; the final "-" sends the text to stdout.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("管段计算表"))); // the line's own table comes first
        const qsizetype at = text.indexOf(QStringLiteral("多重现期对比"));
        // Also catches a missing comparison: at is then -1, while the table's heading was found
        // just above at 0 or later.
        QVERIFY2(at > text.indexOf(QStringLiteral("管段计算表")), qPrintable(text));
        const QString comparison = text.mid(at);
        QVERIFY(comparison.contains(QStringLiteral("重现期：2, 3, 5, 10, 100年")));
        QVERIFY(comparison.contains(QStringLiteral("管段编号")));
        // "P=" before and 年 after the number keep the periods apart, so P=10年 is not counted
        // inside P=100年.
        for (const QString &period : list.split(QLatin1Char(',')))
            QVERIFY(comparison.count(QStringLiteral("P=%1年").arg(period)) >= 2); // flow and diameter
        // Each segment's row: its number, then flow and diameter (or why none) at each period.
        QStringList rows;
        // Runs of spaces used for column padding shrink to one, which makes a table row equal to
        // its values joined by single spaces.
        for (const QString &l : comparison.split(QLatin1Char('\n')))
            rows << l.simplified();
        for (const QJsonValue &v : segments) {
            const QJsonObject s = v.toObject();
            // Built in the order of the printed row. A segment sized at all five periods gives 11
            // values: its number, then five pairs of flow and diameter.
            QStringList expected{s.value(QStringLiteral("number")).toString()};
            for (const QJsonValue &r : s.value(QStringLiteral("results")).toArray()) {
                const QJsonObject o = r.toObject();
                // A segment left uncalculated has no flow and adds only its error text, while one
                // that is too big adds its flow and then the error.
                if (!o.value(QStringLiteral("Q")).toString().isEmpty())
                    expected << o.value(QStringLiteral("Q")).toString();
                expected << (o.contains(QStringLiteral("D")) ? o.value(QStringLiteral("D")).toString()
                                                             : o.value(QStringLiteral("error")).toString());
            }
            // The whole row has to match, so a value under the wrong period, or a row broken over
            // two lines, fails.
            QVERIFY2(rows.contains(expected.join(QLatin1Char(' '))),
                     qPrintable(expected.join(QLatin1Char(' '))));
        }

        // The line itself too big at its own period: the comparison printed, no sheet.
        const QString high = writeLine(QStringLiteral("high.csv"), QStringLiteral("100"));
        const QString none = m_dir.filePath(QStringLiteral("none.pdf"));
        const Output failed = detail(high, {QStringLiteral("--P-list"), list, QStringLiteral("--pdf"), none});
        QCOMPARE(failed.code, 7);
        // The comparison does not depend on the line's own period, so its JSON still comes out
        // although the sheet is withheld.
        QVERIFY(!failed.raw.isEmpty());
        QVERIFY2(failed.err.contains(QStringLiteral("没有输出计算书")), qPrintable(failed.err));
        QVERIFY(!QFile::exists(none));
    }

    void badListsAndOptions()
    {
        const QString line = writeLine(QStringLiteral("line.csv"), QStringLiteral("1"));
        // 1e-320 is held as 0 in the table's one decimal.
        for (const QString &list :
             {QStringLiteral(""), QStringLiteral("2,0"), QStringLiteral("2,x"), QStringLiteral("1e-320")}) {
            // An empty list is an error like the others; it is not treated as if --P-list had not
            // been given.
            const Output o = detail(line, {QStringLiteral("--P-list"), list});
            QCOMPARE(o.code, 2);
            QVERIFY2(o.err.startsWith(QStringLiteral("--P-list：")), qPrintable(o.err));
        }
        // The list is well formed here; what is refused is its use together with --out.
        QCOMPARE(detail(line, {QStringLiteral("--P-list"), QStringLiteral("2"), QStringLiteral("--out"),
                               m_dir.filePath(QStringLiteral("x.txt"))})
                     .code,
                 2);
    }

    void periodList_data()
    {
        // Columns are fetched by these names in periodList, so the two functions must agree. The
        // plain string literals in the rows are stored as QString because the columns are declared
        // so.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("periods"); // as PeriodListText gives them; empty: refused
        QTest::addColumn<QString>("error");   // start of the message
        QTest::newRow("commas") << "2,3,5,10"
                                << "2, 3, 5, 10"
                                << "";
        // Full-width comma, 、 and semicolon all separate, with or without spaces around them, and
        // a value with one decimal is kept.
        QTest::newRow("CJK separators and spaces") << " 1， 2.5、 50 ;100"
                                                   << "1, 2.5, 50, 100"
                                                   << "";
        QTest::newRow("empty") << "  "
                               << ""
                               << "请输入重现期";
        // One bad value refuses the whole list, even though the 2 before it is good; the message
        // quotes the value at fault.
        QTest::newRow("zero") << "2,0"
                              << ""
                              << "重现期“0”数值有误";
        QTest::newRow("negative") << "-2"
                                  << ""
                                  << "重现期“-2”数值有误";
        QTest::newRow("no number") << "2,abc"
                                   << ""
                                   << "重现期“abc”数值有误";
        QTest::newRow("two decimals") << "2.55"
                                      << ""
                                      << "重现期“2.55”至多一位小数";
        // Repeats are found by value and not by spelling: 2.0 equals the earlier 2, and the
        // message shows it as it was typed.
        QTest::newRow("twice") << "2,3,2.0"
                               << ""
                               << "重现期“2.0”重复";
        // Thirteen valid, distinct values, one more than the limit, so that only the count can be
        // the reason.
        QTest::newRow("too many") << "1,2,3,4,5,6,7,8,9,10,11,12,13"
                                  << ""
                                  << "最多比较12个重现期";
    }

    void periodList()
    {
        QFETCH(QString, text);
        QFETCH(QString, periods);
        QFETCH(QString, error);
        // 99 occurs in none of the rows, so it shows below whether a refused list changed the
        // caller's vector.
        QVector<double> read{99};
        QString message;
        const bool ok = ParsePeriodList(text, read, message);
        // A row says that it expects a refusal by leaving periods empty, so a row that should
        // succeed must always give its text.
        QCOMPARE(ok, !periods.isEmpty());
        if (ok) {
            QCOMPARE(PeriodListText(read), periods);
        } else {
            // Only the start is compared, which leaves the program free to add advice after the
            // reason.
            QVERIFY2(message.startsWith(error), qPrintable(message));
            QCOMPARE(read, QVector<double>{99}); // untouched
        }
    }
};

QTEST_GUILESS_MAIN(TestCliPeriods)
#include "test_cli_periods.moc"
