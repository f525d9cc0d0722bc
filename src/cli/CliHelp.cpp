/*
 * Wraps help text by display columns instead of characters. Each line is cut into unbreakable
 * pieces, which wrapLine() joins greedily until the next one would pass the width. The two public
 * functions differ in the indent of continuation lines: the fixed description column for options,
 * the line's own leading blanks for free text.
 */
#include "CliHelp.h"

#include "common/NumberText.h"

#include <QStringList>

namespace
{

constexpr int kWidth = 80;
constexpr int kDescriptionColumn = 26;

bool opens(QChar c)
{
    return QStringView(u"（“‘《「【([").contains(c);
}

bool closes(QChar c)
{
    return QStringView(u"，。、；：！？）”’》」】…)]").contains(c);
}

bool wide(QChar c)
{
    return DisplayColumns(QString(c)) > 1;
}

// The pieces a line may be broken between: a blank, or a word (a run of narrow characters or
// one wide character) with the punctuation that clings to it.
QStringList pieces(const QString &line)
{
    QStringList out;
    qsizetype i = 0;
    while (i < line.size()) {
        const qsizetype start = i;
        if (line.at(i) == QLatin1Char(' ')) {
            while (i < line.size() && line.at(i) == QLatin1Char(' '))
                ++i;
            out << line.mid(start, i - start);
            continue;
        }
        // Opening marks stick to what follows and closing marks to what precedes: "（中文），a" gives
        // "（中", "文），" and "a".
        while (i < line.size() && opens(line.at(i)))
            ++i;
        if (i < line.size() && wide(line.at(i)) && !closes(line.at(i)))
            ++i;
        else
            while (i < line.size() && line.at(i) != QLatin1Char(' ') && !wide(line.at(i)))
                ++i;
        while (i < line.size() && closes(line.at(i)))
            ++i;
        if (i == start) // a closing mark alone
            ++i;
        out << line.mid(start, i - start);
    }
    return out;
}

QStringList wrapLine(const QString &line, int width, const QString &indent)
{
    if (DisplayColumns(line) <= width)
        return {line};
    QStringList lines;
    QString current;
    QString blanks; // the blanks before the next word, dropped where the line breaks
    for (const QString &p : pieces(line)) {
        if (p.startsWith(QLatin1Char(' '))) {
            blanks = p;
            continue;
        }
        const QString joined = current + blanks + p;
        // A line holding nothing but indentation is not broken off, so a piece wider than the
        // space left stays whole and overflows instead of leaving an empty line.
        if (DisplayColumns(joined) > width && !current.trimmed().isEmpty()) {
            lines << current;
            current = indent + p;
        } else {
            current = joined;
        }
        blanks.clear();
    }
    lines << current;
    return lines;
}

QString leadingBlanks(const QString &line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return line.left(n);
}

} // namespace

QString HelpOptionLines(const QList<HelpOption> &options)
{
    const QString indent(kDescriptionColumn, QLatin1Char(' '));
    QString out;
    for (const HelpOption &o : options) {
        QString head = QStringLiteral("  ") + o.option;
        // Pads to column 26, or by two blanks when the option reaches that far. "  --pdf 文件" takes
        // 12 columns and gets 14 blanks.
        head += QString(std::max(2, kDescriptionColumn - DisplayColumns(head)), QLatin1Char(' '));
        const QStringList textLines = o.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < textLines.size(); ++i)
            for (const QString &l : wrapLine((i == 0 ? head : indent) + textLines.at(i), kWidth, indent))
                out += l + QLatin1Char('\n');
    }
    return out;
}

QString HelpText(const QString &text)
{
    QStringList out;
    // Splitting and joining at the same character keeps empty lines and a final line break.
    for (const QString &line : text.split(QLatin1Char('\n')))
        out += wrapLine(line, kWidth, leadingBlanks(line));
    return out.join(QLatin1Char('\n'));
}
