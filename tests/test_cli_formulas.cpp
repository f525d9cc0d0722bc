// rainledger-cli formulas-export and formulas-import as a script sees them: the CSV on stdout,
// the rows imported and refused, what --dry-run leaves alone, and the exit codes.
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using Run = ProgramRun;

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
        QCOMPARE(dry.raw, QByteArray("2\t广东\t广州\t320.47\t-\n3\t广东\t韶关\t4.21\t-\n"));
        QVERIFY2(dry.err.startsWith(QStringLiteral("第4行：[n]为空\n")), qPrintable(dry.err));
        QCOMPARE(ReadAll(theirs), GbkLines({"50001|湖南|长沙|4369|3920|0.68||17|0.86"}));

        const Run in = RunCli({"formulas-import", csv, "--user-file", theirs});
        QCOMPARE(in.code, 1);
        QCOMPARE(in.raw, QByteArray("2\t广东\t广州\t320.47\t50002\n3\t广东\t韶关\t4.21\t50003\n"));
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
        QCOMPARE(fromFile.code, 1);
        QVERIFY(fromFile.raw.isEmpty());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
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
