/*
 * Replaces the installed program with the contents of an update package, driven by file lists. The
 * steps build on each other: the package is checked, unpacked into the staging folder, the old
 * files are deleted, the listed files are moved into place and started, and then the old program
 * file and the staging folder go. UpdatePlace supplies the paths to each step, and FileListPath
 * turns each list line into a path below the program folder. The checking and unpacking steps
 * throw RlError, while the deleting and moving steps skip a line they cannot use.
 */
#include "online/UpdateInstaller.h"

#include "common/Error.h"
#include "common/SaveFile.h"
#include "common/TextFile.h"
#include "common/ZipFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace
{
QString samePath(const QString &path)
{
    // Makes the path absolute and resolves "." and ".." in the text alone, so two spellings of one
    // path compare equal; links are not followed.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Removes the empty folders from path's folder up to (not including) top.
void removeEmptyFoldersUpTo(const QString &top, const QString &relativeFile)
{
    // For "res/img/a.jpg" this tries "res/img", then "res", and ends at ".". rmdir() refuses a
    // folder that still holds something, which stops the climb.
    QString dir = QFileInfo(relativeFile).path();
    while (!dir.isEmpty() && dir != QLatin1String(".")) {
        if (!QDir().rmdir(top + dir))
            return;
        dir = QFileInfo(dir).path();
    }
}
} // namespace

QStringList ReadFileList(const QByteArray &bytes)
{
    QStringList lines;
    for (const QString &line : DecodeTextBytes(bytes).lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines.append(t);
    }
    return lines;
}

QStringList CarriedFileList()
{
    QFile f(QStringLiteral(":/UPDATEINI"));
    if (!f.open(QIODevice::ReadOnly))
        throw RlError(QStringLiteral("程序文件损坏：缺少安装文件清单"));
    return ReadFileList(f.readAll());
}

QString FileListPath(const QString &line)
{
    QString path = line.trimmed();
    // Converted before the check, so that "..\x" is judged as "../x". A trailing "/" would name a
    // folder, and list lines must name files.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!IsSafeZipEntryName(path) || path.endsWith(QLatin1Char('/')))
        throw RlError(QStringLiteral("文件清单中的路径在程序文件夹以外：%1").arg(line.trimmed()));
    return path;
}

bool IsProgramFileLine(const QString &line)
{
    const QString name = QFileInfo(FileListPath(line)).fileName();
#ifdef Q_OS_WIN
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
#else
    // Matches "rainledger" and "rainledger-1.4", but not "rainledger-beta" or "rainledger.png".
    static const QRegularExpression program(QStringLiteral("^rainledger(-[0-9][0-9.]*)?$"));
    return program.match(name).hasMatch();
#endif
}

QStringList CheckUpdatePackage(const QByteArray &package, qint64 maxUnpacked)
{
    const QStringList names = ZipEntryNames(package);
    if (ZipUnpackedSize(package) > maxUnpacked)
        throw RlError(QStringLiteral("更新包解压后超过 %1 字节").arg(maxUnpacked));
    if (!names.contains(QLatin1String("update.ini")))
        throw RlError(QStringLiteral("更新包中没有文件清单 update.ini"));
    const QStringList lines = ReadFileList(ReadZipEntry(package, QStringLiteral("update.ini"), 1 << 20));
    if (lines.isEmpty())
        throw RlError(QStringLiteral("更新包的文件清单 update.ini 是空的"));
    for (const QString &line : lines) {
        const QString path = FileListPath(line);
        if (!names.contains(path))
            throw RlError(QStringLiteral("更新包不完整，缺少文件：%1").arg(line));
    }
    return lines;
}

void UnpackUpdatePackage(const UpdatePlace &place, const QByteArray &package, qint64 maxUnpacked)
{
    UnpackZip(package, place.updateFolder(), maxUnpacked);
    // The package lies inside the staging folder, which RemoveUpdateFolder can delete only once it
    // is empty.
    QFile::remove(place.packagePath());
}

void RemoveOldInstallation(const UpdatePlace &place, const QStringList &carried)
{
    const QString running = samePath(place.runningProgram);
    for (const QString &line : carried) {
        QString path;
        try {
            path = FileListPath(line);
        } catch (const RlError &) {
            continue;
        }
        const QString full = place.programFolder + path;
        if (samePath(full) != running && QFileInfo::exists(full))
            QFile::remove(full);
        // Lines without "\" lie directly in the program folder, which must stay. With "res\a.jpg"
        // and "res\b.jpg" the first rmdir() fails because b.jpg is still there, and the second
        // removes "res".
        if (line.contains(QLatin1Char('\\')))
            QDir().rmdir(place.programFolder + QFileInfo(path).path());
    }
}

QStringList InstallNewFiles(const UpdatePlace &place, const QStringList &lines,
                            const std::function<bool(const QString &program)> &startProgram)
{
    QStringList started;
    const QString staging = place.updateFolder();
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QString path;
        try {
            path = FileListPath(line);
        } catch (const RlError &) {
            continue;
        }
        const QString source = staging + path;
        const QString target = place.programFolder + path;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFileInfo::exists(source)) {
            // QFile::copy() never overwrites, so the target has to go first. exists() follows
            // links and is false for a dangling one, hence the separate test for a link.
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
                QFile::remove(target);
            if (QFile::copy(source, target)) {
                QFile::remove(source);
                removeEmptyFoldersUpTo(staging, path);
            }
        }
        if (IsProgramFileLine(line)) {
#ifndef Q_OS_WIN
            // Sets mode 755 before the start below, because a file without an execute bit cannot
            // be run.
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
#endif
            if (startProgram && startProgram(target))
                started.append(target);
        }
    }
    return started;
}

void RemoveUpdateFolder(const UpdatePlace &place)
{
    QDir().rmdir(place.updateFolder());
}

bool StartProgramDetached(const QString &program)
{
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

QByteArray UpdateBatText(const QString &programFile)
{
    // Quoted so that a path with spaces stays one argument. The script loops because del fails
    // while the old process still holds the file: "if exist" jumps back to :try until it is gone.
    const QString quoted = QLatin1Char('"') + QDir::toNativeSeparators(programFile) + QLatin1Char('"');
    const QString text = QStringLiteral("@echo on\r\n:try\r\ndel ") + quoted +
                         QStringLiteral("\r\nif exist ") + quoted + QStringLiteral(" goto try\r\ndel %0\r\n");
    return text.toLocal8Bit();
}

void WriteUpdateBat(const UpdatePlace &place)
{
    const QString bat = place.programFolder + QStringLiteral("update.bat");
    SaveFileBytes(bat, UpdateBatText(place.runningProgram), QStringLiteral("无法写入文件：%1（%2）"));
#ifdef Q_OS_WIN
    QProcess p;
    p.setProgram(QStringLiteral("cmd.exe"));
    p.setArguments({QStringLiteral("/c"), QDir::toNativeSeparators(bat)});
    p.setWorkingDirectory(place.programFolder);
    p.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
    if (!p.startDetached())
        throw RlError(QStringLiteral("无法运行文件：%1").arg(QDir::toNativeSeparators(bat)));
#endif
}

bool RemoveOldProgramFile(const UpdatePlace &place, const QStringList &started)
{
    const QString running = samePath(place.runningProgram);
    if (started.isEmpty())
        return false;
    // A new program installed under the running one's path has replaced it, so deleting that path
    // would remove the new file. With "rainledger-1.3" running and "rainledger-1.4" started, the
    // paths differ and the old file goes.
    for (const QString &program : started)
        if (samePath(program) == running)
            return false;
    return QFile::remove(place.runningProgram);
}
