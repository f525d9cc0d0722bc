#include "common/TempFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

std::mutex g_mutex;
// Callers must hold g_mutex while they use the returned set.
QSet<QString> &registered()
{
    static QSet<QString> paths;
    return paths;
}

bool processRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    // Ten digits can exceed pid_t: with 32 bits, 4294967297 would narrow to 1 and ask about the
    // wrong process. Zero and negative values would address process groups in kill.
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    // Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but
    // belongs to someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true; // without a way to ask, nothing counts as stale
#endif
}

bool removePath(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink())
        return QDir(path).removeRecursively(); // removes links, never follows them
    return QFile::remove(path);
}

#ifdef Q_OS_LINUX
// Whether any process this user may look at has a file of the given identity open.
bool openedByAnyProcess(dev_t dev, ino_t ino)
{
    QDirIterator procs(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (procs.hasNext()) {
        const QString pid = procs.next();
        if (!procs.fileName().front().isDigit())
            continue;
        QDirIterator fds(pid + QStringLiteral("/fd"), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        while (fds.hasNext()) {
            struct stat st;
            if (::stat(QFile::encodeName(fds.next()).constData(), &st) == 0 && st.st_dev == dev &&
                st.st_ino == ino)
                return true;
        }
    }
    return false;
}
#endif

// Whether the writer of a save file is gone: nobody has it open (where the system tells), or it
// has not been written to for a minute (a save takes milliseconds).
bool writerGone(const QFileInfo &fi)
{
#ifdef Q_OS_LINUX
    struct stat st;
    if (::lstat(QFile::encodeName(fi.absoluteFilePath()).constData(), &st) != 0)
        return false;
    return !openedByAnyProcess(st.st_dev, st.st_ino);
#else
    return fi.lastModified().secsTo(QDateTime::currentDateTime()) > 60;
#endif
}

} // namespace

QString TempFolder()
{
    // QDir::tempPath() is empty when TMPDIR names a folder that does not exist: a path built on
    // it would be relative, in the current folder.
    const QString named = QDir::tempPath();
    if (!named.isEmpty() && QFileInfo(named).isDir())
        return named;
#ifdef Q_OS_UNIX
    return QStringLiteral("/tmp");
#else
    return QDir::rootPath(); // never the current folder
#endif
}

QString TempFileTemplate()
{
    return QDir(TempFolder())
        .filePath(QStringLiteral("tmpRL%1_XXXXXX").arg(QCoreApplication::applicationPid()));
}

bool IsOwnTempName(const QString &name, qint64 *pid)
{
    static const QRegularExpression re(
        QStringLiteral("^tmpRL([0-9]{1,10})_[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{1,8})?$"));
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return false;
    if (pid)
        *pid = m.captured(1).toLongLong();
    return true;
}

int RemoveStaleTempFiles(const QString &folder)
{
    const QDir dir(folder.isEmpty() ? TempFolder() : folder);
    int removed = 0;
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("tmpRL*")},
                          QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        qint64 pid = 0;
        if (!IsOwnTempName(fi.fileName(), &pid) || processRuns(pid))
            continue;
#ifdef Q_OS_UNIX
        if (fi.ownerId() != ::geteuid())
            continue; // another user's: not ours to judge
#endif
        if (removePath(fi.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

int RemoveStaleSaveFiles(const QString &path)
{
    const QFileInfo target(path);
    const QRegularExpression re(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    int removed = 0;
    const QFileInfoList entries = target.absoluteDir().entryInfoList(
        {target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &fi : entries) {
        if (fi.isSymLink() || !re.match(fi.fileName()).hasMatch())
            continue;
#ifdef Q_OS_UNIX
        if (fi.ownerId() != ::geteuid())
            continue;
#endif
        if (writerGone(fi) && QFile::remove(fi.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

void RegisterTempPath(const QString &path)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    registered().insert(path);
}

void UnregisterTempPath(const QString &path)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    registered().remove(path);
}

void RemoveRegisteredTempFiles()
{
    QSet<QString> paths;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        // Taking the whole set at once keeps slow deletions outside the lock, and a second call
        // finds nothing left to remove.
        paths.swap(registered());
    }
    for (const QString &p : paths)
        removePath(p);
}
