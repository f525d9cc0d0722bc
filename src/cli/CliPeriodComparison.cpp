/*
 * Calculates a pipe line at several return periods and reports the results side by side. The list
 * and the options are checked before any calculation, then one comparison result feeds the
 * workbook, the JSON or text table, and the messages for failed periods. The calculation sheet
 * comes last and needs a further run, with each segment at its own period, to which the comparison
 * is attached. A failed period does not stop the output; it is remembered in the exit code, while
 * input, export and sheet failures return at once.
 */
#include "CliPeriodComparison.h"

#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "CliSheet.h"
#include "ExitCodes.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/MultiPeriod.h"
#include "detail/SegmentTable.h"
#include "output/MultiPeriodSheet.h"
#include "output/MultiPeriodXlsx.h"
#include "output/XlsxExport.h"

#include <QJsonArray>
#include <QJsonObject>

QString PeriodListOptionHelp()
{
    return HelpOptionLines(
        {{QStringLiteral("--P-list P1,P2,..."),
          QStringLiteral("按这些重现期（如 2,3,5,10）比较整条管线：各管段依次取每个 P，输入文件不变；"
                         "打印各管段在每个 P 下的设计流量和管径（同时给出 --xlsx 时写出比较工作簿；给出 "
                         "--pdf 时写出各管段按其自身 P 计算的计算书，管段表后附多重现期对比）")}});
}

namespace
{

void printTable(const TextTable &t)
{
    // The headers are treated as the first row, so they take part in the column widths and are
    // printed by the same loop.
    QList<QStringList> lines{t.headers};
    lines += t.rows;
    QVector<int> widths(t.headers.size(), 0);
    for (const QStringList &l : lines)
        for (qsizetype c = 0; c < l.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], DisplayColumns(l.at(c)));
    for (const QStringList &l : lines) {
        QString line;
        for (qsizetype c = 0; c < l.size(); ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            line += l.at(c);
            // Padding is counted in display columns, not characters, because the two differ for
            // Chinese text. A cell of 4 columns in a width of 6 gets 2 blanks, then the separator
            // adds 2 more. The last cell gets none, so lines do not end in padding.
            if (c + 1 < l.size())
                line += QString(widths[c] - DisplayColumns(l.at(c)), QLatin1Char(' '));
        }
        cliOut(line);
    }
}

QJsonObject comparisonJson(const MultiPeriodResult &r)
{
    QJsonArray periods, segments;
    for (double p : r.periods)
        periods.append(p);
    for (const MultiPeriodSegment &s : r.segments) {
        QJsonArray results;
        // Cells and periods run in parallel: cell i is the result at r.periods[i], so both must
        // keep the same order and length.
        for (qsizetype i = 0; i < s.cells.size(); ++i) {
            const MultiPeriodCell &c = s.cells.at(i);
            // The flow is written even for a cell that failed; such a cell carries "error" in
            // place of "D", and a reader can tell them apart by that key.
            QJsonObject o{{QStringLiteral("P"), r.periods.at(i)}, {QStringLiteral("Q"), c.flow}};
            if (c.ok())
                o.insert(QStringLiteral("D"), c.diameter);
            else
                o.insert(QStringLiteral("error"), c.failure);
            results.append(o);
        }
        segments.append(
            QJsonObject{{QStringLiteral("number"), s.number}, {QStringLiteral("results"), results}});
    }
    return QJsonObject{{QStringLiteral("periods"), periods}, {QStringLiteral("segments"), segments}};
}

} // namespace

int RunPeriodComparison(const CliArgs &args, const SegmentTable &table, StormCalcEngine &engine,
                        const CalcRequest &request)
{
    const QString cmd = QStringLiteral("detail");
    QVector<double> periods;
    QString error;
    if (!ParsePeriodList(args.value(QStringLiteral("P-list")), periods, error))
        return cliUsageError(cmd, QStringLiteral("--P-list：") + error);
    if (args.has(QStringLiteral("out")))
        return cliUsageError(cmd, QStringLiteral("--out 不能与 --P-list 同用：对比不改变管段数据"));
    const MultiPeriodResult r = CompareReturnPeriods(table, engine, request, periods);
    // No period could be calculated from this input, so the first outcome speaks for the whole
    // run. Bad input ends as a usage error, the remaining case as a general one, and nothing has
    // been written or printed to stdout yet.
    if (r.inputFailed()) {
        const DetailCalcOutcome &o = r.outcomes.first();
        if (o.status == DetailCalcStatus::InputError) {
            cliErr(o.balloonText);
            return CliExit::Usage;
        }
        cliErr(QStringLiteral("出错：没有管段数据"));
        return CliExit::Error;
    }
    // The workbook is written before the results are printed, so a failed export ends the command
    // without a table or JSON on stdout.
    if (args.has(QStringLiteral("xlsx"))) {
        const DetailExportInfo info = DetailExportInfoOf(request, engine);
        try {
            QString notice;
            ExportMultiPeriodXlsx(r, info, args.value(QStringLiteral("xlsx")), &notice);
            if (!notice.isEmpty())
                cliErr(notice);
        } catch (const RlError &e) {
            cliErr(QStringLiteral("出错：") + e.message());
            return CliExit::Error;
        }
    }
    if (args.has(QStringLiteral("json")))
        cliJson(comparisonJson(r), false);
    else
        printTable(r.sheetTable());
    // A segment that is too big outranks other failures whatever the order of the periods: general
    // error, too big, general error gives 1, then 7, and stays 7.
    int exit = CliExit::Done;
    for (qsizetype i = 0; i < r.outcomes.size(); ++i) {
        const DetailCalcOutcome &o = r.outcomes.at(i);
        if (o.status == DetailCalcStatus::Ok)
            continue;
        QString message = o.boxText();
        // The line breaks are meant for a message box; without them each failed period takes up a
        // single line on stderr.
        message.replace(QLatin1String("\r\n"), QString());
        cliErr(QStringLiteral("P=%1年：%2").arg(FormatGeneral(r.periods.at(i)), message));
        if (o.status == DetailCalcStatus::SegmentTooBig)
            exit = CliExit::SegmentTooBig;
        else if (exit == CliExit::Done)
            exit = CliExit::Error;
    }
    if (args.has(QStringLiteral("pdf"))) {
        // The sheet is the line's own (each segment at its own P), the comparison added as it ran.
        SegmentTable line = table;
        DetailTotals totals;
        // This run works on the copy, which the sheet then reads together with the totals, so the
        // caller's table stays as it was. If it fails, its own code is returned in place of the
        // one gathered from the periods above.
        const DetailCalcOutcome own = MyCalcFuncDetail(line, totals, engine, request);
        if (own.status != DetailCalcStatus::Ok) {
            QString why = own.status == DetailCalcStatus::InputError ? own.balloonText : own.boxText();
            why.replace(QLatin1String("\r\n"), QString());
            cliErr(QStringLiteral("按各管段自身的重现期计算未完成，没有输出计算书：") + why);
            return own.status == DetailCalcStatus::SegmentTooBig ? CliExit::SegmentTooBig : CliExit::Error;
        }
        // The sheet is built in a callback because the CalcSheetInfo it needs is supplied by
        // Write().
        const int written = CliSheet::Write(args, [&](const CalcSheetInfo &info) {
            CalcSheet sheet = DetailCalcSheet(info, line, totals, engine, request, own.segmentFormulas,
                                              own.usedFormulas, own.checks);
            sheet.extraTables.push_back(ComparisonSheetTable(r));
            return sheet;
        });
        // A failed write replaces the comparison's code. After a successful one the code from the
        // periods still stands, so a sheet can exist although the command returns 7 or 1.
        if (written != CliExit::Done)
            return written;
    }
    return exit;
}
