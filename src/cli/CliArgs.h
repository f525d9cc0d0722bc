#pragma once
// Option parsing shared by the rainledger-cli commands.
//
// Options are written "--name value" or "--name=value"; flags are "--name" alone. "--help" and
// "-h" are always accepted as flags. Everything else (also a text starting with a single "-",
// such as "-5") is a positional argument; "--" ends the options.
#include <QHash>
#include <QString>
#include <QStringList>

class CliArgs
{
  public:
    // valueOptions and flags are names without the leading "--".
    CliArgs(QStringList valueOptions, QStringList flags = {});

    // False with a message in error() for an unknown option, a missing value or an option given
    // twice.
    bool parse(const QStringList &args);
    const QString &error() const { return m_error; }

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
