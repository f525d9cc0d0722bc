// rainledger-cli eval: evaluates an expression of the formula language.
#include "CliArgs.h"
#include "CliCommand.h"
#include "ExitCodes.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/UnitFormula.h"

namespace
{

int RunEval(const QStringList &args)
{
    CliArgs opts({});
    if (!opts.parse(args))
        return cliUsageError(QStringLiteral("eval"), opts.error());
    if (opts.helpRequested()) {
        cliOut(
            QStringLiteral(
                "Usage: rainledger-cli eval EXPRESSION\n"
                "Evaluates an expression of the formula language and prints its value.\n\n"
                "The language: decimal numbers, the constants ∏ (3.1415926) and e (2.71828), parentheses\n"
                "and the binary operators + - * / ^ and g (AgB: logarithm of B to the base A). There is no\n"
                "unary minus; a division by zero gives 0.\n\n"
                "Example: rainledger-cli eval '2011*(1+0.811*(10g5))/(5+8)^(0.711)'\n\n") +
            ExitCodesHelp());
        return CliExit::Done;
    }
    if (opts.positional().size() != 1)
        return cliUsageError(QStringLiteral("eval"),
                             QStringLiteral("需要恰好一个表达式参数（含空格时请加引号）"));
    try {
        const TFormula formula;
        cliOut(FormatGeneral(formula.Calc(opts.positional().first())));
        return CliExit::Done;
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        if (e.column() >= 0)
            cliErr(CharacterPlace(e.column()));
        return CliExit::Error;
    }
}

const CliRegistrar reg{
    {QStringLiteral("eval"), QStringLiteral("evaluate an expression of the formula language"), RunEval}};

} // namespace
