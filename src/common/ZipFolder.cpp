/*
 * Lists, reads, sizes and unpacks zip archives held in memory, and packs a folder into one,
 * through libzip. The reading functions share one path: openArchive turns the bytes into a handle,
 * then checkedNames walks the entries and refuses the archive at the first bad one, before any
 * content is extracted. A name's position in that list is also its libzip entry index, which the
 * later calls rely on. Packing runs from sorted file names to a memory buffer that is read back
 * once the archive is closed. Failures are thrown as RlError.
 */
#include "common/ZipFolder.h"

#include "common/Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <zip.h>

#include <limits>
#include <memory>

bool IsSafeZipEntryName(const QString &name)
{
    // The backslash is refused because Windows takes it as a separator, which the split on "/"
    // below would not see; the colon covers drive forms such as "C:x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // split keeps empty parts: "xl/" becomes "xl" and "", and passes because the empty part sits
    // at the last index, 1.
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString &part = parts.at(k);
        // Whole segments are compared, so a name such as "a..b" passes while "a/../b" does not.
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
        if (part.isEmpty() && k != parts.size() - 1) // "a//b"; a trailing "/" marks a folder
            return false;
    }
    return true;
}

namespace
{
// Discarding drops the handle without writing anything, which suits archives opened for reading.
// PackFolder handles its archive by hand because it has to call zip_close.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

QString zipMessage(const zip_error_t *error)
{
    // The cast is needed because libzip keeps the text it builds inside the error object, which
    // also owns it; the QString is a copy that outlives zip_error_fini.
    return QString::fromLocal8Bit(zip_error_strerror(const_cast<zip_error_t *>(error)));
}
} // namespace

namespace
{
ZipPtr openArchive(const QByteArray &archive)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source points into archive without copying it (the 0 leaves ownership with the caller),
    // so the byte array must stay alive and unchanged for as long as the returned handle.
    zip_source_t *src =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!src) {
        const QString m = zipMessage(&error);
        zip_error_fini(&error);
        throw RlError(QStringLiteral("无法读取压缩包：%1").arg(m));
    }
    // On success the handle takes over src and releases it when discarded. On failure src still
    // belongs to this function, hence the explicit free below.
    ZipPtr za(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!za) {
        zip_source_free(src);
        const QString m = zipMessage(&error);
        zip_error_fini(&error);
        throw RlError(QStringLiteral("无法读取压缩包：%1").arg(m));
    }
    zip_error_fini(&error);
    return za;
}

// Every entry name, checked: an unsafe path or a symbolic link refuses the whole archive.
QStringList checkedNames(zip_t *za)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A name libzip cannot give becomes an empty string, which the check below refuses.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!IsSafeZipEntryName(name))
            throw RlError(QStringLiteral("压缩包中的路径不安全：%1").arg(name));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // Unix archives keep the file mode in the upper 16 bits. Masking with 0170000 leaves the
        // file type: mode 0120777 gives 0120000, a symbolic link, while 0100644 gives 0100000, a
        // regular file.
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000)
            throw RlError(QStringLiteral("压缩包中含有符号链接：%1").arg(name));
        names.append(name);
    }
    return names;
}
} // namespace

QStringList ZipEntryNames(const QByteArray &archive)
{
    ZipPtr za = openArchive(archive);
    return checkedNames(za.get());
}

QByteArray ReadZipEntry(const QByteArray &archive, const QString &name, qint64 maxSize)
{
    ZipPtr za = openArchive(archive);
    const QStringList names = checkedNames(za.get());
    // The list holds one name per entry in archive order, so this is the libzip index too; of
    // duplicate names the first is read.
    const qsizetype index = names.indexOf(name);
    if (index < 0)
        throw RlError(QStringLiteral("压缩包中没有文件：%1").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw RlError(QStringLiteral("无法解压：%1").arg(name));
    // Compared before the buffer is allocated, so an oversized declaration costs no memory. The
    // default limit is 16777216 bytes, and an entry of exactly that size passes.
    if (st.size > zip_uint64_t(maxSize))
        throw RlError(QStringLiteral("压缩包中的文件过大：%1").arg(name));
    std::unique_ptr<zip_file_t, ZipFileCloser> zf(zip_fopen_index(za.get(), zip_uint64_t(index), 0));
    if (!zf)
        throw RlError(QStringLiteral("无法解压：%1").arg(name));
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    if (zip_fread(zf.get(), data.data(), st.size) != zip_int64_t(st.size))
        throw RlError(QStringLiteral("无法解压：%1").arg(name));
    return data;
}

namespace
{
QString tooLargeText(qint64 maxTotal)
{
    return QStringLiteral("压缩包解压后超过 %1 字节").arg(maxTotal);
}

qint64 declaredSize(zip_t *za, qsizetype count)
{
    qint64 total = 0;
    for (qsizetype i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw RlError(QStringLiteral("无法读取压缩包：第 %1 个文件的大小").arg(i + 1));
        // Compares with the room left instead of adding first, so the sum cannot overflow; a total
        // beyond qint64 is reported as its maximum.
        if (st.size > zip_uint64_t(std::numeric_limits<qint64>::max() - total))
            return std::numeric_limits<qint64>::max();
        total += qint64(st.size);
    }
    return total;
}
} // namespace

qint64 ZipUnpackedSize(const QByteArray &archive)
{
    ZipPtr za = openArchive(archive);
    return declaredSize(za.get(), checkedNames(za.get()).size());
}

void UnpackZip(const QByteArray &archive, const QString &folder, qint64 maxTotal)
{
    ZipPtr za = openArchive(archive);
    const QDir root(folder);
    // Check every name (and the sizes) first, so that an unsafe archive writes nothing at all.
    const QStringList names = checkedNames(za.get());
    const qsizetype count = names.size();
    if (maxTotal >= 0 && declaredSize(za.get(), count) > maxTotal)
        throw RlError(tooLargeText(maxTotal));
    qint64 written = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QString &name = names.at(i);
        const QString target = root.filePath(name);
        if (name.endsWith(QLatin1Char('/'))) {
            if (!root.mkpath(name))
                throw RlError(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(target)));
            continue;
        }
        const QFileInfo info(target);
        // An archive may hold "xl/styles.xml" without an entry for "xl/", so the parent folder is
        // created for each file.
        if (!root.mkpath(info.dir().absolutePath()))
            throw RlError(QStringLiteral("无法创建文件夹：%1")
                              .arg(QDir::toNativeSeparators(info.dir().absolutePath())));
        std::unique_ptr<zip_file_t, ZipFileCloser> zf(zip_fopen_index(za.get(), zip_uint64_t(i), 0));
        if (!zf)
            throw RlError(QStringLiteral("无法解压：%1").arg(name));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw RlError(QStringLiteral("无法写入文件：%1（%2）")
                              .arg(QDir::toNativeSeparators(target), out.errorString()));
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(zf.get(), buffer, sizeof buffer)) > 0) {
            written += n; // the sizes an archive declares are not trusted alone
            // Counted over all entries and tested before the piece is written: with a limit of
            // 100000, pieces of 65536 and 34465 bytes make 100001, and the second is not written.
            if (maxTotal >= 0 && written > maxTotal)
                throw RlError(tooLargeText(maxTotal));
            if (out.write(buffer, n) != n)
                throw RlError(QStringLiteral("无法写入文件：%1（%2）")
                                  .arg(QDir::toNativeSeparators(target), out.errorString()));
        }
        if (n < 0)
            throw RlError(QStringLiteral("无法解压：%1").arg(name));
        // QFile buffers its writes, so a full disk may show only here; closing in the destructor
        // would report nothing to the caller.
        if (!out.flush())
            throw RlError(QStringLiteral("无法写入文件：%1（%2）")
                              .arg(QDir::toNativeSeparators(target), out.errorString()));
    }
}

QByteArray PackFolder(const QString &folder)
{
    const QDir root(folder);
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(root.relativeFilePath(it.next()));
    // The iterator promises no order; sorting gives the entries a stable one.
    names.sort();

    // libzip reads the files at zip_close, a piece at a time: a large sheet is never held whole.
    QList<QByteArray> paths;
    paths.reserve(names.size());
    for (const QString &name : names) {
        // Opened only to prove it readable, so that the error names the file; it closes again at
        // the end of each pass.
        QFile in(root.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            throw RlError(QStringLiteral("无法读取文件：%1（%2）")
                              .arg(QDir::toNativeSeparators(in.fileName()), in.errorString()));
        paths.append(QFile::encodeName(in.fileName()));
    }

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!out) {
        zip_error_fini(&error);
        throw RlError(QStringLiteral("无法创建压缩包"));
    }
    zip_source_keep(out); // read back after zip_close
    zip_t *za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!za) {
        // Two references exist, the one from creation and the one from zip_source_keep, and a
        // failed open takes neither.
        zip_source_free(out);
        zip_source_free(out);
        throw RlError(QStringLiteral("无法创建压缩包"));
    }
    // Always throws, so code after a call to it never runs. It is valid only while za is open, and
    // frees the reference kept for reading back.
    auto abandon = [&](const QString &message) {
        zip_discard(za);
        zip_source_free(out);
        throw RlError(message);
    };
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QByteArray name = names.at(k).toUtf8(); // QDir gives forward slashes on every system
        zip_source_t *src = zip_source_file(za, paths.at(k).constData(), 0, -1);
        // Once added, src belongs to the archive; if adding fails it must be freed here.
        const zip_int64_t index = src ? zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            abandon(QStringLiteral("无法压缩文件：%1").arg(names.at(k)));
        }
        // The fastest deflate level: a 10,000-segment sheet packs in a fraction of the time of
        // the default level for about a third more bytes.
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
            abandon(QStringLiteral("无法压缩文件：%1").arg(names.at(k)));
    }
    // A successful close frees za, leaving only the kept reference to out. A failed one leaves za
    // open, so its error text can still be read before abandon discards it.
    if (zip_close(za) != 0)
        abandon(QStringLiteral("无法创建压缩包：%1").arg(QString::fromLocal8Bit(zip_strerror(za))));

    QByteArray result;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(out, &st) != 0 || zip_source_open(out) != 0) {
        zip_source_free(out);
        throw RlError(QStringLiteral("无法创建压缩包"));
    }
    result.resize(qsizetype(st.size));
    const zip_int64_t read = zip_source_read(out, result.data(), st.size);
    zip_source_close(out);
    zip_source_free(out);
    // Tested after the source is released, so a short read throws without leaking it.
    if (read < 0 || zip_uint64_t(read) != st.size)
        throw RlError(QStringLiteral("无法创建压缩包"));
    return result;
}
