// rainledger-cli formulas-export and formulas-import as a script sees them: the CSV on stdout,
// the rows imported and refused, what --dry-run leaves alone, and the exit codes.
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using Run = ProgramRun;

// Drives the command-line program through formula export and import, checking stdout, stderr, exit
// codes and what is left in the user file. In the first test one CSV is exported from one file,
// given an extra bad row, tried dry, imported into a second file and imported again, so its steps
// depend on their order. The test functions share one temporary directory but use different file
// names in it.
class TestCliFormulas : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

  private Q_SLOTS:
    void exportThenImport()
    {
        const QString mine = m_dir.filePath(QStringLiteral("mine.txt"));
        const QString theirs = m_dir.filePath(QStringLiteral("theirs.txt"));
        const QString csv = m_dir.filePath(QStringLiteral("out.csv"));
        WriteAll(mine, GbkLines({"// 注", "50001|广东|广州|4369|2011|0.811||8|0.711",
                                 "50002|广东|韶关|8754|9.6||5.2|12|0.7"}));

        const Run ex = RunCli({"formulas-export", "--user-file", mine});
        QCOMPARE(ex.code, 0);
        QCOMPARE(ex.raw,
                 QByteArray("\xEF\xBB\xBF") +
                     QStringLiteral(
                         "省份,城市,强度单位,公式样式,对数,系数a1,系数c,系数a1c,系数b,指数n,出处,备注\r\n"
                         "广东,广州,L/s.ha,样式一,lg,2011,0.811,,8,0.711,,\r\n"
                         "广东,韶关,mm/h,样式二,ln,9.6,,5.2,12,0.7,,\r\n")
                         .toUtf8());
        WriteAll(csv, ex.raw + "广东,深圳,mm/h,样式二,ln,9.6,,5.2,12,,,\r\n");

        WriteAll(theirs, GbkLines({"50001|湖南|长沙|4369|3920|0.68||17|0.86"}));
        const Run dry = RunCli({"formulas-import", csv, "--dry-run", "--user-file", theirs});
        QCOMPARE(dry.code, 1);
        // The fourth column fits P=2 and t=10 in L/(s·ha): 2011(1+0.811 lg 2)/18^0.711 = 320.47,
        // and (9.6+5.2 ln 2)/22^0.7 = 1.517 mm/h, which divided by 0.36 is 4.21. The last column
        // is "-" because a dry run assigns no number.
        QCOMPARE(dry.raw, QByteArray("2\t广东\t广州\t320.47\t-\n3\t广东\t韶关\t4.21\t-\n"));
        QVERIFY2(dry.err.startsWith(QStringLiteral("第4行：[n]为空\n")), qPrintable(dry.err));
        QCOMPARE(ReadAll(theirs), GbkLines({"50001|湖南|长沙|4369|3920|0.68||17|0.86"}));

        const Run in = RunCli({"formulas-import", csv, "--user-file", theirs});
        QCOMPARE(in.code, 1);
        QCOMPARE(in.raw, QByteArray("2\t广东\t广州\t320.47\t50002\n3\t广东\t韶关\t4.21\t50003\n"));
        // Imported rows are numbered on from the 50001 already in this file; the CSV has no number
        // column, so those of mine.txt are not carried over.
        const QByteArray after =
            GbkLines({"50001|湖南|长沙|4369|3920|0.68||17|0.86", "50002|广东|广州|4369|2011|0.811||8|0.711",
                      "50003|广东|韶关|8754|9.6||5.2|12|0.7"});
        QCOMPARE(ReadAll(theirs), after);

        const Run again = RunCli({"formulas-import", csv, "--user-file", theirs});
        QCOMPARE(again.code, 1);
        QVERIFY(again.raw.isEmpty());
        QVERIFY(again.err.contains(QStringLiteral("第2行：与已有的公式相同，不再导入")));
        QCOMPARE(ReadAll(theirs), after);

        // Another installation's file imports the same way.
        const Run fromFile = RunCli({"formulas-import", mine, "--dry-run", "--user-file", theirs});
        // mine.txt holds the two formulas that theirs.txt gained above, so both are refused as
        // duplicates.
        QCOMPARE(fromFile.code, 1);
        QVERIFY(fromFile.raw.isEmpty());
    }

    // Control characters never reach the terminal from a stored formula, and an imported text
    // that holds one is refused with its line.
    void controlCharacters()
    {
        const QString stored = m_dir.filePath(QStringLiteral("controls.txt"));
        // The literal is split after \x07 because a hex escape takes in every hex digit that
        // follows, and B is one.
        WriteAll(stored, GbkLines({"// 出处：A\x07"
                                   "B",
                                   "50001|广东|广\x1b[2J州|4369|2011|0.811||8|0.711"}));
        const Run ex = RunCli({"formulas-export", "--user-file", stored});
        QCOMPARE(ex.code, 0);
        for (char c : {'\x1b', '\x07'})
            QVERIFY(!ex.raw.contains(c));
        QVERIFY2(ex.out.contains(QStringLiteral("广\uFFFD[2J州")) &&
                     ex.out.contains(QStringLiteral("A\uFFFDB")),
                 qPrintable(ex.out));

        const QString csv = m_dir.filePath(QStringLiteral("controls.csv"));
        WriteAll(csv, QStringLiteral(
                          "省份,城市,强度单位,公式样式,对数,系数a1,系数c,系数a1c,系数b,指数n,出处,备注\r\n"
                          "广东,广州,L/s.ha,样式一,lg,2011,0.811,,8,0.711,,\r\n"
                          "广东,佛山,L/s.ha,样式一,lg,2011,0.811,,8,0.711,x\x1b]0;t\x07,\r\n"
                          "广东,\"韶\x9b"
                          "31m关\",mm/h,样式二,ln,9.6,,5.2,12,0.7,,\r\n")
                          .toUtf8());
        const Run in = RunCli(
            {"formulas-import", csv, "--dry-run", "--user-file", m_dir.filePath(QStringLiteral("none.txt"))});
        QCOMPARE(in.code, 1);
        QCOMPARE(in.raw, QByteArray("2\t广东\t广州\t320.47\t-\n"));
        QVERIFY2(in.err.contains(QStringLiteral("第3行：[出处]含有控制字符 U+001B，不导入\n")) &&
                     in.err.contains(QStringLiteral("第4行：[城市]含有控制字符 U+009B，不导入\n")),
                 qPrintable(in.err));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Misuse of the command line gives 2, a file that cannot be found 5.
        QTest::newRow("no file") << QStringList{"formulas-import"} << 2;
        QTest::newRow("unknown option") << QStringList{"formulas-export", "--out", "x"} << 2;
        QTest::newRow("missing file") << QStringList{"formulas-import", "/nonexistent/x.csv"} << 5;
        QTest::newRow("help") << QStringList{"formulas-import", "--help"} << 0;
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QCOMPARE(RunCli(args).code, code);
    }
};

QTEST_GUILESS_MAIN(TestCliFormulas)
#include "test_cli_formulas.moc"
