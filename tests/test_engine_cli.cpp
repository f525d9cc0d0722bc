// rainledger-cli calc on the engine's fixture catalogue: the report in display columns, JSON,
// and the exit codes of a bad value, an error and a city where no formula applies.
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Runs the command-line program with chosen arguments and checks what it returns: exit code,
// stdout and stderr. Qt Test calls the private slots, and each goes through run(), which completes
// the argument list before handing it to RunCli. Two slots pin down one successful calculation
// each, as text and as JSON. The exit-code slot is driven by a table, and the last slot covers a
// calculation that succeeds but carries a warning. The slots share just the temporary directory
// and depend on no order among themselves.
class TestEngineCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    using Output = ProgramRun;

    // Takes the list by value, so the additions below stay out of the caller's list or the fetched
    // table row. Being outside the slots section, it is not run as a test itself.
    Output run(QStringList args)
    {
        args.prepend(QStringLiteral("calc"));
        // A test that names its own catalogue keeps it; the others get the fixture. The match is
        // on the whole argument, so a spelling such as --catalogue=x would not be noticed and the
        // fixture would be added as well.
        if (!args.contains(QStringLiteral("--catalogue")))
            args << QStringLiteral("--catalogue") << kEngineDb;
        // Nothing in this class creates none.txt, and the directory is fresh for the test object,
        // so results do not hang on a user file that happens to exist on the machine.
        args << QStringLiteral("--user-file") << m_dir.filePath(QStringLiteral("none.txt"));
        return RunCli(args);
    }

  private Q_SLOTS:
    void reportInDisplayColumns()
    {
        const Output o =
            run({QStringLiteral("--province"), QStringLiteral("测试省"), QStringLiteral("--city"),
                 QStringLiteral("平城"), QStringLiteral("--material"), QStringLiteral("测试塑料管")});
        // The exit code is compared first because a failed QCOMPARE leaves the function, so the
        // text checks below run just for a successful calculation.
        QCOMPARE(o.code, 0);
        QVERIFY(o.err.isEmpty());
        QVERIFY(!o.out.contains(QLatin1Char('\r')));
        // Splitting makes the later contains() calls compare whole lines, so leading, padding and
        // trailing spaces all count. With a substring search, a shifted column could go unnoticed.
        const QStringList lines = o.out.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("计算过程："));
        // 180 px of the 12-pixel report font are 30 columns; the CJK characters count two.
        QVERIFY(lines.contains(QStringLiteral("         重现期 P = 5年       ") +
                               QStringLiteral("      降雨历时 t = 5分钟")));
        QVERIFY(lines.contains(QStringLiteral("      汇水面积 F = 500m2      ") +
                               QStringLiteral("综合径流系数ψ = 1 ")));
        // 145 px: 25 columns.
        QVERIFY(lines.contains(
            QStringLiteral("  最小管径 = De160       排水能力 = 26.13(L/s)    流速 = 1.3(m/s)")));
    }

    // Picks the material by position and leaves P, t and ψ unset, so the result shows both how an
    // index resolves to a name and which defaults mode 3 fills in.
    void json()
    {
        const Output o =
            run({QStringLiteral("--province"), QStringLiteral("测试省"), QStringLiteral("--city"),
                 QStringLiteral("平城"), QStringLiteral("--material-index"), QStringLiteral("1"),
                 QStringLiteral("--mode"), QStringLiteral("3"), QStringLiteral("--F"), QStringLiteral("800"),
                 QStringLiteral("--json")});
        QCOMPARE(o.code, 0);
        QJsonParseError error;
        // On malformed text fromJson gives a null document and object() an empty object, so this
        // line is harmless by itself; the parse error is compared before any value is read.
        const QJsonObject j = QJsonDocument::fromJson(o.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject inputs = j.value(QStringLiteral("inputs")).toObject();
        QCOMPARE(inputs.value(QStringLiteral("P")).toString(), QStringLiteral("3")); // mode 3's default
        // Mode 3 brings its own default: 20 here, against the 5 minutes in the report of the first
        // test. The inputs are JSON strings, whereas the AllData values below are numbers;
        // toString() on a number would give an empty text and fail.
        QCOMPARE(inputs.value(QStringLiteral("t")).toString(), QStringLiteral("20"));
        QCOMPARE(inputs.value(QStringLiteral("F")).toString(), QStringLiteral("800"));
        QCOMPARE(inputs.value(QStringLiteral("material")).toString(), QStringLiteral("测试塑料管"));
        const QJsonObject d = j.value(QStringLiteral("AllData")).toObject();
        QCOMPARE(d.value(QStringLiteral("A_重现期")).toDouble(), 3.0);
        QCOMPARE(d.value(QStringLiteral("A_综合径流系数")).toDouble(), 0.65);
        QCOMPARE(d.value(QStringLiteral("City")).toString(), QStringLiteral("平城"));
        QVERIFY(d.contains(QStringLiteral("A_横管状态")));
        QVERIFY(!d.contains(QStringLiteral("A_立管管径"))); // no riser in mode 3
        QVERIFY(!d.contains(QStringLiteral("A_悬吊管坡度")));
        QCOMPARE(j.value(QStringLiteral("formula")).toString(),
                 QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"));
        // The report embedded in JSON keeps CRLF line ends, while the plain-text run above must
        // contain no carriage return at all.
        QVERIFY(j.value(QStringLiteral("report"))
                    .toString()
                    .contains(QStringLiteral("\r\n[管道计算(充满度1.0)]\r\n")));
    }

    // Rows for exitCodes(), which Qt Test pairs with this function by the _data suffix. The
    // expected codes are 0 for success, 1 for a choice that cannot be met, 2 for a bad value, 3
    // for a missing catalogue file and 6 when no formula applies.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Start of stdout. An empty text in this column or the next is stricter than a prefix:
        // that stream must then be empty.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // start of stderr
        // Valid on its own, so in the rows that extend it the appended option is what causes the
        // failure.
        const QStringList city = {"--province", "测试省", "--city", "平城", "--material", "测试塑料管"};
        QTest::newRow("P 0") << (city + QStringList{"--P", "0"}) << 2 << QStringLiteral("")
                             << QStringLiteral("出错：[重现期P]数值有误，请检查！\n");
        QTest::newRow("t abc, mode 3")
            << (city + QStringList{"--t", "abc", "--mode", "3"}) << 2 << QStringLiteral("")
            << QStringLiteral("出错：[降雨历时t(分钟)：]数值有误，请检查！\n");
        // Values that give no design case are input faults, never sized.
        QTest::newRow("P 0.01: intensity not above zero")
            << (city + QStringList{"--P", "0.01"}) << 2 << QStringLiteral("")
            << QStringLiteral("出错：[重现期P]数值过小，暴雨强度计算结果不大于0\n");
        // 1e308 still fits a finite double, so this row needs more than a number that parses: the
        // field's own limit has to refuse it.
        QTest::newRow("P 1e308") << (city + QStringList{"--P", "1e308"}) << 2 << QStringLiteral("")
                                 << QStringLiteral("出错：[重现期P]数值有误，请检查！\n");
        QTest::newRow("t -5") << (city + QStringList{"--t", "-5"}) << 2 << QStringLiteral("")
                              << QStringLiteral("出错：[降雨历时t(分钟)：]数值有误，请检查！\n");
        // 14 days × 1440 minutes = 20160.
        QTest::newRow("t a fortnight") << (city + QStringList{"--t", "20160"}) << 2 << QStringLiteral("")
                                       << QStringLiteral("出错：[降雨历时t(分钟)：]数值有误，请检查！\n");
        QTest::newRow("slope 0") << (city + QStringList{"--slope", "0"}) << 2 << QStringLiteral("")
                                 << QStringLiteral("出错：[排出管坡度(‰)：]数值有误，请检查！\n");
        // The same option is reported under another label in mode 3 than in the row above, so the
        // message follows the mode.
        QTest::newRow("slope -3, mode 3")
            << (city + QStringList{"--slope", "-3", "--mode", "3"}) << 2 << QStringLiteral("")
            << QStringLiteral("出错：[管道坡度(‰)]数值有误");
        QTest::newRow("hang-slope 0, mode 2")
            << (city + QStringList{"--hang-slope", "0", "--mode", "2"}) << 2 << QStringLiteral("")
            << QStringLiteral("出错：[悬吊管坡度]数值有误，请检查！\n");
        QTest::newRow("F -100") << (city + QStringList{"--F", "-100"}) << 2 << QStringLiteral("")
                                << QStringLiteral("出错：[汇水面积F]数值有误，请检查！\n");
        QTest::newRow("F 0") << (city + QStringList{"--F", "0"}) << 2 << QStringLiteral("")
                             << QStringLiteral("出错：[汇水面积F]数值有误，请检查！\n");
        QTest::newRow("psi -0.5") << (city + QStringList{"--psi", "-0.5"}) << 2 << QStringLiteral("")
                                  << QStringLiteral("出错：[综合径流系数ψ]数值有误，请检查！\n");
        QTest::newRow("k 0") << (city + QStringList{"--k", "0"}) << 2 << QStringLiteral("")
                             << QStringLiteral("出错：[流量校正系数k]数值有误，请检查！\n");
        QTest::newRow("pipes 0") << (city + QStringList{"--pipes", "0"}) << 2 << QStringLiteral("")
                                 << QStringLiteral("出错：[管道数量]数值有误，请检查！\n");
        // A number above zero is not enough here; the count must be whole.
        QTest::newRow("pipes 2.5") << (city + QStringList{"--pipes", "2.5"}) << 2 << QStringLiteral("")
                                   << QStringLiteral("出错：[管道数量]数值有误，请检查！\n");
        // P stays at its default, 5 in the first report, which meets P >2; t = 130 breaks t ≤120.
        // The explanation is expected on stdout with stderr empty, unlike the input faults above.
        QTest::newRow("no formula") << QStringList{"--province", "测试省", "--city",     "双条件城",
                                                   "--t",        "130",    "--material", "测试塑料管"}
                                    << 6
                                    << QStringLiteral(
                                           "没有对应的公式\n本城市公式适用范围：P >2年，t ≤120分钟\n")
                                    << QStringLiteral("");
        // The built-in catalogue: 广州's zone states its P and t ranges.
        const QString builtIn = QStringLiteral(RL_BINARY_DIR "/catalogue/STORM");
        // t = 3000 gets past the input check, unlike 20160 above, and then exceeds the 1440
        // minutes of the zone's formula: code 6 rather than 2.
        QTest::newRow("no formula, built-in")
            << QStringList{"--catalogue",      builtIn, "--province", "广东",   "--city",
                           "广州（中心城区）", "--t",   "3000",       "--mode", "3"}
            << 6 << QStringLiteral("没有对应的公式\n本城市公式适用范围：P 1–100年，t ≤1440分钟\n")
            << QStringLiteral("");
        QTest::newRow("unknown city") << QStringList{"--province", "测试省", "--city", "无此城"} << 1
                                      << QStringLiteral("") << QStringLiteral("出错：");
        QTest::newRow("unknown material")
            << QStringList{"--province", "测试省", "--city", "平城", "--material", "铜管"} << 1
            << QStringLiteral("") << QStringLiteral("出错：");
        // No material option is passed, so the default choice applies, and with the fixture
        // catalogue that ends in code 1.
        QTest::newRow("8th material of 2")
            << QStringList{"--province", "测试省", "--city", "平城", "--mode", "3"} << 1 << QStringLiteral("")
            << QStringLiteral("出错：");
        // 4 is a well-formed number that matches no entry, hence code 1; the "formula 0" row below
        // is refused as an option value, hence 2.
        QTest::newRow("formula 4 of 3")
            << (city + QStringList{"--formula", "4"}) << 1 << QStringLiteral("") << QStringLiteral("出错：");
        QTest::newRow("mode 4") << (city + QStringList{"--mode", "4"}) << 2 << QStringLiteral("")
                                << QStringLiteral("--mode");
        // run() still appends the catalogue and user file, so help has to win over other options.
        QTest::newRow("help") << QStringList{"--help"} << 0 << QStringLiteral("用法：rainledger-cli calc")
                              << QStringLiteral("");
        QTest::newRow("formula 0") << (city + QStringList{"--formula", "0"}) << 2 << QStringLiteral("")
                                   << QStringLiteral("--formula");
        // Said of the field, not of the formula text the value would be put into.
        QTest::newRow("P 1e-320") << (city + QStringList{"--P", "1e-320"}) << 2 << QStringLiteral("")
                                  << QStringLiteral("出错：[重现期P]数值有误，请检查！\n");
        // The list already holds --catalogue, so run() does not add the fixture and the missing
        // path is the one that gets opened.
        QTest::newRow("missing catalogue") << (city + QStringList{"--catalogue", "/no/such/file.db"}) << 3
                                           << QStringLiteral("") << QStringLiteral("出错：找不到数据库文件");
    }

    void exitCodes()
    {
        // The names must match the columns declared in exitCodes_data(). This body runs once for
        // each row.
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Output o = run(args);
        QCOMPARE(o.code, code);
        // (A null text starts with no non-null empty text: test emptiness apart.)
        QVERIFY2(out.isEmpty() ? o.out.isEmpty() : o.out.startsWith(out), qPrintable(o.out));
        QVERIFY2(err.isEmpty() ? o.err.isEmpty() : o.err.startsWith(err), qPrintable(o.err));
    }

    // 常州's formula states T≤180: t = 300 is computed, and the report ends saying so.
    void rangeWarningOnTheBuiltInCatalogue()
    {
        // No material is given, and with this catalogue the mode 3 default works, unlike in the
        // "8th material of 2" row.
        const Output o = run({QStringLiteral("--catalogue"), QStringLiteral(RL_BINARY_DIR "/catalogue/STORM"),
                              QStringLiteral("--province"), QStringLiteral("江苏"), QStringLiteral("--city"),
                              QStringLiteral("常州"), QStringLiteral("--t"), QStringLiteral("300"),
                              QStringLiteral("--mode"), QStringLiteral("3")});
        QCOMPARE(o.code, 0);
        // The warning ends the calculation; only the design checks' block may follow it.
        const QString warning = QStringLiteral("\n\n注意：t=300分钟超出公式适用范围(T≤180)\n");
        const qsizetype at = o.out.indexOf(warning);
        // Must come before mid(): with at = -1 the remainder would be cut from an arbitrary place.
        QVERIFY2(at >= 0, qPrintable(o.out));
        const QString rest = o.out.mid(at + warning.size());
        QVERIFY2(rest.isEmpty() || rest.startsWith(QStringLiteral("\n[设计校核]")), qPrintable(rest));
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEngineCli)
#include "test_engine_cli.moc"
