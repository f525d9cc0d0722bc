// rainledger-cli detail: the detailed storm-sewer calculation over a segment file.
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "TerminalText.h"
#include "calc/ModeDefaults.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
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
    "material takes the default material, an empty slope the default slope.\n\n"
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
    "  --json                print one JSON object instead of the table\n";

QString cliError(const QString &message)
{
    return QStringLiteral("出错：") + message;
}

void printTable(const SegmentTable &table, const DetailTotals &totals)
{
    QVector<int> widths(SegmentColumn::Count, 0);
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < SegmentColumn::Count; ++c)
            widths[c] = std::max(widths[c], DisplayColumns(table.cell(r, c)));
    for (int r = 0; r < table.rowCount(); ++r) {
        QString line;
        for (int c = 0; c < SegmentColumn::Count; ++c) {
            const QString text = table.cell(r, c);
            if (c > 0)
                line += QStringLiteral("  ");
            line += text;
            if (c + 1 < SegmentColumn::Count)
                line += QString(widths[c] - DisplayColumns(text), QLatin1Char(' '));
        }
        cliOut(line.trimmed().isEmpty() ? QString() : line);
    }
    cliOut(QString());
    cliOut(QStringLiteral("管段总长度：%1 m").arg(totals.totalPipeLength));
    cliOut(QStringLiteral("区域总面积：%1 ha").arg(totals.totalArea));
}

void printJson(const SegmentTable &table, const DetailTotals &totals)
{
    QJsonObject o;
    o.insert(QStringLiteral("header"), QJsonArray::fromStringList(SegmentTable::headers()));
    QJsonArray rows;
    for (int r = 1; r < table.rowCount(); ++r)
        rows.append(QJsonArray::fromStringList(table.rowCells(r)));
    o.insert(QStringLiteral("rows"), rows);
    o.insert(QStringLiteral("edt_TotalPipeLength"), totals.totalPipeLength);
    o.insert(QStringLiteral("edt_TotalAreaNum"), totals.totalArea);
    cliOut(JsonOutputText(QJsonDocument(o), false));
}

int runDetail(const QStringList &argsIn)
{
    CliArgs args(QStringList{QStringLiteral("province"), QStringLiteral("city"), QStringLiteral("formula"),
                             QStringLiteral("t1"), QStringLiteral("slope"), QStringLiteral("material"),
                             QStringLiteral("material-index"), QStringLiteral("out"),
                             QStringLiteral("xlsx")} +
                     CliCatalogue::OptionNames(),
                 {QStringLiteral("inner"), QStringLiteral("json")});
    if (!args.parse(argsIn))
        return cliUsageError(QStringLiteral("detail"), args.error());
    if (args.helpRequested()) {
        cliOut(QString::fromUtf8(kHelp) + CliCatalogue::OptionsHelp());
        return 0;
    }
    if (args.positional().size() != 1)
        return cliUsageError(QStringLiteral("detail"), QStringLiteral("需要一个输入文件"));
    if (!args.has(QStringLiteral("province")) || !args.has(QStringLiteral("city")))
        return cliUsageError(QStringLiteral("detail"), QStringLiteral("缺少选项 --province 或 --city"));
    if (args.has(QStringLiteral("material")) && args.has(QStringLiteral("material-index")))
        return cliUsageError(QStringLiteral("detail"),
                             QStringLiteral("--material 与 --material-index 只能给出一个"));
    // Names that are no file are refused before anything is calculated or written.
    for (const QString &option : {QStringLiteral("out"), QStringLiteral("xlsx")}) {
        try {
            if (args.has(option))
                CheckOutputName(args.value(option));
        } catch (const RlError &e) {
            return cliUsageError(QStringLiteral("detail"),
                                 QStringLiteral("--%1：%2").arg(option, e.message()));
        }
    }
    int formulaNo = 1;
    if (!args.integer(QStringLiteral("formula"), &formulaNo, true, 1))
        return cliUsageError(QStringLiteral("detail"), args.valueError());

    int exitCode = 0;
    std::unique_ptr<CliCatalogue> cat = CliCatalogue::Open(args, exitCode);
    if (!cat)
        return exitCode;

    try {
        StormCalcEngine engine;
        engine.AttachCatalogue(&cat->db);
        engine.UserFile().SetLines(cat->userFile.Lines());

        const ModeDefaults &mode = DefaultsOfMode(4);
        const QString province = args.value(QStringLiteral("province"));
        const QString city = args.value(QStringLiteral("city"));
        if (!engine.Provinces().contains(province))
            throw RlError(QStringLiteral("没有省份“%1”").arg(province));
        if (!engine.CitiesOf(province).contains(city))
            throw RlError(QStringLiteral("省份“%1”中没有城市“%2”").arg(province, city));
        const CitySelection selection = engine.SelectCity(province, city);
        if (formulaNo < 1 || formulaNo > selection.selectorItems.size())
            throw RlError(QStringLiteral("城市“%1”没有第%2个公式").arg(city).arg(formulaNo));

        const QStringList pipes = engine.PipeNames();
        QString material;
        if (args.has(QStringLiteral("material"))) {
            material = args.value(QStringLiteral("material"));
            if (!pipes.contains(material))
                throw RlError(QStringLiteral("没有管道材质“%1”").arg(material));
        } else {
            int index = mode.pipeMaterialPosition;
            if (!args.integer(QStringLiteral("material-index"), &index, true, index))
                throw RlError(args.valueError());
            if (index < 1 || index > pipes.size())
                throw RlError(QStringLiteral("管道材质序号%1超出范围（1～%2）").arg(index).arg(pipes.size()));
            material = pipes.at(index - 1);
        }

        CalcRequest request;
        request.mode = 4;
        request.EditStormTime =
            args.value(QStringLiteral("t1"), mode.EditStormTime.value_or(QStringLiteral("10")));
        request.EditHengGuanPoDu =
            args.value(QStringLiteral("slope"), mode.EditHengGuanPoDu.value_or(QStringLiteral("3.0")));
        request.btn_StormTime = mode.btn_StormTime;
        request.btn_HengGuanPoDu = mode.btn_HengGuanPoDu;
        request.pipeMaterial = material;
        request.chk_CalcByInner = args.has(QStringLiteral("inner"));
        request.province = province;
        request.city = city;
        request.formulaIndex = formulaNo - 1;
        double number = 0;
        if (!ParseNumber(request.EditStormTime, &number)) {
            cliErr(QStringLiteral("出错：[%1]数值有误，请检查！").arg(request.btn_StormTime));
            return 1;
        }
        if (!ParseNumber(request.EditHengGuanPoDu, &number)) {
            cliErr(QStringLiteral("出错：[%1]数值有误，请检查！").arg(request.btn_HengGuanPoDu));
            return 1;
        }

        SegmentTable table;
        const QString input = args.positional().first();
        if (QFileInfo(input).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
            LoadSegmentCsv(table, input, pipes, material, request.EditHengGuanPoDu);
        else
            LoadDetailData(table, input);
        if (table.isEmpty())
            throw RlError(QStringLiteral("没有管段数据"));

        DetailTotals totals;
        const DetailCalcOutcome outcome = MyCalcFuncDetail(table, totals, engine, request);
        switch (outcome.status) {
        case DetailCalcStatus::Ok:
        case DetailCalcStatus::SegmentTooBig:
            break;
        case DetailCalcStatus::Empty:
            throw RlError(QStringLiteral("没有管段数据"));
        case DetailCalcStatus::InputError:
            cliErr(outcome.balloonText);
            return 1;
        case DetailCalcStatus::Error:
            cliErr(outcome.boxText());
            return 1;
        }

        // Written also after a segment that is too big: what the calculation left in the table.
        if (args.has(QStringLiteral("out")))
            SaveDetailData(table, DetailDataFileName(args.value(QStringLiteral("out"))));
        if (args.has(QStringLiteral("xlsx"))) {
            DetailExportInfo info;
            info.province = province;
            info.city = city;
            info.formulaText = engine.CurFormula ? engine.CurFormula->A_显示公式 : QString();
            info.returnPeriod = engine.AllData.A_重现期;
            info.defaultMaterial = material;
            QString notice;
            ExportDetailXlsx(table, info, args.value(QStringLiteral("xlsx")), &notice);
            if (!notice.isEmpty())
                cliErr(notice);
        }
        if (args.has(QStringLiteral("json")))
            printJson(table, totals);
        else
            printTable(table, totals);
        if (outcome.status == DetailCalcStatus::SegmentTooBig) {
            cliErr(outcome.message);
            return 4;
        }
        return 0;
    } catch (const RlError &e) {
        cliErr(cliError(e.message()));
        return 1;
    }
}

CliRegistrar reg{{QStringLiteral("detail"),
                  QStringLiteral("detailed storm-sewer calculation over a segment file"), runDetail}};

} // namespace
