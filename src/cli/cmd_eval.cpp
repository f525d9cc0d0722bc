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

// Turns one formula text into a printed number. The registrar at the end of the file ties the word
// eval to RunEval, which lets CliArgs::start deal with the arguments first: when that returns a
// code, the command ends with it and evaluates nothing. The single positional then goes to
// TFormula::Calc, and an RlError thrown there becomes a message and CliExit::Error.
int RunEval(const QStringList &args)
{
    CliArgs opts({});
    const auto help = [] {
        return HelpText(QStringLiteral("用法：rainledger-cli eval 表达式\n"
                                       "计算公式语言的一个表达式并打印其值。\n\n"
                                       "公式语言：十进制数（1e3 可以，1E-3 不行），常数 ∏（3.1415926）和 "
                                       "e（2.71828），括号，以及二元运算符 + - * / ^ 和 g"
                                       "（AgB：以 A 为底 B 的对数）。^ 与 g 优先于 * /，* / 优先于 + -，"
                                       "同级从左到右（2^3^2 = 64）。空格不计；没有一元负号（-5、2*-3 "
                                       "出错）；除以零得 0。\n\n"
                                       "公式里的 lgP 写作 (10gP)，lnP 写作 (egP)；P 和 t 须先换成数值。"
                                       "例如 P = 5、t = 5 时 q = 2011(1+0.811lgP)/(t+8)^0.711 写作\n"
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
        // A negative column means the error has no place in the expression, so the extra line is
        // left out; column 0 still counts as a place.
        if (e.column() >= 0)
            cliErr(CharacterPlace(e.column()));
        // The formulas' own notation is the first thing a new user types.
        const QString text = opts.positional().first();
        // The hint looks at the typed text and not at the kind of error: a failing 2*lg5 gets it,
        // a failing 2*(10g5 does not, as that holds neither lg nor ln.
        if (text.contains(QStringLiteral("lg")) || text.contains(QStringLiteral("ln")))
            cliErr(QStringLiteral("提示：公式语言里 lg x 写作 (10gx)，ln x 写作 (egx)（见 eval --help）"));
        return CliExit::Error;
    }
}

const CliRegistrar reg{{QStringLiteral("eval"), QStringLiteral("计算公式语言的表达式"), RunEval}};

} // namespace
