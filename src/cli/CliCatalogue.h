#pragma once
// Opening the catalogue and the user formula file for a command from its options:
//   --user-file PATH   the user formula file (default: the one beside the program)
//   --catalogue FILE   a catalogue encrypted with the build's key instead of the built-in one
// A command adds OptionNames() to the value options of its CliArgs, parses, then calls Open().
// Failures are printed (stderr) with the catalogue's messages; the caller returns exitCode.
#include "catalogue/FormulaCatalogue.h"
#include "catalogue/UserFormulaFile.h"
#include <QStringList>
#include <memory>

class CliArgs;

class CliCatalogue
{
  public:
    ~CliCatalogue(); // closes the catalogue and deletes its temporary copy

    static QStringList OptionNames(); // {"user-file", "catalogue"}
    // Help lines of the two options, for a command's --help.
    static QString OptionsHelp();

    // Opens the catalogue (a temporary copy of the built-in one, or of --catalogue FILE) and
    // loads the user file. Returns nullptr after printing the failure; exitCode is then 3 for a
    // missing or unreadable catalogue, 4 for a catalogue of another version and 5 for a user
    // file that cannot be read.
    static std::unique_ptr<CliCatalogue> Open(const CliArgs &args, int &exitCode);

    FormulaCatalogue db;
    UserFormulaFile userFile;

  private:
    explicit CliCatalogue(const QString &userFilePath) : userFile(userFilePath) {}
    QString m_tempPath;
};
