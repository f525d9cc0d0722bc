#pragma once
// Checks on the files a user names: inputs are read whole only when they are regular files of
// a sane size; outputs are written to a file, never to a folder or through a link to nothing.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFileDevice;

// Sizes above which an input is refused: far beyond any real file of its kind, and small
// enough that reading it never exhausts the memory.
inline constexpr qint64 MaxUserFormulaFileBytes = qint64(16) << 20;
inline constexpr qint64 MaxSegmentFileBytes = qint64(64) << 20; // segment data file and CSV
inline constexpr qint64 MaxCatalogueFileBytes = qint64(64) << 20;

// Reads the whole file. Throws RlError naming it when it is not a regular file (a folder, a
// FIFO, a device), is larger than maxBytes, or cannot be read.
QByteArray ReadInputFile(const QString &path, qint64 maxBytes);

// Throws RlError when an output name is empty or names a folder rather than a file ("", ".",
// "..", a name ending in "/").
void CheckOutputName(const QString &name);

// The file an output name writes to: for a symbolic link its final target (written through,
// as editors do), else the name itself. Throws RlError for a link to nothing or to a folder,
// a loop of links, a folder, or anything else that is not a regular file (a FIFO, a device, a
// socket), or a new name in a folder that does not exist: only a regular file or a new name in
// an existing folder is written.
QString ResolveOutputFile(const QString &path);

// What a name that is not a regular file names, for a message: "文件夹", "命名管道（FIFO）",
// "设备", "套接字" or "特殊文件"; empty for a regular file or a name that does not exist.
QString SpecialFileKind(const QString &path);

// Why a write failed, for a message: "磁盘空间不足" when the volume is full, else the
// device's own error text.
QString WriteErrorText(const QFileDevice &file);
