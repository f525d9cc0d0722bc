/*
 * Works out where the program's data, manuals and user files live, starting from the program's
 * folder. IsInstalledCopy decides the split: a copy in a writable folder without the installed
 * data folder keeps user files beside itself, any other in the per-user data folder. The folder
 * lists put exePath first, and FindManual takes the first hit in the list it is given.
 */
#include "common/ProgramFolders.h"

#include "InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{
QString withSlash(QString path)
{
    // An empty path stays empty; with a slash added it would name the root folder.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

QString ProgramFolder()
{
    return withSlash(QCoreApplication::applicationDirPath());
}

QString InstalledDataFolder(const QString &programFolder)
{
    const QString data = QDir::cleanPath(programFolder + QStringLiteral(RAINLEDGER_BIN_TO_DATA));
    // An empty result is the signal IsInstalledCopy and ProgramDataFolders test for a missing
    // folder.
    return QFileInfo(data).isDir() ? withSlash(data) : QString();
}

QString InstalledDocFolder(const QString &programFolder)
{
    const QString doc = QDir::cleanPath(programFolder + QStringLiteral(RAINLEDGER_BIN_TO_DOC));
    return QFileInfo(doc).isDir() ? withSlash(doc) : QString();
}

bool IsInstalledCopy(const QString &programFolder)
{
    return !InstalledDataFolder(programFolder).isEmpty() || !QFileInfo(programFolder).isWritable();
}

QString UserDataLocation()
{
    // The desktop program names itself aqualune/RainLedger; the command line and tests compute
    // the same folder, so both find the same user formula file.
    if (QCoreApplication::organizationName() == QLatin1String("aqualune") &&
        QCoreApplication::applicationName() == QLatin1String("RainLedger"))
        return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("aqualune/RainLedger/");
}

QString UserFilesFolder(const QString &programFolder)
{
    if (!IsInstalledCopy(programFolder))
        return withSlash(programFolder);
    const QString folder = UserDataLocation();
    QDir().mkpath(folder);
    return folder;
}

QStringList ProgramDataFolders(const QString &exePath, const QString &programFolder)
{
    QStringList folders{withSlash(exePath)};
    const QString data = InstalledDataFolder(programFolder);
    // QDir compares the folders rather than their spelling, so a data folder that is the same as
    // exePath is not listed twice.
    if (!data.isEmpty() && QDir(data) != QDir(exePath))
        folders << data;
    return folders;
}

QStringList ManualFolders(const QString &exePath, const QString &programFolder)
{
    QStringList folders = ProgramDataFolders(exePath, programFolder);
    const QString doc = InstalledDocFolder(programFolder);
    if (!doc.isEmpty() && QDir(doc) != QDir(exePath))
        folders << doc;
    return folders;
}

QString FindManual(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // Folder order outranks name order: the first folder holding a match settles it, and
        // within that folder the first name in sorted order.
        const QStringList manuals =
            dir.entryList({QStringLiteral("软件说明书*.pdf")}, QDir::Files, QDir::Name);
        if (!manuals.isEmpty())
            return dir.filePath(manuals.first());
    }
    return {};
}
