/*
 * Fills the picture folder once from an update's tree, removing the update only after a complete
 * copy.
 */
#include "app/window/StartupFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace
{
bool copyTree(const QString &from, const QString &to)
{
    bool ok = QDir().mkpath(to);
    // Folders are listed too, so empty ones are also created.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir src(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + src.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // The call stands before "&& ok" so that one failure does not stop the remaining
            // entries.
            ok = QDir().mkpath(target) && ok;
        } else {
            // QFile::copy does not overwrite an existing file.
            QFile::remove(target);
            ok = QFile::copy(path, target) && ok;
        }
    }
    return ok;
}
} // namespace

void SeedPictureFolder(const QString &exePath)
{
    // exePath must end with a separator, since "res" is appended directly.
    const QString res = exePath + QStringLiteral("res");
    if (QFileInfo::exists(res))
        return;
    if (!QDir().mkpath(res))
        return;
    const QString update = exePath + QStringLiteral("update");
    const QString updateRes = update + QStringLiteral("/res");
    if (!QFileInfo(updateRes).isDir())
        return;
    if (copyTree(updateRes, res))
        QDir(update).removeRecursively();
}
