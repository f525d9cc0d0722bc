#pragma once
// The --help texts of rainledger-cli. They are Chinese, so lines are measured in display columns
// (a CJK character counts two) and wrapped to fit an 80-column terminal.
#include <QList>
#include <QString>

// One option of a command's help: the option with the name of its value, and what it does.
struct HelpOption {
    QString option; // "--province 省份"
    QString text;   // "\n" starts a new line of the description
};

// The options one a line, descriptions starting at the same column, each line ending in "\n".
QString HelpOptionLines(const QList<HelpOption> &options);

// text with every line longer than 80 columns wrapped, the continuation lines indented as the
// line itself: at blanks, and between CJK characters but never before closing punctuation
// (，。）) nor after opening punctuation (（“).
QString HelpText(const QString &text);
