// rainledger-cli calc: one calculation of modes 1 to 3, with the report the window shows.
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "TerminalText.h"
#include "calc/ModeDefaults.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"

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
    "  --P Y                  return period P, years            (mode 1/2: 5, mode 3: 3)\n"
    "  --t MIN                rainfall duration t, minutes      (mode 1/2: 5, mode 3: 20)\n"
    "  --F M2                 catchment area F, m²              (500)\n"
    "  --psi X                runoff coefficient ψ              (mode 1/2: 1.00, mode 3: 0.65)\n"
    "  --k X                  flow correction coefficient k, modes 1 and 2 (1.0)\n"
    "  --slope PERMILLE       discharge pipe (mode 3: pipe) slope, ‰ (mode 1/2: 10.0, mode 3: 3.0)\n"
    "  --hang-slope PERMILLE  suspended pipe slope, mode 2, ‰   (10.0)\n"
    "  --pipes N              number of pipes n sharing the flow (1)\n"
    "  --material NAME        pipe material as listed by 'pipes'\n"
    "  --material-index I     the I-th material (1-based; default: 4th in modes 1/2, 8th in mode 3)\n"
    "  --inner                size pipes by their inner diameter (按内径计算)\n"
    "  --json                 print one JSON object: inputs, the record fields the run set, the\n"
    "                         formula's display string and the report\n"
    "%1\n\n"
    "Exit codes: 0 report printed; 1 error (\"出错：\" and the message on stderr); 2 bad usage or a\n"
    "bad input value (the window's balloon text on stderr, e.g. \"出错：[重现期P]数值有误，请检查！\");\n"
    "3 no formula applies (\"没有对应的公式\").";

void WriteRaw(FILE *f, const QString &text)
{
    const QByteArray b = TerminalSafeText(text).toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), f);
}

int RunCalc(const QStringList &args)
{
    QStringList valueOptions = {QStringLiteral("province"),   QStringLiteral("city"),
                                QStringLiteral("formula"),    QStringLiteral("mode"),
                                QStringLiteral("P"),          QStringLiteral("t"),
                                QStringLiteral("F"),          QStringLiteral("psi"),
                                QStringLiteral("k"),          QStringLiteral("slope"),
                                QStringLiteral("hang-slope"), QStringLiteral("pipes"),
                                QStringLiteral("material"),   QStringLiteral("material-index")};
    valueOptions += CliCatalogue::OptionNames();
    CliArgs opts(valueOptions, {QStringLiteral("inner"), QStringLiteral("json")});
    const QString cmd = QStringLiteral("calc");
    if (!opts.parse(args))
        return cliUsageError(cmd, opts.error());
    if (opts.helpRequested()) {
        cliOut(QString::fromUtf8(kHelp).arg(CliCatalogue::OptionsHelp()));
        return 0;
    }
    if (!opts.positional().isEmpty())
        return cliUsageError(cmd, QStringLiteral("多余的参数：%1").arg(opts.positional().first()));
    if (!opts.has(QStringLiteral("province")) || !opts.has(QStringLiteral("city")))
        return cliUsageError(cmd, QStringLiteral("需要 --province 和 --city"));
    if (opts.has(QStringLiteral("material")) && opts.has(QStringLiteral("material-index")))
        return cliUsageError(cmd, QStringLiteral("--material 与 --material-index 只能给出一个"));
    int mode = 1, formulaNo = 1, materialIndex = 0;
    if (!opts.integer(QStringLiteral("mode"), &mode, true, 1) ||
        !opts.integer(QStringLiteral("formula"), &formulaNo, true, 1) ||
        !opts.integer(QStringLiteral("material-index"), &materialIndex, true, 0))
        return cliUsageError(cmd, opts.valueError());
    if (mode < 1 || mode > 3)
        return cliUsageError(cmd, QStringLiteral("--mode 应为 1、2 或 3"));
    if (formulaNo < 1)
        return cliUsageError(cmd, QStringLiteral("--formula 应为从1开始的序号"));

    int openCode = 0;
    std::unique_ptr<CliCatalogue> cat = CliCatalogue::Open(opts, openCode);
    if (!cat)
        return 1;

    const QString province = opts.value(QStringLiteral("province"));
    const QString city = opts.value(QStringLiteral("city"));
    StormCalcEngine engine;
    engine.AttachCatalogue(&cat->db);
    engine.UserFile().SetLines(cat->userFile.Lines());
    engine.SetTextMeasure(StormCalcEngine::ColumnWidthMeasure());

    QString material;
    try {
        if (!engine.Provinces().contains(province)) {
            cliErr(QStringLiteral("出错：没有找到省份“%1”").arg(province));
            return 1;
        }
        if (!engine.CitiesOf(province).contains(city)) {
            cliErr(QStringLiteral("出错：省份“%1”中没有城市“%2”").arg(province, city));
            return 1;
        }
        const CitySelection sel = engine.SelectCity(province, city);
        if (!sel.isAuto && formulaNo > int(engine.FormulaList.size())) {
            cliErr(QStringLiteral("出错：%1只有%2个公式，没有第%3个")
                       .arg(city)
                       .arg(engine.FormulaList.size())
                       .arg(formulaNo));
            return 1;
        }
        const QStringList pipes = engine.PipeNames();
        if (opts.has(QStringLiteral("material"))) {
            material = opts.value(QStringLiteral("material"));
            if (!pipes.contains(material)) {
                cliErr(QStringLiteral("出错：没有名为“%1”的管道材质").arg(material));
                return 1;
            }
        } else {
            const int pos = materialIndex > 0 ? materialIndex : DefaultsOfMode(mode).pipeMaterialPosition;
            if (pos > pipes.size()) {
                cliErr(QStringLiteral("出错：管道材质只有%1种，没有第%2种").arg(pipes.size()).arg(pos));
                return 1;
            }
            material = pipes.at(pos - 1);
        }
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return 1;
    }

    FieldTexts f = DesignedFieldDefaults();
    ApplyModeDefaults(mode, f);
    auto take = [&](const char *option, QString &field) {
        const QString name = QString::fromLatin1(option);
        if (opts.has(name))
            field = opts.value(name);
    };
    take("P", f.EditRepeatYear);
    take("t", f.EditStormTime);
    take("F", f.EditFlowArea);
    take("psi", f.EditRunoffCoefficient);
    take("k", f.EditFlowK);
    take("slope", f.EditHengGuanPoDu);
    take("hang-slope", f.EditXuanDiaoGuanPoDu);
    take("pipes", f.EditPipeNum);

    CalcRequest r = RequestForMode(mode, f);
    r.pipeMaterial = material;
    r.chk_CalcByInner = opts.has(QStringLiteral("inner"));
    r.province = province;
    r.city = city;
    r.formulaIndex = formulaNo - 1;

    const CalcResult res = engine.MyCalcFuncMain(r);
    switch (res.status) {
    case CalcStatus::InputError:
        cliErr(res.balloonText);
        return 2;
    case CalcStatus::Error:
        cliErr(res.errorBoxText());
        return 1;
    case CalcStatus::NoFormula:
        cliOut(QStringLiteral("没有对应的公式"));
        return 3;
    case CalcStatus::Loading:
    case CalcStatus::Ok:
        break;
    }

    if (opts.has(QStringLiteral("json"))) {
        QJsonObject inputs{
            {QStringLiteral("province"), province},        {QStringLiteral("city"), city},
            {QStringLiteral("formula"), formulaNo},        {QStringLiteral("mode"), mode},
            {QStringLiteral("P"), r.EditRepeatYear},       {QStringLiteral("t"), r.EditStormTime},
            {QStringLiteral("F"), r.EditFlowArea},         {QStringLiteral("psi"), r.EditRunoffCoefficient},
            {QStringLiteral("slope"), r.EditHengGuanPoDu}, {QStringLiteral("pipes"), r.EditPipeNum},
            {QStringLiteral("material"), material},        {QStringLiteral("inner"), r.chk_CalcByInner},
        };
        if (mode != 3)
            inputs.insert(QStringLiteral("k"), r.EditFlowK);
        if (mode == 2)
            inputs.insert(QStringLiteral("hang-slope"), r.EditXuanDiaoGuanPoDu);
        QJsonObject o{
            {QStringLiteral("inputs"), inputs},
            {QStringLiteral("AllData"), AllDataToJson(engine.AllData, res.written)},
            {QStringLiteral("formula"), res.displayString},
            {QStringLiteral("report"), res.report},
        };
        if (res.placeholderText)
            o.insert(QStringLiteral("selector"), *res.placeholderText);
        else if (!res.display.fractionVisible)
            o.insert(QStringLiteral("panel"), res.display.panelText);
        WriteRaw(stdout, JsonOutputText(QJsonDocument(o), true));
        return 0;
    }
    // The report's CR LF line ends become the terminal's.
    QString text = res.report;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    WriteRaw(stdout, text);
    return 0;
}

const CliRegistrar reg{{QStringLiteral("calc"),
                        QStringLiteral("storm intensity, rain flow and pipe sizes with the report"),
                        RunCalc}};

} // namespace
