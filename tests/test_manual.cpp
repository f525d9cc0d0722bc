// The user manual: the PDF is built, has several pages and carries the worked examples, and every
// line the manual quotes from a worked example is what rainledger-cli prints for that example.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// RL_SOURCE_DIR and RL_BINARY_DIR have to be string literals, because the compiler joins them to
// the rest of the path inside QStringLiteral.
const QString kSource = QStringLiteral(RL_SOURCE_DIR "/resources/manual/manual.md");
const QString kPdf = QStringLiteral(RL_BINARY_DIR "/软件说明书.pdf");

struct Example {
    QStringList args;     // command line of rainledger-cli
    QStringList expected; // lines quoted in the manual
    QString prose;        // the text after the quoted lines, up to the next heading or example
};

// Input files are keyed by name, so a second block with the same name replaces the first. The
// examples stay in the order of the manual.
struct Manual {
    QList<Example> examples;
    QMap<QString, QString> inputs; // file name -> content of an example's input file
};

// "<!-- example: ARGS -->" and "<!-- example-input: NAME -->", each followed by a fenced block.
Manual parseManual(const QString &text)
{
    Manual m;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression marker(QStringLiteral("^<!-- (example|example-input): (.*) -->$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto match = marker.match(lines[i].trimmed());
        if (!match.hasMatch())
            continue;
        qsizetype j = i + 1;
        // The fence need not follow the marker directly; lines in between are passed over and
        // belong to neither the block nor the prose.
        while (j < lines.size() && !lines[j].startsWith(QLatin1String("```")))
            ++j;
        QStringList block;
        // The first ++j steps over the opening fence and the loop stops on the closing one, so the
        // block holds neither of them.
        for (++j; j < lines.size() && !lines[j].startsWith(QLatin1String("```")); ++j)
            block << lines[j];
        if (match.captured(1) == QLatin1String("example-input")) {
            // join() puts newlines only between lines, so the one that ends the last line is added
            // back.
            m.inputs.insert(match.captured(2).trimmed(), block.join(QLatin1Char('\n')) + QLatin1Char('\n'));
            i = j;
            continue;
        }
        QStringList prose;
        // j stands on the closing fence here and is moved off it before the prose is collected.
        for (++j; j < lines.size() && !lines[j].startsWith(QLatin1Char('#')) &&
                  !lines[j].startsWith(QLatin1String("<!--"));
             ++j)
            prose << lines[j];
        // Arguments are cut at spaces with no quoting, so an argument of a worked example cannot
        // contain a space.
        m.examples.append({match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts), block,
                           prose.join(QLatin1Char('\n'))});
        // j is on the line that ended the prose, which may itself be a marker. Stepping back one
        // lets the loop's ++i land on it, so two examples in a row are both found.
        i = j - 1;
    }
    return m;
}

QString run(const QString &program, const QStringList &args, const QString &dir = QString())
{
    // A failing program only leaves a warning with its error output; the test fails later, when
    // the caller checks the returned text.
    const ProgramRun r = RunProgram(program, args, {.workingDirectory = dir});
    if (r.code != 0)
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(args.join(' ')), qPrintable(r.err));
    return r.out;
}

// Blank lines are dropped and runs of spaces become one, so column padding in the program's tables
// does not have to match the manual.
QStringList simplifiedLines(const QString &text)
{
    QStringList out;
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}
} // namespace

class TestManual : public QObject
{
    Q_OBJECT
    Manual m_manual;

  private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so they can rely on
    // m_manual being filled.
    void initTestCase()
    {
        QFile f(kSource);
        QVERIFY(f.open(QIODevice::ReadOnly));
        m_manual = parseManual(QString::fromUtf8(f.readAll()));
    }

    // One worked example for each of the four modes.
    void examplesCoverEveryMode()
    {
        QSet<QString> modes;
        for (const Example &e : m_manual.examples) {
            // An empty block would make the comparison in examplesMatchTheProgram pass without
            // checking a line.
            QVERIFY(!e.expected.isEmpty());
            if (e.args.value(0) == QLatin1String("detail"))
                modes << QStringLiteral("4");
            else if (e.args.value(0) == QLatin1String("calc"))
                modes << e.args.value(e.args.indexOf(QStringLiteral("--mode")) + 1);
        }
        QCOMPARE(modes, QSet<QString>({"1", "2", "3", "4"}));
    }

    void examplesMatchTheProgram()
    {
        // The directory becomes the program's working directory, so an example can name its input
        // file without a path.
        QTemporaryDir dir;
        for (auto it = m_manual.inputs.cbegin(); it != m_manual.inputs.cend(); ++it) {
            // f goes out of scope at the end of each round, which closes and flushes the file
            // before any example runs.
            QFile f(dir.filePath(it.key()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value().toUtf8());
        }
        for (const Example &e : m_manual.examples) {
            const QStringList printed = simplifiedLines(run(kCli, e.args, dir.path()));
            QVERIFY2(!printed.isEmpty(), qPrintable(e.args.join(' ')));
            // A quoted line must equal a whole printed line after the spaces are evened out, but
            // the manual may leave lines out or reorder them.
            for (const QString &line : e.expected)
                QVERIFY2(printed.contains(line.simplified()),
                         qPrintable(QStringLiteral("%1\nmanual: %2\nprogram:\n%3")
                                        .arg(e.args.join(' '), line, printed.join('\n'))));
            // The sentence that sums an example up repeats the program's figures, not others.
            static const QRegularExpression figure(QStringLiteral("\\d+\\.\\d+"));
            // Only numbers with a decimal point are looked up, so whole numbers in the prose, such
            // as a count, are not compared.
            const QString all = printed.join(QLatin1Char('\n'));
            for (const auto &n : figure.globalMatch(e.prose))
                QVERIFY2(all.contains(n.captured()),
                         qPrintable(e.args.join(' ') + QStringLiteral(": ") + n.captured()));
        }
    }

    // A PDF of several pages whose text holds the examples' figures.
    void pdfIsBuilt()
    {
        QFile f(kPdf);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(kPdf));
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
        const QString info = run(QStringLiteral("pdfinfo"), {kPdf});
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(pages.hasMatch(), qPrintable(info));
        QVERIFY(pages.captured(1).toInt() > 1);

        const QString text =
            run(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), kPdf, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("软件说明书")));
        static const QRegularExpression number(QStringLiteral("\\d+\\.\\d+"));
        // Counts the figures really compared; with no examples the loops would do nothing and
        // still pass.
        int checked = 0;
        for (const Example &e : m_manual.examples)
            for (const QString &line : e.expected)
                for (const auto &n : number.globalMatch(line)) {
                    QVERIFY2(text.contains(n.captured()),
                             qPrintable(line + QStringLiteral(": ") + n.captured()));
                    ++checked;
                }
        QVERIFY(checked > 20);

        // Every picture the manual names is drawn in it.
        QFile source(kSource);
        QVERIFY(source.open(QIODevice::ReadOnly));
        static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]+\\]\\([^)]+\\.png\\)"));
        int named = 0;
        for (auto it = picture.globalMatch(QString::fromUtf8(source.readAll())); it.hasNext(); it.next())
            ++named;
        QVERIFY(named >= 9);
        int drawn = 0;
        // The third field of a pdfimages row is its type. Counting just "image" leaves out the two
        // heading lines and the separate "smask" rows of pictures with transparency.
        for (const QString &line :
             run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), kPdf}).split('\n'))
            drawn += line.simplified().section(QLatin1Char(' '), 2, 2) == QLatin1String("image");
        QCOMPARE(drawn, named);
    }
};

QTEST_MAIN(TestManual)
#include "test_manual.moc"
