#pragma once
// Zip archives as folders on disk (libzip, deflate). Reading refuses any entry whose path would
// leave the folder (absolute paths, drive letters, backslashes, ".." segments) and symbolic links.
#include <QByteArray>
#include <QString>
#include <QStringList>

// True when an entry name is a safe relative path ("xl/styles.xml"); folder entries end in "/".
bool IsSafeZipEntryName(const QString &name);

// The entry names of an archive (folder entries end in "/"). Throws RlError when the archive is
// damaged or any entry is unsafe.
QStringList ZipEntryNames(const QByteArray &archive);

// The contents of one entry. Throws RlError when it is missing, larger than maxSize, or any entry
// of the archive is unsafe.
QByteArray ReadZipEntry(const QByteArray &archive, const QString &name, qint64 maxSize = 16 << 20);

// The sum of the sizes the entries declare. Throws RlError as ZipEntryNames does.
qint64 ZipUnpackedSize(const QByteArray &archive);

// Unpacks every entry of the archive into folder, keeping the paths. Throws RlError (nothing
// outside folder is ever written) when the archive is damaged or an entry name is unsafe, or
// when maxTotal >= 0 and the entries declare, or turn out to hold, more bytes than that.
void UnpackZip(const QByteArray &archive, const QString &folder, qint64 maxTotal = -1);

// Packs every file below folder into an archive held in memory: paths relative to the folder
// with forward slashes, sorted, deflate-compressed, no folder entries. Throws RlError.
QByteArray PackFolder(const QString &folder);
