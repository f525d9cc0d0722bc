// VALIDATION.md's worked cases against the program: every case's command is run and every
// figure the hand calculation arrived at must appear in the output, so the document never
// goes stale.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// One fenced block of the document. Each entry in files pairs a file name with its lines, and exit
// stays 0 unless the block names another code.
struct ValidationCase {
    QString title;
    QString command;
    QList<QPair<QString, QStringList>> files;
    QStringList expects;
    int exit = 0;
};

// Collapses runs of blanks and tabs to one blank and trims the ends, so "a   b" becomes "a b".
// Expected text and program output both pass through it, so column alignment cannot break a match.
QString simplified(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    QString s = text;
    return s.replace(spaces, QStringLiteral(" ")).trimmed();
}

// Reads line by line, with inBlock telling prose from a case. Callers must check error, because an
// unclosed block still returns the cases read so far.
QList<ValidationCase> readCases(const QString &path, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return {};
    }
    QList<ValidationCase> cases;
    QString title;
    bool inBlock = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!inBlock && line.startsWith(QLatin1String("## ")))
            title = line.mid(3).trimmed();
        if (!inBlock && line.trimmed() == QLatin1String("```validation")) {
            inBlock = true;
            // The title is the last "## " heading seen, so several blocks under one heading share
            // it.
            cases.append(ValidationCase{title, {}, {}, {}, 0});
            continue;
        }
        if (!inBlock)
            continue;
        ValidationCase &c = cases.last();
        if (line.trimmed() == QLatin1String("```")) {
            inBlock = false;
        } else if (line.startsWith(QLatin1String("$ rainledger-cli "))) {
            // The prefix is 17 characters long; what remains is only the arguments, since the test
            // supplies the program itself.
            c.command = line.mid(17).trimmed();
        } else if (line.startsWith(QLatin1String("expect: "))) {
            c.expects << simplified(line.mid(8));
        } else if (line.startsWith(QLatin1String("exit: "))) {
            c.exit = line.mid(6).trimmed().toInt();
        } else if (line.startsWith(QLatin1String("file "))) {
            c.files.append({line.mid(5).trimmed(), {}});
        } else if (line.startsWith(QLatin1String("  ")) && !c.files.isEmpty()) {
            // Only the two marker blanks are removed, so deeper indentation reaches the file: four
            // leading blanks leave two.
            c.files.last().second << line.mid(2);
        } else if (!line.trimmed().isEmpty()) {
            // A misspelled keyword stops the run here instead of silently dropping a check.
            // Indented text before any "file " line ends here too.
            error = QStringLiteral("%1: unreadable line in a validation block: %2").arg(title, line);
            return {};
        }
    }
    if (inBlock)
        error = QStringLiteral("%1: the validation block is not closed").arg(title);
    return cases;
}

} // namespace

class TestValidation : public QObject
{
    Q_OBJECT

    QList<ValidationCase> m_cases;

  private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_cases = readCases(QStringLiteral(RL_FIXTURES "/../../VALIDATION.md"), error);
        // A failure here makes Qt Test skip the test functions, so none of them runs on a partial
        // list.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The document keeps what it promises: at least twelve cases, each with a command and figures.
    void documentComplete()
    {
        QVERIFY(m_cases.size() >= 12);
        for (const ValidationCase &c : m_cases) {
            QVERIFY2(!c.command.isEmpty(), qPrintable(c.title));
            QVERIFY2(!c.expects.isEmpty(), qPrintable(c.title));
        }
    }

    // Qt Test calls this before cases() and runs that once per row; the row carries just an index
    // into m_cases.
    void cases_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_cases.size(); ++i)
            QTest::newRow(qPrintable(m_cases.at(i).title)) << i;
    }

    void cases()
    {
        QFETCH(int, index);
        const ValidationCase &c = m_cases.at(index);
        // Each case gets its own folder, which is also the program's working directory, so
        // commands can name their files without a path.
        QTemporaryDir dir;
        for (const auto &[name, lines] : c.files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        // There is no shell and no quoting: each blank separates arguments, so an argument cannot
        // contain one.
        QStringList args = c.command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString &a : args)
            if (a.startsWith(QLatin1String("build/")))
                a = QStringLiteral(RL_BINARY_DIR "/") + a.mid(6);
        // The user's own formulas must not change a worked case.
        args << QStringLiteral("--user-file") << dir.filePath(QStringLiteral("none.txt"));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(kCli, args);
        // Also false when the program could not be started.
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == c.exit, qPrintable(err));
        QStringList lines;
        for (const QString &l : out.split(QLatin1Char('\n')))
            lines << simplified(l);
        // Each expected text must lie within a single output line; the order of the lines does not
        // matter.
        for (const QString &e : c.expects) {
            const bool found =
                std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(e); });
            QVERIFY2(found, qPrintable(QStringLiteral("not in the output: %1\n%2").arg(e, out)));
        }
    }
};

QTEST_GUILESS_MAIN(TestValidation)
#include "test_validation.moc"
