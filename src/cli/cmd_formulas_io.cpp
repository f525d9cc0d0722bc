// rainledger-cli formulas-import and formulas-export: own formulas to and from CSV.
#include "CliArgs.h"
#include "CliCommand.h"
#include "catalogue/FormulaExchange.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace
{

const QString kImport = QStringLiteral("formulas-import");
const QString kExport = QStringLiteral("formulas-export");

// Exit codes of both commands.
constexpr int kDone = 0;
constexpr int kRowsRefused = 1; // import: some rows were refused (the good ones are imported)
constexpr int kUsage = 2;
constexpr int kFileError = 5; // a file cannot be read or written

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

QString UserFilePath(const CliArgs &opts)
{
    return opts.value(QStringLiteral("user-file"), UserFormulaFile::DefaultPath());
}

int RunImport(const QStringList &args)
{
    CliArgs opts({QStringLiteral("user-file")}, {QStringLiteral("dry-run")});
    if (!opts.parse(args))
        return cliUsageError(kImport, opts.error());
    if (opts.helpRequested()) {
        cliOut(QStringLiteral(
            "Usage: rainledger-cli formulas-import FILE [--dry-run] [--user-file PATH]\n"
            "Adds the formulas of FILE to the user formula file as own formulas with new ids.\n"
            "FILE is a CSV with the header row province,city,unit,style,log,a1,c,a1c,b,n,source,note\n"
            "(as formulas-export writes it), or the user formula file of another installation.\n"
            "Rows that fail the checks (a missing or non-numeric parameter, a name the file cannot hold,\n"
            "an unknown unit, style or logarithm, no positive q at P=2, t=10) and formulas the file\n"
            "already holds are refused, each with its line.\n\n"
            "  --dry-run         list what would be imported, change nothing\n"
            "  --user-file PATH  the user formula file (default: the one beside the program)\n\n"
            "Prints one line per imported row: line, province, city, q(P=2,t=10) in L/(s.ha), new id;\n"
            "refused rows go to stderr.\n\n"
            "Exit codes: 0 done, 1 some rows refused (the others imported), 2 bad usage,\n"
            "5 a file cannot be read or written."));
        return kDone;
    }
    if (opts.positional().size() != 1)
        return cliUsageError(kImport, opts.positional().isEmpty()
                                          ? QStringLiteral("缺少要导入的文件")
                                          : QStringLiteral("多余的参数：%1").arg(opts.positional().at(1)));
    const QString path = opts.positional().first();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        cliErr(QStringLiteral("出错：无法读取文件 %1（%2）")
                   .arg(QDir::toNativeSeparators(path), in.errorString()));
        return kFileError;
    }
    UserFormulaFile file(UserFilePath(opts));
    if (!LoadUserFile(file))
        return kFileError;
    FormulaImport import;
    try {
        import = ParseFormulaImport(in.readAll(), file.Lines());
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return kFileError;
    }
    QList<int> ids;
    if (!opts.has(QStringLiteral("dry-run"))) {
        try {
            ids = AppendImportedFormulas(file, import.accepted);
        } catch (const RlError &e) {
            cliErr(QStringLiteral("出错：") + e.message());
            return kFileError;
        }
    }
    for (qsizetype i = 0; i < import.accepted.size(); ++i) {
        const ExchangedFormula &f = import.accepted[i];
        cliOut(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                   .arg(f.line)
                   .arg(f.record.province.trimmed(), f.record.city.trimmed(), FloatToFixedStr(2, f.q),
                        i < ids.size() ? QString::number(ids[i]) : QStringLiteral("-")));
    }
    for (const RefusedRow &r : import.refused)
        cliErr(QStringLiteral("第%1行：%2").arg(r.line).arg(r.reason));
    cliErr(QStringLiteral("%1%2个公式，%3行不导入")
               .arg(opts.has(QStringLiteral("dry-run")) ? QStringLiteral("可导入") : QStringLiteral("已导入"))
               .arg(import.accepted.size())
               .arg(import.refused.size()));
    return import.refused.isEmpty() ? kDone : kRowsRefused;
}

int RunExport(const QStringList &args)
{
    CliArgs opts({QStringLiteral("user-file")});
    if (!opts.parse(args))
        return cliUsageError(kExport, opts.error());
    if (opts.helpRequested()) {
        cliOut(QStringLiteral(
            "Usage: rainledger-cli formulas-export [--user-file PATH] > formulas.csv\n"
            "Writes the own formulas of the user formula file (and modified catalogue formulas) as\n"
            "CSV to stdout: UTF-8 with BOM, CR LF, header row\n"
            "province,city,unit,style,log,a1,c,a1c,b,n,source,note.\n\n"
            "  --user-file PATH  the user formula file (default: the one beside the program)\n\n"
            "Exit codes: 0 done, 2 bad usage, 5 the user formula file cannot be read."));
        return kDone;
    }
    if (!opts.positional().isEmpty())
        return cliUsageError(kExport, QStringLiteral("多余的参数：%1").arg(opts.positional().first()));
    UserFormulaFile file(UserFilePath(opts));
    if (!LoadUserFile(file))
        return kFileError;
    const FormulaExport ex = ExportFormulasCsv(file.Lines());
    fwrite(ex.csv.constData(), 1, size_t(ex.csv.size()), stdout);
    fflush(stdout);
    for (const RefusedRow &r : ex.skipped)
        cliErr(QStringLiteral("未导出第%1行：%2").arg(r.line).arg(r.reason));
    return kDone;
}

const CliRegistrar regImport{
    {kImport, QStringLiteral("add own formulas from a CSV or another user formula file"), RunImport}};
const CliRegistrar regExport{{kExport, QStringLiteral("write own formulas as CSV"), RunExport}};

} // namespace
