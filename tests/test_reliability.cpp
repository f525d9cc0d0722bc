// Reliability of files and processes: replacing a workbook never leaves its path empty nor
// touches the current folder, outputs through links, inputs of absurd size or kind refused,
// temporary files of ended processes removed, signals ending the command line in order, and
// the messages of a full disk, an unknown material and an unknown calculation type.
#include "TestSupport.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/TempFiles.h"
#include "common/TextFile.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"
#include "output/XlsxExport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

// Creates the file or empties an existing one. A failed open and a write that takes fewer bytes
// than given both come back as false, so callers wrap it in QVERIFY and a test stops before it
// runs on half-made input.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Two rows that differ in their length alone, 40 m and 60 m. The rows carry no segment number of
// their own, and the material can be swapped for one the catalogue lacks, as unknownMaterialNamed
// does.
SegmentTable twoSegments(const QString &material = QStringLiteral("混凝土管"))
{
    SegmentTable t;
    for (const char *length : {"40", "60"}) {
        SegmentEntry e{QString::fromLatin1(length),
                       QStringLiteral("m"),
                       QStringLiteral("0.5"),
                       QStringLiteral("ha"),
                       QStringLiteral("3"),
                       QStringLiteral("0.65"),
                       material,
                       QStringLiteral("3")};
        t.acceptEntry(SegmentEntryMode::Add, -1, e);
    }
    return t;
}

// The same province and city that detailArgs passes on the command line, for the tests that call
// ExportDetailXlsx in this process.
DetailExportInfo exportInfo()
{
    DetailExportInfo i;
    i.province = QStringLiteral("测试省");
    i.city = QStringLiteral("测试市");
    return i;
}

// Entries of our temporary files in a folder.
QStringList ownTempEntries(const QString &folder)
{
    // Hidden entries are listed too, so a leftover whose name began with a dot would still be
    // looked at. IsOwnTempName decides, which keeps this helper in step with the rule the cleaning
    // code uses.
    QStringList names;
    for (const QString &n : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (IsOwnTempName(n))
            names << n;
    return names;
}

using Run = ProgramRun;

// Runs the command line with its temporary folder in tmp (and its current folder in cwd).
Run runCli(const QStringList &args, const QString &tmp, int timeoutMs = 60000, const QString &cwd = QString(),
           const QString &program = kCli)
{
    // systemEnvironment is read at each call, so the child also gets the HOME that initTestCase
    // has set. TMPDIR is replaced last, which gives each test a temporary folder whose leftovers
    // it can count.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    return RunProgram(program, args, {.env = env, .workingDirectory = cwd, .timeoutMs = timeoutMs});
}

// The order matters: unknownCalculationType overwrites element 5, the city's value (0 detail, 1
// input, 2 and 3 the province, 4 and 5 the city). New options belong at the end, where callers
// also append --out, --xlsx or --json.
QStringList detailArgs(const QString &input)
{
    return {QStringLiteral("detail"),           input,
            QStringLiteral("--province"),       QStringLiteral("测试省"),
            QStringLiteral("--city"),           QStringLiteral("测试市"),
            QStringLiteral("--catalogue"),      kReliabilityDb,
            QStringLiteral("--material-index"), QStringLiteral("1")};
}

// A file system of its own (tmpfs) for a full disk, unmounted at the end; mounted is false where
// mounting is not allowed.
struct SmallDisk {
    // The mount point, created by the constructor; tests build their output paths from it.
    QString at;
    // Stays false unless mount ran, ended normally and returned 0. Tests look at it first and
    // skip, since without the mount the folder is an ordinary one on the big disk and fillUpTo
    // would go on writing there.
    bool mounted = false;
    // The size goes to tmpfs as given, for example "1m". A mount program that is missing or
    // refuses leads to mounted being false, not to a failed test.
    SmallDisk(const QString &folder, const QString &size) : at(folder)
    {
        QDir().mkpath(at);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=") + size, QStringLiteral("tmpfs"), at});
        mounted =
            mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    // Declare the disk after the QTemporaryDir that holds it: locals are destroyed in reverse
    // order, so the unmount comes first and the folder can then be deleted.
    ~SmallDisk()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {at});
    }
    // A copy would unmount the same folder a second time, so copying is ruled out.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    // Writes a filler file until no more than keep bytes are free.
    bool fillUpTo(qint64 keep) const
    {
        // Unbuffered, so each block has reached the file system before the free space is asked for
        // again; with Qt's buffer the count would lag behind. The file stays on the disk and
        // therefore shows up in later listings.
        QFile filler(at + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        for (;;) {
            // Free bytes are the blocks open to ordinary users times the fragment size. With keep
            // at 8192 and 4096-byte fragments the loop ends once two or fewer are left. A write
            // that comes up short before that point returns false.
            struct statvfs st;
            if (::statvfs(QFile::encodeName(at).constData(), &st) != 0)
                return false;
            if (qint64(st.f_bavail) * qint64(st.f_frsize) <= keep)
                return true;
            if (filler.write(block) != block.size())
                return false;
        }
    }
};

// The command that writes an output of a kind ("pdf", "workbook", "segment file") to path.
QStringList outputArgs(const QString &kind, const QString &path, const QString &csv, const QString &project)
{
    if (kind == QLatin1String("pdf"))
        return {QStringLiteral("calc"),
                QStringLiteral("--province"),
                QStringLiteral("北京"),
                QStringLiteral("--city"),
                QStringLiteral("北京（I区）"),
                QStringLiteral("--mode"),
                QStringLiteral("3"),
                QStringLiteral("--pdf"),
                path,
                QStringLiteral("--project"),
                project};
    return detailArgs(csv) +
           QStringList{kind == QLatin1String("workbook") ? QStringLiteral("--xlsx") : QStringLiteral("--out"),
                       path};
}

const char *kCsv = "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n40,0.5,3,0.65,混凝土管,3\n";

} // namespace

// Each slot with a _data partner runs once per row. The tests share the process's environment and
// current folder, so one that changes either must put it back before its first check: a failed
// check returns from the slot at once, and later tests would run with the change.
class TestReliability : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

  private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them all if it fails. HOME points to a
    // throwaway folder so that trashed workbooks never reach the real home, and XDG_DATA_HOME is
    // cleared because it would take precedence over ~/.local/share.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("XDG_DATA_HOME");
        QVERIFY(QFile::exists(kReliabilityDb));
    }

    // Replacing a workbook: the old one is kept (trash, or NAME.bak.xlsx) and the new one
    // arrives in one step; the current folder is never written, a user's "files" folder stays.
    void workbookReplacement_data()
    {
        // The text's form says what to make: empty makes nothing, a closing slash makes that
        // folder, and without the slash a plain file is put at the path.
        QTest::addColumn<QString>("home"); // what the home folder holds
        QTest::addColumn<bool>("trashAvailable");
        QTest::newRow("no ~/.local/share") << QString() << true;
        QTest::newRow("trash exists") << QStringLiteral(".local/share/Trash/files/") << true;
        // A plain file named Trash stands where the folder would have to be, so the folder cannot
        // be made and the export has to fall back to the .bak.xlsx name.
        QTest::newRow("trash blocked by a file") << QStringLiteral(".local/share/Trash") << false;
    }
    void workbookReplacement()
    {
        QFETCH(QString, home);
        QFETCH(bool, trashAvailable);
        QTemporaryDir root;
        const QString homeDir = root.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(homeDir));
        if (home.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(homeDir).mkpath(home));
        else if (!home.isEmpty()) {
            // The parent is made first: for ".local/share/Trash" that is ".local/share", and then
            // Trash itself is written as a file.
            QVERIFY(QDir(homeDir).mkpath(QFileInfo(home).path()));
            QVERIFY(writeFile(QDir(homeDir).filePath(home), "in the way"));
        }
        const QString work = root.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work + QStringLiteral("/files"))); // the user's own empty folder
        const QString target = work + QStringLiteral("/结果.xlsx");
        QVERIFY(writeFile(target, "the earlier workbook"));

        // Working inside the target's folder makes a stray relative write show up in the listing
        // below, where the user's empty "files" folder has the same name as the one inside a trash
        // folder.
        const QString savedCwd = QDir::currentPath();
        QDir::setCurrent(work);
        qputenv("HOME", homeDir.toUtf8());
        QString notice, error;
        // The exception is caught and kept as text so that HOME and the current folder are
        // restored whatever happens. Letting it escape, or checking here, would leave both
        // pointing into a folder that is deleted when the test ends.
        try {
            ExportDetailXlsx(twoSegments(), exportInfo(), target, &notice);
        } catch (const RlError &e) {
            error = e.message();
        }
        qputenv("HOME", m_home.path().toUtf8());
        QDir::setCurrent(savedCwd);

        QVERIFY2(error.isEmpty(), qPrintable(error));
        // An xlsx file is a ZIP archive and starts with the letters PK, which tells the new
        // workbook from the text written before.
        QVERIFY(ReadAll(target).startsWith("PK"));
        // The complete contents wanted in the work folder: the user's folder, the workbook and,
        // without a trash, the backup. A leftover temporary file makes the comparison fail.
        QStringList expected{QStringLiteral("files"), QStringLiteral("结果.xlsx")};
        if (!trashAvailable)
            expected << QStringLiteral("结果.bak.xlsx");
        // Both lists are sorted by the same QString order, as the order QDir gives may depend on
        // the locale.
        expected.sort();
        QStringList entries = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        entries.sort();
        QCOMPARE(entries, expected);
        QVERIFY(QDir(work + QStringLiteral("/files")).isEmpty());
        // With a trash the user need not be told anything, so the notice is empty; without one the
        // notice has to name the backup file.
        if (trashAvailable) {
            QVERIFY(notice.isEmpty());
            const QString trash = homeDir + QStringLiteral("/.local/share/Trash");
            QCOMPARE(ReadAll(trash + QStringLiteral("/files/结果.xlsx")), QByteArray("the earlier workbook"));
            const QByteArray info = ReadAll(trash + QStringLiteral("/info/结果.xlsx.trashinfo"));
            // The trash record keeps the original path percent-encoded with its slashes left
            // alone, so the Chinese file name appears as %E7... while the folders stay readable.
            // The record's name is the trashed file's name plus .trashinfo.
            QVERIFY2(info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(target, "/") + "\n"),
                     info.constData());
        } else {
            QCOMPARE(ReadAll(work + QStringLiteral("/结果.bak.xlsx")), QByteArray("the earlier workbook"));
            QVERIFY(notice.contains(QStringLiteral("结果.bak.xlsx")));
        }
    }

    // A kill at the moment between keeping the old workbook and renaming the new one leaves the
    // old one whole at its path; SIGTERM there also removes the temporary catalogue, and a kill
    // leaves one that the next run removes.
    void endedBeforeReplacing_data()
    {
        QTest::addColumn<int>("signal");
        // SIGKILL cannot be caught, so no cleaning can happen in the process itself; the other two
        // can be handled.
        QTest::newRow("kill -9") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endedBeforeReplacing()
    {
        QFETCH(int, signal);
        QTemporaryDir dir, tmp;
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(csv, kCsv));
        const QString target = dir.filePath(QStringLiteral("book.xlsx"));
        QVERIFY(writeFile(target, "the earlier workbook"));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        // Makes the program stop just before the replacement and report "paused" on standard
        // error, which gives the test a fixed moment for its signal.
        env.insert(QStringLiteral("RAINLEDGER_TEST_PAUSE_BEFORE_REPLACE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(kCli, detailArgs(csv) + QStringList{QStringLiteral("--xlsx"), target});
        QVERIFY(p.waitForStarted());
        // waitForReadyRead and peek work on the current read channel, which is standard output by
        // default; without this the word would never be seen.
        p.setReadChannel(QProcess::StandardError);
        // peek leaves the text in the buffer, so the check after the wait can still print it as
        // the reason. An ended process also stops the wait, which saves the full 30 seconds when
        // the command fails early.
        QVERIFY(QTest::qWaitFor(
            [&] {
                p.waitForReadyRead(100);
                return p.peek(1 << 16).contains("paused") || p.state() == QProcess::NotRunning;
            },
            30000));
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        QCOMPARE(ownTempEntries(tmp.path()).size(), 1); // the catalogue copy
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(30000));

        QCOMPARE(ReadAll(target), QByteArray("the earlier workbook"));
        // Three outcomes are told apart: SIGKILL counts as a crash and leaves the copy behind,
        // while a handled signal gives a normal exit with 128 plus its number, 143 for SIGTERM
        // (15) and 130 for SIGINT (2).
        if (signal == SIGKILL) {
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            // The copy must still be there, otherwise the next run would have nothing to remove
            // and the last check would prove nothing.
            QCOMPARE(ownTempEntries(tmp.path()).size(), 1);
            // The next run removes what the killed one left.
            const Run next =
                runCli({QStringLiteral("pipes"), QStringLiteral("--catalogue"), kReliabilityDb}, tmp.path());
            QCOMPARE(next.code, 0);
        } else {
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 128 + signal);
        }
        // Reached on both paths: after SIGKILL the second run has removed the copy, after the
        // others the process did so itself.
        QCOMPARE(ownTempEntries(tmp.path()), QStringList());
    }

    // A temporary folder that does not exist: the copies go to the system's (/tmp), never into
    // the current folder, where a killed run would leave them.
    void missingTemporaryFolder()
    {
        QTemporaryDir dir, cwd;
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(csv, kCsv));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folder is named but never made, so the program must choose another place for its
        // copies.
        env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("no such folder")));
        env.insert(QStringLiteral("RAINLEDGER_TEST_PAUSE_BEFORE_REPLACE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        // A current folder of its own, empty at the start, so that an entry found in it can come
        // from this run alone.
        p.setWorkingDirectory(cwd.path());
        p.start(kCli, detailArgs(csv) +
                          QStringList{QStringLiteral("--xlsx"), dir.filePath(QStringLiteral("b.xlsx"))});
        QVERIFY(p.waitForStarted());
        p.setReadChannel(QProcess::StandardError);
        QVERIFY(QTest::qWaitFor(
            [&] {
                p.waitForReadyRead(100);
                return p.peek(1 << 16).contains("paused") || p.state() == QProcess::NotRunning;
            },
            30000));
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        // /tmp is shared with other programs and tests. The child's process id narrows the search
        // to its own entries: for process 4321 the prefix is "tmpRL4321_".
        const QString prefix = QStringLiteral("tmpRL%1_").arg(p.processId());
        // Both folders are listed while the child is paused, since the signal that follows makes
        // it delete its copies. The results are compared after it has ended.
        const QStringList inTmp = ownTempEntries(QStringLiteral("/tmp")).filter(prefix);
        const QStringList inCwd = ownTempEntries(cwd.path());
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(inCwd, QStringList());
        QCOMPARE(inTmp.size(), 1); // the catalogue copy
        // The /tmp copy has to be gone after SIGTERM, or each stopped run would leave one behind
        // in a folder that this test does not clean.
        QCOMPARE(ownTempEntries(QStringLiteral("/tmp")).filter(prefix), QStringList());
    }

    // An allocation failure ends the command with a message; unwinding removes the catalogue copy.
    void allocationFailureReported()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer reserves a huge shadow region at start, so the program would die under the
        // limit before it reached the code under test.
        QSKIP("AddressSanitizer needs more address space than the limit leaves");
#endif
        QTemporaryDir dir, tmp;
        // The size is chosen between two limits: below the 65 MB that inputsRefused expects to be
        // turned away, yet too much to be read within the address space allowed here.
        const QString csv = dir.filePath(QStringLiteral("big.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Every row as long as the header, padded with empty columns.
            f.write("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰" + QByteArray(200, ',') + "\n");
            // Six values and 200 empty fields give 206 fields, under the limit of 1000 per line,
            // so the file is not refused for its shape.
            const QByteArray line = "40,0.5,3,0.65,混凝土管,3" + QByteArray(200, ',') + "\n";
            QByteArray block;
            for (int i = 0; i < 256; ++i)
                block += line;
            // The loop stops before a further block would bring the file to 60 MiB (62914560
            // bytes), so the size stays below that.
            while (f.size() + block.size() < (qint64(60) << 20))
                QVERIFY(f.write(block) == block.size());
        }
        // With sh -c the first word after the script becomes $0 and the rest "$@", so the program
        // and its arguments pass through unchanged even with spaces. ulimit -v counts KiB, about
        // 293 MiB here, and exec puts the program in the shell's place, which keeps its exit code.
        const Run r = runCli(
            QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -v 300000; exec \"$0\" \"$@\""), kCli} +
                detailArgs(csv),
            tmp.path(), 120000, QString(), QStringLiteral("/bin/sh"));
        // The whole of standard error is compared, so a bare exception text or a second message
        // would fail as well.
        QCOMPARE(r.err.trimmed(), QStringLiteral("出错：内存不足，无法完成"));
        QCOMPARE(r.code, 1);
        QCOMPARE(ownTempEntries(tmp.path()), QStringList());
    }

    // Only our names, of processes that no longer run and of this user, are removed.
    void staleTempFiles()
    {
        QTemporaryDir tmp;
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        QVERIFY(gone.waitForFinished());
        // Qt gives 0 as the id of a process that is not running. In that case 999999999 is used,
        // which lies above the highest process id Linux can hand out (4194304) and so cannot
        // belong to a live process.
        const qint64 dead = gone.processId() > 0 ? gone.processId() : 999999999;
        const QString deadFile = QStringLiteral("tmpRL%1_aB3dE6").arg(dead);
        const QString deadCsv = QStringLiteral("tmpRL%1_aB3dE7.csv").arg(dead); // a batch's segments
        const QString deadFolder = QStringLiteral("tmpRL%1_Zz9Yy8").arg(dead);
        // The test's own process id: certainly running, so its files must be left alone, with or
        // without the .csv ending.
        const QString live = QStringLiteral("tmpRL%1_abcdef").arg(QCoreApplication::applicationPid());
        const QString liveCsv = live + QStringLiteral(".csv");
        // Each name misses the pattern in one place: three characters after the underscore instead
        // of six, no process id at all, and a letter where the id should be.
        const QStringList others = {QStringLiteral("tmpRL%1_abc").arg(dead), QStringLiteral("tmpAbCdEf"),
                                    QStringLiteral("tmpRLx_abcdef")};
        for (const QString &n : QStringList{deadFile, deadCsv, live, liveCsv} + others)
            QVERIFY(writeFile(QDir(tmp.path()).filePath(n), "x"));
        // A folder with a subfolder and a file in it, so the removal has to work through the
        // contents; removing just empty folders would leave it.
        QVERIFY(QDir(tmp.path()).mkpath(deadFolder + QStringLiteral("/xl")));
        QVERIFY(writeFile(QDir(tmp.path()).filePath(deadFolder + QStringLiteral("/xl/sheet.xml")), "x"));
        // A link inside a stale folder is removed, never followed.
        const QString outside = QDir(tmp.path()).filePath(QStringLiteral("keep.txt"));
        QVERIFY(writeFile(outside, "kept"));
        QVERIFY(QFile::link(outside, QDir(tmp.path()).filePath(deadFolder + QStringLiteral("/link"))));

        // Three entries of the folder: the file, the .csv and the subfolder. What lies inside the
        // subfolder is not counted.
        QCOMPARE(RemoveStaleTempFiles(tmp.path()), 3);
        QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.sort();
        // All that must survive: the live process's files, the link's target and the near misses.
        QStringList expected = QStringList{live, liveCsv, QStringLiteral("keep.txt")} + others;
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(ReadAll(outside), QByteArray("kept"));
    }

    // A save killed between writing its temporary file and renaming it leaves "<name>.XXXXXX"
    // beside the file: removed at the next start once no process has it open, and nothing else.
    void staleSaveFiles()
    {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        const QString ini = dir.filePath(QStringLiteral("options.ini"));
        // One near miss for each part of the rule: the file itself, endings of three and five
        // characters, and the right ending behind another file's name. Busy42 fits the pattern and
        // is spared solely because it is open.
        const QStringList kept{QStringLiteral("options.ini"), QStringLiteral("options.ini.bak"),
                               QStringLiteral("options.ini.AbC12"), QStringLiteral("options.ini.Busy42"),
                               QStringLiteral("other.ini.XyZ789")};
        for (const QString &n : kept + QStringList{QStringLiteral("options.ini.AbC123")})
            QVERIFY(writeFile(dir.filePath(n), "x"));
        QFile busy(dir.filePath(QStringLiteral("options.ini.Busy42"))); // a save in progress
        QVERIFY(busy.open(QIODevice::ReadWrite));
        // Removes options.ini.AbC123 alone, which fits the pattern and is held open by nobody.
        QCOMPARE(RemoveStaleSaveFiles(ini), 1);
        QStringList left = dir.entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
        busy.close();
        // The same call after closing now takes Busy42, which shows that the open handle, not the
        // name, had protected it.
        QCOMPARE(RemoveStaleSaveFiles(ini), 1);
        QVERIFY(!QFileInfo::exists(busy.fileName()));
    }

    // Inputs that are not regular files or are far too big are refused with a message, at once.
    void inputsRefused_data()
    {
        // The kind is a small code that inputsRefused takes apart: a leading slash is a path used
        // as it is, "sparse:65" a file of 65 MiB, and "text:", "segments:" and "csvtext:" are
        // followed by the content. A ".csv" in it selects that file ending.
        QTest::addColumn<QString>("kind"); // how the input is made
        QTest::addColumn<QString>("role"); // which option reads it
        // The code follows the role: 1 for the segment input, 5 for the user file and the import,
        // 3 for the catalogue.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString notRegular = QStringLiteral("不是普通文件");
        const QString tooBig = QStringLiteral("太大");
        QTest::newRow("FIFO segment file") << "fifo"
                                           << "detail" << 1 << notRegular;
        QTest::newRow("FIFO csv") << "fifo.csv"
                                  << "detail" << 1 << notRegular;
        QTest::newRow("FIFO user file") << "fifo"
                                        << "user-file" << 5 << notRegular;
        QTest::newRow("/dev/zero segment file") << "/dev/zero"
                                                << "detail" << 1 << notRegular;
        QTest::newRow("/dev/zero user file") << "/dev/zero"
                                             << "user-file" << 5 << notRegular;
        QTest::newRow("folder segment file") << "folder"
                                             << "detail" << 1 << notRegular;
        QTest::newRow("65 MB segment file") << "sparse:65"
                                            << "detail" << 1 << tooBig;
        QTest::newRow("65 MB csv") << "sparse.csv:65"
                                   << "detail" << 1 << tooBig;
        QTest::newRow("17 MB user file") << "sparse:17"
                                         << "user-file" << 5 << tooBig;
        QTest::newRow("2 GB user file") << "sparse:2048"
                                        << "user-file" << 5 << tooBig;
        QTest::newRow("65 MB catalogue") << "sparse:65"
                                         << "catalogue" << 3 << tooBig;
        QTest::newRow("FIFO catalogue")
            << "fifo"
            << "catalogue" << 3 << QStringLiteral("是命名管道（FIFO），不是数据库文件");
        QTest::newRow("folder catalogue") << "folder"
                                          << "catalogue" << 3 << QStringLiteral("是文件夹，不是数据库文件");
        QTest::newRow("device catalogue") << "/dev/null"
                                          << "catalogue" << 3 << QStringLiteral("是设备，不是数据库文件");
        QTest::newRow("FIFO import") << "fifo"
                                     << "import" << 5 << notRegular;
        QTest::newRow("/dev/zero import") << "/dev/zero"
                                          << "import" << 5 << notRegular;
        QTest::newRow("17 MB import") << "sparse.csv:17"
                                      << "import" << 5 << tooBig;
        // Three separators and 60000 more make 60004 fields, past the limit of 50001.
        QTest::newRow("user line of 60000 fields")
            << "text:1|测试省|测试市|" + QString(60000, QLatin1Char('|')) << "user-file" << 5
            << QStringLiteral("第1行的项数超过了50001个");
        QTest::newRow("segment line of 60000 items")
            << "segments:" + QString(60000, QLatin1Char(',')) << "detail" << 1
            << QStringLiteral("第2行的管段超过了50000段");
        QTest::newRow("csv line of 2000 fields") << "csvtext:" + QString(2000, QLatin1Char(',')) << "detail"
                                                 << 1 << QStringLiteral("第3行的项数超过了1000个");
    }
    void inputsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, role);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir, tmp;
        QString input;
        if (kind.startsWith(QLatin1String("fifo"))) {
            input =
                dir.filePath(QStringLiteral("in") + (kind.endsWith(QLatin1String(".csv")) ? ".csv" : ".txt"));
            // Nothing ever writes to this FIFO, so a program that simply opened it for reading
            // would hang. It has to find out the kind of file first.
            QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        } else if (kind.startsWith(QLatin1Char('/'))) {
            input = kind;
        } else if (kind == QLatin1String("folder")) {
            input = dir.filePath(QStringLiteral("folder.txt"));
            QVERIFY(QDir().mkpath(input));
        } else if (kind.startsWith(QLatin1String("sparse"))) {
            input = dir.filePath(kind.startsWith(QLatin1String("sparse.csv")) ? QStringLiteral("big.csv")
                                                                              : QStringLiteral("big.txt"));
            QFile f(input);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize sets the length without writing data, so even the 2 GB row takes hardly any
            // disk space. The value is widened before the shift because 2048 << 20 is 2147483648,
            // one more than a 32-bit int holds.
            QVERIFY(f.resize(qint64(kind.section(QLatin1Char(':'), 1).toInt()) << 20));
        } else {
            // Everything after the first colon; colons further on stay part of the content.
            const QString body = kind.section(QLatin1Char(':'), 1);
            QByteArray bytes;
            if (kind.startsWith(QLatin1String("text:")))
                bytes = ToGbk(body) + "\r\n";
            else if (kind.startsWith(QLatin1String("segments:")))
                bytes = ToGbk(DetailDataFileHeader() + QStringLiteral("\r\n管段编号") + body) + "\r\n";
            else
                bytes = QByteArray(kCsv) + body.toLatin1() + "\n";
            input = dir.filePath(kind.startsWith(QLatin1String("csvtext")) ? QStringLiteral("in.csv")
                                                                           : QStringLiteral("in.txt"));
            QVERIFY(writeFile(input, bytes));
        }
        QStringList args;
        if (role == QLatin1String("detail")) {
            args = detailArgs(input);
        } else if (role == QLatin1String("user-file")) {
            args = {QStringLiteral("provinces"), QStringLiteral("--catalogue"), kReliabilityDb,
                    QStringLiteral("--user-file"), input};
        } else if (role == QLatin1String("import")) {
            // The user file named here does not exist and --dry-run is given, so the input is the
            // one thing that can lead to the expected error.
            args = {QStringLiteral("formulas-import"), input, QStringLiteral("--dry-run"),
                    QStringLiteral("--user-file"), dir.filePath(QStringLiteral("none.txt"))};
        } else {
            args = {QStringLiteral("provinces"), QStringLiteral("--catalogue"), input};
        }
        // Half the default time: a read that blocks on the FIFO or never ends on /dev/zero shows
        // up as a run that was cut off.
        const Run r = runCli(args, tmp.path(), 30000);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.code, exitCode);
        // A refusal must not leave a copy of the input or the catalogue behind.
        QCOMPARE(ownTempEntries(tmp.path()), QStringList());
    }

    // Outputs: a link is written through to its file for both files; names that are no file and
    // links to nothing are refused, nothing written.
    void linkedOutputs_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("segment file") << QStringLiteral(".txt");
        QTest::newRow("workbook") << QStringLiteral(".xlsx");
    }
    void linkedOutputs()
    {
        QFETCH(QString, suffix);
        // The link and its target lie in separate folders, so it can be told on which side a file
        // was written.
        QTemporaryDir dir, elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("real") + suffix);
        QVERIFY(writeFile(real, "old"));
        const QString link = dir.filePath(QStringLiteral("out") + suffix);
        QVERIFY(QFile::link(real, link));
        // The ending picks the function under test, so both kinds of output go through the same
        // checks.
        auto write = [&](const QString &path) {
            if (suffix == QLatin1String(".txt"))
                SaveDetailData(twoSegments(), path);
            else
                ExportDetailXlsx(twoSegments(), exportInfo(), path);
        };
        write(link);
        // Renaming a finished file onto the link's own path would turn the link into a plain file;
        // the target has to be found first and replaced there.
        QVERIFY(QFileInfo(link).isSymLink());
        const QByteArray written = ReadAll(real);
        // Proof that the data arrived at the target: the segment file starts with its GBK header,
        // the workbook with the ZIP mark.
        QVERIFY(written.startsWith(suffix == QLatin1String(".txt") ? ToGbk(DetailDataFileHeader()) : "PK"));

        const QString dangling = dir.filePath(QStringLiteral("dangling") + suffix);
        const QString nowhere = elsewhere.filePath(QStringLiteral("nowhere") + suffix);
        QVERIFY(QFile::link(nowhere, dangling));
        // The target does not exist, so writing through the link would create a file at a place
        // the user did not name. The call has to throw instead.
        QVERIFY_THROWS_EXCEPTION(RlError, write(dangling));
        QVERIFY(!QFileInfo::exists(nowhere));
        // Nothing but the real file is left, so neither a temporary file nor a .bak.xlsx was put
        // beside the target.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("real") + suffix});
    }

    // The messages: an unknown calculation type, an unknown material, a full disk.
    void unknownCalculationType_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("calc") << QStringList{QStringLiteral("calc"),
                                             QStringLiteral("--province"),
                                             QStringLiteral("测试省"),
                                             QStringLiteral("--city"),
                                             QStringLiteral("怪类型城"),
                                             QStringLiteral("--catalogue"),
                                             kReliabilityDb};
        // An empty list stands for a command line that needs the input file's path, which is known
        // once the test has made its folder.
        QTest::newRow("detail") << QStringList{};
    }
    void unknownCalculationType()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        if (args.isEmpty()) {
            const QString csv = dir.filePath(QStringLiteral("in.csv"));
            QVERIFY(writeFile(csv, kCsv));
            args = detailArgs(csv);
            // The city's value in detailArgs; the rest of the command stays as in the other tests.
            args[5] = QStringLiteral("怪类型城");
        }
        const Run r = runCli(args, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("测试省-怪类型城的计算类型“99”无法识别")), qPrintable(r.err));
        // The error must come before the heading of the calculation steps is printed, so no half
        // result can be taken for a real one.
        QVERIFY(!r.out.contains(QStringLiteral("计算过程：")));
    }

    void unknownMaterialNamed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("segments.txt"));
        // Saving accepts a material that the catalogue does not know, so the refusal comes from
        // the command that reads the file.
        SaveDetailData(twoSegments(QStringLiteral("木管")), file);
        const Run r = runCli(detailArgs(file), dir.path());
        QCOMPARE(r.code, 1);
        // The message gives the segment's number, the material and then, on a second line, the row
        // and column. Both rows have the bad material; the first one is reported.
        QCOMPARE(r.err.trimmed(),
                 QStringLiteral("出错：管段\"1-2\"的管道材质“木管”不在管材列表中\n第1行 管道材质"));
    }

    // Control characters of a file's fields never reach the terminal raw.
    void controlCharacters_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("table") << false;
        QTest::newRow("json") << true;
    }
    void controlCharacters()
    {
        QFETCH(bool, json);
        QTemporaryDir dir;
        SegmentTable t = twoSegments();
        // Sequences that a terminal would act on: one sets the window title, one clears the
        // screen, and U+009B is the one-character form of ESC [, here starting a colour change. It
        // is added as a QChar because in a literal "\x9b31" the digits 31 would be read as part of
        // the hex number.
        const QString evil =
            QStringLiteral("A\x1b]0;pwned\x07\x1b[2J") + QChar(0x9b) + QStringLiteral("31mB");
        t.setCell(1, SegmentColumn::Number, evil);
        // The file is built by hand as UTF-8 with a byte order mark, which carries U+009B as the
        // bytes C2 9B.
        QByteArray bytes = "\xEF\xBB\xBF" + DetailDataFileHeader().toUtf8() + "\r\n";
        // The file holds one line per column of the table, not per row, so the outer loop runs
        // over the columns and each line collects that column's value from every row.
        for (int c = 0; c < SegmentColumn::Count; ++c) {
            QStringList items;
            for (int r = 0; r < t.rowCount(); ++r)
                items << t.cell(r, c);
            bytes += JoinDetailLine(items).toUtf8() + "\r\n";
        }
        const QString file = dir.filePath(QStringLiteral("segments.txt"));
        QVERIFY(writeFile(file, bytes));
        const Run r = runCli(
            detailArgs(file) + (json ? QStringList{QStringLiteral("--json")} : QStringList()), dir.path());
        QCOMPARE(r.code, 0);
        // The raw bytes are searched, not the decoded text, because the bytes are what a terminal
        // receives.
        for (char c : {'\x1b', '\x07'})
            QVERIFY(!r.raw.contains(c));
        QVERIFY(!r.raw.contains("\xC2\x9B"));
        if (json) {
            // In JSON the characters are escaped, not replaced, so a reader gets the exact
            // original text back, as the comparison below confirms.
            QVERIFY(r.raw.contains("\\u001b") && r.raw.contains("\\u009b"));
            const QJsonArray rows =
                QJsonDocument::fromJson(r.raw).object().value(QStringLiteral("rows")).toArray();
            QCOMPARE(rows.at(0).toArray().at(SegmentColumn::Number).toString(), evil);
        } else {
            // The table replaces each control character by one U+FFFD, four in all, and leaves the
            // harmless rest of each sequence visible.
            QVERIFY(r.out.contains(QStringLiteral("A\uFFFD]0;pwned\uFFFD\uFFFD[2J\uFFFD31mB")));
        }
    }

    // Output names that are no file are refused before anything is written.
    void oddOutputNames_data()
    {
        QTest::addColumn<QStringList>("options");
        // With two bad names the command must stop before either output is started.
        QTest::newRow("empty names") << QStringList{"--out", "", "--xlsx", ""};
        QTest::newRow("empty workbook name") << QStringList{"--xlsx", ""};
        QTest::newRow("dot") << QStringList{"--out", "."};
        QTest::newRow("dot dot") << QStringList{"--xlsx", ".."};
        QTest::newRow("folder name") << QStringList{"--out", "sub/"};
    }
    void oddOutputNames()
    {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(csv, kCsv));
        // The folder serves as current folder and as temporary folder at once, so both a relative
        // output and a forgotten temporary file would turn up in the listing below.
        const Run r = runCli(detailArgs(csv) + options, dir.path(), 60000, dir.path());
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("需要一个文件名")), qPrintable(r.err));
        QStringList entries =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.sort();
        QCOMPARE(entries, QStringList({QStringLiteral("in.csv"), QStringLiteral("sub")}));
        // The listing above does not look into the folder, so "sub/" is checked separately for a
        // file written inside it.
        QVERIFY(QDir(dir.filePath(QStringLiteral("sub"))).isEmpty());
    }

    // An output named by a FIFO, a device or a folder is refused, the node left as it was and
    // nothing written beside it.
    void outputsNotRegular_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("node");
        // The PDF's path is refused with 2, while the workbook and the segment file are refused
        // with 1.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral("不能作为输出文件");
        QTest::newRow("PDF over a FIFO") << "pdf"
                                         << "fifo" << 2 << refused;
        QTest::newRow("PDF over a device") << "pdf"
                                           << "device" << 2 << refused;
        QTest::newRow("PDF over a folder") << "pdf"
                                           << "folder" << 2 << refused;
        QTest::newRow("PDF in a missing folder") << "pdf"
                                                 << "missing" << 2 << QStringLiteral("不是已有的文件夹");
        QTest::newRow("workbook over a FIFO") << "workbook"
                                              << "fifo" << 1 << refused;
        QTest::newRow("workbook over a device") << "workbook"
                                                << "device" << 1 << refused;
        QTest::newRow("segment file over a FIFO") << "segment file"
                                                  << "fifo" << 1 << refused;
        QTest::newRow("segment file over a device") << "segment file"
                                                    << "device" << 1 << refused;
        QTest::newRow("segment file in a missing folder")
            << "segment file"
            << "missing" << 1 << QStringLiteral("不是已有的文件夹");
    }
    void outputsNotRegular()
    {
        QFETCH(QString, kind);
        QFETCH(QString, node);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir, tmp;
        // The input lies in the other folder, so the output's folder holds nothing but the node
        // under test.
        const QString csv = tmp.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(csv, kCsv));
        const QString suffix = kind == QLatin1String("pdf")        ? QStringLiteral(".pdf")
                               : kind == QLatin1String("workbook") ? QStringLiteral(".xlsx")
                                                                   : QStringLiteral(".txt");
        const QString path = dir.filePath(QStringLiteral("out") + suffix);
        const QByteArray name = QFile::encodeName(path);
        // The value for the folder case; the FIFO and device branches replace it with their own
        // type.
        mode_t type = S_IFDIR;
        if (node == QLatin1String("missing")) {
            // Here the path itself was never made, so out.pdf/sub/out.pdf lacks two levels of
            // folders. The program must not create them, which the check for an empty folder
            // shows.
            const Run r =
                runCli(outputArgs(kind, path + QStringLiteral("/sub/out") + suffix, csv, "x"), tmp.path());
            QCOMPARE(r.code, exitCode);
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            QVERIFY(QDir(dir.path()).isEmpty());
            return;
        }
        if (node == QLatin1String("fifo")) {
            // Opening a FIFO for writing waits until someone reads, so a missing check would make
            // the run hang until its time limit.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            type = S_IFIFO;
        } else if (node == QLatin1String("device")) {
            // A node of its own like /dev/null, never the system's.
            if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("no permission to make a device node");
            type = S_IFCHR;
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        const Run r = runCli(outputArgs(kind, path, csv, QStringLiteral("x")), tmp.path(), 30000);
        QCOMPARE(r.code, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        struct stat st;
        // lstat looks at the entry itself, so a node that had been swapped for a link would be
        // noticed too.
        QCOMPARE(::lstat(name.constData(), &st), 0);
        QCOMPARE(st.st_mode & S_IFMT, type);
        // QDir leaves FIFOs and devices out of its listing unless System is given; without it the
        // node would be missing from the result.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("out") + suffix});
    }

    // A disk with room for part of the new file: the save fails with the reason, the earlier file
    // stays whole and no temporary file is left.
    void nearlyFullDisk_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("PDF sheet") << "pdf"
                                   << "result.pdf";
        QTest::newRow("workbook") << "workbook"
                                  << "result.xlsx";
    }
    void nearlyFullDisk()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // Must stay below dir so that it is unmounted before dir is deleted.
        const SmallDisk disk(dir.filePath(QStringLiteral("disk")), QStringLiteral("1m"));
        if (!disk.mounted)
            QSKIP("no permission to mount a small file system");
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(csv, kCsv));
        const QString path = disk.at + QLatin1Char('/') + name;
        // The first save gives the file that has to survive and, through its size, the amount of
        // room to leave. The second uses another project name, so a PDF that had been replaced
        // would differ from the first.
        const Run first = runCli(outputArgs(kind, path, csv, QStringLiteral("甲")), dir.path());
        QCOMPARE(first.code, 0);
        const QByteArray earlier = ReadAll(path);
        // More than 8192 bytes means that half the size, rounded down, is still at least one block
        // of 4096 and yet smaller than the file.
        QVERIFY(earlier.size() > 8192);
        // Room for about half of it.
        QVERIFY(disk.fillUpTo(qMax<qint64>(4096, (earlier.size() / 2) & ~qint64(4095))));
        const Run r = runCli(outputArgs(kind, path, csv, QStringLiteral("乙")), dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("磁盘空间不足")), qPrintable(r.err));
        QCOMPARE(ReadAll(path), earlier);
        QStringList left = QDir(disk.at).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        // The filler and the earlier file alone; a temporary file or a backup left by the failed
        // save would be listed here.
        QCOMPARE(left, QStringList({QStringLiteral("filler"), name}));
    }

    // Standard output that cannot be written is an error, whatever the command printed.
    void fullStandardOutput_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("table --csv") << "table";
        QTest::newRow("detail") << "detail";
        QTest::newRow("formulas-export") << "formulas-export";
        QTest::newRow("batch") << "batch";
        QTest::newRow("provinces") << "provinces";
    }
    void fullStandardOutput()
    {
        QFETCH(QString, command);
        // Writes to this Linux device fail as if the disk were full, which makes the error
        // repeatable without mounting anything.
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("no /dev/full");
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(csv, kCsv));
        const QString requests = dir.filePath(QStringLiteral("requests.jsonl"));
        // One valid request, so the batch has a result to print and does reach the failing write.
        QVERIFY(writeFile(
            requests, R"({"command":"calc","id":1,"province":"测试省","city":"测试市","material-index":1})"
                      "\n"));
        const QString db = kReliabilityDb;
        QStringList args;
        if (command == QLatin1String("table"))
            args = {command, "--province", "测试省", "--city", "测试市", "--catalogue", db, "--csv"};
        else if (command == QLatin1String("detail"))
            args = detailArgs(csv);
        else if (command == QLatin1String("formulas-export"))
            args = {command, "--user-file", dir.filePath(QStringLiteral("none.txt"))};
        else if (command == QLatin1String("batch"))
            args = {command, requests, "--catalogue", db};
        else
            args = {command, "--catalogue", db};
        // RunProgram is called directly because runCli has no way to redirect standard output to a
        // file.
        const Run r = RunProgram(kCli, args, {.outputFile = QStringLiteral("/dev/full")});
        // One code for all five commands, so a script can tell a lost output from a failed
        // calculation, which ends with 1.
        QCOMPARE(r.code, 5);
        QVERIFY2(r.err.contains(QStringLiteral("出错：写入标准输出失败：磁盘空间不足")), qPrintable(r.err));
    }

    void fullDisk()
    {
        // A small file system of its own, filled to the last byte.
        QTemporaryDir dir;
        const QString mnt = dir.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(mnt));
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mnt});
        if (!mount.waitForFinished() || mount.exitCode() != 0)
            QSKIP("no permission to mount a small file system");
        // Its destructor runs on every way out, including a failed check, and before dir is
        // destroyed because it is declared later. A folder that is still mounted could not be
        // removed.
        struct Unmount {
            QString at;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), {at}); }
        } unmount{mnt};
        // Earlier results, then the disk filled up.
        for (const char *name : {"/result.txt", "/result.xlsx"})
            QVERIFY(writeFile(mnt + QLatin1String(name), "earlier"));
        {
            QFile filler(mnt + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // flush hands each block to the file system at once; otherwise write would just fill
            // Qt's buffer and report success on a disk that is already full. The loop ends at the
            // first block that no longer fits.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(csv, kCsv));
        // The name is given without an ending, while the files to protect are result.txt and
        // result.xlsx. Both options meet the same full disk, so the first failure must leave
        // nothing that changes the second.
        for (const QString &option : {QStringLiteral("--out"), QStringLiteral("--xlsx")}) {
            const Run r =
                runCli(detailArgs(csv) + QStringList{option, mnt + QStringLiteral("/result")}, dir.path());
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QStringLiteral("磁盘空间不足")), qPrintable(r.err));
        }
        for (const char *name : {"/result.txt", "/result.xlsx"})
            QCOMPARE(ReadAll(mnt + QLatin1String(name)), QByteArray("earlier"));
        QStringList left = QDir(mnt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        // No bare "result", no backup and no temporary file: after two failed saves the disk looks
        // as it did before them.
        QCOMPARE(left, QStringList({QStringLiteral("filler"), QStringLiteral("result.txt"),
                                    QStringLiteral("result.xlsx")}));
    }
};

// Needs no display: the exports called here work under a plain QCoreApplication, and the rest runs
// as separate processes.
QTEST_GUILESS_MAIN(TestReliability)
#include "test_reliability.moc"
