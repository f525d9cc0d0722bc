#pragma once
// Option parsing shared by the rainledger-cli commands.
//
// Options are written "--name value" or "--name=value"; flags are "--name" alone. "--help" and
// "-h" are always accepted as flags. Everything else (also a text starting with a single "-",
// such as "-5") is a positional argument; "--" ends the options.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// How many positional arguments a command takes and what it says to another count. The default
// takes none.
struct CliPositionals {
    qsizetype min = 0;
    qsizetype max = 0;
    QString missing;    // fewer than min
    QString wrongCount; // any count outside min..max, instead of `missing` and "多余的参数：…"

    static CliPositionals upTo(qsizetype max) { return {0, max, QString(), QString()}; }
    static CliPositionals required(qsizetype n, const QString &missing) { return {n, n, missing, QString()}; }
    static CliPositionals exactly(qsizetype n, const QString &wrongCount)
    {
        return {n, n, QString(), wrongCount};
    }
};

class CliArgs
{
  public:
    // valueOptions and flags are names without the leading "--".
    CliArgs(QStringList valueOptions, QStringList flags = {});

    // False with a message in error() for an unknown option, a missing value or an option given
    // twice.
    bool parse(const QStringList &args);
    const QString &error() const { return m_error; }

    // The opening steps every command shares: parse args (a failure: the usage error of command),
    // print help() for --help or -h, refuse a count of positional arguments outside positionals
    // (more than max: "多余的参数：" and the first extra one). The exit code when the command
    // ends there (CliExit::Done after the help, CliExit::Usage), nothing when it goes on.
    std::optional<int> start(const QStringList &args, const QString &command,
                             const std::function<QString()> &help, const CliPositionals &positionals = {});

    bool helpRequested() const { return m_help; }
    bool has(const QString &name) const; // option given (value or flag)
    QString value(const QString &name, const QString &fallback = QString()) const;
    const QStringList &positional() const { return m_positional; }

    // Reads the number of an option. Absent: *out = fallback and true when optional, else false
    // with "缺少选项 --name". Not a number: false with a message naming the option.
    bool number(const QString &name, double *out, bool optional = false, double fallback = 0) const;
    bool integer(const QString &name, int *out, bool optional = false, int fallback = 0) const;
    // Message of the last failed number()/integer() call.
    const QString &valueError() const { return m_valueError; }

  private:
    // Starts reading an option's value: false (with "缺少选项 --name") when a required option is
    // absent; *absent tells whether it is.
    bool readValue(const QString &name, bool optional, bool *absent) const;
    QStringList m_valueOptions;
    QStringList m_flags;
    QHash<QString, QString> m_values;
    QStringList m_positional;
    bool m_help = false;
    QString m_error;
    mutable QString m_valueError;
};

// Prints message and a hint to the command's help on stderr; returns CliExit::Usage (2).
int cliUsageError(const QString &command, const QString &message);
