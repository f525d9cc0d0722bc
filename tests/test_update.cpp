// The update's logic without a window: the check reply, the version comparison, the package's
// refusals (unsafe entries, symbolic links, a file list naming places outside the program folder),
// the signature check, the signed manifest, and the publisher's signing tool.
#include "TestSupport.h"
#include "UpdateFixtures.h"
#include "common/Error.h"
#include "common/TextFile.h"
#include "common/ZipFolder.h"
#include "online/PackageSignature.h"
#include "online/UpdateCheck.h"
#include "online/UpdateInstaller.h"
#include "online/UpdateManifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace
{
// The sort makes the result independent of the order in which the file system lists entries, so it
// can be compared with a fixed list. Paths are relative to the folder and hidden entries count as
// well; an empty folder gives an empty list, which is what unsafeArchive compares with.
QStringList entriesBelow(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// The list inside a package is GBK text, so names such as 新图.jpg are converted here; the source
// literal's own bytes would be a different sequence.
QByteArray fileList(const QString &text)
{
    return ToGbk(text);
}
} // namespace

// Qt Test runs each slot once per row of the table filled by the slot of the same name with _data
// added, and the names and types in QFETCH must match the columns. In tables with an error column,
// an empty text means the call must succeed; any other text must appear in the message of the
// RlError thrown. The class has no fields, so every slot builds its own archives, keys and folders
// and can run alone.
class TestUpdate : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void parseReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("news");
        QTest::addColumn<QString>("error");
        // The line break before @@@@ ends the first news item and opens a second, empty one, which
        // is kept: the news is 新增城市 and then an empty text.
        QTest::newRow("crlf news") << QByteArray("2.04|https://h/p.zip\r\n新增城市\r\n@@@@") << "2.04"
                                   << "https://h/p.zip" << QStringList{QStringLiteral("新增城市"), QString()}
                                   << QString();
        // Blanks around the version and the address are dropped. Reading stops at the first @@@@,
        // so the 2.9 behind it must not replace 2.1.
        QTest::newRow("bar news, rest ignored")
            << QByteArray(" 2.1 | https://h/p.zip |修正一|修正二@@@@2.9|x|y@@@@") << "2.1"
            << "https://h/p.zip" << QStringList{QStringLiteral("修正一"), QStringLiteral("修正二")}
            << QString();
        // After the address u the pieces are empty, b, empty, c. CR LF has to count as one
        // separator: splitting at CR and LF separately would give more empty items than the four
        // expected.
        QTest::newRow("empty items kept")
            << QByteArray("2.1|u||b\r\n\r\nc@@@@") << "2.1"
            << "u" << QStringList{QString(), QStringLiteral("b"), QString(), QStringLiteral("c")}
            << QString();
        // Without the end marker the reply may be cut short, so it is refused even though version,
        // address and news can all be read.
        QTest::newRow("no marker") << QByteArray("2.1|u|news") << QString() << QString() << QStringList()
                                   << QStringLiteral("@@@@");
        QTest::newRow("one item") << QByteArray("2.1@@@@") << QString() << QString() << QStringList()
                                  << QStringLiteral("缺少版本号或下载地址");
    }
    void parseReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        try {
            const UpdateInfo info = ParseUpdateReply(body);
            QVERIFY2(error.isEmpty(), "a bad reply was accepted");
            // QTEST compares with the named column of the current row, which is why version, url
            // and news have no QFETCH above.
            QTEST(info.version, "version");
            QTEST(info.packageUrl, "url");
            QTEST(info.news, "news");
        } catch (const RlError &e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
    }

    void newerVersion_data()
    {
        // Versions compare as decimal numbers, not part by part: 2.1 is greater than 2.03,
        // although comparing the parts 1 and 3 would call it older. The running version is 2.03 in
        // every row.
        QTest::addColumn<QString>("latest");
        QTest::addColumn<int>("expected"); // 1 newer, 0 not, -1 error
        QTest::newRow("same") << "2.03" << 0;
        // As a number 2.030 equals 2.03, so no update is offered; a comparison of the texts would
        // see two different versions.
        QTest::newRow("same, trailing zero") << "2.030" << 0;
        QTest::newRow("2.1 is greater than 2.03") << "2.1" << 1;
        QTest::newRow("2.04") << "2.04" << 1;
        QTest::newRow("older") << "1.99" << 0;
        QTest::newRow("not a number") << "v2.1" << -1;
        QTest::newRow("empty") << "" << -1;
        // A decimal comma must be an error; it may be read neither as 2.1 nor as 2 with the rest
        // dropped.
        QTest::newRow("comma") << "2,1" << -1;
    }
    void newerVersion()
    {
        QFETCH(QString, latest);
        QFETCH(int, expected);
        try {
            // The bool becomes 0 or 1, so a row expecting -1 fails here if the call returns at
            // all. The catch below accepts only rows that expect -1, so an unexpected error fails
            // as well.
            QCOMPARE(int(IsNewerVersion(latest, QStringLiteral("2.03"))), expected);
        } catch (const RlError &e) {
            QCOMPARE(expected, -1);
            QVERIFY(e.message().contains(latest));
        }
    }

    void requestUrl()
    {
        // Blanks at the ends are trimmed, but the blank inside the file name belongs to it and
        // becomes %20. Chinese characters are encoded as UTF-8 bytes: 更 gives %E6%9B%B4.
        QCOMPARE(UpdateRequestUrl(QStringLiteral(" http://h/更新 包.zip ")).toEncoded(),
                 QByteArray("http://h/%E6%9B%B4%E6%96%B0%20%E5%8C%85.zip"));
        // A local file, another scheme, a name without a scheme and an empty text must each be
        // refused before any request could be made from them.
        for (const char *bad : {"file:///etc/passwd", "ftp://h/p.zip", "p.zip", ""})
            QVERIFY_THROWS_EXCEPTION(RlError, UpdateRequestUrl(QString::fromUtf8(bad)));
    }

    // Every refused archive writes nothing at all.
    void unsafeArchive_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("symlink");
        QTest::newRow("parent") << "../evil.txt" << false;
        // The path starts inside the folder yet ends outside: one step down into res, then two up,
        // lands one level above the target. Looking only at how the name begins would miss it.
        QTest::newRow("inner parent") << "res/../../evil.txt" << false;
        QTest::newRow("absolute") << "/tmp/evil.txt" << false;
        // Drive letters and backslashes are refused even where the system treats them as ordinary
        // characters in a file name, so a package gets the same answer on each platform.
        QTest::newRow("drive letter") << "C:/evil.txt" << false;
        QTest::newRow("backslash") << "..\\evil.txt" << false;
        // The name itself is harmless; only the link flag makes this row fail. The entry's
        // content, /etc/passwd, is then the place the link points to.
        QTest::newRow("symbolic link") << "res/link" << true;
    }
    void unsafeArchive()
    {
        QFETCH(QString, name);
        QFETCH(bool, symlink);
        // The bad entry is listed after two good ones. An unpacker that checked and wrote entry by
        // entry would already have left update.ini and a.txt behind, and the empty listing at the
        // end would catch it.
        const QByteArray zip = MakeZip({{QStringLiteral("update.ini"), "a.txt\r\n"},
                                        {QStringLiteral("a.txt"), "a"},
                                        {name, "/etc/passwd", symlink}});
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(RlError, UnpackZip(zip, dir.path()));
        // The package check has to refuse the archive from its bytes alone, without relying on a
        // later unpacking to find the bad entry.
        QVERIFY_THROWS_EXCEPTION(RlError, CheckUpdatePackage(zip));
        QCOMPARE(entriesBelow(dir.path()), QStringList());
    }

    void packageFileList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("error"); // empty: accepted
        // The list writes res\新图.jpg while the archive entry is res/新图.jpg; the two must be
        // matched as one file. The blank line between the names is skipped.
        QTest::newRow("good") << fileList(QStringLiteral("rainledger-2.1\r\n\r\nres\\新图.jpg\r\n"))
                              << QString();
        // This row and the next two name files that the archive does not hold either. The expected
        // message still speaks of the place outside the folder, so the place has to be judged
        // before the search for missing files.
        QTest::newRow("parent in list") << fileList(QStringLiteral("rainledger-2.1\r\n..\\..\\bin\\sh\r\n"))
                                        << QStringLiteral("程序文件夹以外");
        QTest::newRow("absolute in list")
            << fileList(QStringLiteral("\\etc\\passwd\r\n")) << QStringLiteral("程序文件夹以外");
        QTest::newRow("drive in list")
            << fileList(QStringLiteral("C:\\Windows\\x.exe\r\n")) << QStringLiteral("程序文件夹以外");
        QTest::newRow("listed file missing")
            << fileList(QStringLiteral("res\\没有.jpg\r\n")) << QStringLiteral("缺少文件");
        // Lines made only of blanks do not count as names, so nothing is left here, and a package
        // that lists nothing is refused.
        QTest::newRow("empty list") << QByteArray("\r\n  \r\n") << QStringLiteral("空的");
    }
    void packageFileList()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, error);
        // The archive is the same in every row except for update.ini, so the outcome depends on
        // the list alone.
        const QByteArray zip = MakeZip({{QStringLiteral("update.ini"), list},
                                        {QStringLiteral("rainledger-2.1"), "#!/bin/sh\n"},
                                        {QStringLiteral("res/新图.jpg"), "jpg"}});
        try {
            const QStringList lines = CheckUpdatePackage(zip);
            QVERIFY(error.isEmpty());
            // The returned lines keep the backslashes of the list; a caller that needs a path on
            // disk has to convert them.
            QCOMPARE(lines, (QStringList{QStringLiteral("rainledger-2.1"), QStringLiteral("res\\新图.jpg")}));
        } catch (const RlError &e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        // A package without update.ini is refused too: the missing list is an error and not taken
        // as an empty one.
        QVERIFY_THROWS_EXCEPTION(RlError, CheckUpdatePackage(MakeZip({{QStringLiteral("a.txt"), "a"}})));
    }

    void carriedListAndProgramFiles()
    {
        const QStringList carried = CarriedFileList();
        // Length and positions are fixed here: a program file comes first, update.ini last.
        // Whoever adds or removes a carried file has to adjust the count and perhaps the index
        // below.
        QCOMPARE(carried.size(), 8);
        QVERIFY(IsProgramFileLine(carried.first()));
        QCOMPARE(carried.at(2), QStringLiteral("res\\北京.jpg"));
        QCOMPARE(carried.last(), QStringLiteral("update.ini"));
        QVERIFY(IsProgramFileLine(QStringLiteral("rainledger-2.1")));
        // The common beginning rainledger- is not enough: what follows decides, so 2.1 makes a
        // program file and cli does not.
        QVERIFY(!IsProgramFileLine(QStringLiteral("rainledger-cli")));
        QVERIFY(!IsProgramFileLine(QStringLiteral("res\\北京.jpg")));
        // The script loops back to try until the old program is gone, because Windows does not
        // delete a program that is still running, and then deletes itself through %0. The path is
        // quoted since it contains a blank, and the text is in the system's local encoding, which
        // the command interpreter reads.
        QCOMPARE(UpdateBatText(QStringLiteral("C:/软件/澄川汛算通 Ver2.03.exe")),
                 QString::fromUtf8("@echo on\r\n:try\r\ndel \"C:/软件/澄川汛算通 Ver2.03.exe\"\r\n"
                                   "if exist \"C:/软件/澄川汛算通 Ver2.03.exe\" goto try\r\ndel %0\r\n")
                     .toLocal8Bit());
    }

    // The clean-up script is written whole, or its failure said; a FIFO in its place is refused
    // (a write would block) and stays what it was.
    void updateScriptWritten()
    {
        QTemporaryDir dir;
        // The folder is given with its closing slash. The program named here is not created, as
        // only its path goes into the script.
        const UpdatePlace place{dir.path() + QLatin1Char('/'), dir.filePath(QStringLiteral("old-program"))};
        WriteUpdateBat(place);
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("update.bat"))), UpdateBatText(place.runningProgram));

        // The script from the first call has to go first: mkfifo fails when the name already
        // exists.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("update.bat"))));
        // Nobody reads from this FIFO, so a plain open for writing would wait for a reader, and
        // the test would hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("update.bat"))).constData(), 0600),
                 0);
        try {
            WriteUpdateBat(place);
            QFAIL("a FIFO was written over");
        } catch (const RlError &e) {
            // Two wordings pass: the general one for a file that cannot be written, or one that
            // names the FIFO.
            QVERIFY2(e.message().startsWith(QStringLiteral("无法写入文件")) ||
                         e.message().contains(QStringLiteral("FIFO")),
                     qPrintable(e.message()));
        }
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("update.bat"))).exists());
        QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("update.bat"))).isFile());
    }

    void signature_data()
    {
        // The numbers are the case labels in signature(). Kind 0 reaches the default branch and
        // leaves package, signature and key as they were made.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error"); // empty: verifies
        QTest::newRow("raw signature") << 0 << QString();
        QTest::newRow("base64 signature") << 1 << QString();
        QTest::newRow("one bit changed in the package") << 2 << QStringLiteral("签名与发布者的公钥不符");
        // The text is the same as for a changed package, since a failed verification cannot tell
        // whether the bytes or the key differ.
        QTest::newRow("signed by another key") << 3 << QStringLiteral("签名与发布者的公钥不符");
        QTest::newRow("malformed signature") << 4 << QStringLiteral("签名文件格式不对");
        QTest::newRow("empty signature") << 5 << QStringLiteral("签名文件格式不对");
        QTest::newRow("no public key configured") << 6 << QStringLiteral("没有配置发布者的公钥");
        QTest::newRow("malformed public key") << 7 << QStringLiteral("公钥无效");
    }
    void signature()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        const SigningKey publisher, other;
        QByteArray package =
            MakeZip({{QStringLiteral("update.ini"), "a.txt"}, {QStringLiteral("a.txt"), "a"}});
        QByteArray sig = publisher.sign(package);
        QString key = publisher.publicBase64();
        switch (kind) {
        case 1:
            // A signature kept as text usually ends with a line break, so the check has to accept
            // base64 with CR LF behind it.
            sig = sig.toBase64() + "\r\n";
            break;
        // The signature was made before this change. XOR with 1 flips the lowest bit whatever the
        // byte holds, so the package is certain to differ; writing a fixed value could leave it
        // unchanged.
        case 2:
            package[package.size() / 2] = char(package.at(package.size() / 2) ^ 1);
            break;
        case 3:
            sig = other.sign(package);
            break;
        case 4:
            sig = "not a signature";
            break;
        case 5:
            sig.clear();
            break;
        case 6:
            key.clear();
            break;
        case 7:
            // This is valid base64 but decodes to only 3 bytes, while a public key has 32, as
            // signingTool checks.
            key = QStringLiteral("AAAA");
            break;
        default:
            break;
        }
        try {
            VerifyPackageSignature(package, sig, key);
            QVERIFY2(error.isEmpty(), "a package that should fail verified");
        } catch (const RlError &e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            // Every refusal opens with the same sentence, whatever its cause; the cause from the
            // error column follows within the message.
            QVERIFY2(e.message().startsWith(QStringLiteral("更新包未通过校验")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
    }

    // The manifest's lines: each of the five exactly once, nothing else; the signature over them.
    void manifestLines_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: read
        const QByteArray hash = QByteArray(64, 'a');
        // The hash line holds 64 hex digits, which stand for 32 bytes. Each pair aa is one byte
        // 0xaa, the value manifestLines compares with after reading.
        const QByteArray good = "program=RainLedger\nversion=2.1\nfile=u.zip\nsize=10\nsha256=" + hash + "\n";
        QTest::newRow("as written") << good << QString();
        QTest::newRow("CR LF, blank lines, upper-case hex")
            << QByteArray("program=RainLedger\r\n\r\nversion=2.1\r\nfile=u.zip\r\nsize=10\r\nsha256=" +
                          hash.toUpper() + "\r\n")
            << QString();
        // With both size=10 and size=11 present there is no right value to choose, so the manifest
        // is refused instead of the first or last line winning.
        QTest::newRow("a key twice") << good + "size=11\n" << QStringLiteral("更新清单格式不对");
        QTest::newRow("an unknown key") << good + "url=x\n" << QStringLiteral("更新清单格式不对");
        // The replacement works on a copy, because good is const and the later rows need it whole.
        QTest::newRow("size missing")
            << QByteArray(good).replace("size=10\n", "") << QStringLiteral("更新清单格式不对");
        QTest::newRow("size not a number")
            << QByteArray(good).replace("size=10", "size=ten") << QStringLiteral("更新清单格式不对");
        QTest::newRow("hash too short")
            << QByteArray(good).replace(hash, "abc") << QStringLiteral("更新清单格式不对");
    }
    void manifestLines()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const SigningKey publisher;
        try {
            // Each body, the bad ones included, gets a valid signature. A refusal therefore comes
            // from the lines themselves and not from the signature check.
            const UpdateManifest m = ReadUpdateManifest(SignedUpdateManifest(body, publisher.sign(body)),
                                                        publisher.publicBase64());
            QVERIFY2(error.isEmpty(), "a manifest that should be refused was read");
            QCOMPARE(m.version, QStringLiteral("2.1"));
            QCOMPARE(m.file, QStringLiteral("u.zip"));
            QCOMPARE(m.size, qint64(10));
            QCOMPARE(m.sha256, QByteArray(32, '\xaa'));
        } catch (const RlError &e) {
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
        }
    }

    // What the program checks a manifest against: its own name and version, the check's version
    // (as a number) and the download address's file name.
    void manifestAgainstCheck_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("the announced newer version") << "RainLedger"
                                                     << "2.1"
                                                     << "2.1" << QString();
        // 2.10 and 2.1 are the same number though different texts, so the comparison with the
        // announced version must not be one of strings.
        QTest::newRow("2.10 is the announced 2.1") << "RainLedger"
                                                   << "2.10"
                                                   << "2.1" << QString();
        QTest::newRow("another program") << "Other"
                                         << "2.1"
                                         << "2.1" << QStringLiteral("更新清单属于另一个程序");
        // Version 2.03 breaks two rules, being neither newer than the running one nor the
        // announced 2.1. The expected message is the first, so that rule has to be checked first.
        QTest::newRow("the running version") << "RainLedger"
                                             << "2.03"
                                             << "2.1" << QStringLiteral("不比本程序的版本");
        QTest::newRow("not a number") << "RainLedger"
                                      << "新版"
                                      << "2.1" << QStringLiteral("版本号不是数字");
        QTest::newRow("another newer version") << "RainLedger"
                                               << "2.2"
                                               << "2.1" << QStringLiteral("不是服务器宣布的版本 2.1");
    }
    void manifestAgainstCheck()
    {
        QFETCH(QString, program);
        QFETCH(QString, version);
        QFETCH(QString, announced);
        QFETCH(QString, error);
        UpdateManifest m;
        m.program = program;
        m.version = version;
        // The name equals the last part of the address passed below, blank included. The hash
        // stays unset: this check compares only the manifest's statements, and
        // CheckPackageAgainstManifest deals with the package's bytes.
        m.file = QStringLiteral("update 2.1.zip");
        m.size = 10;
        try {
            CheckUpdateManifest(m, announced, QStringLiteral("2.03"),
                                QStringLiteral("http://h/p/update 2.1.zip"));
            QVERIFY2(error.isEmpty(), "a manifest that should be refused was accepted");
        } catch (const RlError &e) {
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
            QVERIFY(e.message().startsWith(QStringLiteral("更新包未通过校验")));
        }
    }

    // keygen, sign and verify through the tool itself; the program's check accepts its output.
    void signingTool()
    {
        // RL_BINARY_DIR is a string literal set by the build and joined to the tool's name. The
        // tool must have been built before this test runs.
        const QString tool = QStringLiteral(RL_BINARY_DIR "/rainledger-sign");
        QVERIFY(QFile::exists(tool));
        QTemporaryDir dir;
        const QString secret = dir.filePath(QStringLiteral("publisher.key"));
        const QString package = dir.filePath(QStringLiteral("update.zip"));
        const QByteArray packageBytes =
            MakeZip({{QStringLiteral("update.ini"), "a.txt"}, {QStringLiteral("a.txt"), "a"}});
        {
            // The inner block ends the life of the file object, which flushes and closes it before
            // the tool opens the package.
            QFile f(package);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(packageBytes);
        }
        // Runs the tool once with the input on its standard input and returns its exit code. A
        // tool that does not start or finish within 60 seconds gives -100, which none of the calls
        // below expects. The codes expected are 0 for success, 1 for a check that does not match
        // and 2 for a refused command.
        auto run = [&](const QStringList &args, const QByteArray &input, QByteArray *out = nullptr) {
            QProcess p;
            p.start(tool, args);
            p.write(input);
            // Closing the channel tells the tool that no more input follows; without it, a tool
            // that reads to the end of its input would wait until the time limit.
            p.closeWriteChannel();
            if (!p.waitForFinished(60000))
                return -100;
            // Trimming removes the line end, so the printed key can be passed on as an argument
            // unchanged.
            if (out)
                *out = p.readAllStandardOutput().trimmed();
            return p.exitCode();
        };
        QByteArray publicKey;
        QCOMPARE(run({QStringLiteral("keygen"), secret}, "correct horse\n", &publicKey), 0);
        QCOMPARE(QByteArray::fromBase64(publicKey).size(), 32);
        // The mask keeps only the read rights of group and others, and the result must be empty:
        // the secret key is not readable by them.
        QCOMPARE(QFile::permissions(secret) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(run({QStringLiteral("keygen"), secret}, "correct horse\n"), 2); // never overwritten

        // The input has to be the one given to keygen. With another one the tool stops with 2 and
        // must not leave a signature file behind.
        QCOMPARE(run({QStringLiteral("sign"), secret, package}, "wrong horse\n"), 2);
        QVERIFY(!QFile::exists(package + QStringLiteral(".sig")));
        QCOMPARE(run({QStringLiteral("sign"), secret, package}, "correct horse\n"), 0);
        QCOMPARE(run({QStringLiteral("verify"), QString::fromLatin1(publicKey), package}, {}), 0);

        QFile sigFile(package + QStringLiteral(".sig"));
        QVERIFY(sigFile.open(QIODevice::ReadOnly));
        // The package is checked from the bytes in memory, so this also shows that the tool signed
        // exactly what was written to disk.
        VerifyPackageSignature(packageBytes, sigFile.readAll(), QString::fromLatin1(publicKey));

        // The manifest the program reads, naming the package by its file name.
        QCOMPARE(run({QStringLiteral("manifest"), secret, package, QStringLiteral("two")}, "correct horse\n"),
                 2);
        QCOMPARE(run({QStringLiteral("manifest"), secret, package, QStringLiteral("2.1")}, "correct horse\n"),
                 0);
        const UpdateManifest m = ReadUpdateManifest(ReadAll(package + QStringLiteral(".manifest")),
                                                    QString::fromLatin1(publicKey));
        QCOMPARE(m.program, QStringLiteral("RainLedger"));
        QCOMPARE(m.version, QStringLiteral("2.1"));
        QCOMPARE(m.file, QStringLiteral("update.zip"));
        CheckPackageAgainstManifest(packageBytes, m);
        QCOMPARE(run({QStringLiteral("verify-manifest"), QString::fromLatin1(publicKey), package}, {}), 0);

        QByteArray otherKey;
        // The second key needs a file of its own, since keygen refuses an existing one.
        QCOMPARE(run({QStringLiteral("keygen"), dir.filePath(QStringLiteral("other.key"))}, "x\n", &otherKey),
                 0);
        QCOMPARE(run({QStringLiteral("verify"), QString::fromLatin1(otherKey), package}, {}), 1);
        {
            // One byte more breaks both the signature and the size and hash in the manifest, so
            // the two checks below must each return 1. This step stays behind all checks that need
            // the package intact.
            QFile f(package);
            QVERIFY(f.open(QIODevice::Append));
            f.write("x");
        }
        QCOMPARE(run({QStringLiteral("verify"), QString::fromLatin1(publicKey), package}, {}), 1);
        QCOMPARE(run({QStringLiteral("verify-manifest"), QString::fromLatin1(publicKey), package}, {}), 1);
        QCOMPARE(run({QStringLiteral("frobnicate")}, {}), 2);
    }
};

// The generated main creates a QCoreApplication only, so the tests run without a display. The moc
// file included after it is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestUpdate)
#include "test_update.moc"
