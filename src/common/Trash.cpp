#include "common/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString HomeTrashFolder()
{
    QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)

namespace
{

// Creates a folder (and its missing parents) private to the user, as the trash wants it.
bool makePrivateFolder(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isDir())
        return true;
    if (fi.exists())
        return false; // a file of that name
    if (!makePrivateFolder(fi.absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

// The path as the trash info file wants it: absolute, percent-encoded except "/".
QByteArray infoPath(const QString &absolute)
{
    return QUrl::toPercentEncoding(absolute, "/");
}

} // namespace

bool TrashCopy(const QString &path, QString *trashedAt)
{
    const QFileInfo source(path);
    if (!source.isFile())
        return false;
    const QString absolute = source.absoluteFilePath();
    const QString trash = HomeTrashFolder();
    const QString filesDir = trash + QStringLiteral("/files");
    const QString infoDir = trash + QStringLiteral("/info");
    if (!makePrivateFolder(trash) || !makePrivateFolder(filesDir) || !makePrivateFolder(infoDir))
        return false;

    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            n == 1 ? source.fileName() : QStringLiteral("%1.%2%3").arg(base).arg(n).arg(suffix);
        // The info file claims the name (created exclusively), as the trash's readers expect.
        QFile info(infoDir + QLatin1Char('/') + name + QStringLiteral(".trashinfo"));
        if (!info.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (info.exists())
                continue;
            return false;
        }
        const QByteArray text = "[Trash Info]\nPath=" + infoPath(absolute) + "\nDeletionDate=" +
                                QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toLatin1() + "\n";
        const bool infoWritten = info.write(text) == text.size() && info.flush();
        info.close();
        const QString copy = filesDir + QLatin1Char('/') + name;
        if (infoWritten && QFileInfo(copy).exists()) {
            info.remove(); // a trashed file without its info file: leave it, try the next name
            continue;
        }
        // QFile::copy never overwrites, so a failure removes nothing of the trash's.
        const bool copied = infoWritten && (::link(QFile::encodeName(absolute).constData(),
                                                   QFile::encodeName(copy).constData()) == 0 ||
                                            QFile::copy(absolute, copy));
        if (!copied) {
            info.remove();
            return false;
        }
        if (trashedAt)
            *trashedAt = copy;
        return true;
    }
    return false;
}

#else

bool TrashCopy(const QString &path, QString *trashedAt)
{
    // Elsewhere the system's trash takes a copy made beside the file.
    const QFileInfo source(path);
    if (!source.isFile())
        return false;
    const QString copy = source.absolutePath() + QStringLiteral("/~") + source.fileName();
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return false;
    QString where;
    if (!QFile::moveToTrash(copy, &where)) {
        QFile::remove(copy);
        return false;
    }
    if (trashedAt)
        *trashedAt = where;
    return true;
}

#endif
