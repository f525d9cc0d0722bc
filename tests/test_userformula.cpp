// The user formula file: ids, add, modify, delete and the hidden-ids line, comments kept,
// encodings kept, refused texts and failed writes.
#include "catalogue/UserFormulaFile.h"
#include "common/Error.h"
#include "common/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// A file that cannot be opened reads as empty, so a comparison with expected content fails instead
// of stopping here.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Any earlier content is replaced. QVERIFY leaves only this helper when it fails, with a bare
// return, so the function has to be void; the calling test is marked as failed but runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The blanks around 0.811 are deliberate: the stored lines must show it trimmed. The field a1c is
// left empty, which gives the two bars in a row in 4369|2001|0.811||8|0.711.
UserFormulaRecord record(const QString &province, const QString &city,
                         const QString &a1 = QStringLiteral("2001"))
{
    UserFormulaRecord r;
    r.province = province;
    r.city = city;
    r.type = 4369;
    r.a1 = a1;
    r.c = QStringLiteral(" 0.811 ");
    r.b = QStringLiteral("8");
    r.n = QStringLiteral("0.711");
    return r;
}

} // namespace

// The tests hold two things side by side: the lines in memory and the bytes on disk. SetLines
// changes only the memory and Load reads the file, while Add, Modify, Delete and Unhide write the
// file when they change something. After a refused or failed change, both must be as before.
class TestUserFormula : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void nextId_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("expected"); // -n: fails at line n
        QTest::newRow("no lines") << QStringList{} << 50001;
        QTest::newRow("comments and blanks only") << QStringList{"// 50001|a", "", "  "} << 50001;
        // The first free number is taken, not the highest plus one: with 50001 and 50003 in use
        // the answer is 50002.
        QTest::newRow("gap") << QStringList{"50001|a|b|1|1|1||1|1", "50003|a|b|1|1|1||1|1"} << 50002;
        // In a line starting with 0 the numbers are hidden ids, so 50001 is still free here; 12
        // lies below the range of the user's own ids, which begins at 50001.
        QTest::newRow("catalogue ids and hidden ids do not count")
            << QStringList{"0|50001", "12|a|b|1|1|1||1|1"} << 50001;
        QTest::newRow("id with blanks") << QStringList{" 50001 |a|b|1|1|1||1|1"} << 50002;
        QTest::newRow("id not a whole number") << QStringList{"// x", "5000x|a|b|1|1|1||1|1"} << -2;
    }
    void nextId()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, expected);
        // The path need not exist, because NextId works on the lines in memory alone.
        UserFormulaFile file(QStringLiteral("/nonexistent/file.txt"));
        file.SetLines(lines);
        if (expected > 0) {
            QCOMPARE(file.NextId(), expected);
            return;
        }
        try {
            file.NextId();
            QFAIL("a non-numeric id was accepted");
        } catch (const RlError &e) {
            QCOMPARE(e.line(), -expected);
        }
    }

    // A record's source and note ride on the comment lines right above it: they are removed
    // with the record (a hand comment stays). Showing hidden ids again takes them off
    // the hidden-ids line; the line goes with its last id; ids not hidden change nothing.
    void recordCommentsAndUnhide_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("deleted");   // an id to delete, or empty
        QTest::addColumn<QStringList>("shown"); // ids to show again
        QTest::addColumn<QStringList>("expected");
        // Only the comments beginning with 出处 and 备注 belong to the record below them; the first
        // line is a hand comment and has to survive the deletion.
        const QStringList own = {"// 注", "// 出处：甲", "// 备注：乙", "50001|a|b|4369|1|2||3|4",
                                 "50002|a|c|4369|1|2||3|4"};
        QTest::newRow("delete takes source and note")
            << own << "50001" << QStringList{} << QStringList{"// 注", "50002|a|c|4369|1|2||3|4"};
        // The line above 50002 is another record and not a comment, so the deletion takes one line
        // and the first four remain, including the source and note of 50001.
        QTest::newRow("delete another keeps them") << own << "50002" << QStringList{} << own.mid(0, 4);
        QTest::newRow("show one of two")
            << QStringList{"0|3|2"} << QString() << QStringList{"2"} << QStringList{"0|3"};
        QTest::newRow("show the last") << QStringList{"// x", "0|3", "50001|a|b|4369|1|2||3|4"} << QString()
                                       << QStringList{"3"} << QStringList{"// x", "50001|a|b|4369|1|2||3|4"};
        QTest::newRow("not hidden") << QStringList{"0|3"} << QString() << QStringList{"4"}
                                    << QStringList{"0|3"};
    }
    void recordCommentsAndUnhide()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, deleted);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(UserFormulaFile::FileName());
        UserFormulaFile file(path);
        file.SetLines(lines);
        if (!deleted.isEmpty())
            file.Delete(deleted);
        // This runs in the deletion rows too, with an empty list, which must change nothing.
        file.Unhide(shown);
        QCOMPARE(file.Lines(), expected);
        // The file does not exist at the start, so finding it afterwards proves that a write took
        // place.
        QCOMPARE(QFile::exists(path), lines != expected); // written only when something changed
    }

    void addModifyDeleteKeepCommentsInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(UserFormulaFile::FileName());
        // The line ends are mixed on purpose, three CR LF and a bare LF. Both must be understood,
        // and the last one must not open a fifth line.
        writeBytes(path,
                   ToGbk(QStringLiteral("// 我的公式\r\n\r\n50001|广东|广州|4369|1|2||3|4\r\n  // 尾注\n")));
        UserFormulaFile file(path);
        file.Load();
        QCOMPARE(file.Lines().size(), 4);

        QCOMPARE(file.Add(record(QStringLiteral(" 河北 "), QStringLiteral("石家庄"))), 50002);
        // No line has id 5 yet, so this adds one at the end. The number is below the user's own
        // range and stands for a catalogue formula.
        file.Modify(5, record(QStringLiteral("北京"), QStringLiteral("北京"), QStringLiteral("1999")));
        // The old line is not replaced: the new version goes to the end, and the file then holds
        // id 50001 twice, at index 2 and index 6.
        file.Modify(50001, record(QStringLiteral("广东"), QStringLiteral("广州"), QStringLiteral("7")));
        const QStringList afterEdits = {"// 我的公式",
                                        "",
                                        "50001|广东|广州|4369|1|2||3|4",
                                        "  // 尾注",
                                        "50002|河北|石家庄|4369|2001|0.811||8|0.711",
                                        "5|北京|北京|4369|1999|0.811||8|0.711",
                                        "50001|广东|广州|4369|7|0.811||8|0.711"};
        QCOMPARE(file.Lines(), afterEdits);
        // GBK without BOM, CR LF after every line.
        QCOMPARE(readBytes(path), ToGbk(afterEdits.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

        // An own formula: every line of its id goes, no hidden id.
        file.Delete(QStringLiteral("50001"));
        QStringList expected = afterEdits;
        // The higher index goes first; removing index 2 before it would move the other line to
        // index 5.
        expected.removeAt(6);
        expected.removeAt(2);
        QCOMPARE(file.Lines(), expected);

        // A modified catalogue formula: its line goes and the catalogue version is hidden.
        file.Delete(QStringLiteral("5"));
        // With both lines of 50001 gone, the line of id 5 has moved from index 5 to index 4.
        expected.removeAt(4);
        expected << "0|5";
        QCOMPARE(file.Lines(), expected);
        // A second catalogue deletion extends the same line; a repeated one adds nothing.
        file.Delete(QStringLiteral("1301"));
        file.Delete(QStringLiteral("1301"));
        expected.last() = QStringLiteral("0|5|1301");
        QCOMPARE(file.Lines(), expected);

        // The file on disk is what the program holds.
        UserFormulaFile again(path);
        again.Load();
        QCOMPARE(again.Lines(), expected);
    }

    void hiddenIdsLineStaysWhereItIs()
    {
        QTemporaryDir dir;
        UserFormulaFile file(dir.filePath(QStringLiteral("u.txt")));
        // The blanks and the trailing bar must not add an id to the hidden list. Of two lines
        // starting with 0 only the first counts, so 99 is not hidden.
        file.SetLines({"// c", " 0 | 3 |", "12|a|b|4369|1|2||3|4", "0|99"});
        QCOMPARE(HiddenIds(file.Lines()), (QStringList{"3"}));
        file.Delete(QStringLiteral("12"));
        // The record's line goes and its id joins the first hidden-ids line, which is rewritten
        // without blanks or trailing bar; the second such line stays untouched.
        QCOMPARE(file.Lines(), (QStringList{"// c", "0|3|12", "0|99"}));
        QCOMPARE(HiddenIds(file.Lines()), (QStringList{"3", "12"}));
        // Deleting an own id that is not in the file writes nothing.
        QVERIFY(QFile::remove(file.Path()));
        file.Delete(QStringLiteral("50007"));
        QVERIFY(!QFile::exists(file.Path()));
    }

    void refusedTexts_data()
    {
        // The number is an index into the fields array of refusedTexts: 0 province, 1 city, 2 a1,
        // 3 c, 4 a1c, 5 b, 6 n.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        // The bar separates fields, so 20|01 would come back as two fields and shift all that
        // follow.
        QTest::newRow("bar in a1") << 2 << "20|01";
        QTest::newRow("bar in city") << 1 << "广|州";
        QTest::newRow("leading quote in province") << 0 << "\"广东";
        // Blanks before a quote are skipped on reading, so this text would open a quoted field
        // just as a quote in first place does.
        QTest::newRow("leading quote after blanks in n") << 6 << "  \"0.7";
        QTest::newRow("line break in b") << 5 << "8\r\n9";
        // The file is in GBK, which has no code for this character; storing it would lose it, so
        // the record is refused.
        QTest::newRow("no GBK form") << 0 << "广东😀";
    }
    void refusedTexts()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("u.txt"));
        writeBytes(path, ToGbk(QStringLiteral("// 注释\r\n")));
        UserFormulaFile file(path);
        file.Load();
        UserFormulaRecord r = record(QStringLiteral("广东"), QStringLiteral("广州"));
        // Pointers into r let each row overwrite exactly one field while the others stay valid, so
        // the refusal can only come from that field.
        QString *fields[] = {&r.province, &r.city, &r.a1, &r.c, &r.a1c, &r.b, &r.n};
        *fields[field] = text;
        QVERIFY_THROWS_EXCEPTION(RlError, file.Add(r));
        QVERIFY_THROWS_EXCEPTION(RlError, file.Modify(5, r));
        QCOMPARE(file.Lines(), (QStringList{"// 注释"}));
        QCOMPARE(readBytes(path), ToGbk(QStringLiteral("// 注释\r\n")));
    }

    void quotedFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "50001|广东|广州" << QStringList{"50001", "广东", "广州"};
        QTest::newRow("quoted with bar") << "50001|\"广|东\"|广州" << QStringList{"50001", "广|东", "广州"};
        QTest::newRow("doubled quote") << "50001|\"a\"\"b\"|c" << QStringList{"50001", "a\"b", "c"};
        // Text behind the closing quote is joined to the field: ab and cd give abcd.
        QTest::newRow("text after closing quote") << "1|\"ab\"cd|e" << QStringList{"1", "abcd", "e"};
        // Without a closing quote the field runs to the end of the line, and the bar in it no
        // longer separates.
        QTest::newRow("no closing quote") << "1|\"ab|cd" << QStringList{"1", "ab|cd"};
        QTest::newRow("blanks before quote") << "1| \"a|b\" |c" << QStringList{"1", "a|b", "c"};
        QTest::newRow("quote inside a field") << "1|a\"b|c" << QStringList{"1", "a\"b", "c"};
        // A bar at the very end opens one more empty field, so three bars make four fields.
        QTest::newRow("empty fields") << "1||\"\"|" << QStringList{"1", "", "", ""};
    }
    void quotedFields()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitUserLine(line), fields);
    }

    void quoteInsideAFieldIsStored()
    {
        QTemporaryDir dir;
        UserFormulaFile file(dir.filePath(QStringLiteral("u.txt")));
        // Only a quote at the start of a field has a special meaning, so these are stored as
        // typed, without doubling or enclosing quotes.
        const int id = file.Add(record(QStringLiteral("广东"), QStringLiteral("广州\"东\"")));
        QCOMPARE(file.Lines(),
                 (QStringList{QStringLiteral("%1|广东|广州\"东\"|4369|2001|0.811||8|0.711").arg(id)}));
    }

    void bomFileIsWrittenBackWithItsBom()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("u.txt"));
        writeBytes(path, QByteArray("\xEF\xBB\xBF") + QStringLiteral("// 注释\n").toUtf8());
        UserFormulaFile file(path);
        file.Load();
        file.Add(record(QStringLiteral("广东"), QStringLiteral("广州")));
        const QByteArray bytes = readBytes(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The first three bytes are the BOM. The comment line was written with LF alone and comes
        // back with CR LF, like the added line.
        QCOMPARE(bytes.mid(3),
                 QStringLiteral("// 注释\r\n50001|广东|广州|4369|2001|0.811||8|0.711\r\n").toUtf8());
    }

    // A file is written back in the encoding it was read in: nothing the user saved is re-encoded.
    void fileWrittenBackInItsEncoding_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QString added = QStringLiteral("50001|广东|广州|4369|2001|0.811||8|0.711\r\n");
        // No BOM marks this file, so its encoding has to be recognised from the bytes and
        // remembered until the write.
        QTest::newRow("utf-8 without bom")
            << QStringLiteral("// 浙江\r\n").toUtf8() << (QStringLiteral("// 浙江\r\n") + added).toUtf8();
        QTest::newRow("gbk") << ToGbk(QStringLiteral("// 浙江\r\n"))
                             << ToGbk(QStringLiteral("// 浙江\r\n") + added);
    }
    void fileWrittenBackInItsEncoding()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("u.txt"));
        writeBytes(path, before);
        UserFormulaFile file(path);
        file.Load();
        // With no line loaded, value(0) gives an empty string and the comparison fails, where an
        // index access would be out of range.
        QCOMPARE(file.Lines().value(0), QStringLiteral("// 浙江"));
        file.Add(record(QStringLiteral("广东"), QStringLiteral("广州")));
        QCOMPARE(readBytes(path), after);
    }

    void loadingAMissingFileKeepsTheLines()
    {
        QTemporaryDir dir;
        UserFormulaFile file(dir.filePath(QStringLiteral("none.txt")));
        file.SetLines({"50001|a|b|1|1|1||1|1"});
        // A missing file is no error, and it must not empty the lines already held.
        file.Load();
        QCOMPARE(file.Lines(), (QStringList{"50001|a|b|1|1|1||1|1"}));
    }

    void aFailedWriteChangesNothing()
    {
        QTemporaryDir dir;
        // The parent folder does not exist, so every attempt to write fails.
        UserFormulaFile file(dir.filePath(QStringLiteral("no-such-folder/u.txt")));
        file.SetLines({"// c", "50001|a|b|1|1|1||1|1"});
        QVERIFY_THROWS_EXCEPTION(RlError, file.Add(record(QStringLiteral("广东"), QStringLiteral("广州"))));
        QVERIFY_THROWS_EXCEPTION(RlError, file.Delete(QStringLiteral("50001")));
        // Deleting 12 would add a hidden-ids line, so this covers a failed write that adds a line,
        // after one that removes a line.
        QVERIFY_THROWS_EXCEPTION(RlError, file.Delete(QStringLiteral("12")));
        QCOMPARE(file.Lines(), (QStringList{"// c", "50001|a|b|1|1|1||1|1"}));
        // The failed Add has used up no id: only 50001 is taken, and the next one is still 50002.
        QCOMPARE(file.NextId(), 50002);
    }
};

QTEST_GUILESS_MAIN(TestUserFormula)
#include "test_userformula.moc"
