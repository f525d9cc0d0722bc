// rainledger-cli calc: one calculation of modes 1 to 3, with the report the window shows.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliSheet.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/InputRules.h"
#include "calc/ModeDefaults.h"
#include "calc/StormCalcEngine.h"
#include "cli/DesignCheckOutput.h"
#include "common/Error.h"
#include "common/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace
{

const char *const kHelp =
    "Usage: rainledger-cli calc --province NAME --city NAME [OPTIONS]\n"
    "Calculates the storm intensity, the rain flow and the pipe sizes of one of the simple modes\n"
    "and prints the calculation report as the window shows it (columns aligned by display width,\n"
    "a CJK character counting two).\n\n"
    "Options (inputs not given take the defaults the window's mode button sets):\n"
    "  --province NAME        province as listed by 'provinces'\n"
    "  --city NAME            city as listed by 'cities'\n"
    "  --formula N            the N-th formula of the city (1-based, default 1); automatic cities\n"
    "                         choose their formula themselves\n"
    "  --mode 1|2|3           1 屋面单斗重力流 (default), 2 屋面多斗重力流, 3 室外估算\n"
    "%1"
    "  --material NAME        pipe material as listed by 'pipes'\n"
    "  --material-index I     the I-th material (1-based; default: 4th in modes 1/2, 8th in mode 3)\n"
    "  --inner                size pipes by their inner diameter (按内径计算)\n"
    "  --json                 print one JSON object: inputs, the record fields the run set, the\n"
    "                         formula's display string and the report, and \"checks\" when the\n"
    "                         result breaks a design rule (defaults of GB 50014-2021)\n"
    "%4"
    "%2\n\n"
    "%3";

// The input fields as options: the option, its field and its help caption.
struct FieldOption {
    const char *option;
    InputField field;
    const char *caption; // value name and description, as the help lists them
    // Areas, coefficients and counts must be above zero: the window's keys cannot type a minus,
    // the command line can. The field's name in the message; nullptr: no such rule.
    const char *positiveLabel = nullptr;
};
const FieldOption kFieldOptions[] = {
    {"P", InputField::RepeatYear,
     "Y                  return period P, years            (mode 1/2: 5, mode 3: 3)"},
    {"t", InputField::StormTime,
     "MIN                rainfall duration t, minutes      (mode 1/2: 5, mode 3: 20)"},
    {"F", InputField::FlowArea, "M2                 catchment area F, m²              (500)", "[汇水面积F]"},
    {"psi", InputField::RunoffCoefficient,
     "X                runoff coefficient ψ              (mode 1/2: 1.00, mode 3: 0.65)", "[综合径流系数ψ]"},
    {"k", InputField::FlowK, "X                  flow correction coefficient k, modes 1 and 2 (1.0)",
     "[流量校正系数k]"},
    {"slope", InputField::HengGuanPoDu,
     "PERMILLE       discharge pipe (mode 3: pipe) slope, ‰ (mode 1/2: 10.0, mode 3: 3.0)"},
    {"hang-slope", InputField::XuanDiaoGuanPoDu, "PERMILLE  suspended pipe slope, mode 2, ‰   (10.0)"},
    {"pipes", InputField::PipeNum, "N              number of pipes n sharing the flow (1)"},
};

QString FieldOptionsHelp()
{
    QString help;
    for (const FieldOption &o : kFieldOptions)
        help += QStringLiteral("  --%1 %2\n").arg(QLatin1String(o.option), QString::fromUtf8(o.caption));
    return help;
}

QString &FieldText(FieldTexts &fields, const FieldOption &o)
{
    return fields.*InputFieldOf(o.field).text;
}

// The JSON object of a run: its inputs (the fields the mode reads), the record fields it set,
// the formula's display string and the report. Written as text: a batch writes thousands.
JsonObjectText ResultJson(const CliCalcTarget &target, int mode, const CalcRequest &r, const CalcResult &res,
                          const TAllData &d)
{
    JsonObjectText inputs;
    inputs.insert(QStringLiteral("province"), target.province);
    inputs.insert(QStringLiteral("city"), target.city);
    inputs.insert(QStringLiteral("formula"), target.formulaNo);
    inputs.insert(QStringLiteral("mode"), mode);
    inputs.insert(QStringLiteral("material"), r.pipeMaterial);
    inputs.insert(QStringLiteral("inner"), r.chk_CalcByInner);
    for (const FieldOption &o : kFieldOptions)
        if (FieldReadInMode(o.field, mode))
            inputs.insert(QString::fromLatin1(o.option), r.fields.*InputFieldOf(o.field).text);
    JsonObjectText o;
    o.insert(QStringLiteral("inputs"), inputs);
    o.insert(QStringLiteral("AllData"), AllDataJsonText(d, res.written));
    o.insert(QStringLiteral("formula"), res.displayString);
    o.insert(QStringLiteral("report"), res.report);
    InsertDesignChecks(o, res.checks);
    if (res.placeholderText)
        o.insert(QStringLiteral("selector"), *res.placeholderText);
    else if (!res.display.fractionVisible)
        o.insert(QStringLiteral("panel"), res.display.panelText);
    return o;
}

// Prints what the run gave and returns the exit code.
int PrintResult(const CliArgs &opts, const CliCalcTarget &target, int mode, const CalcRequest &r,
                const CalcResult &res, const TAllData &d)
{
    switch (res.status) {
    case CalcStatus::InputError:
        cliErr(res.balloonText);
        return CliExit::Usage;
    case CalcStatus::Error:
        cliErr(res.errorBoxText());
        if (res.errorCharacter >= 0)
            cliErr(CharacterPlace(res.errorCharacter));
        return CliExit::Error;
    case CalcStatus::NoFormula:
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
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    cliWrite(text);
    return CliExit::Done;
}

int RunCalc(const QStringList &args)
{
    QStringList valueOptions = CliCalcTarget::OptionNames() + CliCatalogue::OptionNames();
    valueOptions << QStringLiteral("mode") << CliSheet::OptionNames();
    for (const FieldOption &o : kFieldOptions)
        valueOptions << QString::fromLatin1(o.option);
    CliArgs opts(valueOptions, {QStringLiteral("inner"), QStringLiteral("json")});
    const QString cmd = QStringLiteral("calc");
    if (!opts.parse(args))
        return cliUsageError(cmd, opts.error());
    if (opts.helpRequested()) {
        cliOut(QString::fromUtf8(kHelp).arg(FieldOptionsHelp(), CliCatalogue::OptionsHelp(), ExitCodesHelp(),
                                            CliSheet::OptionsHelp(25)));
        return CliExit::Done;
    }
    if (!opts.positional().isEmpty())
        return cliUsageError(cmd, QStringLiteral("多余的参数：%1").arg(opts.positional().first()));
    CliCalcTarget target;
    QString usage;
    if (!target.read(opts, usage))
        return cliUsageError(cmd, usage);
    int mode = 1;
    if (!opts.integer(QStringLiteral("mode"), &mode, true, 1))
        return cliUsageError(cmd, opts.valueError());
    if (mode < 1 || mode > 3)
        return cliUsageError(cmd, QStringLiteral("--mode 应为 1、2 或 3"));
    if (!CliSheet::Check(opts, usage))
        return cliUsageError(cmd, usage);

    int openCode = 0;
    CliEngineSource source; // a batch's catalogue and engine, or its own
    if (!source.open(opts, openCode))
        return openCode;
    CliCatalogue *cat = source.catalogue();
    StormCalcEngine &engine = source.engine();
    engine.SetTextMeasure(StormCalcEngine::ColumnWidthMeasure());

    FieldTexts f = DesignedFieldDefaults();
    ApplyModeDefaults(mode, f);
    for (const FieldOption &o : kFieldOptions) {
        const QString name = QString::fromLatin1(o.option);
        if (!opts.has(name))
            continue;
        FieldText(f, o) = opts.value(name);
        double v = 0;
        if (o.positiveLabel && ReadNumber(opts.value(name), &v) && !(v > 0)) {
            cliErr(QStringLiteral("出错：%1数值有误，请检查！").arg(QString::fromUtf8(o.positiveLabel)));
            return CliExit::Usage;
        }
    }
    CalcRequest r = RequestForMode(mode, f);
    try {
        cat->RequireCity(target.province, target.city);
        const CitySelection sel = engine.SelectCity(target.province, target.city);
        target.requireFormula(sel, int(engine.FormulaList.size()));
        r.pipeMaterial = cat->Material(target.material, target.materialIndex > 0
                                                            ? target.materialIndex
                                                            : DefaultsOfMode(mode).pipeMaterialPosition);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    r.chk_CalcByInner = opts.has(QStringLiteral("inner"));
    r.province = target.province;
    r.city = target.city;
    r.formulaIndex = target.formulaNo - 1;
    const CalcResult res = engine.MyCalcFuncMain(r);
    const int code = PrintResult(opts, target, mode, r, res, engine.AllData);
    if (code != CliExit::Done || !opts.has(QStringLiteral("pdf")))
        return code;
    return CliSheet::Write(
        opts, [&](const CalcSheetInfo &info) { return SimpleCalcSheet(info, mode, res, engine); });
}

const CliRegistrar reg{{QStringLiteral("calc"),
                        QStringLiteral("storm intensity, rain flow and pipe sizes with the report"),
                        RunCalc}};

} // namespace
