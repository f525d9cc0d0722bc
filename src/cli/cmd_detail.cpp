// rainledger-cli detail: the detailed storm-sewer calculation over a segment file.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "CliPeriodComparison.h"
#include "CliSheet.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/CalcMode.h"
#include "calc/StormCalcEngine.h"
#include "cli/DesignCheckOutput.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/Elevations.h"
#include "detail/SegmentCsv.h"
#include "detail/SegmentLinks.h"
#include "detail/SegmentTable.h"
#include "output/XlsxExport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace
{

// runDetail replaces %1 with the option lines and %2 with the exit codes in one arg call; further
// placeholders in this text would be left unfilled.
const char *kHelp =
    "用法：rainledger-cli detail 输入文件 [--province 省份 --city 城市] [选项]\n"
    "对输入文件中的管段按水流顺序进行室外详算。\n\n"
    "输入文件是程序保存的室外详算数据文件，或带一行表头的 .csv 文件，列为 管段长度m、本段面积ha、"
    "重现期Y、径流系数、管道材质、管道坡度‰，顺序不限；每行按管段对话框的方式录入（米、公顷）。"
    "管道材质为空时取默认管材，坡度为空时取默认坡度。可选的“下端地面标高m”（或“地面标高m”）列给出每个管段下游"
    "端的地面标高。可选的“汇入管段”列给出管段汇入的管段（其数据行号 k 或“k-(k+1)”，“出口”或 0 "
    "表示不再汇入，空为下一行），管段须排在它汇入的管段之上。\n\n"
    "标高：给出地面标高（CSV "
    "列或数据文件）和管线起点后，管段表在每个管段上、下端加上地面标高、管内底标高、管顶标高、覆土和埋深，"
    "覆土小于最小覆土时列入校核结果。\n\n"
    "计算条件：程序保存的数据文件记有保存时的计算条件（省份、城市、公式、默认重现期、t1、默认管道材质、默认坡"
    "度、"
    "按内径计算）。不给出 --province 和 --city 时按文件中的条件计算，另外给出的 --formula、--t1、--slope、"
    "--material、--material-index、--inner 优先；给出 --province 和 --city 时只按选项计算。--out "
    "写出的数据文件记下本次计算所用的条件。\n\n"
    "选项：\n"
    "%1\n"
    "%2";

// The line for the period list comes from PeriodListOptionHelp and those for the sheet from
// CliSheet, so their wording is kept outside this list. runDetail still has to name P-list itself
// among the options that take a value.
QString OptionsHelp()
{
    return HelpOptionLines({
               {QStringLiteral("--province 省份"),
                QStringLiteral("暴雨强度公式的省份（数据文件记有计算条件时可不给出）")},
               {QStringLiteral("--city 城市"), QStringLiteral("暴雨强度公式的城市（同上）")},
               {QStringLiteral("--formula 序号"), QStringLiteral("城市的第几个公式（从 1 起，默认 1）")},
               {QStringLiteral("--t1 分钟"), QStringLiteral("地面集水时间 t1，分钟（默认 10）")},
               {QStringLiteral("--slope 千分数"), QStringLiteral("默认坡度，‰（默认 3.0）")},
               {QStringLiteral("--material 管材"), QStringLiteral("默认管道材质（默认：数据库中的第 8 种）")},
               {QStringLiteral("--material-index 序号"),
                QStringLiteral("按数据库中的位置给出默认管道材质（从 1 起）")},
               {QStringLiteral("--inner"), QStringLiteral("按内径计算管径")},
               {QStringLiteral("--out 文件"), QStringLiteral("写出室外详算数据文件（扩展名 .txt）")},
               {QStringLiteral("--xlsx 文件"), QStringLiteral("写出工作簿（扩展名 .xlsx）")},
               {QStringLiteral("--json"),
                QStringLiteral("打印一个 JSON 对象代替表格；管线违反设计规定时含 \"checks\"（默认按 "
                               "GB 50014-2021）")},
               {QStringLiteral("--start-ground 米"), QStringLiteral("管线起点的地面标高，m")},
               {QStringLiteral("--start-depth 米"), QStringLiteral("管线起点的埋深（地面至管内底），m")},
               {QStringLiteral("--connection 方式"),
                QStringLiteral("crown（管顶平接，默认）或 water（水面平接）")},
               {QStringLiteral("--min-cover 米"),
                QStringLiteral("最小覆土，m（默认 0.7，车行道下；人行道下 0.6）")},
           }) +
           PeriodListOptionHelp() + CliSheet::OptionsHelp() + CliCatalogue::OptionsHelp();
}

QString cliError(const QString &message)
{
    return QStringLiteral("出错：") + message;
}

// For a network: where each segment flows, and at a junction the segment whose arrival sets the
// confluence time. None for a line.
QStringList networkLines(const SegmentTable &table, const std::vector<int> &governing)
{
    if (!table.hasLinks())
        return {};
    const SegmentNetwork net(table);
    // Gives the segment's own number text as the table shows it, which need not equal its row
    // index.
    auto name = [&table](int row) { return table.cell(row, SegmentColumn::Number).trimmed(); };
    QStringList lines;
    // Row 0 holds the headers, so the segments are rows 1 to rowCount() - 1.
    for (int r = 1; r < table.rowCount(); ++r) {
        // 0 means that the segment flows into no other. It is also the index of the header row, so
        // it cannot be mistaken for a segment.
        const int d = net.downstream(r);
        QString line = QStringLiteral("  %1 汇入 %2").arg(name(r), d ? name(d) : SegmentOutletText());
        // governing has no entry for the header row, so row r sits at index r - 1, but the values
        // in it are row numbers. For row 3 governing[2] is read, and a 2 found there names the
        // segment in row 2.
        const size_t g = size_t(r - 1);
        // The note makes sense only where several segments meet. The size test allows a vector
        // that is empty or shorter than the table, and a value of 0 means that no segment was
        // recorded.
        if (net.upstreamCount(r) > 1 && g < governing.size() && governing[g] > 0)
            line += QStringLiteral("；汇流时间由 %1 控制").arg(name(governing[g]));
        lines << line;
    }
    return lines;
}

// Makes two passes over the cells: the first finds the widest cell of each column, headers
// included, and the second pads to it. Widths are counted in display columns, because a Chinese
// character usually fills two terminal columns and a count of characters would put the columns out
// of line.
void printTable(const SegmentTable &table, const DetailTotals &totals, const DesignCheckFindings &checks,
                const std::vector<int> &governing)
{
    // The elevation columns come after the basic ones, so the column count alone decides whether
    // they are printed.
    const int columns = table.hasElevations() ? SegmentColumn::AllCount : SegmentColumn::Count;
    QVector<int> widths(columns, 0);
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], DisplayColumns(table.cell(r, c)));
    for (int r = 0; r < table.rowCount(); ++r) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            const QString text = table.cell(r, c);
            if (c > 0)
                line += QStringLiteral("  ");
            line += text;
            // Fills up to the column width, and the next cell adds two spaces of its own: a text
            // of 4 in a column of 6 is followed by 2 + 2 spaces. The last column is not padded.
            if (c + 1 < columns)
                line += QString(widths[c] - DisplayColumns(text), QLatin1Char(' '));
        }
        // A row of blank cells comes out as an empty line instead of a run of padding.
        cliOut(line.trimmed().isEmpty() ? QString() : line);
    }
    cliOut(QString());
    cliOut(QStringLiteral("管段总长度：%1 m").arg(totals.totalPipeLength));
    cliOut(QStringLiteral("区域总面积：%1 ha").arg(totals.totalArea));
    if (table.hasElevations()) {
        const LineElevation &line = table.lineElevation();
        cliOut(QStringLiteral("起点地面标高：%1 m，起点埋深：%2 m，%3")
                   .arg(line.startGround, line.startDepth, PipeConnectionName(line.connection)));
    }
    if (const QStringList network = networkLines(table, governing); !network.isEmpty()) {
        cliOut(QString());
        cliOut(QStringLiteral("管网："));
        for (const QString &line : network)
            cliOut(line);
    }
    // The findings have to stay the last section; anything printed below this point would be lost
    // for a line without findings.
    if (checks.empty())
        return;
    cliOut(QString());
    cliOut(QStringLiteral("校核结果："));
    for (const DesignCheckFinding &f : checks)
        cliOut(QStringLiteral("  ") + DesignCheckLine(f));
}

// The elevations in the JSON output: the line's start and rule, then the elevation columns of
// each segment, parallel to "rows".
QJsonObject elevationsJson(const SegmentTable &table)
{
    const LineElevation &line = table.lineElevation();
    QJsonObject o;
    o.insert(QStringLiteral("start_ground"), line.startGround);
    o.insert(QStringLiteral("start_depth"), line.startDepth);
    o.insert(QStringLiteral("connection"),
             line.connection == PipeConnection::Crown ? QStringLiteral("crown") : QStringLiteral("water"));
    o.insert(QStringLiteral("header"), QJsonArray::fromStringList(SegmentTable::elevationHeaders()));
    QJsonArray rows;
    // Starts at 1 like the loop in printJson, so the segment of row r has index r - 1 in both
    // arrays. The headers go out under their own key.
    for (int r = 1; r < table.rowCount(); ++r)
        rows.append(QJsonArray::fromStringList(table.elevationCells(r)));
    o.insert(QStringLiteral("rows"), rows);
    return o;
}

// Cells are written as strings, just as the table holds them, so a reader has to convert them to
// numbers. Links and elevations get keys of their own, and a missing key means that the table has
// none.
void printJson(const SegmentTable &table, const DetailTotals &totals, const DesignCheckFindings &checks)
{
    QJsonObject o;
    o.insert(QStringLiteral("header"), QJsonArray::fromStringList(SegmentTable::headers()));
    QJsonArray rows;
    for (int r = 1; r < table.rowCount(); ++r)
        rows.append(QJsonArray::fromStringList(table.rowCells(r)));
    o.insert(QStringLiteral("rows"), rows);
    if (table.hasLinks()) {
        // Parallel to "rows": the row each segment flows into, 0 for an outlet.
        const SegmentNetwork net(table);
        // The values are row numbers counted from 1, while JSON arrays count from 0. If the first
        // segment flows into the third, downstream[0] is 3 and that segment's cells are in
        // rows[2].
        QJsonArray downstream;
        for (int r = 1; r < table.rowCount(); ++r)
            downstream.append(net.downstream(r));
        o.insert(QStringLiteral("downstream"), downstream);
    }
    o.insert(QStringLiteral("edt_TotalPipeLength"), totals.totalPipeLength);
    o.insert(QStringLiteral("edt_TotalAreaNum"), totals.totalArea);
    if (table.hasElevations())
        o.insert(QStringLiteral("elevations"), elevationsJson(table));
    InsertDesignChecks(o, checks);
    cliJson(o, false);
}

// Prints a failure of the calculation with its place ("第3行 管道坡度‰") on the next line.
void printFailure(const DetailCalcOutcome &outcome)
{
    cliErr(outcome.boxText());
    // Only an Error with a segment row has a place to print; a row below 1 would be the header or
    // no row at all.
    if (outcome.status != DetailCalcStatus::Error || outcome.failedRow < 1)
        return;
    QString place = QStringLiteral("第%1行").arg(outcome.failedRow);
    // failedColumn indexes allHeaders. When it lies outside that list the row is printed alone, as
    // "第3行".
    if (outcome.failedColumn >= 0 && outcome.failedColumn < SegmentTable::allHeaders().size())
        place += QLatin1Char(' ') + SegmentTable::allHeaders().at(outcome.failedColumn);
    cliErr(place);
}

// Writes the files asked for and prints the table; returns the exit code of the outcome.
int finish(const CliArgs &args, const SegmentTable &table, const DetailTotals &totals,
           const DetailCalcOutcome &outcome, const StormCalcEngine &engine, const CalcRequest &request,
           const DetailLineContext &context)
{
    // Written also after a segment that is too big: what the calculation left in the table.
    if (args.has(QStringLiteral("out")))
        SaveDetailData(table, DetailDataFileName(args.value(QStringLiteral("out"))), TextEncoding::Gbk,
                       context);
    // The workbook, like the data file above, is also written for a calculation that stopped at a
    // segment that is too big.
    if (args.has(QStringLiteral("xlsx"))) {
        DetailExportInfo info = DetailExportInfoOf(request, engine);
        info.sheet = CliSheet::Info(args);
        info.segmentFormulas = outcome.segmentFormulas;
        info.usedFormulas = outcome.usedFormulas;
        // The workbook gets findings only from a calculation that ran to its end. The printed
        // output below is given outcome.checks in both cases.
        if (outcome.status == DetailCalcStatus::Ok)
            info.checks = outcome.checks;
        QString notice;
        ExportDetailXlsx(table, info, args.value(QStringLiteral("xlsx")), &notice);
        // A notice does not end the run: it goes to the error output and the exit code stays as it
        // is.
        if (!notice.isEmpty())
            cliErr(notice);
    }
    // Printed before the test for a segment that is too big, so the user sees how far the
    // calculation came and then the message.
    if (args.has(QStringLiteral("json")))
        printJson(table, totals, outcome.checks);
    else
        printTable(table, totals, outcome.checks, outcome.governingUpstream);
    // Ends before the sheet is written. A user who asked for a PDF is told that there is none,
    // since the files above were written all the same.
    if (outcome.status == DetailCalcStatus::SegmentTooBig) {
        cliErr(outcome.message);
        if (args.has(QStringLiteral("pdf")))
            cliErr(QStringLiteral("计算未完成，没有输出计算书"));
        return CliExit::SegmentTooBig;
    }
    // The sheet is built in a callback because Write supplies the CalcSheetInfo it needs. What
    // Write returns becomes the exit code of the command.
    if (args.has(QStringLiteral("pdf")))
        return CliSheet::Write(args, [&](const CalcSheetInfo &info) {
            return DetailCalcSheet(info, table, totals, engine, request, outcome.segmentFormulas,
                                   outcome.usedFormulas, outcome.checks);
        });
    return CliExit::Done;
}

// The segment file as read before the place was known: its table and the context it keeps.
struct DetailInput {
    // Set only when the file was read and held a context. It tells calculate to use the table as
    // it is and to take the place's conditions from the context.
    bool loaded = false;
    SegmentTable table;
    // Stays empty for a CSV file. calculate may also fill it while reading a data file whose place
    // came from the options; runContext then takes just the default P from it.
    std::optional<DetailLineContext> context;
};

// The formula a saved context names, by its id among the city's formulas now (1-based); an
// automatic city chooses its own. Throws RlError when the city holds it no longer.
int savedFormulaNo(const DetailLineContext &saved, const StormCalcEngine &engine,
                   const CitySelection &selection)
{
    if (selection.isAuto)
        return 1;
    // The search goes by id, because a position may have shifted since the file was saved: an id
    // now found at index 2 gives formula number 3. An empty id matches nothing, so a context saved
    // for an automatic city ends in the throw below if that city is no longer automatic.
    for (size_t i = 0; i < engine.FormulaList.size(); ++i)
        if (!saved.formulaId.isEmpty() && engine.FormulaList[i].record->id == saved.formulaId)
            return int(i) + 1;
    throw RlError(QStringLiteral("数据文件记下的公式“%1”（编号%2）在%3的公式中已没有")
                      .arg(saved.formulaTitle, saved.formulaId, saved.city));
}

// What the run calculates under, as the segment file keeps it; the default P is the file's (a
// run takes each segment's own), or the mode's.
DetailLineContext runContext(const CalcRequest &request, const StormCalcEngine &engine, bool isAuto,
                             const std::optional<DetailLineContext> &fileContext)
{
    DetailLineContext c;
    c.province = request.province;
    c.city = request.city;
    // For an automatic city the id and title stay empty, as no single formula stands for the run.
    // savedFormulaNo does not look at them while the city is automatic. The range test guards the
    // two accesses to FormulaList.
    if (!isAuto && request.formulaIndex >= 0 && request.formulaIndex < int(engine.FormulaList.size())) {
        c.formulaId = engine.FormulaList[size_t(request.formulaIndex)].record->id;
        c.formulaTitle = engine.FormulaList[size_t(request.formulaIndex)].record->A_title;
    }
    c.repeatYear = fileContext ? fileContext->repeatYear
                               : TraitsOf(CalcMode::OutdoorDetailed).EditRepeatYear.value_or(QString());
    // These come from the request, where options, file and defaults are already merged, so a saved
    // file repeats this run and not the conditions it was read with.
    c.t1 = request.fields.EditStormTime;
    c.material = request.pipeMaterial;
    c.slope = request.fields.EditHengGuanPoDu;
    c.calcByInner = request.chk_CalcByInner;
    return c;
}

// The request of the run: the options, else what a saved context (when it stands for the place)
// gives, else the mode's defaults.
CalcRequest detailRequest(const CliArgs &args, const CliCalcTarget &target, const QString &material,
                          const DetailLineContext *saved)
{
    const CalcModeTraits &mode = TraitsOf(CalcMode::OutdoorDetailed);
    CalcRequest request;
    request.mode = mode.mode;
    // The second argument counts only when the option is absent. With a file saved at 10, --t1 15
    // gives 15 and no option gives 10; without a saved context the mode's text is used.
    request.fields.EditStormTime =
        args.value(QStringLiteral("t1"), saved ? saved->t1 : mode.EditStormTime.value_or(QString()));
    request.fields.EditHengGuanPoDu =
        args.value(QStringLiteral("slope"), saved ? saved->slope : mode.EditHengGuanPoDu.value_or(QString()));
    request.btn_StormTime = mode.btn_StormTime;
    request.btn_HengGuanPoDu = mode.btn_HengGuanPoDu;
    request.pipeMaterial = material;
    // Either source can switch this on. When the file was saved with it, leaving out --inner does
    // not switch it off.
    request.chk_CalcByInner = args.has(QStringLiteral("inner")) || (saved && saved->calcByInner);
    request.province = target.province;
    request.city = target.city;
    // Turns the number counted from 1 into an index from 0; calculate has checked it with
    // requireFormula by then.
    request.formulaIndex = target.formulaNo - 1;
    return request;
}

// Opens the catalogue, resolves the names, reads the segments and runs the calculation. A
// segment file already read (input) stands for the place when its context does.
int calculate(const CliArgs &args, CliCalcTarget target, DetailInput input)
{
    int exitCode = 0;
    // Declared outside the try block and before the pointers taken from it, since the catalogue
    // and the engine are borrowed from this object.
    CliEngineSource source; // a batch's catalogue and engine, or its own
    if (!source.open(args, exitCode))
        return exitCode;
    CliCatalogue *cat = source.catalogue();
    try {
        StormCalcEngine &engine = source.engine();
        // Points into input, which this function owns, or is null when the options gave the place.
        // It is settled before the file is read further down, so a context loaded there does not
        // override the defaults: with a place given, only the options count.
        const DetailLineContext *saved = input.loaded && input.context ? &*input.context : nullptr;
        cat->RequireCity(target.province, target.city);
        // Has to come before the formula number is resolved, because savedFormulaNo and
        // requireFormula both work on the list the engine holds for this city.
        const CitySelection selection = engine.SelectCity(target.province, target.city);
        // An explicit --formula wins; otherwise the saved formula replaces the default number
        // before requireFormula checks it.
        if (saved && !args.has(QStringLiteral("formula")))
            target.formulaNo = savedFormulaNo(*saved, engine, selection);
        target.requireFormula(selection, int(engine.FormulaList.size()));
        QString materialName = target.material;
        // The saved material applies only when neither --material nor --material-index was given.
        if (saved && target.material.isEmpty() && target.materialIndex == 0)
            materialName = saved->material;
        // The position is that of the option, or the mode's default when the option is absent and
        // materialIndex is 0.
        const QString material =
            cat->Material(materialName, target.materialIndex > 0
                                            ? target.materialIndex
                                            : TraitsOf(CalcMode::OutdoorDetailed).pipeMaterialPosition);
        CalcRequest request = detailRequest(args, target, material, saved);
        // The default slope is read first: rows of a CSV file without a slope take it.
        double t1 = 0, defaultSlope = 0;
        // A t1 or default slope that cannot be used ends the run here as a usage error. The two
        // numbers go no further in this function; the calculation gets the request.
        DetailCalcOutcome outcome = ReadDetailInputs(request, t1, defaultSlope);
        if (outcome.status == DetailCalcStatus::InputError) {
            cliErr(outcome.balloonText);
            return CliExit::Usage;
        }

        // A reference, so the code below works on one table whether runDetail read it already or
        // it is read here.
        SegmentTable &table = input.table;
        const QString path = args.positional().first();
        if (!input.loaded) {
            // The extension alone chooses the reader: csv in any letter case is read as CSV, any
            // other name as a data file. runDetail applies the same test before it looks for a
            // context, so the two have to agree.
            if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
                LoadSegmentCsv(table, path, cat->db.LoadPipeList(), material,
                               request.fields.EditHengGuanPoDu);
            else
                LoadDetailData(table, path, nullptr, &input.context);
        }
        if (table.isEmpty())
            throw RlError(QStringLiteral("没有管段数据"));
        // The options set the line's start over what a segment data file brings.
        LineElevation line = table.lineElevation();
        // Each option replaces one field of the copy and the others keep what the file brought.
        // The text is stored as typed; runDetail has already refused one that is no number.
        if (args.has(QStringLiteral("start-ground")))
            line.startGround = args.value(QStringLiteral("start-ground"));
        if (args.has(QStringLiteral("start-depth")))
            line.startDepth = args.value(QStringLiteral("start-depth"));
        // The result can be ignored, as runDetail has turned away names that
        // PipeConnectionFromName does not know.
        if (args.has(QStringLiteral("connection")))
            PipeConnectionFromName(args.value(QStringLiteral("connection")), line.connection);
        table.setLineElevation(line);
        // The design checks at their defaults, the minimum cover as the option gives it.
        DesignCheckSettings checks;
        // runDetail has made the same call with the same default and checked the range, so the
        // result needs no test here.
        args.number(QStringLiteral("min-cover"), &checks.minCover, true, MinCoverUnderRoad);

        // Several periods take a path of their own with the prepared table and request; finish is
        // not reached from here.
        if (args.has(QStringLiteral("P-list")))
            return RunPeriodComparison(args, table, engine, request);
        DetailTotals totals;
        outcome = MyCalcFuncDetail(table, totals, engine, request, checks);
        switch (outcome.status) {
        case DetailCalcStatus::Ok:
        // Shares the path of Ok, because finish still writes and prints what was calculated and
        // then picks the exit code.
        case DetailCalcStatus::SegmentTooBig:
            return finish(args, table, totals, outcome, engine, request,
                          runContext(request, engine, selection.isAuto, input.context));
        case DetailCalcStatus::Empty:
            // Thrown so that it is printed by the handler below, like the same message for a table
            // found empty before the calculation.
            throw RlError(QStringLiteral("没有管段数据"));
        case DetailCalcStatus::InputError:
            cliErr(outcome.balloonText);
            return CliExit::Usage;
        case DetailCalcStatus::Error:
            printFailure(outcome);
            return CliExit::Error;
        }
        // The cases above all return or throw, so this answers just for a status that none of them
        // lists.
        return CliExit::Error;
    } catch (const RlError &e) {
        cliErr(cliError(e.message()));
        return CliExit::Error;
    }
}

// Refuses bad output names, start values, connection and cover before the segment file is touched.
// Then it tries the file for a saved place, settles the target from options and file, and hands
// the result to calculate.
int runDetail(const QStringList &argsIn)
{
    const QString cmd = QStringLiteral("detail");
    CliArgs args(CliCalcTarget::OptionNames() + CliCatalogue::OptionNames() +
                     QStringList{QStringLiteral("t1"), QStringLiteral("slope"), QStringLiteral("out"),
                                 QStringLiteral("xlsx"), QStringLiteral("P-list"),
                                 QStringLiteral("start-ground"), QStringLiteral("start-depth"),
                                 QStringLiteral("connection"), QStringLiteral("min-cover")} +
                     CliSheet::OptionNames(),
                 {QStringLiteral("inner"), QStringLiteral("json")});
    const auto help = [] { return HelpText(QString::fromUtf8(kHelp)).arg(OptionsHelp(), ExitCodesHelp()); };
    if (const std::optional<int> end =
            args.start(argsIn, cmd, help, CliPositionals::exactly(1, QStringLiteral("需要一个输入文件"))))
        return *end;
    // Names that are no file are refused before anything is calculated or written.
    for (const QString &option : {QStringLiteral("out"), QStringLiteral("xlsx")}) {
        // CheckOutputName reports by exception. Catching it per option turns it into a usage error
        // that names the option, as in "--out：…".
        try {
            if (args.has(option))
                CheckOutputName(args.value(option));
        } catch (const RlError &e) {
            return cliUsageError(cmd, QStringLiteral("--%1：%2").arg(option, e.message()));
        }
    }
    // The line's start and rule are checked before anything is read or calculated.
    for (const QString &option : {QStringLiteral("start-ground"), QStringLiteral("start-depth")}) {
        // The number is thrown away: only its form is tested, as calculate stores the option's
        // text. Passing true allows the option to be missing.
        double v = 0;
        if (!args.number(option, &v, true))
            return cliUsageError(cmd, args.valueError());
    }
    // Serves the test of the name only; calculate reads the option again into the table's line.
    PipeConnection connection = PipeConnection::Crown;
    if (args.has(QStringLiteral("connection")) &&
        !PipeConnectionFromName(args.value(QStringLiteral("connection")), connection))
        return cliUsageError(cmd, QStringLiteral("--connection：应为 crown 或 water"));
    double minCover = 0;
    if (!args.number(QStringLiteral("min-cover"), &minCover, true, MinCoverUnderRoad))
        return cliUsageError(cmd, args.valueError());
    // Written as a negated range so that NaN is refused as well, since comparisons with NaN are
    // false. The ends 0 and 10 are accepted.
    if (!(minCover >= 0 && minCover <= 10))
        return cliUsageError(cmd, QStringLiteral("--min-cover：应在0～10 m之间"));
    // Without a place the segment file's saved context gives it; without one the place is asked for.
    DetailInput input;
    const QString path = args.positional().first();
    // One of the two options is enough to skip this, because the place is then a matter of the
    // options alone. A CSV file is skipped since it keeps no context.
    if (!args.has(QStringLiteral("province")) && !args.has(QStringLiteral("city")) &&
        QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
        try {
            LoadDetailData(input.table, path, nullptr, &input.context);
            // A data file without a context leaves this false even though its table was filled, so
            // the place is demanded below.
            input.loaded = input.context.has_value();
        } catch (const RlError &) {
            input = DetailInput(); // the place is asked for, as for any file without a context
        }
    }
    CliCalcTarget target;
    QString usage;
    // The third argument of read says whether the place is required, which it is not when the file
    // supplied one. Check is skipped after a failed read, so usage keeps the first message.
    if (!target.read(args, usage, !input.loaded) || !CliSheet::Check(args, usage, true))
        return cliUsageError(cmd, usage);
    // A loaded input implies that neither --province nor --city was given, so both names come from
    // the file together and are not mixed with an option.
    if (input.loaded && target.province.isEmpty()) {
        target.province = input.context->province;
        target.city = input.context->city;
    }
    // The table moves along with input, which must not be used here afterwards.
    return calculate(args, target, std::move(input));
}

CliRegistrar reg{{QStringLiteral("detail"), QStringLiteral("按管段文件进行室外详算"), runDetail}};

} // namespace
