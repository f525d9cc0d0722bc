#pragma once
// Zip archives as folders on disk (libzip, deflate). Unpacking refuses any entry whose path would
// leave the folder (absolute paths, drive letters, backslashes, ".." segments).
#include <QByteArray>
#include <QString>

// True when an entry name is a safe relative path ("xl/styles.xml"); folder entries end in "/".
bool IsSafeZipEntryName(const QString &name);

// Unpacks every entry of the archive into folder, keeping the paths. Throws RlError (nothing
// outside folder is ever written) when the archive is damaged or an entry name is unsafe.
void UnpackZip(const QByteArray &archive, const QString &folder);

// Packs every file below folder into an archive held in memory: paths relative to the folder
// with forward slashes, sorted, deflate-compressed, no folder entries. Throws RlError.
QByteArray PackFolder(const QString &folder);
