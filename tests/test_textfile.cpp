// Text files people edit: GBK and BOM'd encodings, line ends, refused text, atomic writes.
#include "common/Error.h"
#include "common/LineReader.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks how text files are split into lines, decoded and written back. LineReader is fed from
// memory in pieces of several sizes, while DecodeTextBytes gets byte strings whose encoding and
// lines are known. WriteTextFile and ReadTextFile work on real files in a temporary directory made
// anew by each test, so the tests share no state and can run in any order. Bad input is expected
// to throw RlError, with the line number where a line is to blame.
Q_DECLARE_METATYPE(TextEncoding)

namespace
{
// The raw bytes, read without the code under test. A file that cannot be opened gives a marker
// text, so it is not mistaken for an empty one.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void lineReader_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("lines"); // "number:text", "number:NUL:text", "number:too long"
        QTest::newRow("every line end")
            << QByteArray("a\r\nb\rc\n\r\nd") << QStringList{"1:a", "2:b", "3:c", "4:", "5:d"};
        QTest::newRow("CR then LF is one end, CR CR two")
            << QByteArray("a\r\r\nb\r\r") << QStringList{"1:a", "2:", "3:b", "4:"};
        // The length is given because a QByteArray made from a literal alone would stop at the
        // first NUL.
        QTest::newRow("NUL kept in its line")
            << QByteArray("x\0y\n\0\nz", 7) << QStringList{"1:NUL:xy", "2:NUL:", "3:z"};
        // The reader is made with a limit of 3, so "abc" just fits and "abcd" does not. A line
        // that is too long still counts, which is why "abc" is number 2.
        QTest::newRow("too long skipped to its end")
            << QByteArray("abcd\nabc\r\nabcdefgh") << QStringList{"1:too long", "2:abc", "3:too long"};
        QTest::newRow("nothing") << QByteArray() << QStringList();
    }
    // The same lines whether the input comes whole or a byte at a time (a slow pipe), a CR at the
    // end of one piece and its LF in the next included.
    void lineReader()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, lines);
        // Pieces of 1 and 2 bytes both part a CR from its LF: "a\r\nb" arrives in twos as "a\r"
        // and "\nb". The last size hands over the whole input as far as the buffer has room.
        for (const qint64 piece : {qint64(1), qint64(2), qint64(1) << 20}) {
            qsizetype pos = 0;
            LineReader reader(
                [&](char *buffer, qint64 room) -> qint64 {
                    // Never more than the buffer holds, the piece allows or the input has left. At
                    // the end this is 0, which tells the reader that the input is over.
                    const qint64 n = std::min({room, piece, qint64(input.size() - pos)});
                    std::memcpy(buffer, input.constData() + pos, size_t(n));
                    pos += n;
                    return n;
                },
                3);
            QStringList got;
            LineReader::Line line;
            while (reader.next(line))
                got << QString::number(line.number) + QLatin1Char(':') +
                           (line.tooLong ? QStringLiteral("too long")
                                         : (line.hasNul ? QStringLiteral("NUL:") : QString()) +
                                               QString::fromLatin1(line.text).remove(QChar(0)));
            // next() returning false ends the loop; this makes sure that it meant the end of the
            // input and not a failed read.
            QVERIFY(!reader.failed());
            QCOMPARE(got, lines);
        }
    }

    void gbkBytes();
    void roundTrip_data();
    void roundTrip();
    void encodingRead_data();
    void encodingRead();
    void lineEnds_data();
    void lineEnds();
    void invalidGbkNamesLine();
    void invalidUnicodeRefused();
    void refusedTextKeepsOldFile();
    void unwritableTargetThrows();
    void missingFileThrows();
};

void TestTextFile::gbkBytes()
{
    // Each Chinese character takes two bytes in GBK, while the ASCII part stays as it is.
    const QByteArray gbk("\xB1\xA9\xD3\xEA q=1"); // 暴雨 q=1
    QCOMPARE(FromGbk(gbk), QStringLiteral("暴雨 q=1"));
    QCOMPARE(ToGbk(QStringLiteral("暴雨 q=1")), gbk);
    // GBK has no code for the emoji. The call must throw instead of putting a substitute character
    // in its place.
    QVERIFY_THROWS_EXCEPTION(RlError, ToGbk(QStringLiteral("雨😀")));
    // Half a surrogate pair is not a character at all and is refused in the same way.
    QVERIFY_THROWS_EXCEPTION(RlError, ToGbk(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")));
}

void TestTextFile::roundTrip_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    // For the two rows without a mark, startsWith proves nothing, so roundTrip compares their
    // complete bytes as well.
    QTest::addColumn<QByteArray>("bom");
    QTest::newRow("gbk") << TextEncoding::Gbk << QByteArray();
    QTest::newRow("utf-8") << TextEncoding::Utf8Bom << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("utf-16le") << TextEncoding::Utf16LeBom << QByteArray("\xFF\xFE");
    QTest::newRow("utf-16be") << TextEncoding::Utf16BeBom << QByteArray("\xFE\xFF");
    QTest::newRow("utf-8 without bom") << TextEncoding::Utf8 << QByteArray();
}

void TestTextFile::roundTrip()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, bom);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("公式.txt"));
    // An empty line and spaces at both ends of the last one, to show that nothing is dropped or
    // trimmed on the way.
    const QStringList lines{QStringLiteral("50001|北京|2011|0.811"), QString(), QStringLiteral("  末行 ")};
    WriteTextFile(path, lines, encoding);
    const QByteArray bytes = ReadAll(path);
    QVERIFY(bytes.startsWith(bom));
    if (encoding == TextEncoding::Gbk) {
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // Every line is closed with CR LF, the last one too, and the empty line leaves two of them
        // in a row.
        QCOMPARE(bytes, ToGbk(lines.at(0)) + "\r\n\r\n" + ToGbk(lines.at(2)) + "\r\n");
    }
    if (encoding == TextEncoding::Utf8)
        QCOMPARE(bytes, (lines.at(0) + "\r\n\r\n" + lines.at(2) + "\r\n").toUtf8());
    // The reader is not told the encoding; it has to find it from the mark or, without one, from
    // the bytes.
    const TextFileData back = ReadTextFile(path);
    QCOMPARE(back.lines, lines);
    QCOMPARE(back.encoding, encoding);
}

// Without a BOM, text a UTF-8 editor saved reads as UTF-8, not as GBK mojibake ("娴欐睙").
void TestTextFile::encodingRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8, no bom") << QByteArray("50001|\xE6\xB5\x99\xE6\xB1\x9F|x") << TextEncoding::Utf8
                                   << QStringLiteral("50001|浙江|x");
    QTest::newRow("gbk") << QByteArray("50001|\xD5\xE3\xBD\xAD|x") << TextEncoding::Gbk
                         << QStringLiteral("50001|浙江|x");
    // Plain ASCII is the same in both encodings, so the bytes decide nothing and GBK is the
    // answer.
    QTest::newRow("ascii only") << QByteArray("0|12") << TextEncoding::Gbk << QStringLiteral("0|12");
    // GBK "注" is valid UTF-8 too, as a Hebrew letter no file of this program holds.
    QTest::newRow("gbk that reads as utf-8")
        << QByteArray("// \xD7\xA2") << TextEncoding::Gbk << QStringLiteral("// 注");
}

void TestTextFile::encodingRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    const TextFileData data = DecodeTextBytes(bytes);
    QCOMPARE(data.encoding, encoding);
    QCOMPARE(data.lines, QStringList{text});
}

void TestTextFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
    // A line end closes its line and does not open another, so one "a" comes back and no empty
    // line after it.
    QTest::newRow("final line end") << QByteArray("a\r\n") << QStringList{"a"};
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
    QTest::newRow("lone CRs") << QByteArray("\r\r") << QStringList{"", ""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xE6\x9A\xB4\n1") << QStringList{"暴", "1"};
    // Ten bytes: two for the mark and two for each of the four characters. The literal is split
    // because the "a" would otherwise be read as a further digit of \xFE.
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE"
                                                "a\0\r\0\n\0b\0",
                                                10)
                                  << QStringList{"a", "b"};
}

void TestTextFile::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(DecodeTextBytes(bytes).lines, lines);
}

void TestTextFile::invalidGbkNamesLine()
{
    try {
        // Two good lines come first, so the 3 expected below shows that lines count from 1 and
        // that CR LF counts once.
        DecodeTextBytes(QByteArray("ok\r\nfine\r\nbad \xFF\xFF\r\n"));
        QFAIL("no error");
    } catch (const RlError &e) {
        QCOMPARE(e.line(), 3);
    }
    // A lead byte cut off at the end of the file.
    QVERIFY_THROWS_EXCEPTION(RlError, DecodeTextBytes(QByteArray("abc\xB1")));
}

void TestTextFile::invalidUnicodeRefused()
{
    // \xC3 opens a two-byte sequence that never ends. The mark has settled on UTF-8, so the text
    // must be refused and not tried as GBK.
    QVERIFY_THROWS_EXCEPTION(RlError, DecodeTextBytes(QByteArray("\xEF\xBB\xBF"
                                                                 "a\xC3")));
    // Five bytes leave a lone half of a UTF-16 unit after the "a".
    QVERIFY_THROWS_EXCEPTION(RlError, DecodeTextBytes(QByteArray("\xFF\xFE"
                                                                 "a\0b",
                                                                 5)));
}

void TestTextFile::refusedTextKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("user.txt"));
    WriteTextFile(path, {QStringLiteral("旧内容")});
    const QByteArray before = ReadAll(path);
    try {
        // The first line could be written and only the second cannot. A writer that opened the
        // target before converting everything would have lost the old content by then.
        WriteTextFile(path, {QStringLiteral("新内容"), QStringLiteral("表情😀")});
        QFAIL("text that GBK cannot hold was written");
    } catch (const RlError &e) {
        // The error leads the user to the place: the number of the line and the character itself.
        QCOMPARE(e.line(), 2);
        QVERIFY2(e.message().contains(QStringLiteral("😀")), qPrintable(e.message()));
    }
    QCOMPARE(ReadAll(path), before);
    // The user's file must be the only one left, with no temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("user.txt")});
}

void TestTextFile::unwritableTargetThrows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("plain-file"));
    WriteTextFile(blocker, {QStringLiteral("x")});
    // The parent of the target is a file: nothing can be created there.
    QVERIFY_THROWS_EXCEPTION(RlError,
                             WriteTextFile(blocker + QStringLiteral("/sub.txt"), {QStringLiteral("y")}));
    // The failed write must leave the file standing in the way as it was.
    QCOMPARE(ReadAll(blocker), QByteArray("x\r\n"));
}

void TestTextFile::missingFileThrows()
{
    QTemporaryDir dir;
    try {
        ReadTextFile(dir.filePath(QStringLiteral("none.txt")));
        QFAIL("no error");
    } catch (const RlError &e) {
        // The message has to name the file, so that the user knows which one is missing.
        QVERIFY(e.message().contains(QStringLiteral("none.txt")));
    }
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "test_textfile.moc"
