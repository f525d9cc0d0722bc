// rainledger-cli detail: the detailed storm-sewer calculation over a segment file.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliPeriodComparison.h"
#include "CliSheet.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/ModeDefaults.h"
#include "calc/StormCalcEngine.h"
#include "cli/DesignCheckOutput.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/Elevations.h"
#include "detail/SegmentCsv.h"
#include "detail/SegmentTable.h"
#include "detail/XlsxExport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace
{

const char *kHelp =
    "Usage: rainledger-cli detail INPUT --province NAME --city NAME [OPTIONS]\n"
    "Detailed storm-sewer calculation (室外详算) over the segments of INPUT, in flow order.\n\n"
    "INPUT is a segment data file (as the program saves it), or a .csv file (UTF-8, one header\n"
    "line) with the columns 管段长度m, 本段面积ha, 重现期Y, 径流系数, 管道材质, 管道坡度‰ in any\n"
    "order; each row is entered as the segment dialog enters it (metres, hectares). An empty\n"
    "material takes the default material, an empty slope the default slope. An optional column\n"
    "下端地面标高m (or 地面标高m) gives the ground at each segment's downstream end.\n\n"
    "Elevations: with ground elevations (from the CSV column or the segment data file) and the\n"
    "line's start, the table gets ground, invert (管内底), crown, cover (覆土) and burial depth\n"
    "(埋深) at both ends of every segment, and covers below the minimum are reported.\n\n"
    "Options:\n"
    "  --province NAME       province of the storm-intensity formula\n"
    "  --city NAME           city of the storm-intensity formula\n"
    "  --formula N           the city's N-th formula (1 = first; default 1)\n"
    "  --t1 MIN              ground collection time t1 in minutes (default 10)\n"
    "  --slope PERMILLE      default slope in per mille (default 3.0)\n"
    "  --material NAME       default pipe material (default: the 8th of the catalogue)\n"
    "  --material-index I    default pipe material by its position in the catalogue (1 = first)\n"
    "  --inner               size pipes by their inner diameter (按内径计算)\n"
    "  --out FILE            write the segment data file (extension .txt)\n"
    "  --xlsx FILE           write the workbook (extension .xlsx)\n"
    "  --json                print one JSON object instead of the table; it holds \"checks\"\n"
    "                        when the line breaks a design rule (defaults of GB 50014-2021)\n"
    "  --start-ground M      ground elevation at the line's start, m (起点地面标高)\n"
    "  --start-depth M       invert depth at the line's start, m (起点埋深)\n"
    "  --connection RULE     crown (管顶平接, default) or water (水面平接)\n"
    "  --min-cover M         minimum cover, m (default 0.7, under a road; 0.6 under a walkway)\n"
    "%3"
    "%4"
    "%1\n\n"
    "%2";

QString cliError(const QString &message)
{
    return QStringLiteral("出错：") + message;
}

void printTable(const SegmentTable &table, const DetailTotals &totals, const DesignCheckFindings &checks)
{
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
            if (c + 1 < columns)
                line += QString(widths[c] - DisplayColumns(text), QLatin1Char(' '));
        }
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
    for (int r = 1; r < table.rowCount(); ++r)
        rows.append(QJsonArray::fromStringList(table.elevationCells(r)));
    o.insert(QStringLiteral("rows"), rows);
    return o;
}

void printJson(const SegmentTable &table, const DetailTotals &totals, const DesignCheckFindings &checks)
{
    QJsonObject o;
    o.insert(QStringLiteral("header"), QJsonArray::fromStringList(SegmentTable::headers()));
    QJsonArray rows;
    for (int r = 1; r < table.rowCount(); ++r)
        rows.append(QJsonArray::fromStringList(table.rowCells(r)));
    o.insert(QStringLiteral("rows"), rows);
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
    if (outcome.status != DetailCalcStatus::Error || outcome.failedRow < 1)
        return;
    QString place = QStringLiteral("第%1行").arg(outcome.failedRow);
    if (outcome.failedColumn >= 0 && outcome.failedColumn < SegmentTable::allHeaders().size())
        place += QLatin1Char(' ') + SegmentTable::allHeaders().at(outcome.failedColumn);
    cliErr(place);
}

// Writes the files asked for and prints the table; returns the exit code of the outcome.
int finish(const CliArgs &args, const SegmentTable &table, const DetailTotals &totals,
           const DetailCalcOutcome &outcome, const StormCalcEngine &engine, const CliCalcTarget &target,
           const QString &material, const CalcRequest &request)
{
    // Written also after a segment that is too big: what the calculation left in the table.
    if (args.has(QStringLiteral("out")))
        SaveDetailData(table, DetailDataFileName(args.value(QStringLiteral("out"))));
    if (args.has(QStringLiteral("xlsx"))) {
        DetailExportInfo info;
        info.province = target.province;
        info.city = target.city;
        info.formulaText = engine.CurFormula ? engine.CurFormula->A_显示公式 : QString();
        info.segmentFormulas = outcome.segmentFormulas;
        info.returnPeriod = engine.AllData.A_重现期;
        info.defaultMaterial = material;
        if (outcome.status == DetailCalcStatus::Ok)
            info.checks = outcome.checks;
        QString notice;
        ExportDetailXlsx(table, info, args.value(QStringLiteral("xlsx")), &notice);
        if (!notice.isEmpty())
            cliErr(notice);
    }
    if (args.has(QStringLiteral("json")))
        printJson(table, totals, outcome.checks);
    else
        printTable(table, totals, outcome.checks);
    if (outcome.status == DetailCalcStatus::SegmentTooBig) {
        cliErr(outcome.message);
        if (args.has(QStringLiteral("pdf")))
            cliErr(QStringLiteral("计算未完成，没有输出计算书"));
        return CliExit::SegmentTooBig;
    }
    if (args.has(QStringLiteral("pdf")))
        return CliSheet::Write(args, [&](const CalcSheetInfo &info) {
            return DetailCalcSheet(info, table, totals, engine, request);
        });
    return CliExit::Done;
}

// Opens the catalogue, resolves the names, reads the segments and runs the calculation.
int calculate(const CliArgs &args, CliCalcTarget target)
{
    int exitCode = 0;
    CliEngineSource source; // a batch's catalogue and engine, or its own
    if (!source.open(args, exitCode))
        return exitCode;
    CliCatalogue *cat = source.catalogue();
    try {
        StormCalcEngine &engine = source.engine();
        cat->RequireCity(target.province, target.city);
        const CitySelection selection = engine.SelectCity(target.province, target.city);
        target.requireFormula(selection, int(engine.FormulaList.size()));
        const ModeDefaults &mode = DefaultsOfMode(4);
        const QString material = cat->Material(
            target.material, target.materialIndex > 0 ? target.materialIndex : mode.pipeMaterialPosition);

        CalcRequest request;
        request.mode = 4;
        request.fields.EditStormTime =
            args.value(QStringLiteral("t1"), mode.EditStormTime.value_or(QString()));
        request.fields.EditHengGuanPoDu =
            args.value(QStringLiteral("slope"), mode.EditHengGuanPoDu.value_or(QString()));
        request.btn_StormTime = mode.btn_StormTime;
        request.btn_HengGuanPoDu = mode.btn_HengGuanPoDu;
        request.pipeMaterial = material;
        request.chk_CalcByInner = args.has(QStringLiteral("inner"));
        request.province = target.province;
        request.city = target.city;
        request.formulaIndex = target.formulaNo - 1;
        // The default slope is read first: rows of a CSV file without a slope take it.
        double t1 = 0, defaultSlope = 0;
        DetailCalcOutcome outcome = ReadDetailInputs(request, t1, defaultSlope);
        if (outcome.status == DetailCalcStatus::InputError) {
            cliErr(outcome.balloonText);
            return CliExit::Usage;
        }

        SegmentTable table;
        const QString input = args.positional().first();
        if (QFileInfo(input).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
            LoadSegmentCsv(table, input, cat->db.LoadPipeList(), material, request.fields.EditHengGuanPoDu);
        else
            LoadDetailData(table, input);
        if (table.isEmpty())
            throw RlError(QStringLiteral("没有管段数据"));
        // The options set the line's start over what a segment data file brings.
        LineElevation line = table.lineElevation();
        if (args.has(QStringLiteral("start-ground")))
            line.startGround = args.value(QStringLiteral("start-ground"));
        if (args.has(QStringLiteral("start-depth")))
            line.startDepth = args.value(QStringLiteral("start-depth"));
        if (args.has(QStringLiteral("connection")))
            PipeConnectionFromName(args.value(QStringLiteral("connection")), line.connection);
        table.setLineElevation(line);
        // The design checks at their defaults, the minimum cover as the option gives it.
        DesignCheckSettings checks;
        args.number(QStringLiteral("min-cover"), &checks.minCover, true, MinCoverUnderRoad);

        if (args.has(QStringLiteral("P-list")))
            return RunPeriodComparison(args, table, engine, request);
        DetailTotals totals;
        outcome = MyCalcFuncDetail(table, totals, engine, request, checks);
        switch (outcome.status) {
        case DetailCalcStatus::Ok:
        case DetailCalcStatus::SegmentTooBig:
            return finish(args, table, totals, outcome, engine, target, material, request);
        case DetailCalcStatus::Empty:
            throw RlError(QStringLiteral("没有管段数据"));
        case DetailCalcStatus::InputError:
            cliErr(outcome.balloonText);
            return CliExit::Usage;
        case DetailCalcStatus::Error:
            printFailure(outcome);
            return CliExit::Error;
        }
        return CliExit::Error;
    } catch (const RlError &e) {
        cliErr(cliError(e.message()));
        return CliExit::Error;
    }
}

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
    if (!args.parse(argsIn))
        return cliUsageError(cmd, args.error());
    if (args.helpRequested()) {
        cliOut(QString::fromUtf8(kHelp).arg(CliCatalogue::OptionsHelp(), ExitCodesHelp(),
                                            CliSheet::OptionsHelp(24), PeriodListOptionHelp()));
        return CliExit::Done;
    }
    if (args.positional().size() != 1)
        return cliUsageError(cmd, QStringLiteral("需要一个输入文件"));
    // Names that are no file are refused before anything is calculated or written.
    for (const QString &option : {QStringLiteral("out"), QStringLiteral("xlsx")}) {
        try {
            if (args.has(option))
                CheckOutputName(args.value(option));
        } catch (const RlError &e) {
            return cliUsageError(cmd, QStringLiteral("--%1：%2").arg(option, e.message()));
        }
    }
    // The line's start and rule are checked before anything is read or calculated.
    for (const QString &option : {QStringLiteral("start-ground"), QStringLiteral("start-depth")}) {
        double v = 0;
        if (!args.number(option, &v, true))
            return cliUsageError(cmd, args.valueError());
    }
    PipeConnection connection = PipeConnection::Crown;
    if (args.has(QStringLiteral("connection")) &&
        !PipeConnectionFromName(args.value(QStringLiteral("connection")), connection))
        return cliUsageError(cmd, QStringLiteral("--connection：应为 crown 或 water"));
    double minCover = 0;
    if (!args.number(QStringLiteral("min-cover"), &minCover, true, MinCoverUnderRoad))
        return cliUsageError(cmd, args.valueError());
    if (!(minCover >= 0 && minCover <= 10))
        return cliUsageError(cmd, QStringLiteral("--min-cover：应在0～10 m之间"));
    CliCalcTarget target;
    QString usage;
    if (!target.read(args, usage) || !CliSheet::Check(args, usage))
        return cliUsageError(cmd, usage);
    return calculate(args, target);
}

CliRegistrar reg{{QStringLiteral("detail"),
                  QStringLiteral("detailed storm-sewer calculation over a segment file"), runDetail}};

} // namespace
