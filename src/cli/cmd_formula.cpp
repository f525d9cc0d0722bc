// rainledger-cli formula: builds the strings of a formula record and evaluates it for P and t.
#include "CliArgs.h"
#include "CliCommand.h"
#include "ExitCodes.h"
#include "calc/Units.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/FormulaStrings.h"
#include "formula/UnitFormula.h"

namespace
{

const QString kName = QStringLiteral("formula");

int RunFormula(const QStringList &args)
{
    CliArgs opts({QStringLiteral("type"), QStringLiteral("a1"), QStringLiteral("c"), QStringLiteral("a1c"),
                  QStringLiteral("b"), QStringLiteral("n"), QStringLiteral("P"), QStringLiteral("t")});
    if (!opts.parse(args))
        return cliUsageError(kName, opts.error());
    if (opts.helpRequested()) {
        cliOut(
            QStringLiteral(
                "Usage: rainledger-cli formula --type CODE --a1 TEXT [--c TEXT] [--a1c TEXT] [--b TEXT] [--n "
                "TEXT]\n"
                "                              --P YEARS --t MINUTES\n"
                "Builds the display and calculation strings of a storm-intensity formula and evaluates "
                "it.\n\n"
                "  --type CODE   formula type code (decimal, or hexadecimal with 0x): symbol 1 q / 2 i,\n"
                "                unit 0x10 L/s.ha / 0x20 mm/min / 0x30 mm/h, style 0x100 one / 0x200 two,\n"
                "                logarithm 0x1000 lg / 0x2000 ln; e.g. 4369 = q, L/s.ha, style one, lg\n"
                "  --a1 TEXT     style one: A1; style two: constant term; \"@\" for a free-form formula\n"
                "  --c TEXT      style one: C; free form: the numerator\n"
                "  --a1c TEXT    style two: coefficient of lgP/lnP; free form: the denominator\n"
                "  --b TEXT      time offset b of (t+b)\n"
                "  --n TEXT      exponent n\n"
                "  --P YEARS     return period (greater than 0)\n"
                "  --t MINUTES   rainfall duration\n\n"
                "Prints: display, calc (with t and P put in), q_Lsha, i_mm_min, i_mm_h.\n"
                "Example: rainledger-cli formula --type 4369 --a1 2011 --c 0.811 --b 8 --n 0.711 --P 5 --t "
                "5\n\n") +
            ExitCodesHelp());
        return CliExit::Done;
    }
    if (!opts.positional().isEmpty())
        return cliUsageError(kName, QStringLiteral("多余的参数：%1").arg(opts.positional().first()));
    int type = 0;
    double P = 0;
    double t = 0;
    if (!opts.integer(QStringLiteral("type"), &type) || !opts.number(QStringLiteral("P"), &P) ||
        !opts.number(QStringLiteral("t"), &t))
        return cliUsageError(kName, opts.valueError());
    if (!opts.has(QStringLiteral("a1")))
        return cliUsageError(kName, QStringLiteral("缺少选项 --a1"));
    if (!(P > 0))
        return cliUsageError(kName, QStringLiteral("[重现期P]数值有误：重现期必须大于 0"));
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
    const QString calc = SubstituteTP(f.A_计算公式, t, P);
    double r = 0;
    try {
        r = TFormula().Calc(calc);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        if (e.column() >= 0)
            cliErr(CharacterPlace(e.column()));
        return CliExit::Error;
    }
    double q = 0, iMin = 0, iH = 0;
    ConvertStormUnitsFrom(unit, r, q, iMin, iH);
    cliOut(QStringLiteral("display: ") + f.A_显示公式);
    cliOut(QStringLiteral("calc: ") + calc);
    cliOut(QStringLiteral("q_Lsha: ") + FormatGeneral(q));
    cliOut(QStringLiteral("i_mm_min: ") + FormatGeneral(iMin));
    cliOut(QStringLiteral("i_mm_h: ") + FormatGeneral(iH));
    return CliExit::Done;
}

const CliRegistrar reg{{kName, QStringLiteral("storm intensity of one formula for P and t"), RunFormula}};

} // namespace
