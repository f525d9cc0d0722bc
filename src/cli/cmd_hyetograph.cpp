// rainledger-cli hyetograph: the Chicago design storm of a city's formula for a return period.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/DesignStorm.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "output/DesignStormText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

namespace
{

// Produces a design storm for one city and return period and prints it as a table, JSON, CSV or
// SWMM text. RunHyetograph has readOptions turn the arguments into an Options value, opens a
// catalogue and engine through CliEngineSource, checks the city and formula, and lets
// BuildChicagoStorm do the calculation. The resulting Hyetograph is then handed to one of the
// writers, which take what they show from it. Usage errors are settled before the source is
// opened, and output starts once the storm is complete.
const QString kName = QStringLiteral("hyetograph");

// A template: %1 takes the option lines and %2 the exit codes. Both are filled by a single arg
// call in RunHyetograph, so a percent sign within the inserted text is not taken for a
// placeholder.
const char *const kHelp =
    "用法：rainledger-cli hyetograph --province 省份 --city 城市 --P 年 [选项]\n"
    "按城市的暴雨强度公式生成芝加哥雨型设计暴雨：历时 D 内的累计雨量 H(D) = D·i(P, D)，i 与 calc "
    "的算法相同（mm/min，自动选式的城市按 D 选择公式或插值）；雨峰位于 r·T，峰前 tb 内雨量 r·H(tb/r)，"
    "峰后 ta 内雨量 (1−r)·H(ta/(1−r))；各时段雨量为其两端累计雨量之差，合计等于 H(T)。\n\n"
    "选项：\n"
    "%1\n"
    "城市公布了雨峰系数 r 时取目录中的值，否则须用 --r 给出，输出注明 r 的来源。\n\n"
    "%2";

// Joins this command's options with those of the catalogue. The names accepted in RunHyetograph
// are put together the same way from CliCatalogue::OptionNames(), so an option added here must be
// added there too.
QString OptionsHelp()
{
    return HelpOptionLines({
               {QStringLiteral("--province 省份"), QStringLiteral("省份，与 provinces 列出的相同")},
               {QStringLiteral("--city 城市"), QStringLiteral("城市，与 cities 列出的相同")},
               {QStringLiteral("--formula 序号"),
                QStringLiteral("城市的第几个公式（从 1 起，默认 1）；自动选式的城市自行选择公式")},
               {QStringLiteral("--P 年"), QStringLiteral("重现期，年（0.25～1000）")},
               {QStringLiteral("--duration 分钟"), QStringLiteral("降雨历时 T，分钟（60～1440，默认 120）")},
               {QStringLiteral("--step 分钟"), QStringLiteral("时间步长 Δt，1、5 或 10 分钟（默认 5）")},
               {QStringLiteral("--r 系数"), QStringLiteral("雨峰系数 r（0<r<1），给出时代替目录中的值")},
               {QStringLiteral("--csv"),
                QStringLiteral("打印供电子表格使用的 CSV（带 BOM 的 UTF-8，CR LF）")},
               {QStringLiteral("--json"),
                QStringLiteral("打印一个 JSON 对象：各时段 steps、total_mm、peak_mm_h、peak_time_min、"
                               "r、r_source 和所用公式")},
               {QStringLiteral("--swmm"),
                QStringLiteral("打印 SWMM 5 输入文件的 [RAINGAGES] 和 [TIMESERIES] 两节（mm/h）")},
           }) +
           CliCatalogue::OptionsHelp();
}

// Writes by length and not as text lines, so the byte order mark and CR LF of the CSV pass through
// without an added line end. The flush hands the bytes on from the stdio buffer before the command
// returns.
void writeBytes(const QByteArray &bytes)
{
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

// Most keys carry their unit in the name. formulaNo is passed in separately and is the number the
// user asked for, counted from 1, while the formulas key lists those the storm holds.
QJsonObject stormJson(const Hyetograph &h, int formulaNo)
{
    QJsonArray steps;
    for (const HyetographStep &s : h.steps)
        steps.append(QJsonObject{{QStringLiteral("start"), s.start},
                                 {QStringLiteral("end"), s.end},
                                 {QStringLiteral("depth_mm"), s.depth},
                                 {QStringLiteral("intensity_mm_min"), s.iMmMin},
                                 {QStringLiteral("intensity_mm_h"), s.iMmH}});
    QJsonObject o{
        {QStringLiteral("province"), h.province},
        {QStringLiteral("city"), h.city},
        {QStringLiteral("formulaNo"), formulaNo},
        {QStringLiteral("formulas"), QJsonArray::fromStringList(h.formulas)},
        {QStringLiteral("P"), h.P},
        {QStringLiteral("duration_min"), h.duration},
        {QStringLiteral("step_min"), h.step},
        {QStringLiteral("r"), h.r},
        {QStringLiteral("r_source"), h.rSourceKey()},
        {QStringLiteral("r_note"), h.rNote()},
        {QStringLiteral("steps"), steps},
        {QStringLiteral("total_mm"), h.total},
        {QStringLiteral("peak_mm_h"), h.peakMmH},
        {QStringLiteral("peak_time_min"), h.peakTime},
    };
    // The key is present only when the city has a published r, so a reader must test for it. It
    // can differ from the r above, since --r replaces the catalogue's value.
    if (h.hasPublished)
        o.insert(QStringLiteral("r_published"),
                 QJsonObject{{QStringLiteral("r"), h.published.r},
                             {QStringLiteral("durations"), h.published.durations},
                             {QStringLiteral("source"), h.published.source}});
    return o;
}

// The table in columns aligned by display width, numbers to the right.
void printText(const Hyetograph &h)
{
    // The header is the first row of the list, so it takes part in the column widths and is padded
    // like the numbers.
    QList<QStringList> rows{HyetographHeader()};
    for (const HyetographStep &s : h.steps)
        rows << HyetographStepTexts(s);
    // There is one width per header cell, so a step row must not have more cells than the header:
    // widths[c] would then be indexed past its end.
    QList<int> widths(rows.first().size(), 0);
    for (const QStringList &row : rows)
        for (int c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], DisplayColumns(row.at(c)));
    cliOut(h.province + QLatin1Char('-') + h.caption());
    cliOut(h.rNote());
    for (const QString &formula : h.formulas)
        cliOut(QStringLiteral("公式：") + formula);
    for (const QStringList &row : rows) {
        QString line;
        for (int c = 0; c < row.size(); ++c) {
            // Padding counts display columns, not characters, because a Chinese character fills
            // two columns on a terminal. In a column 8 wide, a cell taking 3 gets 5 spaces in
            // front. The count cannot be negative, as the width is the largest over all rows.
            const QString pad(widths[c] - DisplayColumns(row.at(c)), QLatin1Char(' '));
            line += (c ? QStringLiteral("  ") : QString()) + pad + row.at(c);
        }
        cliOut(line);
    }
    // Each summary row is joined with a full-width colon, giving label and value on one line
    // without column alignment.
    for (const QStringList &row : HyetographSummaryRows(h))
        cliOut(row.join(QStringLiteral("：")));
}

// What readOptions hands to RunHyetograph: the formula number picks from the city's list, and
// storm goes unchanged to BuildChicagoStorm.
struct Options {
    int formulaNo = 1;
    DesignStormRequest storm;
};

// The numbers of the options; a usage message when one is missing or malformed.
QString readOptions(const CliArgs &opts, Options &o)
{
    if (!opts.has(QStringLiteral("province")) || !opts.has(QStringLiteral("city")))
        return QStringLiteral("需要 --province 和 --city");
    // Each switch counts as 0 or 1, so --csv with --json gives 2 and is refused. A sum of 0 is
    // allowed and leads to the table.
    const int outputs = int(opts.has(QStringLiteral("csv"))) + int(opts.has(QStringLiteral("json"))) +
                        int(opts.has(QStringLiteral("swmm")));
    if (outputs > 1)
        return QStringLiteral("--csv、--json 与 --swmm 只能给出一个");
    if (!opts.integer(QStringLiteral("formula"), &o.formulaNo, true, 1))
        return opts.valueError();
    // Counting starts at 1, and RunHyetograph subtracts 1 to get the index; refusing smaller
    // numbers here keeps that index from going negative.
    if (o.formulaNo < 1)
        return QStringLiteral("--formula 应为从1开始的序号");
    // P has no default and must be given; duration and step fall back to their constants when left
    // out.
    if (!opts.number(QStringLiteral("P"), &o.storm.P) ||
        !opts.number(QStringLiteral("duration"), &o.storm.duration, true, DefaultStormDuration) ||
        !opts.number(QStringLiteral("step"), &o.storm.step, true, DefaultStormStep))
        return opts.valueError();
    // userR is assigned only after the value has parsed. Without --r it is left untouched, which
    // lets the published coefficient of the city be used.
    if (opts.has(QStringLiteral("r"))) {
        double r = 0;
        if (!opts.number(QStringLiteral("r"), &r))
            return opts.valueError();
        o.storm.userR = r;
    }
    // Comes last because the check needs the complete request. Its text is passed on as it is, and
    // an empty one means the input is accepted.
    return DesignStormInputError(o.storm);
}

int RunHyetograph(const QStringList &args)
{
    QStringList valueOptions = CliCatalogue::OptionNames();
    valueOptions << QStringLiteral("province") << QStringLiteral("city") << QStringLiteral("formula")
                 << QStringLiteral("P") << QStringLiteral("duration") << QStringLiteral("step")
                 << QStringLiteral("r");
    CliArgs opts(valueOptions, {QStringLiteral("csv"), QStringLiteral("json"), QStringLiteral("swmm")});
    const auto help = [] { return HelpText(QString::fromUtf8(kHelp)).arg(OptionsHelp(), ExitCodesHelp()); };
    if (const std::optional<int> end = opts.start(args, kName, help))
        return *end;
    Options o;
    const QString usage = readOptions(opts, o);
    if (!usage.isEmpty())
        return cliUsageError(kName, usage);

    // Filled by source.open when that fails, and then returned unchanged as the exit code.
    int openCode = 0;
    CliEngineSource source; // a batch's catalogue and engine, or its own
    if (!source.open(opts, openCode))
        return openCode;
    // A reference into source, so source has to live as long as the engine is used; both last
    // until the end of this function.
    StormCalcEngine &engine = source.engine();
    CalcRequest context;
    context.province = opts.value(QStringLiteral("province"));
    context.city = opts.value(QStringLiteral("city"));
    // The engine counts from 0: --formula 3 becomes index 2.
    context.formulaIndex = o.formulaNo - 1;
    Hyetograph storm;
    try {
        // The city is checked before it is selected, and the selection must come before
        // requireFormula, which judges the formula number by sel and by the length of the engine's
        // formula list. The storm is built last, once all of these have passed without a throw.
        source.catalogue()->RequireCity(context.province, context.city);
        const CitySelection sel = engine.SelectCity(context.province, context.city);
        CliCalcTarget target;
        target.city = context.city;
        target.formulaNo = o.formulaNo;
        target.requireFormula(sel, int(engine.FormulaList.size()));
        storm = BuildChicagoStorm(engine, context, o.storm);
    } catch (const DesignStormNoFormula &e) {
        // A storm without a usable formula is reported as a result, through cliOut and with its
        // own exit code, not as an error. Handlers are tried in order, so this narrower one has to
        // stand ahead of RlError.
        cliOut(e.message());
        return CliExit::NoFormula;
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    // readOptions has let through at most one of the three switches, so the order of these tests
    // does not decide anything; with none set, the table is printed.
    if (opts.has(QStringLiteral("json")))
        cliJson(stormJson(storm, o.formulaNo), true);
    else if (opts.has(QStringLiteral("csv")))
        writeBytes(HyetographCsvBytes(storm));
    else if (opts.has(QStringLiteral("swmm")))
        writeBytes(HyetographSwmmText(storm).toUtf8());
    else
        printText(storm);
    return CliExit::Done;
}

const CliRegistrar reg{{kName, QStringLiteral("芝加哥雨型设计暴雨（时段雨量与雨强）"), RunHyetograph}};

} // namespace
