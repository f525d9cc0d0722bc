// rainledger-cli eval: evaluates an expression of the formula language.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/UnitFormula.h"

namespace
{

int RunEval(const QStringList &args)
{
    CliArgs opts({});
    const auto help = [] {
        return HelpText(QStringLiteral("用法：rainledger-cli eval 表达式\n"
                                       "计算公式语言的一个表达式并打印其值。\n\n"
                                       "公式语言：十进制数，常数 ∏（3.1415926）和 "
                                       "e（2.71828），括号，以及二元运算符 + - * / ^ 和 g"
                                       "（AgB：以 A 为底 B 的对数）。没有一元负号；除以零得 0。\n\n"
                                       "示例：\n"
                                       "  rainledger-cli eval '2011*(1+0.811*(10g5))/(5+8)^(0.711)'\n\n")) +
               ExitCodesHelp();
    };
    if (const std::optional<int> end = opts.start(
            args, QStringLiteral("eval"), help,
            CliPositionals::exactly(1, QStringLiteral("需要恰好一个表达式参数（含空格时请加引号）"))))
        return *end;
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

const CliRegistrar reg{{QStringLiteral("eval"), QStringLiteral("计算公式语言的表达式"), RunEval}};

} // namespace
