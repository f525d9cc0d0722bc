/*
 * Prepares files on disk: fills a new picture folder from an update folder, and makes a temporary
 * working copy of a catalogue. Folder seeding gives up silently, whereas the catalogue copy
 * reports failure by throwing RlError.
 */
#include "app/StartupFolders.h"

#include "common/Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
bool copyTree(const QString &from, const QString &to)
{
    bool ok = QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir src(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + src.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // The call stands before "&& ok" so that an earlier failure does not stop the
            // remaining entries from being copied.
            ok = QDir().mkpath(target) && ok;
        } else {
            // QFile::copy refuses to overwrite, so an existing target goes first.
            QFile::remove(target);
            ok = QFile::copy(path, target) && ok;
        }
    }
    return ok;
}
} // namespace

void SeedPictureFolder(const QString &exePath)
{
    // The path is joined without a separator, so exePath must end with one.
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

QString CopyCatalogueToTemp(const QString &source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw RlError(QStringLiteral("无法读取公式库 %1：%2").arg(QDir::toNativeSeparators(source), in.errorString()));
    const QByteArray bytes = in.readAll();
    QTemporaryFile out(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    // The file must outlive this object; removing it later falls to the caller.
    out.setAutoRemove(false);
    if (!out.open() || out.write(bytes) != bytes.size() || !out.flush()) {
        // Read the reason before remove, which can change the error state.
        const QString why = out.errorString();
        out.remove();
        throw RlError(QStringLiteral("无法写入临时公式库：%1").arg(why));
    }
    return out.fileName();
}
