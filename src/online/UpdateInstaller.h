#pragma once
// Installing a verified update package in the program folder: unpack it into "update/", remove
// the files of the running installation, copy the package's files into place and start the new
// program file. File lists name paths relative to the program folder with "\" between folders.
#include "online/UpdateManifest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct UpdatePlace {
    QString programFolder;  // ends with "/"
    QString runningProgram; // full path of the running program file
    QString updateFolder() const { return programFolder + QStringLiteral("update/"); }
    QString packagePath() const { return updateFolder() + QStringLiteral("update.zip"); }
};

// The non-blank lines of a file list (GBK unless a byte-order mark says otherwise).
QStringList ReadFileList(const QByteArray &bytes);

// The list of the running installation, carried inside the program (resource UPDATEINI).
QStringList CarriedFileList();

// A list line as a path below the program folder ("res\北京.jpg" -> "res/北京.jpg"). Throws RlError
// when the line would name a place outside the folder (absolute, drive letter, "..").
QString FileListPath(const QString &line);

// True when a list line names a program file of this platform (".exe" on Windows; elsewhere
// "rainledger" or "rainledger-" followed by a version).
bool IsProgramFileLine(const QString &line);

// Checks a package before anything of it is written: every entry path safe, no symbolic link,
// at most maxUnpacked bytes once unpacked, an "update.ini" at the top level that is not empty,
// names only places inside the program folder, and lists only files the package holds. Returns
// the list's lines. Throws RlError.
QStringList CheckUpdatePackage(const QByteArray &package, qint64 maxUnpacked = MaxUpdateUnpackedSize);

// Unpacks a checked package into place.updateFolder() (stopping past maxUnpacked bytes) and
// deletes the package file. Throws RlError.
void UnpackUpdatePackage(const UpdatePlace &place, const QByteArray &package,
                         qint64 maxUnpacked = MaxUpdateUnpackedSize);

// Deletes the files of the carried list from the program folder and the folders they emptied.
// The running program file is kept: it goes once the new one has started. Errors of single lines
// are ignored.
void RemoveOldInstallation(const UpdatePlace &place, const QStringList &carried);

// Copies every listed file from "update/" into the program folder (replacing), deleting the
// source; starts each program file as soon as it is in place. Errors of single lines are ignored.
// Returns the full paths of the program files started.
QStringList InstallNewFiles(const UpdatePlace &place, const QStringList &lines,
                            const std::function<bool(const QString &program)> &startProgram);

// Removes "update/" when it is empty.
void RemoveUpdateFolder(const UpdatePlace &place);

// Starts a program file detached, from its folder.
bool StartProgramDetached(const QString &program);

// The clean-up batch file of a Windows installation: deletes the old program file once the ended
// process releases it, then itself. Five lines, CR LF.
QByteArray UpdateBatText(const QString &programFile);

// Writes "update.bat" in the program folder (ANSI code page) and starts it hidden. Throws RlError.
void WriteUpdateBat(const UpdatePlace &place);

// Deletes the old program file once a new program file has started under another name
// (a running program file can be removed on this system). Returns false when it stays.
bool RemoveOldProgramFile(const UpdatePlace &place, const QStringList &started);
