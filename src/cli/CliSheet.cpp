/*
 * Turns --pdf and the title-block options into a calculation sheet on disk. Check is meant to run
 * before the calculation and refuses options that would have no effect. Info reads the title
 * block, and Write passes it to the caller's builder and saves the sheet that comes back. Write
 * does not test that --pdf was given, so its caller does that first.
 */
#include "CliSheet.h"

#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "common/Error.h"
#include "common/FileChecks.h"

#include <QDate>

namespace CliSheet
{
QStringList OptionNames()
{
    return {QStringLiteral("pdf"), QStringLiteral("project"), QStringLiteral("designer"),
            QStringLiteral("checker"), QStringLiteral("date")};
}

QString OptionsHelp()
{
    return HelpOptionLines({
        {QStringLiteral("--pdf 文件"), QStringLiteral("把计算书写成 PDF")},
        {QStringLiteral("--project 文字"), QStringLiteral("计算书标题栏的“工程名称”")},
        {QStringLiteral("--designer 文字"), QStringLiteral("标题栏的“设计”")},
        {QStringLiteral("--checker 文字"), QStringLiteral("标题栏的“校对”")},
        {QStringLiteral("--date 文字"), QStringLiteral("标题栏的“日期”（默认：今天，yyyy-MM-dd）")},
    });
}

bool Check(const CliArgs &args, QString &usage, bool withWorkbook)
{
    if (!args.has(QStringLiteral("pdf"))) {
        if (withWorkbook && args.has(QStringLiteral("xlsx")))
            return true;
        // "pdf" is in this list too but is known to be absent here, so a hit is a title-block
        // option: --date alone gives a message naming --date.
        for (const QString &o : OptionNames())
            if (args.has(o)) {
                usage =
                    withWorkbook
                        ? QStringLiteral("--%1 只用于计算书和工作簿，需要同时给出 --pdf FILE 或 --xlsx FILE")
                              .arg(o)
                        : QStringLiteral("--%1 只用于计算书，需要同时给出 --pdf FILE").arg(o);
                return false;
            }
        return true;
    }
    // A bad name arrives as RlError and has to become a usage message here, because Check reports
    // through its return value.
    try {
        CheckOutputName(args.value(QStringLiteral("pdf")));
        ResolveOutputFile(args.value(QStringLiteral("pdf")));
    } catch (const RlError &e) {
        usage = QStringLiteral("--pdf：%1").arg(e.message());
        return false;
    }
    return true;
}

CalcSheetInfo Info(const CliArgs &args)
{
    CalcSheetInfo info;
    info.project = args.value(QStringLiteral("project"));
    info.designer = args.value(QStringLiteral("designer"));
    info.checker = args.value(QStringLiteral("checker"));
    // A given date is used as typed, without being parsed.
    info.date = args.value(QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate));
    return info;
}

int Write(const CliArgs &args, const std::function<CalcSheet(const CalcSheetInfo &)> &build)
{
    if (!cliEnsureGuiApplication()) {
        cliErr(QStringLiteral("出错：无法启动绘制计算书所需的图形环境"));
        return CliExit::Error;
    }
    try {
        // The builder runs inside the try, so an RlError from composing the sheet is reported like
        // one from writing it.
        WriteCalcSheetPdf(build(Info(args)), args.value(QStringLiteral("pdf")));
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    return CliExit::Done;
}
} // namespace CliSheet
