#pragma once
// Temporary files and folders of this program (the catalogue copy, the workbook's scratch
// folder) carry the id of the process that made them: "tmpRL<pid>_XXXXXX" in the temporary
// folder. A start removes those whose process no longer runs (killed, or the machine lost
// power), so nothing piles up. While they exist they are registered, so that a termination
// signal can remove them before the process ends.
#include <QString>

// The temporary folder: TMPDIR's when it names a folder, else the system's (/tmp).
QString TempFolder();

// A template for QTemporaryFile / QTemporaryDir: <temporary folder>/tmpRL<pid>_XXXXXX.
QString TempFileTemplate();

// True when name (a file name, no folder) is one of ours, also with a suffix (".csv"); *pid
// receives the process id.
bool IsOwnTempName(const QString &name, qint64 *pid = nullptr);

// Removes, from folder (default: the temporary folder), every file or folder named by
// TempFileTemplate() whose process no longer runs and that belongs to this user. Returns how
// many entries were removed.
int RemoveStaleTempFiles(const QString &folder = QString());

// Removes what a writer killed while saving path left beside it: files named "<name>.XXXXXX" (the
// atomic save's temporary name) of this user that no running process has open. Returns how many
// were removed.
int RemoveStaleSaveFiles(const QString &path);

// Paths removed by RemoveRegisteredTempFiles() (thread-safe).
void RegisterTempPath(const QString &path);
void UnregisterTempPath(const QString &path);
// Removes every registered file or folder (called when a signal ends the program).
void RemoveRegisteredTempFiles();
