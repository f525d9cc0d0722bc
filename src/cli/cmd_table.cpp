// rainledger-cli table: the storm intensities of a city over durations and return periods.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/IntensityTable.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace
{

// Prints a grid of storm intensities, with durations as rows and return periods as columns.
// RunTable checks the options, opens the catalogue, has BuildIntensityTable compute the whole
// grid, and only then chooses between aligned text, CSV and JSON. Nothing is printed before the
// grid is known to hold no failed formula, so a partial table never looks complete. Points without
// a formula stay as gaps: "-" in text and null in JSON, with notes giving the reasons.
const QString kName = QStringLiteral("table");

// %1 takes the option lines and %2 the exit codes. Both are passed in one arg() call, so a percent
// sign in the first text is not taken for a placeholder.
const char *const kHelp =
    "用法：rainledger-cli table --province 省份 --city 城市 [选项]\n"
    "打印城市在若干降雨历时 t（行）和重现期 P（列）下的暴雨强度，每个值都按 calc 的算法计算：自动选式的"
    "城市对每个 P 和 t 选择公式、插值或查表。没有适用公式的 P 和 t 留空，并附注说明原因，不编造数值。\n\n"
    "选项：\n"
    "%1\n"
    "数值保留 2 位小数打印（JSON 不舍入）。空缺处的附注写到 stderr（JSON 中为 \"notes\"）。\n\n"
    "%2";

// The default lists and limits are typed out in this text, while RunTable takes them from
// DefaultTablePeriods, DefaultTableDurations and the Min/Max constants. Change both together.
QString OptionsHelp()
{
    return HelpOptionLines({
               {QStringLiteral("--province 省份"), QStringLiteral("省份，与 provinces 列出的相同")},
               {QStringLiteral("--city 城市"), QStringLiteral("城市，与 cities 列出的相同")},
               {QStringLiteral("--formula 序号"),
                QStringLiteral("城市的第几个公式（从 1 起，默认 1）；自动选式的城市自行选择公式")},
               {QStringLiteral("--P 列表"),
                QStringLiteral("重现期，年，如 1,2,5（默认 1,2,3,5,10,20,30,50,100；每个 0.25～1000）")},
               {QStringLiteral("--t 列表"),
                QStringLiteral("降雨历时，分钟（默认 5,10,15,20,30,45,60,90,120,150,180；每个 1～1440）")},
               {QStringLiteral("--unit ls|mmmin|mmh"),
                QStringLiteral("q 的单位 L/(s·ha)（默认），或 i 的单位 mm/min、mm/h")},
               {QStringLiteral("--csv"),
                QStringLiteral("打印供电子表格使用的 CSV（带 BOM 的 UTF-8，CR LF）")},
               {QStringLiteral("--json"),
                QStringLiteral("打印一个 JSON 对象：输入、数值（空缺为 null）和附注")},
           }) +
           CliCatalogue::OptionsHelp();
}

// Sends the bytes as they are, without the newline cliOut would add. Callers make the content fit
// for a terminal first.
void writeBytes(const QByteArray &bytes)
{
    cliWriteStdout(bytes);
}

// The table's rows in columns aligned by display width, numbers to the right; a gap is "-".
void printText(const IntensityTable &table, IntensityUnit unit)
{
    // The header is collected as the first row so that it takes part in the width calculation. It
    // and the data rows have one cell more than there are periods, which keeps the index into
    // widths in range.
    QList<QStringList> rows;
    QStringList header{IntensityTable::cornerHeader()};
    for (double P : table.periods)
        header << IntensityTable::periodHeader(P);
    rows << header;
    for (int r = 0; r < table.durations.size(); ++r) {
        QStringList row{IntensityTable::durationHeader(table.durations.at(r))};
        for (int c = 0; c < table.periods.size(); ++c) {
            // An empty cell text marks a point without a value. The dash keeps the column visible,
            // so the reader cannot mistake the next number for this one.
            const QString text = table.cellText(r, c, unit);
            row << (text.isEmpty() ? QStringLiteral("-") : text);
        }
        rows << row;
    }
    // Widths are counted in display columns, not characters, because a Chinese character takes two
    // columns in a terminal and counting characters would shift the headers.
    QList<int> widths(header.size(), 0);
    for (const QStringList &row : rows)
        for (int c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], DisplayColumns(row.at(c)));
    cliOut(table.caption(unit));
    // Empty when there is no single formula to name for the table; the line is then left out, and
    // tableJson writes null.
    const QString formula = table.commonFormula();
    if (!formula.isEmpty())
        cliOut(QStringLiteral("公式：") + formula);
    for (const QStringList &row : rows) {
        QString line;
        for (int c = 0; c < row.size(); ++c) {
            // The width is the column's maximum, so the count of spaces is never negative. In a
            // column 6 wide, "12.34" gets one space of padding in front, after the two that
            // separate columns. The first column is padded behind instead.
            const QString pad(widths[c] - DisplayColumns(row.at(c)), QLatin1Char(' '));
            if (c == 0)
                line += row.at(c) + pad;
            else
                line += QStringLiteral("  ") + pad + row.at(c);
        }
        cliOut(line);
    }
}

// The numbers are converted to the unit but not rounded, unlike the text table.
QJsonObject tableJson(const IntensityTable &table, IntensityUnit unit, int formulaNo)
{
    QJsonArray periods, durations, values;
    for (double P : table.periods)
        periods.append(P);
    for (double t : table.durations)
        durations.append(t);
    // The outer array follows "t" and the inner ones follow "P": three durations and two periods
    // give three arrays of two. values[r][c] therefore belongs to t[r] and P[c].
    for (int r = 0; r < table.durations.size(); ++r) {
        QJsonArray row;
        // A gap is null, not 0, which would read as a computed intensity. It also holds its place,
        // so later values stay under their own period.
        for (int c = 0; c < table.periods.size(); ++c)
            row.append(table.hasValue(r, c) ? QJsonValue(IntensityIn(table.at(r, c), unit))
                                            : QJsonValue(QJsonValue::Null));
        values.append(row);
    }
    const QString formula = table.commonFormula();
    return QJsonObject{
        {QStringLiteral("province"), table.province},
        {QStringLiteral("city"), table.city},
        {QStringLiteral("formulaNo"), formulaNo},
        {QStringLiteral("formula"), formula.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(formula)},
        {QStringLiteral("unit"), IntensityUnitKey(unit)},
        {QStringLiteral("unitText"), IntensityUnitCaption(unit)},
        {QStringLiteral("P"), periods},
        {QStringLiteral("t"), durations},
        {QStringLiteral("values"), values},
        {QStringLiteral("notes"), QJsonArray::fromStringList(table.notes())},
    };
}

int RunTable(const QStringList &args)
{
    QStringList valueOptions = CliCatalogue::OptionNames();
    valueOptions << QStringLiteral("province") << QStringLiteral("city") << QStringLiteral("formula")
                 << QStringLiteral("P") << QStringLiteral("t") << QStringLiteral("unit");
    CliArgs opts(valueOptions, {QStringLiteral("csv"), QStringLiteral("json")});
    const auto help = [] { return HelpText(QString::fromUtf8(kHelp)).arg(OptionsHelp(), ExitCodesHelp()); };
    if (const std::optional<int> end = opts.start(args, kName, help))
        return *end;
    if (!opts.has(QStringLiteral("province")) || !opts.has(QStringLiteral("city")))
        return cliUsageError(kName, QStringLiteral("需要 --province 和 --city"));
    // Both formats claim stdout, so one run can produce only one of them.
    if (opts.has(QStringLiteral("csv")) && opts.has(QStringLiteral("json")))
        return cliUsageError(kName, QStringLiteral("--csv 与 --json 只能给出一个"));
    int formulaNo = 1;
    if (!opts.integer(QStringLiteral("formula"), &formulaNo, true, 1))
        return cliUsageError(kName, opts.valueError());
    // Checked before the index is formed below, where 0 would become -1. The upper bound has to
    // wait until the city's formulas are known.
    if (formulaNo < 1)
        return cliUsageError(kName, QStringLiteral("--formula 应为从1开始的序号"));
    IntensityUnit unit = IntensityUnit::LsHa;
    // A missing --unit leaves LsHa in place; an option that is present must name a known key.
    if (opts.has(QStringLiteral("unit")) && !IntensityUnitFromKey(opts.value(QStringLiteral("unit")), &unit))
        return cliUsageError(kName, QStringLiteral("--unit 应为 ls、mmmin 或 mmh"));
    QList<double> periods = DefaultTablePeriods();
    QList<double> durations = DefaultTableDurations();
    // A bad list is a mistake in the command line, so this RlError becomes a usage error. The same
    // exception from the catalogue or the calculation further down ends with CliExit::Error. A
    // list that is given replaces the default entirely.
    try {
        if (opts.has(QStringLiteral("P")))
            periods = ParseTableValues(opts.value(QStringLiteral("P")), MinTablePeriod, MaxTablePeriod,
                                       QStringLiteral("--P 的重现期"));
        if (opts.has(QStringLiteral("t")))
            durations = ParseTableValues(opts.value(QStringLiteral("t")), MinTableDuration, MaxTableDuration,
                                         QStringLiteral("--t 的降雨历时"));
    } catch (const RlError &e) {
        return cliUsageError(kName, e.message());
    }

    int openCode = 0;
    CliEngineSource source; // a batch's catalogue and engine, or its own
    // The source owns or borrows the catalogue and engine, so it must outlive cat and engine
    // below.
    if (!source.open(opts, openCode))
        return openCode;
    CliCatalogue *cat = source.catalogue();
    StormCalcEngine &engine = source.engine();
    CalcRequest context;
    context.province = opts.value(QStringLiteral("province"));
    context.city = opts.value(QStringLiteral("city"));
    context.formulaIndex = formulaNo - 1;
    IntensityTable table;
    try {
        cat->RequireCity(context.province, context.city);
        const CitySelection sel = engine.SelectCity(context.province, context.city);
        // Built just to share the formula check with the solve command. Only the city and the
        // number are set; RequireCity has already dealt with the province.
        CliCalcTarget target;
        target.city = context.city;
        target.formulaNo = formulaNo;
        target.requireFormula(sel, int(engine.FormulaList.size()));
        // Runs last in the block, once the city and formula number are known to be valid.
        table = BuildIntensityTable(engine, context, periods, durations);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    // A formula that fails is a failure, not a gap: nothing is printed as if the table were whole.
    if (const IntensityPoint *failed = table.firstError()) {
        cliErr(QStringLiteral("出错：") + failed->message);
        for (const QString &note : table.notes())
            cliErr(note);
        return CliExit::Error;
    }
    // A table made of gaps alone is not printed. It ends with the exit code that solve uses for a
    // missing formula, so scripts can tell it from an error.
    if (table.allNoFormula()) {
        cliOut(QStringLiteral("没有对应的公式"));
        return CliExit::NoFormula;
    }
    // Returns before the loop over notes below, because the object already carries them under
    // "notes".
    if (opts.has(QStringLiteral("json"))) {
        writeBytes(JsonOutputText(QJsonDocument(tableJson(table, unit, formulaNo)), true).toUtf8());
        return CliExit::Done;
    }
    if (opts.has(QStringLiteral("csv"))) {
        writeBytes(TerminalSafeUtf8(table.csvBytes(unit)));
    } else {
        printText(table, unit);
    }
    // Notes go to stderr so that CSV redirected to a file holds nothing but the table.
    for (const QString &note : table.notes())
        cliErr(QStringLiteral("注：") + note);
    return CliExit::Done;
}

// kName is defined earlier in this source file and is therefore initialised before it is used
// here. Moving it below this line would register an unfinished string.
const CliRegistrar reg{{kName, QStringLiteral("暴雨强度表（降雨历时 × 重现期）"), RunTable}};

} // namespace
