// rainledger-cli calc: one calculation of modes 1 to 3, with the report the window shows.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "CliSheet.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/CalcMode.h"
#include "calc/InputRules.h"
#include "calc/StormCalcEngine.h"
#include "cli/DesignCheckOutput.h"
#include "common/Error.h"
#include "common/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace
{

// RunCalc fills %1 with the options' help and %2 with the exit code table.
const char *const kHelp =
    "用法：rainledger-cli calc --province 省份 --city 城市 [选项]\n"
    "按一种简单模式计算暴雨强度、雨水流量和管径，并像窗口那样打印计算书（各列按显示宽度对齐，"
    "一个汉字占两列）。\n\n"
    "选项（未给出的输入取窗口的模式按钮设定的默认值）：\n"
    "%1\n"
    "%2";

// The input fields as options: the option, its field, and its value's name and description in
// the help.
struct FieldOption {
    const char *option;
    InputField field;
    const char *value;
    const char *description;
    // Areas, coefficients and counts must be above zero: the window's keys cannot type a minus,
    // the command line can. The field's name in the message; nullptr: no such rule.
    const char *positiveLabel = nullptr;
};
// One row drives the accepted option, its help line, the field it sets and its entry in the JSON
// inputs. The defaults named in the descriptions are only text: the values come from
// DesignedFieldDefaults and ApplyModeDefaults, so a change there needs one here.
const FieldOption kFieldOptions[] = {
    {"P", InputField::RepeatYear, "年", "重现期 P，年（模式 1/2：5，模式 3：3）"},
    {"t", InputField::StormTime, "分钟", "降雨历时 t，分钟（模式 1/2：5，模式 3：20）"},
    {"F", InputField::FlowArea, "平方米", "汇水面积 F，m²（500）", "[汇水面积F]"},
    {"psi", InputField::RunoffCoefficient, "系数", "综合径流系数 ψ（模式 1/2：1.00，模式 3：0.65）",
     "[综合径流系数ψ]"},
    {"k", InputField::FlowK, "系数", "流量校正系数 k，模式 1 和 2（1.0）", "[流量校正系数k]"},
    {"slope", InputField::HengGuanPoDu, "千分数",
     "排出管（模式 3：管道）坡度，‰（模式 1/2：10.0，模式 3：3.0）"},
    {"hang-slope", InputField::XuanDiaoGuanPoDu, "千分数", "悬吊管坡度，模式 2，‰（10.0）"},
    {"pipes", InputField::PipeNum, "根数", "分担流量的管道数量 n（1）"},
};

QString OptionsHelp()
{
    QList<HelpOption> options{
        {QStringLiteral("--province 省份"), QStringLiteral("省份，与 provinces 列出的相同")},
        {QStringLiteral("--city 城市"), QStringLiteral("城市，与 cities 列出的相同")},
        {QStringLiteral("--formula 序号"),
         QStringLiteral("城市的第几个公式（从 1 起，默认 1）；自动选式的城市自行选择公式")},
        {QStringLiteral("--mode 1|2|3"),
         QStringLiteral("1 屋面单斗重力流（默认），2 屋面多斗重力流，3 室外估算")},
    };
    for (const FieldOption &o : kFieldOptions)
        options << HelpOption{
            QStringLiteral("--%1 %2").arg(QLatin1String(o.option), QString::fromUtf8(o.value)),
            QString::fromUtf8(o.description)};
    options << HelpOption{QStringLiteral("--material 管材"), QStringLiteral("管道材质，与 pipes 列出的相同")}
            << HelpOption{QStringLiteral("--material-index 序号"),
                          QStringLiteral("第几种管材（从 1 起；默认：模式 1/2 为第 4 种，模式 3 为第 8 种）")}
            << HelpOption{QStringLiteral("--inner"), QStringLiteral("按内径计算管径")}
            << HelpOption{
                   QStringLiteral("--json"),
                   QStringLiteral("打印一个 JSON 对象：输入、本次计算设定的记录字段、公式的显示文字和"
                                  "计算书；结果违反设计规定时另有 \"checks\"（默认按 GB 50014-2021）")};
    return HelpOptionLines(options) + CliSheet::OptionsHelp() + CliCatalogue::OptionsHelp();
}

// InputFieldOf gives a pointer to a member of FieldTexts, so the returned reference writes
// straight into the caller's fields.
QString &FieldText(FieldTexts &fields, const FieldOption &o)
{
    return fields.*InputFieldOf(o.field).text;
}

// The JSON object of a run: its inputs (the fields the mode reads), the record fields it set,
// the formula's display string and the report. Written as text: a batch writes thousands.
JsonObjectText ResultJson(const CliCalcTarget &target, CalcMode mode, const CalcRequest &r,
                          const CalcResult &res, const TAllData &d)
{
    JsonObjectText inputs;
    inputs.insert(QStringLiteral("province"), target.province);
    inputs.insert(QStringLiteral("city"), target.city);
    inputs.insert(QStringLiteral("formula"), target.formulaNo);
    inputs.insert(QStringLiteral("mode"), TraitsOf(mode).number);
    inputs.insert(QStringLiteral("material"), r.pipeMaterial);
    inputs.insert(QStringLiteral("inner"), r.chk_CalcByInner);
    // Fields the mode does not read are left out even when they were given on the command line.
    // The others are written as their text, not as numbers.
    for (const FieldOption &o : kFieldOptions)
        if (FieldReadInMode(o.field, mode))
            inputs.insert(QString::fromLatin1(o.option), r.fields.*InputFieldOf(o.field).text);
    JsonObjectText o;
    o.insert(QStringLiteral("inputs"), inputs);
    o.insert(QStringLiteral("AllData"), AllDataJsonText(d, res.written));
    o.insert(QStringLiteral("formula"), res.displayString);
    o.insert(QStringLiteral("report"), res.report);
    InsertDesignChecks(o, res.checks);
    // At most one of the two keys appears: the placeholder text wins, the panel text stands in
    // when no fraction is shown, and a visible fraction gives neither.
    if (res.placeholderText)
        o.insert(QStringLiteral("selector"), *res.placeholderText);
    else if (!res.display.fractionVisible)
        o.insert(QStringLiteral("panel"), res.display.panelText);
    return o;
}

// Prints what the run gave and returns the exit code.
int PrintResult(const CliArgs &opts, const CliCalcTarget &target, CalcMode mode, const CalcRequest &r,
                const CalcResult &res, const TAllData &d)
{
    switch (res.status) {
    case CalcStatus::InputError:
        cliErr(res.balloonText);
        return CliExit::Usage;
    case CalcStatus::Error:
        cliErr(res.errorBoxText());
        // Position 0 is the first character; a negative value means the error has no place.
        if (res.errorCharacter >= 0)
            cliErr(CharacterPlace(res.errorCharacter));
        return CliExit::Error;
    case CalcStatus::NoFormula:
        // This goes to standard output and leaves stderr empty; the batch command relies on that
        // when it looks for the failure text.
        cliOut(QStringLiteral("没有对应的公式"));
        if (!res.cityRangeText.isEmpty())
            cliOut(res.cityRangeText);
        return CliExit::NoFormula;
    case CalcStatus::Loading:
    case CalcStatus::Ok:
        break;
    }
    if (opts.has(QStringLiteral("json"))) {
        cliJsonText(ResultJson(target, mode, r, res, d), true);
        return CliExit::Done;
    }
    // The report's CR LF line ends become the terminal's.
    QString text = res.report;
    // Only the printed text is changed; the report inside the JSON object keeps its CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    cliWrite(text);
    return CliExit::Done;
}

int RunCalc(const QStringList &args)
{
    // Options in this list take a value, while the second list given to CliArgs holds the plain
    // switches.
    QStringList valueOptions = CliCalcTarget::OptionNames() + CliCatalogue::OptionNames();
    valueOptions << QStringLiteral("mode") << CliSheet::OptionNames();
    for (const FieldOption &o : kFieldOptions)
        valueOptions << QString::fromLatin1(o.option);
    CliArgs opts(valueOptions, {QStringLiteral("inner"), QStringLiteral("json")});
    const QString cmd = QStringLiteral("calc");
    const auto help = [] { return HelpText(QString::fromUtf8(kHelp)).arg(OptionsHelp(), ExitCodesHelp()); };
    if (const std::optional<int> end = opts.start(args, cmd, help))
        return *end;
    // What can be judged from the options alone is checked before the catalogue is opened, so a
    // bad --mode ends with Usage even where the database is missing.
    CliCalcTarget target;
    QString usage;
    if (!target.read(opts, usage))
        return cliUsageError(cmd, usage);
    int modeNumber = 0;
    if (!opts.integer(QStringLiteral("mode"), &modeNumber, true, TraitsOf(CalcMode::RoofSingleOutlet).number))
        return cliUsageError(cmd, opts.valueError());
    // The detailed mode has a command of its own (detail).
    const std::optional<CalcMode> picked = CalcModeOfNumber(modeNumber);
    if (!picked || TraitsOf(*picked).overSegments)
        return cliUsageError(cmd, QStringLiteral("--mode 应为 1、2 或 3"));
    const CalcMode mode = *picked;
    // calc passes no withWorkbook, so a title-block option is accepted only together with --pdf.
    if (!CliSheet::Check(opts, usage))
        return cliUsageError(cmd, usage);

    int openCode = 0;
    // The catalogue and engine used below are reached through source, so it has to stay in scope
    // until the calculation is done.
    CliEngineSource source; // a batch's catalogue and engine, or its own
    if (!source.open(opts, openCode))
        return openCode;
    CliCatalogue *cat = source.catalogue();
    StormCalcEngine &engine = source.engine();
    // Set on every run, since in a batch the engine is shared between requests. Widths are counted
    // in terminal columns, where a Chinese character takes two.
    engine.SetTextMeasure(StormCalcEngine::ColumnWidthMeasure());

    // Three layers, each written over the one before: the general defaults, those of the mode,
    // then the options given. By the help text, mode 3 without --P calculates with 3 years, and
    // --P 10 replaces that.
    FieldTexts f = DesignedFieldDefaults();
    ApplyModeDefaults(mode, f);
    for (const FieldOption &o : kFieldOptions) {
        const QString name = QString::fromLatin1(o.option);
        if (!opts.has(name))
            continue;
        FieldText(f, o) = opts.value(name);
        double v = 0;
        // Only a text that reads as a number and is not above zero is stopped here, such as --F 0.
        // Text that is no number passes on to the calculation. The mode plays no part, so --k 0 is
        // refused in mode 3 as well.
        if (o.positiveLabel && ReadNumber(opts.value(name), &v) && !(v > 0)) {
            cliErr(QStringLiteral("出错：%1数值有误，请检查！").arg(QString::fromUtf8(o.positiveLabel)));
            return CliExit::Usage;
        }
    }
    CalcRequest r = RequestForMode(mode, f);
    // The order matters: the city is checked before it is selected, and the formula number is
    // checked against FormulaList, which has to be that of the selected city.
    try {
        cat->RequireCity(target.province, target.city);
        const CitySelection sel = engine.SelectCity(target.province, target.city);
        target.requireFormula(sel, int(engine.FormulaList.size()));
        // An index of zero or less means that none was given, and the mode's usual position is
        // used: by the help text the 4th material for modes 1 and 2, the 8th for mode 3.
        r.pipeMaterial =
            cat->Material(target.material, target.materialIndex > 0 ? target.materialIndex
                                                                    : TraitsOf(mode).pipeMaterialPosition);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    r.chk_CalcByInner = opts.has(QStringLiteral("inner"));
    r.province = target.province;
    r.city = target.city;
    // The option counts from 1 and the request from 0: --formula 2 becomes index 1.
    r.formulaIndex = target.formulaNo - 1;
    const CalcResult res = engine.MyCalcFuncMain(r);
    const int code = PrintResult(opts, target, mode, r, res, res.data);
    // A failed calculation writes no PDF. By this point the result is already printed, so a PDF
    // that cannot be written adds a message and changes the exit code but takes nothing back.
    if (code != CliExit::Done || !opts.has(QStringLiteral("pdf")))
        return code;
    // The lambda captures by reference, which holds because Write calls it before returning, while
    // mode and res still exist.
    return CliSheet::Write(opts, [&](const CalcSheetInfo &info) { return SimpleCalcSheet(info, mode, res); });
}

// The batch command finds calc under this name, so renaming it means changing the list there too.
const CliRegistrar reg{
    {QStringLiteral("calc"), QStringLiteral("计算暴雨强度、雨水流量和管径，打印计算书"), RunCalc}};

} // namespace
