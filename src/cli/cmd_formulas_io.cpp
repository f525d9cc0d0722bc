// rainledger-cli formulas-import and formulas-export: own formulas to and from CSV.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "TerminalText.h"
#include "catalogue/FormulaExchange.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace
{

// Moves a user's own formulas between the user formula file and CSV. RunImport reads the input,
// loads the user file, parses the input against its lines, appends the accepted formulas unless it
// is a dry run, and then reports row by row. RunExport loads the same kind of file and writes its
// formulas out as CSV. Both find the file through UserFilePath and load it through LoadUserFile,
// and both use the exit codes below. The two name constants must stay above the registrars that
// use them.
const QString kImport = QStringLiteral("formulas-import");
const QString kExport = QStringLiteral("formulas-export");

// Exit codes of both commands.
constexpr int kDone = 0;
constexpr int kRowsRefused = 1; // import: some rows were refused (the good ones are imported)
constexpr int kUsage = 2;
constexpr int kFileError = 5; // a file cannot be read or written

// Turns a load failure into a printed message and false, so a caller returns kFileError without
// printing anything more.
bool LoadUserFile(UserFormulaFile &file)
{
    try {
        file.Load();
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return false;
    }
    return true;
}

// --user-file wins; without it the default path is used. Both commands go through here, so an
// export and a later import without the option meet the same file.
QString UserFilePath(const CliArgs &opts)
{
    return opts.value(QStringLiteral("user-file"), UserFormulaFile::DefaultPath());
}

int RunImport(const QStringList &args)
{
    // user-file takes a value, while the second list holds dry-run, a plain switch that is only
    // tested with has().
    CliArgs opts({QStringLiteral("user-file")}, {QStringLiteral("dry-run")});
    const auto help = [] {
        return HelpText(QStringLiteral(
                   "用法：rainledger-cli formulas-import 文件 [--dry-run] [--user-file 路径]\n"
                   "把文件中的公式作为自定义公式以新编号加入自定义公式文件。文件是 formulas-export 写出的 "
                   "CSV，表头行为\n"
                   "  省份,城市,强度单位,公式样式,对数,系数a1,系数c,系数a1c,系数b,指数n,出处,备注\n"
                   "（早先导出的英文表头 province,city,unit,style,log,a1,c,a1c,b,n,source,note "
                   "也可读入），或另一份安装的自定义公式文件。"
                   "未通过检查的行（参数缺失或不是数值、文件无法保存的名称、未知的单位、样式或对数、"
                   "P=2、t=10 时 q 不为正）和文件中已有的公式不导入，各附其行号。\n\n")) +
               HelpOptionLines({
                   {QStringLiteral("--dry-run"), QStringLiteral("列出将导入的内容，不做任何更改")},
                   {QStringLiteral("--user-file 路径"),
                    QStringLiteral("自定义公式文件（默认：程序旁的那份）")},
               }) +
               HelpText(QStringLiteral(
                   "\n每导入一行打印一行：行号、省份、城市、q(P=2,t=10)（L/(s.ha)）、新编号；不导入的行写到 "
                   "stderr。\n\n"
                   "退出码：0 完成，1 有行未导入（其余已导入），2 用法有误，5 文件无法读取或写入。"));
    };
    if (const std::optional<int> end =
            opts.start(args, kImport, help, CliPositionals::required(1, QStringLiteral("缺少要导入的文件"))))
        return *end;
    const QString path = opts.positional().first();
    // Read before the user file: a FIFO, a device or a huge file is refused at once.
    QByteArray bytes;
    try {
        bytes = ReadInputFile(path, MaxUserFormulaFileBytes);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return kFileError;
    }
    // The user file is loaded even for a dry run, because the parse needs its lines to tell which
    // formulas are already there.
    UserFormulaFile file(UserFilePath(opts));
    if (!LoadUserFile(file))
        return kFileError;
    // Holds both outcomes of the parse: accepted rows go to the append and to the printed list,
    // refused rows to the error output. A throw from the parse ends the whole import before
    // anything is appended.
    FormulaImport import;
    try {
        import = ParseFormulaImport(bytes, file.Lines());
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return kFileError;
    }
    // Stays empty in a dry run, and the loop below relies on that to print a dash instead of a
    // number.
    QList<int> ids;
    if (!opts.has(QStringLiteral("dry-run"))) {
        try {
            // Appending comes before the report, so the new numbers are known when the rows are
            // printed. If it throws, no row is reported as imported.
            ids = AppendImportedFormulas(file, import.accepted);
        } catch (const RlError &e) {
            cliErr(QStringLiteral("出错：") + e.message());
            return kFileError;
        }
    }
    // ids runs parallel to import.accepted: ids[i] is the number given to accepted[i]. In a dry
    // run ids.size() is 0, so the test i < ids.size() fails from the first row on.
    for (qsizetype i = 0; i < import.accepted.size(); ++i) {
        const ExchangedFormula &f = import.accepted[i];
        // The line number goes in first, then one call fills the four texts together. A province
        // or city that itself holds something like %4 is therefore printed as it is and not taken
        // for a placeholder.
        cliOut(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                   .arg(f.line)
                   .arg(f.record.province.trimmed(), f.record.city.trimmed(), FloatToFixedStr(2, f.q),
                        i < ids.size() ? QString::number(ids[i]) : QStringLiteral("-")));
    }
    for (const RefusedRow &r : import.refused)
        cliErr(QStringLiteral("第%1行：%2").arg(r.line).arg(r.reason));
    // The summary goes to the error output along with the refused rows, which leaves the
    // tab-separated list clean for another program to read.
    cliErr(QStringLiteral("%1%2个公式，%3行不导入")
               .arg(opts.has(QStringLiteral("dry-run")) ? QStringLiteral("可导入") : QStringLiteral("已导入"))
               .arg(import.accepted.size())
               .arg(import.refused.size()));
    // A dry run returns the same codes: one refused row gives 1 even though nothing was written,
    // so a script can test a file beforehand.
    return import.refused.isEmpty() ? kDone : kRowsRefused;
}

int RunExport(const QStringList &args)
{
    CliArgs opts({QStringLiteral("user-file")});
    const auto help = [] {
        return HelpText(QStringLiteral(
                   "用法：rainledger-cli formulas-export [--user-file 路径] > formulas.csv\n"
                   "把自定义公式文件中的自定义公式（及修改过的数据库公式）以 CSV 写到 stdout：带 BOM 的 "
                   "UTF-8，CR LF，表头行为\n"
                   "  省份,城市,强度单位,公式样式,对数,系数a1,系数c,系数a1c,系数b,指数n,出处,备注\n\n")) +
               HelpOptionLines({
                   {QStringLiteral("--user-file 路径"),
                    QStringLiteral("自定义公式文件（默认：程序旁的那份）")},
               }) +
               QStringLiteral("\n退出码：0 完成，2 用法有误，5 无法读取自定义公式文件或写入标准输出失败。");
    };
    if (const std::optional<int> end = opts.start(args, kExport, help))
        return *end;
    UserFormulaFile file(UserFilePath(opts));
    if (!LoadUserFile(file))
        return kFileError;
    const FormulaExport ex = ExportFormulasCsv(file.Lines());
    // Stored texts may hold control characters a terminal would act on.
    cliWriteStdout(TerminalSafeUtf8(ex.csv));
    // Formulas left out of the CSV are named by line on the error output, apart from the CSV
    // itself. They do not change the exit code, which stays kDone.
    for (const RefusedRow &r : ex.skipped)
        cliErr(QStringLiteral("未导出第%1行：%2").arg(r.line).arg(r.reason));
    return kDone;
}

const CliRegistrar regImport{
    {kImport, QStringLiteral("从 CSV 或另一份自定义公式文件添加自定义公式"), RunImport}};
const CliRegistrar regExport{{kExport, QStringLiteral("把自定义公式写成 CSV"), RunExport}};

} // namespace
