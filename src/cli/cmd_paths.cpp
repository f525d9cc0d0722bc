// rainledger-cli paths: where this copy of the program keeps and finds its files.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "catalogue/UserFormulaFile.h"
#include "common/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// Reports where this copy keeps the user's files and where it looks for its manual and pictures.
// RunPaths takes no options of its own; it gets the folder of the user's files first, derives the
// data and manual folders from it, and prints one labelled line for each finding. It only asks and
// prints, and leaves the files it names unchanged.
const char *const kHelp =
    "用法：rainledger-cli paths\n"
    "打印这份程序存放用户会更改的文件（自定义公式文件、在线更新的工作文件夹）的位置，以及查找说明书和"
    "适用范围图的位置。便携版把一切都放在程序旁；安装版把用户的文件放在 "
    "~/.local/share/aqualune/RainLedger，从其数据文件夹读取适用范围图，从其文档文件夹（share/doc/"
    "rainledger）读取说明书。";

int RunPaths(const QStringList &args)
{
    CliArgs opts({});
    const auto help = [] { return HelpText(QString::fromUtf8(kHelp)); };
    if (const std::optional<int> end = opts.start(args, QStringLiteral("paths"), help))
        return *end;
    const QString exePath = UserFilesFolder();
    const QStringList folders = ProgramDataFolders(exePath);
    QStringList pictures;
    // res/ is appended directly, so each folder is expected to end in a separator: /a/b/ becomes
    // /a/b/res/.
    for (const QString &f : folders)
        pictures << QDir::toNativeSeparators(f + QStringLiteral("res/"));
    // An empty result means that no manual was found; it is printed below as a dash, so the line
    // is still there for a script to read.
    const QString manual = FindManual(ManualFolders(exePath));
    cliOut(QStringLiteral("copy: ") +
           (IsInstalledCopy() ? QStringLiteral("installed") : QStringLiteral("portable")));
    cliOut(QStringLiteral("program: ") + QDir::toNativeSeparators(ProgramFolder()));
    cliOut(QStringLiteral("user files: ") + QDir::toNativeSeparators(exePath));
    cliOut(QStringLiteral("user formula file: ") + QDir::toNativeSeparators(UserFormulaFile::DefaultPath()));
    cliOut(QStringLiteral("manual: ") +
           (manual.isEmpty() ? QStringLiteral("-") : QDir::toNativeSeparators(manual)));
    // There may be several folders, so they share one line, parted by semicolons, in the order
    // ProgramDataFolders gives them.
    cliOut(QStringLiteral("pictures: ") + pictures.join(QStringLiteral("; ")));
    return CliExit::Done;
}

const CliRegistrar regPaths{
    {QStringLiteral("paths"), QStringLiteral("程序存放和查找其文件的位置"), RunPaths}};
} // namespace
