// rainledger-cli formula: builds the strings of a formula record and evaluates it for P and t.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "calc/Units.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/FormulaStrings.h"
#include "formula/UnitFormula.h"

namespace
{

// Builds the display and calculation texts of one storm formula from its coefficients, puts P and
// t into the latter, evaluates it and prints the value in three units. RunFormula checks the
// options first and ends with a usage error at the first fault, so the formula record is filled
// from accepted options. The strings must be built before the substitution, and the substitution
// must precede TFormula::Calc. kName has to stay above the registrar at the end, since objects of
// one source file are constructed from top to bottom.
const QString kName = QStringLiteral("formula");

int RunFormula(const QStringList &args)
{
    CliArgs opts({QStringLiteral("type"), QStringLiteral("a1"), QStringLiteral("c"), QStringLiteral("a1c"),
                  QStringLiteral("b"), QStringLiteral("n"), QStringLiteral("P"), QStringLiteral("t")});
    const auto help = [] {
        return HelpText(QStringLiteral(
                   "用法：rainledger-cli formula --type 代码 --a1 文字 [--c 文字] [--a1c 文字]\n"
                   "                             [--b 文字] [--n 文字] --P 年 --t 分钟\n"
                   "构建暴雨强度公式的显示文字和计算文字，并计算其值。\n\n")) +
               HelpOptionLines({
                   {QStringLiteral("--type 代码"),
                    QStringLiteral(
                        "公式类型代码（十进制，或以 0x 开头的十六进制），各部分相加：符号 q 为 1、i 为 2；"
                        "单位 L/s.ha 为 0x10、mm/min 为 0x20、mm/h 为 0x30；样式一为 0x100、样式二为 0x200；"
                        "对数 lg 为 0x1000、ln 为 0x2000。如 4369 = 0x1111：q、L/s.ha、样式一、lg")},
                   {QStringLiteral("--a1 文字"),
                    QStringLiteral("样式一：A1；样式二：常数项；自由格式的公式为 \"@\"")},
                   {QStringLiteral("--c 文字"), QStringLiteral("样式一：C；自由格式：分子")},
                   {QStringLiteral("--a1c 文字"), QStringLiteral("样式二：lgP/lnP 的系数；自由格式：分母")},
                   {QStringLiteral("--b 文字"), QStringLiteral("(t+b) 中的时间修正值 b")},
                   {QStringLiteral("--n 文字"), QStringLiteral("指数 n")},
                   {QStringLiteral("--P 年"), QStringLiteral("重现期（大于 0）")},
                   {QStringLiteral("--t 分钟"), QStringLiteral("降雨历时")},
               }) +
               HelpText(QStringLiteral(
                   "\n打印：display、calc（代入 t 和 P 后）、q_Lsha、i_mm_min、i_mm_h。\n"
                   "示例：\n"
                   "  rainledger-cli formula --type 4369 --a1 2011 --c 0.811 --b 8 --n 0.711 \\\n"
                   "      --P 5 --t 5\n\n")) +
               ExitCodesHelp();
    };
    if (const std::optional<int> end = opts.start(args, kName, help))
        return *end;
    int type = 0;
    double P = 0;
    double t = 0;
    // The || chain stops at the first option that fails, so valueError() is asked right after the
    // failing call.
    if (!opts.integer(QStringLiteral("type"), &type) || !opts.number(QStringLiteral("P"), &P) ||
        !opts.number(QStringLiteral("t"), &t))
        return cliUsageError(kName, opts.valueError());
    // Of the texts, a1 alone is demanded here. Which of c, a1c, b and n a formula uses depends on
    // its style, so those may be left out.
    if (!opts.has(QStringLiteral("a1")))
        return cliUsageError(kName, QStringLiteral("缺少选项 --a1"));
    // Written as a negated comparison so that a NaN is refused along with 0 and negative values; P
    // <= 0 would let a NaN through.
    if (!(P > 0))
        return cliUsageError(kName, QStringLiteral("[重现期P]数值有误：重现期必须大于 0"));
    // The unit is one of the parts added up in the type code: 0x1111 holds 0x10, which the help
    // lists as L/s.ha. Without a unit the result could not be converted below, so the command ends
    // here.
    const StormUnit unit = StormUnitOfType(type);
    if (unit == StormUnit::None)
        return cliUsageError(kName, QStringLiteral("类型代码 %1 没有单位（0x10、0x20 或 0x30）").arg(type));

    TFormulaObject f;
    f.Formula_Type = type;
    f.a1 = opts.value(QStringLiteral("a1"));
    f.c = opts.value(QStringLiteral("c"));
    f.a1c = opts.value(QStringLiteral("a1c"));
    f.b = opts.value(QStringLiteral("b"));
    f.n = opts.value(QStringLiteral("n"));
    BuildFormulaStrings(f);
    // A_计算公式 still holds t and P as symbols; Calc needs numbers in their place. The substituted
    // text is kept because it is also printed as calc.
    const QString calc = SubstituteTP(f.A_计算公式, t, P);
    double r = 0;
    try {
        r = TFormula().Calc(calc);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        // The column refers to the substituted text passed to Calc, not to any one option the user
        // typed.
        if (e.column() >= 0)
            cliErr(CharacterPlace(e.column()));
        return CliExit::Error;
    }
    double q = 0, iMin = 0, iH = 0;
    // r is in the formula's own unit. The conversion is told which one that is and yields all
    // three values, so the output has the same lines whatever unit the type code names.
    ConvertStormUnitsFrom(unit, r, q, iMin, iH);
    // Printing starts after the evaluation has succeeded, so a failing formula leaves no
    // half-finished result in the output.
    cliOut(QStringLiteral("display: ") + f.A_显示公式);
    cliOut(QStringLiteral("calc: ") + calc);
    cliOut(QStringLiteral("q_Lsha: ") + FormatGeneral(q));
    cliOut(QStringLiteral("i_mm_min: ") + FormatGeneral(iMin));
    cliOut(QStringLiteral("i_mm_h: ") + FormatGeneral(iH));
    return CliExit::Done;
}

const CliRegistrar reg{{kName, QStringLiteral("按一个公式计算给定 P 和 t 的暴雨强度"), RunFormula}};

} // namespace
