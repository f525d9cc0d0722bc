#include "CliSheet.h"

#include "CliArgs.h"
#include "CliCommand.h"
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

QString OptionsHelp(int column)
{
    static const char *const lines[][2] = {
        {"--pdf FILE", "write the calculation sheet (计算书) as PDF"},
        {"--project TEXT", "工程名称 (project) of the sheet's title block"},
        {"--designer TEXT", "设计 (designer) of the title block"},
        {"--checker TEXT", "校对 (checker) of the title block"},
        {"--date TEXT", "日期 (date) of the title block (default: today, yyyy-MM-dd)"},
    };
    QString help;
    for (const auto &line : lines)
        help += QStringLiteral("  %1%2\n")
                    .arg(QString::fromUtf8(line[0]), -(column - 2))
                    .arg(QString::fromUtf8(line[1]));
    return help;
}

bool Check(const CliArgs &args, QString &usage)
{
    if (!args.has(QStringLiteral("pdf"))) {
        for (const QString &o : OptionNames())
            if (args.has(o)) {
                usage = QStringLiteral("--%1 只用于计算书，需要同时给出 --pdf FILE").arg(o);
                return false;
            }
        return true;
    }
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
    info.date = args.value(QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate));
    return info;
}

int Write(const CliArgs &args, const std::function<CalcSheet(const CalcSheetInfo &)> &build)
{
    try {
        WriteCalcSheetPdf(build(Info(args)), args.value(QStringLiteral("pdf")));
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    return CliExit::Done;
}
} // namespace CliSheet
