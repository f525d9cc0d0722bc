// rainledger-cli batch on the engine's fixture catalogue: one result a request line in order,
// failed lines answered with their exit code while the batch goes on, and every result the same
// as the command run on its own.
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the batch command of rainledger-cli as a child process and reads what a script would read:
// the exit code, stderr and one JSON object a line on stdout. Most slots build request lines, pass
// them through run(), which adds the fixture catalogue to every call, and take the answers apart
// with resultLines(). sheetLinesAndAnswersAsTheyCome() drives a QProcess of its own, because it
// must write and read by turns. The slots share only the directory m_dir and use different file
// names in it, so they need no order among themselves.
class TestCliBatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    using Output = ProgramRun;

    // The path given as user file is one no test here writes, so no formulas of a user join those
    // of the fixture catalogue.
    QStringList catalogueArgs() const
    {
        return {QStringLiteral("--catalogue"), kEngineDb, QStringLiteral("--user-file"),
                m_dir.filePath(QStringLiteral("none.txt"))};
    }

    // Single commands and batches both go through here and so see the same catalogue, without
    // which their answers could not be compared. The options are added after args, so args must
    // begin with the command and already hold its positional arguments.
    Output run(const QStringList &args, const QByteArray &input = {})
    {
        return RunCli(args + catalogueArgs(), {.input = input});
    }

    // One bad line empties the whole list instead of being left out. The caller's size check then
    // fails at once; dropping the line would move the later results up one place and compare them
    // with the wrong requests.
    static QList<QJsonObject> resultLines(const QByteArray &out)
    {
        QList<QJsonObject> results;
        // Output that ends in a line feed leaves an empty piece after the split, which is no
        // result and is skipped.
        for (const QByteArray &line : out.split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError e;
            const QJsonDocument d = QJsonDocument::fromJson(line, &e);
            if (e.error != QJsonParseError::NoError || !d.isObject())
                return {}; // every line must be one JSON object
            results << d.object();
        }
        return results;
    }

    // The compact form holds no line breaks, and those inside strings are escaped, so an object
    // stays on one line. The request lines need that, since a line end closes a request.
    static QByteArray jsonLine(const QJsonObject &o)
    {
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

  private Q_SLOTS:
    void mixedLinesKeepOrderAndExitCodes()
    {
        const QByteArray input =
            R"({"command":"calc","id":1,"province":"测试省","city":"平城","mode":3,"F":800,"material-index":1}
not json
[1,2]

{"command":"calc","id":"P0","province":"测试省","city":"平城","P":0,"material-index":1}
{"command":"calc","id":3,"province":"测试省","city":"无此城","material-index":1}
{"command":"calc","id":4,"province":"测试省","city":"查表无公式城","P":3,"t":10,"material-index":1}
{"command":"detail","id":5,"province":"测试省","city":"平城","material-index":1,"rows":[[30,0.05,3,0.65,null,null],[40,0.05,3,0.65,"",5]]}
{"command":"detail","id":6,"province":"测试省","city":"平城","material-index":1,"rows":[[30,50,3,0.9]]}
{"command":"calc","id":7,"province":"测试省","city":"平城","catalogue":"other.db"}
{"command":"pipe","id":8}
{"command":"detail","id":9,"province":"测试省","city":"平城","material-index":1,"rows":[[30,"a lot",3,0.65]]}
{"command":"detail","id":10,"province":"测试省","city":"平城","material-index":1,"rows":[[30,1]]}
{"command":"calc","id":11,"province":"测试省","city":"平城","inner":"yes"}
{"command":"calc","id":[12],"province":"测试省","city":"平城","material-index":1,"mode":2})";
        const Output o = run({QStringLiteral("batch"), QStringLiteral("-")}, input);
        QCOMPARE(o.code, 1); // some requests failed
        QCOMPARE(o.err.trimmed(), QStringLiteral("出错：14个请求中有11个未完成"));
        const QList<QJsonObject> r = resultLines(o.raw);
        QCOMPARE(r.size(), 14); // the blank line gives nothing

        struct Expect {
            // A null here asks for an explicit null in the result: value() gives undefined for a
            // missing key, and undefined does not equal null.
            QJsonValue id;
            // The line is compared for failed requests only. A successful answer has no such key,
            // as the whole-object comparison in sameAsSeparateRuns() shows, so the numbers in
            // those rows just help the reader.
            int line, exit;
            QString error; // start of the message; empty: none
        };
        const QList<Expect> expected = {
            {1, 1, 0, {}},
            {QJsonValue(), 2, 2, QStringLiteral("第2行不是JSON")},
            {QJsonValue(), 3, 2, QStringLiteral("第3行不是JSON对象")},
            {QStringLiteral("P0"), 5, 2, QStringLiteral("出错：[重现期P]数值有误，请检查！")},
            {3, 6, 1, QStringLiteral("出错：测试省没有市/地“无此城”")},
            {4, 7, 6, QStringLiteral("没有对应的公式")},
            {5, 8, 0, {}},
            {6, 9, 7, QStringLiteral("管段\"1-2\"流量超出了所选管材的管径上限")},
            {7, 10, 2, QStringLiteral("请求不能指定 \"catalogue\"")},
            {8, 11, 2, QStringLiteral("未知的命令：pipe")},
            {9, 12, 1, QStringLiteral("出错：第2行：[汇水面积]数值有误")}, // the CSV line and field
            {10, 13, 2, QStringLiteral("\"rows\" 的第1段应有4至7项")},
            {11, 14, 2, QStringLiteral("选项 --inner 不带值")},
            {QJsonArray{12}, 15, 0, {}},
        };
        // Indexing r is in range because its size was compared with 14 above, the length of this
        // list; a failed QCOMPARE leaves the function.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const Expect &e = expected.at(i);
            const QJsonObject &res = r.at(i);
            const QByteArray where = "result " + QByteArray::number(i + 1) + ": " + jsonLine(res).left(300);
            QVERIFY2(res.value(QStringLiteral("id")) == e.id, where);
            // The fallback of -1 keeps a missing exit code from reading as 0, which would pass for
            // success.
            QVERIFY2(res.value(QStringLiteral("exit")).toInt(-1) == e.exit, where);
            if (e.error.isEmpty()) {
                QVERIFY2(!res.contains(QStringLiteral("error")), where);
            } else {
                QVERIFY2(res.value(QStringLiteral("error")).toString().startsWith(e.error), where);
                QVERIFY2(res.value(QStringLiteral("line")).toInt() == e.line, where);
            }
        }
        // The results of good lines are the commands' --json objects.
        QVERIFY(r.at(0).value(QStringLiteral("report")).toString().startsWith(QStringLiteral("计算过程：")));
        // Index 6 is the request with id 5. Its first row has null for material and slope, its
        // second an empty material and slope 5, so both ways of leaving a field out are covered.
        QCOMPARE(r.at(6).value(QStringLiteral("rows")).toArray().size(), 2);
        QCOMPARE(r.at(6).value(QStringLiteral("rows")).toArray().at(1).toArray().at(15).toString(),
                 QStringLiteral("5.0")); // the slope given, the first row the default 3.0
        QCOMPARE(r.at(6).value(QStringLiteral("rows")).toArray().at(0).toArray().at(15).toString(),
                 QStringLiteral("3.0"));
        // A segment too big still gives the table the calculation left.
        QCOMPARE(r.at(7).value(QStringLiteral("rows")).toArray().size(), 1);
    }

    // Every request answered exactly as the command answers it alone: the engine kept between
    // lines carries nothing from one request into the next.
    void sameAsSeparateRuns()
    {
        // The same three segments exist twice: in this file for the detail command run alone, and
        // as JSON rows for the batch. A change to one must be made to the other, or the comparison
        // at the end fails for detail.
        const QString csvPath = m_dir.filePath(QStringLiteral("line.csv"));
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n"
                  "50,0.02,2,0.6,,\n"
                  "80,0.03,2,0.7,测试铸铁管,4\n"
                  "60,0.01,2,0.5,,2.5\n");
        csv.close();
        struct Request {
            QString command;
            QJsonObject options;
            QJsonArray rows; // detail: the rows of line.csv
        };
        // The empty fields of the CSV appear here as null in the first row and as an empty string
        // in the third; both must count as not given.
        const QJsonArray rows{QJsonArray{50, 0.02, 2, 0.6, QJsonValue(), QJsonValue()},
                              QJsonArray{80, 0.03, 2, 0.7, QStringLiteral("测试铸铁管"), 4},
                              QJsonArray{60, 0.01, 2, 0.5, QStringLiteral(""), 2.5}};
        const QJsonObject plain{{"province", "测试省"}, {"city", "平城"}, {"material-index", 1}};
        // Each object starts as a copy of plain, so the inserts below leave plain and the other
        // copies as they are.
        QJsonObject mode3 = plain, interp = plain, table = plain, riser = plain, detail = plain;
        mode3.insert("mode", 3);
        mode3.insert("P", 2);
        mode3.insert("t", 15);
        mode3.insert("F", 6000);
        mode3.insert("psi", 0.55);
        mode3.insert("inner", true);
        interp.insert("city", "插值城");
        interp.insert("P", 3);
        interp.insert("mode", 2);
        table.insert("city", "查表城");
        table.insert("P", 5);
        table.insert("t", 10);
        riser.insert("formula", 2);
        riser.insert("F", 1200);
        riser.insert("k", 1.5);
        detail.insert("t1", 12);
        detail.insert("slope", 3);
        // Copied after P and mode were set, so it keeps mode 2; insert() replaces the P of 3 by 5.
        QJsonObject interp5 = interp;
        interp5.insert("P", 5);
        // Lines after one of the same city take its selection as kept: the same answers.
        const QList<Request> requests = {
            {"calc", mode3, {}}, {"calc", interp, {}}, {"calc", interp5, {}}, {"detail", detail, rows},
            {"calc", table, {}}, {"calc", riser, {}},  {"calc", mode3, {}},   {"detail", detail, rows}};
        QByteArray input;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            // A copy takes the command, id and rows, because the second loop turns every key of
            // the original options into a command-line option.
            QJsonObject line = requests.at(i).options;
            line.insert("command", requests.at(i).command);
            line.insert("id", int(i));
            if (requests.at(i).command == QLatin1String("detail"))
                line.insert("rows", requests.at(i).rows);
            input += jsonLine(line) + '\n';
        }
        // Without a file name or "-", batch reads standard input as well.
        const Output batch = run({QStringLiteral("batch")}, input);
        QVERIFY2(batch.code == 0, batch.raw.left(2000));
        QVERIFY(batch.err.isEmpty());
        const QList<QJsonObject> results = resultLines(batch.raw);
        QCOMPARE(results.size(), requests.size());

        for (qsizetype i = 0; i < requests.size(); ++i) {
            const Request &req = requests.at(i);
            QStringList args{req.command, QStringLiteral("--json")};
            // Keys become option names. A true boolean is a flag without value, so inner gives
            // "--inner", while 0.55 under psi gives "--psi 0.55".
            for (auto it = req.options.begin(); it != req.options.end(); ++it) {
                if (it.value().isBool())
                    args << QStringLiteral("--") + it.key();
                else
                    args << QStringLiteral("--") + it.key() << it.value().toVariant().toString();
            }
            if (req.command == QLatin1String("detail"))
                args << csvPath;
            const Output alone = run(args);
            QCOMPARE(alone.code, 0);
            QJsonObject expected = QJsonDocument::fromJson(alone.raw).object();
            QVERIFY(!expected.isEmpty());
            // The batch answer is the object of the single command plus these two keys. Adding
            // them allows one comparison of whole objects, so a key too many in the batch answer
            // fails as well as a missing one.
            expected.insert("id", int(i));
            expected.insert("exit", 0);
            QVERIFY2(results.at(i) == expected,
                     "request " + QByteArray::number(i) + ": " + jsonLine(results.at(i)).left(400));
        }
    }

    // A pipe count is a whole number of pipes, in a batch as on the command line.
    void pipeCountIsWhole()
    {
        const QByteArray input =
            R"({"command":"calc","id":"n2.5","province":"测试省","city":"平城","pipes":2.5,"material-index":1}
{"command":"calc","id":"n0","province":"测试省","city":"平城","pipes":"0","material-index":1}
{"command":"calc","id":"n2","province":"测试省","city":"平城","pipes":2,"material-index":1})";
        const QList<QJsonObject> r =
            resultLines(run({QStringLiteral("batch"), QStringLiteral("-")}, input).raw);
        QCOMPARE(r.size(), 3);
        for (int i : {0, 1}) {
            QCOMPARE(r.at(i).value(QStringLiteral("exit")).toInt(-1), 2);
            QCOMPARE(r.at(i).value(QStringLiteral("error")).toString(),
                     QStringLiteral("出错：[管道数量]数值有误，请检查！"));
        }
        QCOMPARE(r.at(2).value(QStringLiteral("exit")).toInt(-1), 0);
        QCOMPARE(r.at(2).value(QStringLiteral("inputs")).toObject().value(QStringLiteral("pipes")).toString(),
                 QStringLiteral("2"));
    }

    // The requests have no command, so each of them fails, and a failed answer is what carries the
    // line number these rows check.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("answers"); // "id@line" per answer, "NUL@line" for a NUL line
        const QStringList three{"1@1", "2@2", "3@3"};
        QTest::newRow("LF") << QByteArray("{\"id\":1}\n{\"id\":2}\n{\"id\":3}\n") << three;
        QTest::newRow("CR LF, last line without end")
            << QByteArray("{\"id\":1}\r\n{\"id\":2}\r\n{\"id\":3}") << three;
        QTest::newRow("CR only") << QByteArray("{\"id\":1}\r{\"id\":2}\r{\"id\":3}\r") << three;
        QTest::newRow("mixed, blank lines counted")
            << QByteArray("{\"id\":1}\r\r\n{\"id\":2}\n\r{\"id\":3}") << QStringList{"1@1", "2@3", "3@5"};
        // The length of 30 must be given, since a QByteArray made from a bare literal stops at the
        // first NUL. An octal escape takes three digits at most, so \0002 is a NUL followed by the
        // digit 2.
        QTest::newRow("NUL bytes") << QByteArray("{\"id\":1}\n{\"id\":\0002}\n\0\n{\"id\":3}\n", 30)
                                   << QStringList{"1@1", "NUL@2", "NUL@3", "3@4"};
    }
    // One line reader for files and pipes: every line answered once, in order, with its number.
    void lineEnds()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, answers);
        const QString path = m_dir.filePath(QStringLiteral("ends.jsonl"));
        WriteAll(path, input);
        // The same bytes go in through the pipe and then as a file. For the file the piped input
        // stays empty, so the answers can only come from the path.
        for (const QString &source : {QStringLiteral("-"), path}) {
            const Output o = run({QStringLiteral("batch"), source}, source == path ? QByteArray() : input);
            QCOMPARE(o.code, 1);
            QStringList got;
            for (const QJsonObject &r : resultLines(o.raw)) {
                const QString error = r.value(QStringLiteral("error")).toString();
                const QString line = QString::number(r.value(QStringLiteral("line")).toInt());
                if (error.contains(QStringLiteral("NUL"))) {
                    QCOMPARE(error, QStringLiteral("第%1行含有 NUL 字符").arg(line));
                    got << QStringLiteral("NUL@") + line;
                } else {
                    got << QString::number(r.value(QStringLiteral("id")).toInt()) + QLatin1Char('@') + line;
                }
            }
            QCOMPARE(got, answers);
        }
    }

    // A request that draws a calculation sheet is answered like any other, with no display and no
    // platform chosen, and the lines after it too; the segments' scratch CSV is gone afterwards.
    // Through a pipe each answer comes before the next request is written.
    void sheetLinesAndAnswersAsTheyCome()
    {
        // A directory of its own as TMPDIR keeps the leftovers of other programs out of the check
        // at the end.
        QTemporaryDir tmp;
        const QString calcPdf = m_dir.filePath(QStringLiteral("batch-calc.pdf"));
        const QString detailPdf = m_dir.filePath(QStringLiteral("batch-detail.pdf"));
        const QByteArray place =
            QStringLiteral("\"province\":\"测试省\",\"city\":\"平城\",\"material-index\":1").toUtf8();
        const QList<QByteArray> requests{"{\"command\":\"calc\",\"id\":1,\"mode\":3,\"F\":800," + place +
                                             ",\"pdf\":\"" + calcPdf.toUtf8() + "\"}\n",
                                         "{\"command\":\"detail\",\"id\":2,\"rows\":[[30,0.05,3,0.65]]," +
                                             place + ",\"pdf\":\"" + detailPdf.toUtf8() + "\"}\n",
                                         "{\"command\":\"calc\",\"id\":3," + place + "}\n"};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kCli, QStringList{QStringLiteral("batch"), QStringLiteral("-")} + catalogueArgs());
        QVERIFY(p.waitForStarted());
        QByteArray out;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            p.write(requests.at(i));
            // Reads until the answer to request i is complete, for i = 0 until one line feed has
            // come. The write channel is still open, so a batch that held its answers until the
            // end of input would run into the 20 second limit and fail the count below.
            while (out.count('\n') <= i && p.waitForReadyRead(20000))
                out += p.readAllStandardOutput();
            QVERIFY2(out.count('\n') == i + 1, out.right(300).constData());
        }
        // Closing the channel is the end of input that lets the batch finish; waiting first would
        // only time out.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        out += p.readAllStandardOutput();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QList<QJsonObject> r = resultLines(out);
        QCOMPARE(r.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.at(i).value(QStringLiteral("id")).toInt(), i + 1);
            QCOMPARE(r.at(i).value(QStringLiteral("exit")).toInt(-1), 0);
        }
        for (const QString &pdf : {calcPdf, detailPdf})
            QVERIFY2(ReadAll(pdf).startsWith("%PDF-"), qPrintable(pdf));
        // The lookup includes hidden entries and directories, so a scratch file of this name
        // pattern cannot be overlooked.
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("tmpRL*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // A file ending in CR LF gives one answer and no extra one for the line end. A file that
    // cannot be read is an error with code 1 and nothing on stdout, whereas two file names are
    // wrong usage with code 2.
    void fileAndUsage()
    {
        const QString path = m_dir.filePath(QStringLiteral("requests.jsonl"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The line end is an ordinary literal joined to the raw one, where \r\n would stay four
        // plain characters.
        f.write(R"({"command":"calc","id":"a","province":"测试省","city":"平城","material-index":1})"
                "\r\n");
        f.close();
        const Output o = run({QStringLiteral("batch"), path});
        QCOMPARE(o.code, 0);
        const QList<QJsonObject> r = resultLines(o.raw);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0).value(QStringLiteral("id")).toString(), QStringLiteral("a"));

        const Output missing =
            run({QStringLiteral("batch"), m_dir.filePath(QStringLiteral("nothing.jsonl"))});
        QCOMPARE(missing.code, 1);
        QVERIFY(missing.raw.isEmpty());
        QVERIFY(missing.err.startsWith(QStringLiteral("出错：无法读取文件")));
        QCOMPARE(run({QStringLiteral("batch"), path, path}).code, 2);
    }
};

// An application object without GUI is enough, since the sheets are drawn in the child process.
// The moc file included below carries the meta-object through which Qt Test finds the private
// slots.
QTEST_GUILESS_MAIN(TestCliBatch)
#include "test_cli_batch.moc"
