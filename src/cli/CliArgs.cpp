/*
 * Splits a command's arguments into option values, positional arguments and a help request, then
 * answers typed queries on them. start() runs parse(), which fills the shared members and stops at
 * the first bad option, and turns an early end into an exit code. Afterwards number() and
 * integer() look the option up through readValue() and leave their failure text in m_valueError,
 * separate from the parse error. The lookups read what parse() stored, so before it has run they
 * find no option.
 */
#include "CliArgs.h"

#include "CliCommand.h"
#include "ExitCodes.h"
#include "common/NumberText.h"

#include <limits>

CliArgs::CliArgs(QStringList valueOptions, QStringList flags)
    : m_valueOptions(std::move(valueOptions)), m_flags(std::move(flags))
{
}

bool CliArgs::parse(const QStringList &args)
{
    // Without this reset, a second parse() on the same object would take an option from the
    // earlier list as given twice.
    m_values.clear();
    m_positional.clear();
    m_help = false;
    m_error.clear();
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Once "--" was seen, even "-h" or "--name" is kept as a positional argument.
        if (optionsEnded || !a.startsWith(QLatin1String("--"))) {
            if (!optionsEnded && a == QLatin1String("-h"))
                m_help = true;
            else
                m_positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        bool inlineValue = false;
        // Only the first "=" splits: "--a=b=c" is option a with the value "b=c", and "--a=" gives
        // a an empty value rather than none.
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            inlineValue = true;
        }
        // Parsing goes on after a help request, so a bad option later in the list still fails and
        // start() reports that instead of the help.
        if (name == QLatin1String("help") && !inlineValue) {
            m_help = true;
            continue;
        }
        if (m_values.contains(name)) {
            m_error = QStringLiteral("选项 --%1 给出了两次").arg(name);
            return false;
        }
        if (m_flags.contains(name)) {
            if (inlineValue) {
                m_error = QStringLiteral("选项 --%1 不带值").arg(name);
                return false;
            }
            // A flag is stored under its name with a null string; has() goes by the key, so the
            // missing value does not matter.
            m_values.insert(name, QString());
        } else if (m_valueOptions.contains(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    m_error = QStringLiteral("选项 --%1 缺少值").arg(name);
                    return false;
                }
                // The next argument is taken whatever it looks like, so a value may itself begin
                // with "--"; advancing i keeps the loop from reading it again as an option.
                value = args.at(++i);
            }
            m_values.insert(name, value);
        } else {
            m_error = QStringLiteral("未知的选项：%1").arg(a);
            return false;
        }
    }
    // Tests check that a command's help names every option the command accepts.
    if (m_help && qEnvironmentVariableIsSet("RAINLEDGER_TEST_LIST_OPTIONS")) {
        QString list = QStringLiteral("options:");
        for (const QString &o : m_valueOptions + m_flags)
            list += QStringLiteral(" --") + o;
        cliErr(list);
    }
    return true;
}

std::optional<int> CliArgs::start(const QStringList &args, const QString &command,
                                  const std::function<QString()> &help, const CliPositionals &positionals)
{
    if (!parse(args))
        return cliUsageError(command, m_error);
    // Help comes before the count check, so it works without the required positional arguments.
    if (m_help) {
        cliOut(help());
        return CliExit::Done;
    }
    const qsizetype count = m_positional.size();
    if (count >= positionals.min && count <= positionals.max)
        return std::nullopt;
    if (!positionals.wrongCount.isEmpty())
        return cliUsageError(command, positionals.wrongCount);
    // Indexes start at 0, so at(max) is the first extra argument: with max 1 it is the second one
    // given.
    if (count > positionals.max)
        return cliUsageError(command, QStringLiteral("多余的参数：%1").arg(m_positional.at(positionals.max)));
    return cliUsageError(command, positionals.missing);
}

bool CliArgs::has(const QString &name) const
{
    return m_values.contains(name);
}

QString CliArgs::value(const QString &name, const QString &fallback) const
{
    // The fallback stands in for an absent option only; one given as "--name=" yields its empty
    // text.
    return m_values.value(name, fallback);
}

bool CliArgs::readValue(const QString &name, bool optional, bool *absent) const
{
    m_valueError.clear();
    *absent = !has(name);
    if (*absent && !optional) {
        m_valueError = QStringLiteral("缺少选项 --%1").arg(name);
        return false;
    }
    return true;
}

bool CliArgs::number(const QString &name, double *out, bool optional, double fallback) const
{
    bool absent = false;
    if (!readValue(name, optional, &absent))
        return false;
    if (absent) {
        *out = fallback;
        return true;
    }
    if (!ParseNumber(value(name), out)) {
        // The two-argument arg() fills both places in one pass, so a "%1" typed inside the value
        // stays as typed.
        m_valueError = QStringLiteral("选项 --%1 的值不是数字：%2").arg(name, value(name));
        return false;
    }
    return true;
}

bool CliArgs::integer(const QString &name, int *out, bool optional, int fallback) const
{
    bool absent = false;
    if (!readValue(name, optional, &absent))
        return false;
    if (absent) {
        *out = fallback;
        return true;
    }
    bool ok = false;
    const QString text = value(name).trimmed();
    // Decimal, or hexadecimal with 0x (type codes are bit fields); never octal.
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // Parsing in 64 bits lets the range check below see numbers too large for int: "3000000000"
    // converts but is then refused. "0x10" gives 16 and "010" gives 10.
    const qlonglong v = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        m_valueError = QStringLiteral("选项 --%1 的值不是整数：%2").arg(name, value(name));
        return false;
    }
    *out = int(v);
    return true;
}

int cliUsageError(const QString &command, const QString &message)
{
    cliErr(message);
    cliErr(QStringLiteral("运行 'rainledger-cli %1 --help' 查看选项。").arg(command));
    return CliExit::Usage;
}
