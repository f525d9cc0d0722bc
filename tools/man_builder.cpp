// Build-time tool: the manual pages rainledger(1) and rainledger-cli(1) and the bash completion of
// rainledger-cli, made from the programs' own --help texts, so they list what the programs take.
//   rl_man_builder WINDOW_PROGRAM CLI_PROGRAM VERSION DATE OUTPUT_FOLDER
// The help texts are wrapped for an 80-column terminal; the wrapped lines are joined again here
// and the layout (usage, prose, headings, option and exit-code tables, verbatim examples) is
// turned into man(7) requests.
#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{

constexpr int kWidth = 80;

bool wide(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6);
}

int columns(const QString &s)
{
    int n = 0;
    for (QChar c : s)
        n += wide(c) ? 2 : 1;
    return n;
}

int indentOf(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

bool opens(QChar c)
{
    return QStringView(u"（“‘《「【([").contains(c);
}

bool closes(QChar c)
{
    return QStringView(u"，。、；：！？）”’》」】…)]").contains(c);
}

// The width of the first piece the help wrapper would have moved to the next line: opening
// marks, one CJK character or a run of narrow ones, and the closing marks that cling to it.
int firstPiece(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && opens(s.at(i)))
        ++i;
    if (i < s.size() && wide(s.at(i)) && !closes(s.at(i)))
        ++i;
    else
        while (i < s.size() && s.at(i) != QLatin1Char(' ') && !wide(s.at(i)))
            ++i;
    while (i < s.size() && closes(s.at(i)))
        ++i;
    return columns(s.left(i));
}

// Joins a wrapped continuation: a blank where the wrapper dropped one (between narrow text, or a
// narrow word and a CJK letter), none between CJK characters or at CJK punctuation.
bool blankBetween(const QString &a, const QString &b)
{
    const QChar x = a.back(), y = b.front();
    const bool cjkPunct = (wide(x) && x.isPunct()) || (wide(y) && y.isPunct());
    return !cjkPunct && !(wide(x) && wide(y));
}

QString joinWrapped(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    return a + (blankBetween(a, b) ? QStringLiteral(" ") : QString()) + b;
}

// Text for troff: escapes, and an invisible break point (\:) after each CJK character, since
// troff breaks lines at blanks only and Chinese has none.
QString roff(const QString &text)
{
    QString s;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            s += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            s += QStringLiteral("\\-");
        else
            s += c;
        if (wide(c) && i + 1 < text.size() && !closes(text.at(i + 1)))
            s += QStringLiteral("\\:");
    }
    if (s.startsWith(QLatin1Char('.')) || s.startsWith(QLatin1Char('\'')))
        s.prepend(QStringLiteral("\\&"));
    return s;
}

QString quoted(const QString &s)
{
    QString q = roff(s);
    q.replace(QLatin1Char('"'), QStringLiteral("\\(dq"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// An entry of a table: "  TERM  DESCRIPTION" (an option with its value, a command, an exit code).
struct Entry {
    QString term, text;
    int textColumn = 0;
};

std::optional<Entry> entryOf(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("^  (\\S(?:\\S| (?! ))*)  +(\\S.*)$"));
    const auto m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    return Entry{m.captured(1), m.captured(2), columns(line.left(m.capturedStart(2)))};
}

// The lines of a help text's "退出码：" table, up to a blank or unindented line.
QString exitBlockOf(const QString &help)
{
    QString block;
    bool in = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (in && (line.trimmed().isEmpty() || indentOf(line) == 0))
            break;
        if (in)
            block += line + QLatin1Char('\n');
        in = in || line == QStringLiteral("退出码：");
    }
    return block;
}

// One help text, after its usage: man requests. Headings ("选项：") become bold lines; the
// "退出码：" table is left out with omitExit (the page gives the common one once).
QString bodyToRoff(const QStringList &lines, bool omitExit = false)
{
    QString out, prose;
    std::optional<Entry> entry;
    QString lastProse; // the last prose line as printed, to tell wrapped lines from line breaks
    bool verbatim = false, skipping = false;
    const auto flushProse = [&] {
        if (!prose.isEmpty())
            out += QStringLiteral(".PP\n") + roff(prose) + QLatin1Char('\n');
        prose.clear();
        lastProse.clear();
    };
    const auto flushEntry = [&] {
        if (entry)
            out += QStringLiteral(".TP\n.B ") + quoted(entry->term) + QLatin1Char('\n') + roff(entry->text) +
                   QLatin1Char('\n');
        entry.reset();
    };
    const auto endVerbatim = [&] {
        if (verbatim)
            out += QStringLiteral(".fi\n.RE\n");
        verbatim = false;
    };
    for (const QString &line : lines) {
        const int indent = indentOf(line);
        if (skipping && !line.isEmpty() && indent > 0)
            continue;
        skipping = false;
        if (line.trimmed().isEmpty()) {
            flushProse();
            flushEntry();
            endVerbatim();
            continue;
        }
        if (indent == 0) {
            flushEntry();
            endVerbatim();
            const bool wrapped =
                !lastProse.isEmpty() &&
                columns(lastProse) + (blankBetween(lastProse, line) ? 1 : 0) + firstPiece(line) > kWidth;
            if (!wrapped)
                flushProse();
            prose = joinWrapped(prose, line);
            lastProse = line;
            if (line.endsWith(QStringLiteral("：")) && prose == line) {
                if (line == QStringLiteral("退出码：") && omitExit) {
                    prose.clear();
                    lastProse.clear();
                    skipping = true;
                    continue;
                }
                out += QStringLiteral(".PP\n.B ") + quoted(line) + QLatin1Char('\n');
                prose.clear();
                lastProse.clear();
            }
            continue;
        }
        flushProse();
        if (entry && indent == entry->textColumn && !verbatim) {
            entry->text = joinWrapped(entry->text, line.trimmed());
            continue;
        }
        flushEntry();
        if (const auto e = entryOf(line); e && !verbatim) {
            entry = e;
            continue;
        }
        if (!verbatim)
            out += QStringLiteral(".RS\n.nf\n");
        verbatim = true;
        out += roff(line.mid(2)) + QLatin1Char('\n');
    }
    flushProse();
    flushEntry();
    endVerbatim();
    return out;
}

struct Help {
    QStringList usage; // each usage, continuation lines joined
    QString name;      // the first sentence after the usage
    QStringList body;  // the lines after the usage
};

Help parseHelp(const QString &text, const QString &program)
{
    Help h;
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    qsizetype i = 0;
    for (; i < lines.size(); ++i) {
        QString l = lines[i];
        if (i == 0 && l.startsWith(QStringLiteral("用法：")))
            l = l.mid(3);
        else if (i == 0 || indentOf(l) < 2)
            break;
        l = l.trimmed();
        if (l.startsWith(program) || h.usage.isEmpty())
            h.usage << l;
        else
            h.usage.back() += QLatin1Char(' ') + l;
    }
    h.body = lines.mid(i);
    if (!h.body.isEmpty()) {
        const QString first = h.body.first();
        const qsizetype stop = first.indexOf(QStringLiteral("。"));
        h.name = stop > 0 ? first.left(stop) : first;
    }
    return h;
}

QString runHelp(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(args.join(' ')));
        exit(1);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString header(const QString &page, const QString &version, const QString &date, const Help &h,
               const QString &program)
{
    QString out = QStringLiteral(".\\\" Generated from the output of %1 --help; do not edit.\n").arg(program);
    out += QStringLiteral(".TH %1 1 \"%2\" \"RainLedger %3\" \"User Commands\"\n").arg(page, date, version);
    // Chinese text is set ragged-right and never hyphenated.
    out += QStringLiteral(".ad l\n.nh\n");
    out += QStringLiteral(".SH NAME\n%1 \\- %2\n.SH SYNOPSIS\n").arg(roff(program), roff(h.name));
    for (const QString &u : h.usage) {
        const QString rest = u.mid(program.size()).trimmed();
        out += QStringLiteral(".B %1\n").arg(roff(program)) +
               (rest.isEmpty() ? QString() : roff(rest) + "\n") + QStringLiteral(".br\n");
    }
    return out;
}

struct CliPages {
    QString page;
    QMap<QString, QStringList> options; // command -> its options (as the help names them)
    QMap<QString, QStringList> takesValue;
};

CliPages cliPage(const QString &cli, const QString &version, const QString &date)
{
    const QString program = QStringLiteral("rainledger-cli");
    const Help top = parseHelp(runHelp(cli, {QStringLiteral("--help")}), program);
    CliPages pages;
    pages.page = header(QStringLiteral("RAINLEDGER-CLI"), version, date, top, program);
    QStringList commands;
    for (const QString &l : top.body)
        if (const auto e = entryOf(l); e && !e->term.startsWith(QLatin1Char('-')))
            commands << e->term;
    pages.page += QStringLiteral(".SH DESCRIPTION\n") + bodyToRoff(top.body);
    pages.page.replace(QStringLiteral(".PP\n.B \"命令：\"\n"), QStringLiteral(".SH COMMANDS\n"));
    // The exit codes most commands share are given once, at the end.
    QMap<QString, QString> helps;
    QMap<QString, int> exitCount;
    for (const QString &c : commands) {
        helps[c] = runHelp(cli, {QStringLiteral("help"), c});
        ++exitCount[exitBlockOf(helps[c])];
    }
    exitCount.remove(QString());
    QString exits;
    for (auto it = exitCount.cbegin(); it != exitCount.cend(); ++it)
        if (exits.isEmpty() || it.value() > exitCount.value(exits))
            exits = it.key();
    pages.page += QStringLiteral(".SH COMMAND OPTIONS\n");
    for (const QString &c : commands) {
        const QString &text = helps[c];
        const Help h = parseHelp(text, program);
        pages.page += QStringLiteral(".SS %1\n").arg(quoted(c));
        for (const QString &u : h.usage)
            pages.page += QStringLiteral(".B %1\n.br\n").arg(roff(u));
        pages.page += bodyToRoff(h.body, !exits.isEmpty() && exitBlockOf(text) == exits);
        pages.options[c]; // every command, with options or none
        for (const QString &l : text.split(QLatin1Char('\n')))
            if (const auto e = entryOf(l); e && e->term.startsWith(QStringLiteral("--"))) {
                const QString option = e->term.section(QLatin1Char(' '), 0, 0);
                pages.options[c] << option;
                if (e->term.contains(QLatin1Char(' ')))
                    pages.takesValue[c] << option + QLatin1Char('=') + e->term.section(QLatin1Char(' '), 1);
            }
    }
    if (!exits.isEmpty())
        pages.page += QStringLiteral(".SH EXIT STATUS\n") + bodyToRoff(exits.split(QLatin1Char('\n')));
    pages.page += QStringLiteral(".SH SEE ALSO\n.BR rainledger (1)\n");
    return pages;
}

QString windowPage(const QString &window, const QString &version, const QString &date)
{
    const QString program = QStringLiteral("rainledger");
    const Help h = parseHelp(runHelp(window, {QStringLiteral("--help")}), program);
    return header(QStringLiteral("RAINLEDGER"), version, date, h, program) +
           QStringLiteral(".SH DESCRIPTION\n") + bodyToRoff(h.body) +
           QStringLiteral(".SH SEE ALSO\n.BR rainledger\\-cli (1)\n");
}

// The completion: commands and each command's options from the help; province and city names
// asked from the program when completing, so the user's own formulas are there too.
QString completion(const CliPages &pages)
{
    const QString commands = pages.options.keys().join(QLatin1Char(' '));
    QString out =
        QStringLiteral(
            "# bash completion for rainledger-cli, generated from its --help.\n"
            "_rainledger_cli_names()\n{\n"
            "    local IFS=$'\\n'\n"
            "    COMPREPLY=($(compgen -W \"$(\"${COMP_WORDS[0]}\" \"$@\" 2>/dev/null)\" -- \"$cur\"))\n}\n\n"
            "_rainledger_cli()\n{\n"
            "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
            "    local command=${COMP_WORDS[1]} i province= options= files= values=\n"
            "    COMPREPLY=()\n"
            "    if [[ $COMP_CWORD -eq 1 ]]; then\n"
            "        COMPREPLY=($(compgen -W '%1 help --help --version' -- \"$cur\"))\n"
            "        return\n    fi\n"
            "    for ((i = 2; i < COMP_CWORD; i++)); do\n"
            "        [[ ${COMP_WORDS[i]} == --province ]] && province=${COMP_WORDS[i+1]}\n"
            "    done\n"
            "    case $prev in\n"
            "    --province) _rainledger_cli_names provinces; return ;;\n"
            "    --city) [[ -n $province ]] && _rainledger_cli_names cities \"$province\"; return ;;\n"
            "    esac\n"
            "    case $command in\n"
            "    help) [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W '%1' -- \"$cur\")); return ;;\n"
            "    cities | formulas)\n"
            "        if [[ $cur != -* && $COMP_CWORD -eq 2 ]]; then\n"
            "            _rainledger_cli_names provinces; return\n"
            "        elif [[ $cur != -* && $command == formulas && $COMP_CWORD -eq 3 ]]; then\n"
            "            _rainledger_cli_names cities \"${COMP_WORDS[2]}\"; return\n"
            "        fi ;;\n"
            "    esac\n"
            "    case $command in\n")
            .arg(commands);
    for (auto it = pages.options.cbegin(); it != pages.options.cend(); ++it) {
        QStringList files, values;
        for (const QString &v : pages.takesValue.value(it.key())) {
            const QString value = v.section(QLatin1Char('='), 1);
            (value == QStringLiteral("文件") || value == QStringLiteral("路径") ? files : values)
                << v.section(QLatin1Char('='), 0, 0);
        }
        out += QStringLiteral(
                   "    %1)\n        options='%2 --help'\n        files='%3'\n        values='%4' ;;\n")
                   .arg(it.key(), it.value().join(QLatin1Char(' ')), files.join(QLatin1Char(' ')),
                        values.join(QLatin1Char(' ')));
    }
    out += QStringLiteral("    esac\n"
                          "    if [[ \" $files \" == *\" $prev \"* ]]; then\n"
                          "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                          "    elif [[ \" $values \" == *\" $prev \"* ]]; then\n"
                          "        return\n"
                          "    elif [[ $cur == -* ]]; then\n"
                          "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
                          "    else\n        COMPREPLY=($(compgen -f -- \"$cur\"))\n    fi\n}\n"
                          "complete -o filenames -F _rainledger_cli rainledger-cli\n");
    return out;
}

bool save(const QString &path, const QString &text)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        fprintf(stderr, "usage: rl_man_builder WINDOW_PROGRAM CLI_PROGRAM VERSION DATE OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(args[5]);
    const CliPages cli = cliPage(args[2], args[3], args[4]);
    const bool ok =
        save(out.filePath(QStringLiteral("rainledger.1")), windowPage(args[1], args[3], args[4])) &&
        save(out.filePath(QStringLiteral("rainledger-cli.1")), cli.page) &&
        save(out.filePath(QStringLiteral("rainledger-cli")), completion(cli));
    return ok ? 0 : 1;
}
