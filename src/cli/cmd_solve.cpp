// rainledger-cli solve: the return period for an intensity and a duration, or the duration for an
// intensity and a return period, of a city's way to the intensity.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/IntensitySolve.h"
#include "calc/Units.h"
#include "common/Error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace
{

// Answers the inverse question of a storm formula: at which P, or at which t, a city reaches
// intensity q. RunSolve checks the options first, then opens the catalogue, selects the city in
// the engine and hands the solver a function of P and t. The status that comes back decides the
// exit code, which JSON fields appear and which stream the text goes to. The engine's formula list
// is shared state, so the city is selected before the formula number is checked against it. The
// registrar at the end ties the command's name to RunSolve.
const char *const kHelp =
    "用法：rainledger-cli solve --province 省份 --city 城市 [--formula 序号] --q 强度\n"
    "                           (--t 分钟 | --P 年) [选项]\n"
    "反求城市的暴雨强度：给出 --t 时求在历时 t 下强度为 q 的重现期 P（0.25～1000 年）；给出 --P 时求在"
    "重现期 P 下强度为 q 的降雨历时 t（1～1440 分钟）。自动选式的城市与计算时一样选择公式、插值和查表。"
    "没有唯一解时说明原因：q 超出该范围内的强度、解所在处没有公式、强度在 q 处跳变，或强度先升后降。\n\n"
    "选项：\n"
    "%1\n"
    "%2";

// Fills %1 of kHelp. The catalogue's own options are appended here just as RunSolve adds
// CliCatalogue::OptionNames() to the names it accepts, so the two stay in step.
QString OptionsHelp()
{
    return HelpOptionLines({
               {QStringLiteral("--province 省份"), QStringLiteral("省份，与 provinces 列出的相同")},
               {QStringLiteral("--city 城市"), QStringLiteral("城市，与 cities 列出的相同")},
               {QStringLiteral("--formula 序号"),
                QStringLiteral("城市的第几个公式（从 1 起，默认 1）；自动选式的城市自行选择公式")},
               {QStringLiteral("--q 强度"), QStringLiteral("暴雨强度，单位由 --unit 给出")},
               {QStringLiteral("--unit ls|mmmin|mmh"),
                QStringLiteral("--q 的单位：q L/(s·ha)（默认）、i mm/min 或 i mm/h")},
               {QStringLiteral("--t 分钟"), QStringLiteral("降雨历时 t，分钟：求重现期")},
               {QStringLiteral("--P 年"), QStringLiteral("重现期 P，年：求降雨历时")},
               {QStringLiteral("--json"), QStringLiteral("打印一个 JSON 对象：输入、状态、结果值、q 和说明")},
           }) +
           CliCatalogue::OptionsHelp();
}

// Adds no newline, unlike cliOut. A failed write is remembered by cliWriteStdout and becomes the
// exit code when main finishes stdout.
void WriteRaw(const QString &text)
{
    cliWriteStdout(TerminalSafeText(text).toUtf8());
}

// These words are the "status" values of the JSON output, so scripts depend on their spelling.
// Error leaves the switch for the shared return, which also covers a value that no case lists.
QString StatusName(IntensitySolution::Status s)
{
    switch (s) {
    case IntensitySolution::Status::Ok:
        return QStringLiteral("ok");
    case IntensitySolution::Status::AboveRange:
        return QStringLiteral("above-range");
    case IntensitySolution::Status::BelowRange:
        return QStringLiteral("below-range");
    case IntensitySolution::Status::NoFormula:
        return QStringLiteral("no-formula");
    case IntensitySolution::Status::Jump:
        return QStringLiteral("jump");
    case IntensitySolution::Status::NotMonotone:
        return QStringLiteral("not-monotone");
    case IntensitySolution::Status::Error:
        break;
    }
    return QStringLiteral("error");
}

// Above-range, below-range, jump and not-monotone share the exit code of a plain error; a script
// that must tell them apart reads "status" from the JSON. NoFormula keeps a code of its own.
int ExitCodeOf(IntensitySolution::Status s)
{
    switch (s) {
    case IntensitySolution::Status::Ok:
        return CliExit::Done;
    case IntensitySolution::Status::NoFormula:
        return CliExit::NoFormula;
    default:
        return CliExit::Error;
    }
}

// Empty text counts as ls, the default. The match is exact and case-sensitive, and unit is left
// untouched when false is returned.
bool ReadUnit(const QString &text, StormUnit &unit)
{
    if (text.isEmpty() || text == u"ls")
        unit = StormUnit::LsHa;
    else if (text == u"mmmin")
        unit = StormUnit::MmMin;
    else if (text == u"mmh")
        unit = StormUnit::MmH;
    else
        return false;
    return true;
}

// The --json object: the inputs, what was solved for, the status and, when solved, the answer.
// hasT: t was given (P solved for); fixed: the given t or P.
QJsonObject SolveJson(const CliCalcTarget &where, double q, bool hasT, double fixed,
                      const IntensitySolution &s, const QString &formula)
{
    // q is the converted value in L/(s·ha), not the number typed: --q 1 --unit mmmin appears here
    // as about 167. The last key is "t" or "P", whichever was given.
    QJsonObject inputs{
        {QStringLiteral("province"), where.province},
        {QStringLiteral("city"), where.city},
        {QStringLiteral("formula"), where.formulaNo},
        {QStringLiteral("q"), q},
        {hasT ? QStringLiteral("t") : QStringLiteral("P"), fixed},
    };
    // These fields are present whatever the status, so a reader can look at "status" and "message"
    // before expecting an answer.
    QJsonObject o{
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("solve"), hasT ? QStringLiteral("P") : QStringLiteral("t")},
        {QStringLiteral("status"), StatusName(s.status)},
        {QStringLiteral("message"), s.message},
        {QStringLiteral("evaluations"), s.evaluations},
    };
    // Without a solution value and q carry no answer, so the keys are left out rather than written
    // as 0. This "formula" is the formula's text, while the one under "inputs" is its number.
    if (s.ok()) {
        o.insert(QStringLiteral("value"), s.value);
        o.insert(QStringLiteral("q"), s.q);
        o.insert(QStringLiteral("formula"), formula);
        if (s.plateau)
            o.insert(QStringLiteral("other_end"), s.other);
    }
    return o;
}

int RunSolve(const QStringList &args)
{
    const QStringList target = {QStringLiteral("province"), QStringLiteral("city"),
                                QStringLiteral("formula")};
    // The first list holds the options that take a value, the second the bare flags.
    CliArgs opts(target + CliCatalogue::OptionNames() +
                     QStringList{QStringLiteral("q"), QStringLiteral("unit"), QStringLiteral("t"),
                                 QStringLiteral("P")},
                 {QStringLiteral("json")});
    const QString cmd = QStringLiteral("solve");
    const auto help = [] { return HelpText(QString::fromUtf8(kHelp)).arg(OptionsHelp(), ExitCodesHelp()); };
    if (const std::optional<int> end = opts.start(args, cmd, help))
        return *end;
    CliCalcTarget where;
    QString usage;
    if (!where.read(opts, usage))
        return cliUsageError(cmd, usage);
    const bool hasT = opts.has(QStringLiteral("t")), hasP = opts.has(QStringLiteral("P"));
    // Equal flags mean that both or neither were given. Past this point exactly one is set, so
    // hasT alone says which quantity is known and which is solved for.
    if (hasT == hasP)
        return cliUsageError(cmd, QStringLiteral("需要 --t（求重现期）或 --P（求降雨历时）其中之一"));
    StormUnit unit = StormUnit::LsHa;
    if (!ReadUnit(opts.value(QStringLiteral("unit")), unit))
        return cliUsageError(cmd, QStringLiteral("--unit 应为 ls、mmmin 或 mmh"));
    double given = 0, fixed = 0;
    if (!opts.number(QStringLiteral("q"), &given) ||
        !opts.number(hasT ? QStringLiteral("t") : QStringLiteral("P"), &fixed))
        return cliUsageError(cmd, opts.valueError());
    // Written as a negation so that NaN is refused along with zero and negative numbers; the range
    // checks below use the same form.
    if (!(given > 0)) {
        cliErr(QStringLiteral("出错：[暴雨强度q]数值有误，请检查！"));
        return CliExit::Usage;
    }
    // Both ends are allowed: t = 1 and t = 1440 pass. The limits come from SolveRange, but the
    // message and kHelp spell them out, so a changed constant needs those texts changed too.
    if (hasT && !(fixed >= SolveRange::kMinT && fixed <= SolveRange::kMaxT)) {
        cliErr(QStringLiteral("出错：[降雨历时t]应在1～1440分钟之间"));
        return CliExit::Usage;
    }
    if (hasP && !(fixed >= SolveRange::kMinP && fixed <= SolveRange::kMaxP)) {
        cliErr(QStringLiteral("出错：[重现期P]应在0.25～1000年之间"));
        return CliExit::Usage;
    }
    double q = 0, iMin = 0, iH = 0;
    // The solver and the output work in L/(s·ha) whatever --unit says. iMin and iH are filled
    // because the call returns all three units; they are not used further.
    ConvertStormUnitsFrom(unit, given, q, iMin, iH);

    int openCode = 0;
    CliEngineSource source; // a batch's catalogue and engine, or its own
    // Opened after the option checks, so a mistyped option is reported without touching the
    // catalogue. On failure open has set the exit code to return.
    if (!source.open(opts, openCode))
        return openCode;
    CliCatalogue *cat = source.catalogue();
    StormCalcEngine &engine = source.engine();
    CalcRequest context;
    // An unknown city or a formula number the city lacks arrives as RlError. The list's size is
    // read after SelectCity, so the number is checked against the selected city's formulas.
    try {
        cat->RequireCity(where.province, where.city);
        const CitySelection sel = engine.SelectCity(where.province, where.city);
        where.requireFormula(sel, int(engine.FormulaList.size()));
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    context.province = where.province;
    context.city = where.city;
    // The user counts formulas from 1, the engine from 0: the default --formula 1 becomes index 0.
    context.formulaIndex = where.formulaNo - 1;
    const IntensityFunction f = IntensityFunctionOf(engine, context);
    const IntensitySolution s = hasT ? SolveReturnPeriod(f, q, fixed) : SolveDuration(f, q, fixed);
    // The formula the answer is computed by (an automatic city may choose another at another P).
    QString formula;
    if (s.ok()) {
        // The function takes P first and t second, so the solved value goes first when t was given
        // and second when P was given. Evaluating it once more at the answer yields the formula's
        // text.
        const IntensityPoint at = hasT ? f(s.value, fixed) : f(fixed, s.value);
        formula = at.formula;
    }
    const int code = ExitCodeOf(s.status);

    if (opts.has(QStringLiteral("json"))) {
        // JSON goes to stdout for failed statuses as well; the caller learns of the failure from
        // the exit code and "status".
        WriteRaw(JsonOutputText(QJsonDocument(SolveJson(where, q, hasT, fixed, s, formula)), true));
        return code;
    }
    // In text mode a missing formula is an ordinary result on stdout, while the other failures go
    // to stderr with the error prefix. Only Ok continues below.
    switch (s.status) {
    case IntensitySolution::Status::Ok:
        break;
    case IntensitySolution::Status::NoFormula:
        cliOut(s.message);
        return code;
    default:
        cliErr(QStringLiteral("出错：") + s.message);
        return code;
    }
    const QString qText = QStringLiteral("暴雨强度 q = %1 L/(s·ha)").arg(FloatToFixedStr(2, q));
    if (hasT)
        cliOut(qText + QStringLiteral("，降雨历时 t = %1分钟").arg(FormatGeneral(fixed)));
    else
        cliOut(qText + QStringLiteral("，重现期 P = %1年").arg(FormatGeneral(fixed)));
    if (!formula.isEmpty())
        cliOut(QStringLiteral("暴雨强度公式：") + formula);
    // Six significant digits: 12.3456789 prints as 12.3457. The JSON value is not rounded this
    // way.
    cliOut(hasT ? QStringLiteral("重现期 P = %1年").arg(QString::number(s.value, 'g', 6))
                : QStringLiteral("降雨历时 t = %1分钟").arg(QString::number(s.value, 'g', 6)));
    // On a plateau the value above is not the sole answer, and the solver's message goes with it.
    if (s.plateau)
        cliOut(s.message);
    return code;
}

// Constructed during static initialisation, before main looks up the command. cliCommands() keeps
// its map inside the function, so the order in which source files are initialised does not matter.
const CliRegistrar reg{{QStringLiteral("solve"), QStringLiteral("由暴雨强度反求重现期或降雨历时"), RunSolve}};

} // namespace
