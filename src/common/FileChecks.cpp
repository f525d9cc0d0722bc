/*
 * Guards the program's file access: what may be read, which names may be written, and how a failed
 * write is explained. Reading and writing both rely on SpecialFileKind, which returns an empty
 * string when nothing speaks against a path. Refusals are thrown as RlError with text for the
 * user, while WriteErrorText only returns its wording.
 */
#include "common/FileChecks.h"

#include "common/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QByteArray ReadInputFile(const QString &path, qint64 maxBytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Checked before opening: a FIFO would block the open.
    if (const QString kind = SpecialFileKind(path); !kind.isEmpty())
        throw RlError(QStringLiteral("“%1”是%2，不是普通文件，无法读取").arg(shown, kind));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RlError(QStringLiteral("无法读取文件“%1”：%2").arg(shown, file.errorString()));
    auto tooBig = [&] {
        return RlError(QStringLiteral("文件“%1”太大（超过 %2 MB），不能读取").arg(shown).arg(maxBytes >> 20));
    };
    // Refuses a large file before any of it is read. The loop below checks again, since the
    // reported size may be too low.
    if (file.size() > maxBytes)
        throw tooBig();
    // Read in pieces up to one byte more than allowed: a file that grows meanwhile is still
    // refused, and a small file costs no buffer of the limit's size.
    QByteArray bytes;
    bytes.reserve(qsizetype(file.size()) + 1);
    char buffer[65536];
    for (;;) {
        // With a limit of 100000 the first read asks for 65536 bytes and the second for at most
        // 34465, so the total stops at 100001 and is refused. The request is never 0, so n == 0
        // can only mean the end of the file.
        const qint64 n = file.read(buffer, qMin<qint64>(sizeof buffer, maxBytes + 1 - bytes.size()));
        if (n < 0)
            throw RlError(QStringLiteral("无法读取文件“%1”：%2").arg(shown, file.errorString()));
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
        if (bytes.size() > maxBytes)
            throw tooBig();
    }
    return bytes;
}

// Refuses names such as "out/", ".." or blanks. Trimming serves the test alone; the caller's name
// is not changed.
void CheckOutputName(const QString &name)
{
    const QString t = name.trimmed();
    const QString last = QFileInfo(t).fileName();
    if (t.isEmpty() || t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\')) || last.isEmpty() ||
        last == QLatin1String(".") || last == QLatin1String(".."))
        throw RlError(QStringLiteral("输出文件名“%1”无效：需要一个文件名").arg(name));
}

// Follows a link to its target, so that replacing the output does not replace the link itself. A
// path that is no link comes back exactly as given.
QString ResolveOutputFile(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFileInfo fi(path);
    int depth = 0;
    while (fi.isSymLink()) {
        // Links that point at each other would otherwise loop forever.
        if (++depth > 40)
            throw RlError(QStringLiteral("输出文件“%1”的链接层数过多").arg(shown));
        fi.setFile(fi.symLinkTarget());
    }
    if (depth > 0 && !fi.exists())
        throw RlError(QStringLiteral("输出文件“%1”是指向不存在文件的链接，未写入").arg(shown));
    if (fi.isDir())
        throw RlError(QStringLiteral("“%1”是文件夹，不能作为输出文件").arg(shown));
    // Replacing a FIFO or a device node by a regular file would break what uses it.
    const QString kind = SpecialFileKind(fi.filePath());
    if (!kind.isEmpty())
        throw RlError(QStringLiteral("“%1”是%2，不是普通文件，不能作为输出文件").arg(shown, kind));
    // A new name is written only into a folder that is there.
    if (!fi.exists() && !QFileInfo(fi.absolutePath()).isDir())
        throw RlError(QStringLiteral("“%1”不是已有的文件夹，无法写入“%2”")
                          .arg(QDir::toNativeSeparators(fi.absolutePath()), shown));
    return depth > 0 ? fi.absoluteFilePath() : path;
}

// Empty means a regular file, but also a path that is missing or cannot be examined, so callers
// must handle those themselves. stat follows links and reports on the target.
QString SpecialFileKind(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    if (S_ISREG(st.st_mode))
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("文件夹");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("命名管道（FIFO）");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("设备");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("套接字");
    return QStringLiteral("特殊文件");
#else
    const QFileInfo fi(path);
    if (!fi.exists() || fi.isFile())
        return QString();
    return fi.isDir() ? QStringLiteral("文件夹") : QStringLiteral("特殊文件");
#endif
}

QString WriteErrorText(const QFileDevice &file)
{
    // Saved first, because later calls may overwrite errno. Call this right after the failed
    // write.
    const int err = errno;
    const QString text = file.errorString();
    // The text is compared as well, in case errno no longer holds the write's error.
    bool full = err == ENOSPC || text == QString::fromLocal8Bit(std::strerror(ENOSPC));
#ifdef EDQUOT
    // A used-up quota is reported as a full disk, on systems that define it.
    full = full || err == EDQUOT || text == QString::fromLocal8Bit(std::strerror(EDQUOT));
#endif
    if (full)
        return QStringLiteral("磁盘空间不足");
    return text;
}
