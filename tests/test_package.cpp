// The Debian package and what it carries besides the programs: its control fields and file list
// (built by cpack, read back with dpkg-deb), the hardened binaries, the manual pages rendered by
// man with every option of every command, and the bash completion of rainledger-cli.
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// kWindow and kCompletion are built from kBuild during static initialisation, which runs from top
// to bottom within a file, so kBuild has to stay first.
const QString kBuild = QStringLiteral(RL_BINARY_DIR);
const QString kWindow = kBuild + QStringLiteral("/rainledger");
const QString kCompletion = kBuild + QStringLiteral("/man/rainledger-cli");

// Runs a program with man's output set to 200 columns and no interactive pager. At a narrower
// width man could break a phrase that manualPages() looks for over two lines, and a pager could
// wait for a key.
ProgramRun run(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    RunOptions o;
    o.timeoutMs = timeoutMs;
    o.env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("200"));
    o.env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    o.env.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
    return RunProgram(program, args, o);
}

QStringList commands()
{
    QStringList names;
    // A command line in the help is two spaces, a lower-case name, at least two more spaces and a
    // description. Option lines begin with a dash and so do not match.
    static const QRegularExpression entry(QStringLiteral("^  ([a-z][a-z-]*)  +\\S"));
    for (const QString &l : RunCli({QStringLiteral("--help")}).out.split(QLatin1Char('\n')))
        if (const auto m = entry.match(l); m.hasMatch())
            names << m.captured(1);
    return names;
}

// The options a help text lists ("  --province 省份   ..." gives --province).
QStringList optionsOf(const QString &help)
{
    QStringList options;
    // A short form before the long one, as in "  -x, --example", is skipped and the long name
    // taken. Short names are not collected, so the manual is not checked for them.
    static const QRegularExpression entry(QStringLiteral("^  (?:-\\w, )?(--[A-Za-z0-9-]+)"));
    for (const QString &l : help.split(QLatin1Char('\n')))
        if (const auto m = entry.match(l); m.hasMatch())
            options << m.captured(1);
    return options;
}

// What the completion offers for a command line whose last word is being typed.
QStringList complete(const QStringList &words)
{
    // Word 0 is the program, so the index of the word being typed equals words.size(): for calc
    // --pro the array has three entries and COMP_CWORD is 2. Each word stands in single quotes,
    // which keeps an empty last word as an entry; a word must therefore hold no single quote.
    QString script = QStringLiteral("source '%1'; COMP_WORDS=('%2'").arg(kCompletion, kCli);
    for (const QString &w : words)
        script += QStringLiteral(" '%1'").arg(w);
    script += QStringLiteral("); COMP_CWORD=%1; _rainledger_cli; printf '%s\\n' \"${COMPREPLY[@]}\"")
                  .arg(words.size());
    const ProgramRun r = run(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    // With nothing to offer, printf still prints one blank line; skipping empty parts turns that
    // into an empty list.
    return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

// initTestCase() builds the package once, and controlFields() and fileList() read it through
// m_deb. The other tests look at the programs, manual pages and completion script in the build
// folder, so that has to be fully built beforehand.
class TestPackage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Set by initTestCase(); the file lies in m_tmp and goes away with it.
    QString m_deb;

    QString field(const QString &name) const
    {
        // dpkg-deb prints the bare value when one field is asked for. trimmed() touches the two
        // ends only, so the continuation lines of a long field keep the leading space that
        // controlFields() checks.
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, name}).out.trimmed();
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // -B sends the result to the temporary folder, so the search below cannot pick up a
        // package from an earlier build. Packing gets five minutes instead of the usual one.
        const ProgramRun r =
            run(QStringLiteral(RL_CPACK),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                 kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), m_tmp.path()},
                300000);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const QStringList debs = QDir(m_tmp.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        m_deb = m_tmp.filePath(debs.first());
    }

    // The sheet's font and the window's glyphs are needed, Qt's Chinese texts recommended; the
    // description has a body in both languages.
    void controlFields()
    {
        QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("rainledger"));
        QCOMPARE(field(QStringLiteral("Version")), QStringLiteral("2.03"));
        const QString depends = field(QStringLiteral("Depends"));
        // Names are matched as parts of the field, so version conditions and suffixes such as a
        // library's ABI number do not matter.
        for (const char *p : {"fonts-wqy-microhei", "fonts-noto-cjk", "libqt6widgets6", "libsqlcipher"})
            QVERIFY2(depends.contains(QLatin1String(p)), qPrintable(depends));
        QCOMPARE(field(QStringLiteral("Recommends")), QStringLiteral("qt6-translations-l10n"));
        QVERIFY(field(QStringLiteral("Homepage")).startsWith(QStringLiteral("https://")));
        const QStringList description = field(QStringLiteral("Description")).split(QLatin1Char('\n'));
        QVERIFY(description.size() > 5);
        QVERIFY(description.first().contains(QStringLiteral("澄川汛算通")));
        const QString body = description.mid(1).join(QLatin1Char('\n'));
        QVERIFY2(body.contains(QStringLiteral("drainage engineers")) && body.contains(QStringLiteral("暴雨")),
                 qPrintable(body));
        // In a control file a further line of a field starts with a space, and an empty line would
        // end the paragraph. A blank line of the text is written as a space and a dot, which
        // passes this check.
        for (const QString &line : description.mid(1))
            QVERIFY2(line.startsWith(QLatin1Char(' ')) && !line.trimmed().isEmpty(), qPrintable(line));
    }

    void fileList()
    {
        const QString list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb}).out;
        for (const char *f :
             {"./usr/bin/rainledger", "./usr/bin/rainledger-cli", "./usr/share/doc/rainledger/copyright",
              "./usr/share/doc/rainledger/changelog.gz", "./usr/share/doc/rainledger/软件说明书.pdf",
              "./usr/share/man/man1/rainledger.1.gz", "./usr/share/man/man1/rainledger-cli.1.gz",
              "./usr/share/bash-completion/completions/rainledger-cli",
              "./usr/share/applications/cn.aqualune.RainLedger.desktop", "./usr/share/rainledger/res/README"})
            QVERIFY2(list.contains(QString::fromUtf8(f) + QLatin1Char('\n')), f);
        // The manual lives with the documentation only.
        QVERIFY(!list.contains(QStringLiteral("./usr/share/rainledger/软件说明书.pdf")));

        // The copyright file is machine-readable and names the licence and the catalogue's sources.
        QTemporaryDir root;
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, root.path()}).code, 0);
        const QString copyright =
            QString::fromUtf8(ReadAll(root.filePath(QStringLiteral("usr/share/doc/rainledger/copyright"))));
        QVERIFY(copyright.startsWith(
            QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
        QVERIFY(copyright.contains(QStringLiteral("\nLicense: proprietary\n")));
        QVERIFY(copyright.contains(QStringLiteral("GB 50014-2021")));
        const ProgramRun changelog = run(
            QStringLiteral("gzip"),
            {QStringLiteral("-dc"), root.filePath(QStringLiteral("usr/share/doc/rainledger/changelog.gz"))});
        // The version here and the one in controlFields() have to be raised together with a
        // release.
        QVERIFY2(changelog.out.startsWith(QStringLiteral("rainledger (2.03) ")), qPrintable(changelog.out));
    }

    // The shipped programs are built with Debian's hardening: full relro, bind now, PIE, and the
    // stack protector and fortified calls in the code.
    void hardenedPrograms()
    {
        if (!RL_HARDENED)
            QSKIP("a sanitizer, fuzzing or debug build carries its own instrumentation, not the release "
                  "hardening");
        for (const QString &program : {kWindow, kCli}) {
            // GNU_RELRO comes from the program headers (-l), BIND_NOW and PIE from the dynamic
            // section (-d). Relro without immediate binding would leave part of the relocation
            // table writable, so both are required.
            const QString dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-dlW"), program}).out;
            QVERIFY2(dynamic.contains(QStringLiteral("GNU_RELRO")), qPrintable(program));
            QVERIFY2(dynamic.contains(QStringLiteral("BIND_NOW")), qPrintable(program));
            QVERIFY2(dynamic.contains(QStringLiteral("PIE")), qPrintable(program));
            const QString symbols =
                run(QStringLiteral("readelf"), {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), program})
                    .out;
            QVERIFY2(symbols.contains(QStringLiteral("__stack_chk_fail")), qPrintable(program));
        }
        // Fortified calls where the code makes them (the command line calls none of the libc
        // functions fortify replaces), and the flag on every source of both.
        const QString windowSymbols =
            run(QStringLiteral("readelf"), {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), kWindow}).out;
        // Fortified functions are imported under names like __memcpy_chk@GLIBC. The @ matters:
        // __stack_chk_fail, already required above, also contains _chk but is not one of them.
        QVERIFY(windowSymbols.contains(QStringLiteral("_chk@")));
        const QString commands =
            QString::fromUtf8(ReadAll(kBuild + QStringLiteral("/compile_commands.json")));
        // Cutting after each closing brace gives one piece per compiled source, so the flags are
        // looked for in the same entry as the file name and not somewhere in the whole list.
        const QStringList entries = commands.split(QStringLiteral("\n},"));
        for (const char *source : {"src/cli/main.cpp", "src/app/window/main.cpp", "src/calc/CalcMode.cpp"}) {
            const QString file = QStringLiteral("\"file\": \"%1/%2\"")
                                     .arg(QStringLiteral(RL_SOURCE_DIR), QLatin1String(source));
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const QString &e) { return e.contains(file); });
            QVERIFY2(entry != entries.end(), source);
            QVERIFY2(entry->contains(QStringLiteral("-D_FORTIFY_SOURCE=2")) &&
                         entry->contains(QStringLiteral("-fstack-protector-strong")),
                     source);
        }
    }

    // man renders both pages without a warning; rainledger-cli(1) names every command and every
    // option of each, rainledger(1) every option of the window program.
    void manualPages()
    {
        const QString cliPage = kBuild + QStringLiteral("/man/rainledger-cli.1.gz");
        // -l reads the page from the given file instead of searching the installed ones. With
        // --warnings, formatting complaints go to the error output, so that has to be empty as
        // well as the exit code zero.
        const ProgramRun page =
            run(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), cliPage});
        QVERIFY2(page.code == 0 && page.err.isEmpty(), qPrintable(page.err));
        const QString text = page.out;
        QVERIFY(text.contains(QStringLiteral("rainledger-cli - 不开窗口计算暴雨强度")));
        const QStringList names = commands();
        // The names come from parsing the help text. If its layout changed and none were found,
        // the loop below would pass without checking anything; the test for --catalogue guards the
        // window's options in the same way.
        QVERIFY(names.size() > 10);
        for (const QString &c : names) {
            // A command must stand alone on a line indented by three spaces, as a subsection
            // heading is rendered. A mention within a sentence does not count.
            QVERIFY2(text.contains(QStringLiteral("\n   ") + c + QLatin1Char('\n')), qPrintable(c));
            const QStringList options = optionsOf(RunCli({QStringLiteral("help"), c}).out);
            for (const QString &o : options)
                QVERIFY2(text.contains(o), qPrintable(c + QLatin1Char(' ') + o));
        }
        const ProgramRun window =
            run(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"),
                                        kBuild + QStringLiteral("/man/rainledger.1.gz")});
        QVERIFY2(window.code == 0 && window.err.isEmpty(), qPrintable(window.err));
        const QStringList windowOptions = optionsOf(run(kWindow, {QStringLiteral("--help")}).out);
        QVERIFY(windowOptions.contains(QStringLiteral("--catalogue")));
        for (const QString &o : windowOptions)
            QVERIFY2(window.out.contains(o), qPrintable(o));
        QVERIFY(window.out.contains(QStringLiteral("rainledger [选项] [文件]")));
    }

    void completion_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("offered"); // empty: the commands
        // True where the offers must be precisely the given ones; false where the catalogue
        // supplies a longer list and only some entries are looked for.
        QTest::addColumn<bool>("exactly");
        QTest::newRow("commands") << QStringList{QString()} << QStringList{} << true;
        QTest::newRow("help COMMAND") << QStringList{"help", ""} << QStringList{} << true;
        // The two options share the typed beginning, so both must be offered and nothing else.
        QTest::newRow("an option") << QStringList{"calc", "--pro"} << QStringList{"--province", "--project"}
                                   << true;
        QTest::newRow("provinces") << QStringList{"calc", "--province", ""}
                                   << QStringList{"北京", "上海", "广东"} << false;
        QTest::newRow("a province") << QStringList{"table", "--province", "广"} << QStringList{"广东", "广西"}
                                    << true;
        QTest::newRow("cities") << QStringList{"calc", "--province", "北京", "--city", ""}
                                << QStringList{"北京（I区）", "北京（II区）"} << false;
        QTest::newRow("cities PROVINCE") << QStringList{"cities", "四"} << QStringList{"四川"} << true;
        QTest::newRow("formulas PROVINCE CITY")
            << QStringList{"formulas", "上海", "上海"} << QStringList{"上海", "上海（5544式）"} << false;
    }
    void completion()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, offered);
        QFETCH(bool, exactly);
        QStringList wanted = offered;
        // The expected commands are read from the program's own help, so a new command missing
        // from the completion script fails here. In the first position help, --help and --version
        // are expected too; after help, the commands alone.
        if (wanted.isEmpty()) {
            wanted = commands();
            if (words.size() == 1)
                wanted << QStringLiteral("help") << QStringLiteral("--help") << QStringLiteral("--version");
        }
        QStringList got = complete(words);
        if (exactly) {
            // The order of the offers does not matter, but both lists are compared whole, so a
            // duplicate or an extra entry fails.
            got.sort();
            wanted.sort();
            QCOMPARE(got, wanted);
        } else {
            for (const QString &w : wanted)
                QVERIFY2(got.contains(w), qPrintable(w + QStringLiteral(" in ") + got.join(' ')));
        }
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
