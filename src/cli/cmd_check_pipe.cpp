// rainledger-cli check-pipe: an existing pipe against the design flow of its catchment, and the
// largest return period it carries.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/CalcMode.h"
#include "calc/PipeCheck.h"
#include "cli/DesignCheckOutput.h"
#include "common/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace
{

// RunCheckPipe fills %1 with the option lines and %2 with the exit codes in a single arg call, so
// a percent sign inside the inserted text is not taken for a placeholder. The text itself must
// hold no other percent sign followed by a digit.
const char *const kHelp =
    "用法：rainledger-cli check-pipe --province 省份 --city 城市 --material 管材\n"
    "                                --diameter 管径 --slope 千分数 --F 平方米\n"
    "                                --psi 系数 --t 分钟 [选项]\n"
    "校核已有管道：按曼宁公式（取管材的粗糙系数）求其过水能力和流速，按室外估算（模式 3）的算法求其汇水"
    "面积在重现期 P 下的设计流量 Q = ψ·q·F/10000，给出结论“满足”或“不满足”及设计流量与过水能力之比，"
    "以及这根管道能承担的最大重现期（0.25～1000 年）；并按设计校核规则（默认按 GB "
    "50014-2021）校核其满流流速、"
    "坡度和公式适用条件，--json 时列在 \"checks\" 中。\n\n"
    "选项：\n"
    "%1\n"
    "%2";

// These lines are display text and do not make an option known. A new option also needs its name
// in one of the two lists that RunCheckPipe gives to CliArgs.
QString OptionsHelp()
{
    return HelpOptionLines({
               {QStringLiteral("--province 省份"), QStringLiteral("省份，与 provinces 列出的相同")},
               {QStringLiteral("--city 城市"), QStringLiteral("城市，与 cities 列出的相同")},
               {QStringLiteral("--formula 序号"), QStringLiteral("城市的第几个公式（从 1 起，默认 1）")},
               {QStringLiteral("--material 管材"), QStringLiteral("管道材质，与 pipes 列出的相同")},
               {QStringLiteral("--material-index 序号"), QStringLiteral("第几种管材，代替 --material")},
               {QStringLiteral("--diameter 管径"), QStringLiteral("公称直径，mm，须为该管材列出的管径之一")},
               {QStringLiteral("--inner"), QStringLiteral("按内径计算")},
               {QStringLiteral("--slope 千分数"), QStringLiteral("管道坡度，‰")},
               {QStringLiteral("--fullness 充满度"),
                QStringLiteral("充满度 h/D，大于 0 且不大于 1（默认 1.0：满流）")},
               {QStringLiteral("--F 平方米"), QStringLiteral("汇水面积 F，m²")},
               {QStringLiteral("--psi 系数"), QStringLiteral("径流系数 ψ")},
               {QStringLiteral("--t 分钟"), QStringLiteral("降雨历时 t，分钟")},
               {QStringLiteral("--P 年"), QStringLiteral("重现期 P，年（默认 3）")},
               {QStringLiteral("--json"), QStringLiteral("打印一个含全部数值的 JSON 对象")},
           }) +
           CliCatalogue::OptionsHelp();
}

// The JSON carries names from the command line and the catalogue, so the text passes through
// TerminalSafeText before it is encoded as UTF-8.
void WriteRaw(const QString &text)
{
    cliWriteStdout(TerminalSafeText(text).toUtf8());
}

// The option of each input, for the message of a value the check refuses.
QString OptionOf(PipeCheckField field)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when PipeCheckField gains a value.
    switch (field) {
    case PipeCheckField::Material:
        return QStringLiteral("--material");
    case PipeCheckField::Diameter:
        return QStringLiteral("--diameter");
    case PipeCheckField::Slope:
        return QStringLiteral("--slope");
    case PipeCheckField::Fullness:
        return QStringLiteral("--fullness");
    case PipeCheckField::Area:
        return QStringLiteral("--F");
    case PipeCheckField::RunoffCoefficient:
        return QStringLiteral("--psi");
    case PipeCheckField::Duration:
        return QStringLiteral("--t");
    case PipeCheckField::ReturnPeriod:
        return QStringLiteral("--P");
    // No input is to blame; the empty string that results makes RunCheckPipe leave out the option
    // line.
    case PipeCheckField::None:
        break;
    }
    return QString();
}

// Expects a result whose status is Ok: RunCheckPipe returns before this call for the other
// statuses.
QJsonObject ResultJson(const CliCalcTarget &where, const PipeCheckInput &in, const PipeCheckResult &r)
{
    // Echoes the values the check ran with, defaults included: without --fullness the object shows
    // 1. The material is the one the catalogue resolved, also when it was chosen by
    // --material-index.
    const QJsonObject inputs{
        {QStringLiteral("province"), where.province},
        {QStringLiteral("city"), where.city},
        {QStringLiteral("formula"), where.formulaNo},
        {QStringLiteral("material"), in.material},
        {QStringLiteral("diameter"), in.diameter},
        {QStringLiteral("inner"), in.byInner},
        {QStringLiteral("slope"), in.slope},
        {QStringLiteral("fullness"), in.fullness},
        {QStringLiteral("F"), in.F},
        {QStringLiteral("psi"), in.psi},
        {QStringLiteral("t"), in.t},
        {QStringLiteral("P"), in.P},
    };
    // A Jump is reported as "ok" because it too has a value to give. A status that none of the
    // tests matches falls through to "none".
    QJsonObject largest{
        {QStringLiteral("status"),
         r.largest.ok() || r.largest.status == IntensitySolution::Status::Jump ? QStringLiteral("ok")
         : r.largest.status == IntensitySolution::Status::AboveRange           ? QStringLiteral("above-range")
         : r.largest.status == IntensitySolution::Status::BelowRange           ? QStringLiteral("below-range")
                                                                               : QStringLiteral("none")},
        {QStringLiteral("text"), r.largestText},
    };
    // At most one number goes with the status: P for "ok", range_end for "above-range" and
    // "below-range", neither for "none". A reader of the JSON has to look at the status before
    // asking for either key.
    if (r.largest.ok() || r.largest.status == IntensitySolution::Status::Jump)
        largest.insert(QStringLiteral("P"), r.largest.value);
    else if (r.largest.status == IntensitySolution::Status::AboveRange ||
             r.largest.status == IntensitySolution::Status::BelowRange)
        largest.insert(QStringLiteral("range_end"), r.largest.endValue);
    // "formula" occurs at two levels with different content: inside "inputs" it is the number that
    // chose the formula, here it is the formula the result reports.
    QJsonObject o{
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("calc_diameter"), r.calcDiameter},
        {QStringLiteral("prefix"), r.prefix},
        {QStringLiteral("roughness"), r.roughness},
        {QStringLiteral("capacity_ls"), r.capacityLs},
        {QStringLiteral("capacity_m3s"), r.capacityM3s},
        {QStringLiteral("velocity_ms"), r.velocity},
        {QStringLiteral("formula"), r.formula},
        {QStringLiteral("q"), r.q},
        {QStringLiteral("design_flow_ls"), r.designFlowLs},
        {QStringLiteral("verdict"), r.verdict},
        {QStringLiteral("satisfied"), r.satisfied},
        {QStringLiteral("ratio"), r.ratio},
        {QStringLiteral("largest_P"), largest},
    };
    InsertDesignChecks(o, r.checks);
    return o;
}

// Works from the cheap tests to the costly ones. The options and their numbers are settled first
// and end in a usage error, then the catalogue is opened and the names are resolved, and only then
// does the check run. A mistyped number thus costs no catalogue access.
int RunCheckPipe(const QStringList &args)
{
    // Holds the names of options that take a value; the flags inner and json go into the second
    // list of the constructor.
    QStringList valueOptions = CliCalcTarget::OptionNames() + CliCatalogue::OptionNames();
    valueOptions << QStringLiteral("diameter") << QStringLiteral("slope") << QStringLiteral("fullness")
                 << QStringLiteral("F") << QStringLiteral("psi") << QStringLiteral("t")
                 << QStringLiteral("P");
    CliArgs opts(valueOptions, {QStringLiteral("inner"), QStringLiteral("json")});
    const QString cmd = QStringLiteral("check-pipe");
    const auto help = [] { return HelpText(QString::fromUtf8(kHelp)).arg(OptionsHelp(), ExitCodesHelp()); };
    if (const std::optional<int> end = opts.start(args, cmd, help))
        return *end;
    CliCalcTarget where;
    QString usage;
    if (!where.read(opts, usage))
        return cliUsageError(cmd, usage);
    // The material has no default in this command. An index of 0 stands for an option that was not
    // given, since positions count from 1.
    if (where.material.isEmpty() && where.materialIndex == 0)
        return cliUsageError(cmd, QStringLiteral("需要 --material（或 --material-index）"));
    PipeCheckInput in;
    in.byInner = opts.has(QStringLiteral("inner"));
    // The default period follows the traits of the outdoor estimate, the mode whose method gives
    // the design flow; 3 steps in when those traits hold no value.
    const double defaultP =
        TraitsOf(CalcMode::OutdoorEstimate).EditRepeatYear.value_or(QStringLiteral("3")).toDouble();
    // fullness and P pass true and a fallback, so they may be left out and then become 1.0 and
    // defaultP. The chain stops at the first option refused, and valueError speaks of that one.
    if (!opts.number(QStringLiteral("diameter"), &in.diameter) ||
        !opts.number(QStringLiteral("slope"), &in.slope) ||
        !opts.number(QStringLiteral("fullness"), &in.fullness, true, 1.0) ||
        !opts.number(QStringLiteral("F"), &in.F) || !opts.number(QStringLiteral("psi"), &in.psi) ||
        !opts.number(QStringLiteral("t"), &in.t) || !opts.number(QStringLiteral("P"), &in.P, true, defaultP))
        return cliUsageError(cmd, opts.valueError());

    int openCode = 0;
    // Has to outlive cat and engine below, which are borrowed from it.
    CliEngineSource source; // a batch's catalogue and engine, or its own
    if (!source.open(opts, openCode))
        return openCode;
    CliCatalogue *cat = source.catalogue();
    StormCalcEngine &engine = source.engine();
    CalcRequest context;
    // A name that is refused in this block arrives as an RlError and ends with CliExit::Error,
    // whereas a malformed option above ended as a usage error.
    try {
        cat->RequireCity(where.province, where.city);
        // The city is selected before requireFormula runs, because the formula number is checked
        // against the size of engine.FormulaList for that city.
        const CitySelection sel = engine.SelectCity(where.province, where.city);
        where.requireFormula(sel, int(engine.FormulaList.size()));
        in.material = cat->Material(where.material, where.materialIndex);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    context.province = where.province;
    context.city = where.city;
    // formulaNo counts from 1 and formulaIndex from 0, so --formula 2 becomes index 1.
    context.formulaIndex = where.formulaNo - 1;
    const PipeCheckResult r = CheckExistingPipe(engine, context, in);
    // Ok is the one status that leaves the switch; the others return, so the output below works on
    // a finished result.
    switch (r.status) {
    case PipeCheckResult::Status::Ok:
        break;
    // The value parsed as a number but the check refuses it. A second line names the option: a
    // refused Slope adds "（选项 --slope）".
    case PipeCheckResult::Status::InputError: {
        cliErr(r.message);
        const QString option = OptionOf(r.field);
        if (!option.isEmpty())
            cliErr(QStringLiteral("（选项 %1）").arg(option));
        return CliExit::Usage;
    }
    // Reported through cliOut, unlike the two failures beside it, and with an exit code of its
    // own, so a script can tell it from an error.
    case PipeCheckResult::Status::NoFormula:
        cliOut(r.message);
        return CliExit::NoFormula;
    case PipeCheckResult::Status::Error:
        cliErr(PipeCheckText(in, r));
        return CliExit::Error;
    }
    if (opts.has(QStringLiteral("json")))
        WriteRaw(JsonOutputText(QJsonDocument(ResultJson(where, in, r)), true));
    else
        cliOut(PipeCheckText(in, r));
    // A pipe that fails the check also ends with Done: the exit code says that the check ran, and
    // the verdict stands in the output.
    return CliExit::Done;
}

// The name here is what the user types; cmd in RunCheckPipe repeats it for the usage messages, so
// the two have to change together.
const CliRegistrar reg{{QStringLiteral("check-pipe"),
                        QStringLiteral("校核已有管道能否排除设计流量，及其能承担的最大重现期"),
                        RunCheckPipe}};

} // namespace
