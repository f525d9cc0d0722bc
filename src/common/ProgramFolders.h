#pragma once
// Where the program's files live.
//
// A portable copy (the program's folder is writable and holds no installed layout) keeps
// everything beside the program, the user formula file and the "update" work folder included.
// An installed copy (the program sits in <prefix>/bin with <prefix>/share/rainledger beside it,
// or its folder is not writable) keeps the files the user changes in the user's data folder
// (QStandardPaths::AppDataLocation of the desktop program, ~/.local/share/aqualune/RainLedger)
// and reads the manual and the area pictures from the installed data folder.
#include <QString>
#include <QStringList>

// The folder of the running program, ending in '/'.
QString ProgramFolder();

// <prefix>/share/rainledger/ for a program in <prefix>/bin, ending in '/'; empty when that folder
// does not exist (a portable copy, a build tree).
QString InstalledDataFolder(const QString &programFolder = ProgramFolder());

// Whether the program in programFolder is an installed copy (see above).
bool IsInstalledCopy(const QString &programFolder = ProgramFolder());

// The user's data folder of the program, ending in '/' (not created here).
QString UserDataLocation();

// `ExePath`: the folder for the files the user changes — the program's folder for a portable
// copy, UserDataLocation() (created when missing) for an installed one. Ends in '/'.
QString UserFilesFolder(const QString &programFolder = ProgramFolder());

// <prefix>/share/doc/rainledger/ (the manual of an installed copy) for a program in <prefix>/bin,
// ending in '/'; empty when that folder does not exist.
QString InstalledDocFolder(const QString &programFolder = ProgramFolder());

// Folders searched for the files the program carries (manual, "res" pictures), in order: the
// user files folder exePath, then the installed data folder of the program in programFolder when
// there is one. Each ends in '/'.
QStringList ProgramDataFolders(const QString &exePath, const QString &programFolder = ProgramFolder());

// Folders searched for the manual: those of ProgramDataFolders, then the installed
// documentation folder when there is one.
QStringList ManualFolders(const QString &exePath, const QString &programFolder = ProgramFolder());

// The user manual: the first file named "软件说明书*.pdf" (by name) of the first folder holding
// one (that folder only, not below it); empty when there is none.
QString FindManual(const QStringList &folders);
