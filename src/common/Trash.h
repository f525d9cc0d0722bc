#pragma once
// Keeping the earlier version of a file that is about to be replaced: a copy goes to the
// desktop's trash, the file itself stays where it is until the new version is renamed over it.
//
// On freedesktop systems the home trash is $XDG_DATA_HOME/Trash (~/.local/share/Trash), with its
// folders "files" and "info" created (private to the user) when missing; the copy is a hard link
// where the file's volume allows it, else a copy of the bytes. Nothing is ever written into the
// current folder.
#include <QString>

// Puts a copy of the regular file path into the trash. Returns false (the file untouched)
// when no trash can be had; *trashedAt receives where the copy lies.
bool TrashCopy(const QString &path, QString *trashedAt = nullptr);

// The folder of the home trash (it may not exist yet).
QString HomeTrashFolder();
