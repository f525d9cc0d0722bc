// rainledger-cli paths: where this copy of the program keeps and finds its files.
#include "CliCommand.h"
#include "catalogue/UserFormulaFile.h"
#include "common/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const char *const kHelp =
    "Usage: rainledger-cli paths\n"
    "Prints where this copy of the program keeps the files the user changes (the user formula\n"
    "file, the update work folder), and where it finds the manual and the area pictures.\n"
    "A portable copy keeps everything beside the program; an installed copy keeps the user's files\n"
    "in ~/.local/share/aqualune/RainLedger and reads the manual and pictures from its data folder.";

int RunPaths(const QStringList &args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        cliOut(QString::fromUtf8(kHelp));
        return 0;
    }
    if (!args.isEmpty()) {
        cliErr(QStringLiteral("多余的参数：%1").arg(args.first()));
        return 2;
    }
    const QString exePath = UserFilesFolder();
    const QStringList folders = ProgramDataFolders(exePath);
    QStringList pictures;
    for (const QString &f : folders)
        pictures << QDir::toNativeSeparators(f + QStringLiteral("res/"));
    const QString manual = FindManual(folders);
    cliOut(QStringLiteral("copy: ") +
           (IsInstalledCopy() ? QStringLiteral("installed") : QStringLiteral("portable")));
    cliOut(QStringLiteral("program: ") + QDir::toNativeSeparators(ProgramFolder()));
    cliOut(QStringLiteral("user files: ") + QDir::toNativeSeparators(exePath));
    cliOut(QStringLiteral("user formula file: ") + QDir::toNativeSeparators(UserFormulaFile::DefaultPath()));
    cliOut(QStringLiteral("manual: ") +
           (manual.isEmpty() ? QStringLiteral("-") : QDir::toNativeSeparators(manual)));
    cliOut(QStringLiteral("pictures: ") + pictures.join(QStringLiteral("; ")));
    return 0;
}

const CliRegistrar regPaths{
    {QStringLiteral("paths"), QStringLiteral("where the program keeps and finds its files"), RunPaths}};
} // namespace
