#pragma once
// Opening the catalogue and the user formula file for a command from its options:
//   --user-file PATH   the user formula file (default: the one beside the program)
//   --catalogue FILE   a catalogue encrypted with the build's raw key or password instead of the built-in one
// A command adds OptionNames() to the value options of its CliArgs, parses, then calls Open().
// Failures are printed (stderr) with the catalogue's messages; the caller returns exitCode.
#include "catalogue/FormulaCatalogue.h"
#include "catalogue/UserFormulaFile.h"
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

class CliArgs;
struct CitySelection;

// What a calculation command calculates for: --province, --city, --formula, --material and
// --material-index.
struct CliCalcTarget {
    QString province, city;
    int formulaNo = 1;     // 1-based
    QString material;      // --material, empty when not given
    int materialIndex = 0; // --material-index, 0 when not given
    static QStringList OptionNames();
    // Reads the options; false with a usage message when one is missing or malformed.
    // needPlace false: --province and --city may both be left out (the caller knows the place).
    bool read(const CliArgs &args, QString &usageError, bool needPlace = true);
    // The formula number against the selected city's formulas (an automatic city chooses its
    // own); throws RlError.
    void requireFormula(const CitySelection &selection, int formulaCount) const;
};

class CliCatalogue
{
  public:
    ~CliCatalogue(); // closes the catalogue and deletes its temporary copy

    static QStringList OptionNames(); // {"user-file", "catalogue"}
    // Help lines of the two options, for a command's --help (each line ends in "\n").
    static QString OptionsHelp();

    // Opens the catalogue (a temporary copy of the built-in one, or of --catalogue FILE) and
    // loads the user file. Returns nullptr after printing the failure; exitCode is then
    // CatalogueUnreadable, CatalogueVersion or UserFileUnreadable (ExitCodes.h).
    static std::unique_ptr<CliCatalogue> Open(const CliArgs &args, int &exitCode);

    // The names a command is given, checked as the window lists them (the user formula file
    // applied); each throws RlError with the message for a name that is not there.
    // Throw RlError when the catalogue (with the user file) has no such province or city, naming
    // the nearest names; a name typed with other brackets or blanks is set to the listed one.
    void RequireProvince(QString &province) const;
    void RequireCity(QString &province, QString &city) const;
    // The material named, or the one at the 1-based position.
    QString Material(const QString &name, int position) const;

    FormulaCatalogue db;
    UserFormulaFile userFile;

  private:
    explicit CliCatalogue(const QString &userFilePath) : userFile(userFilePath) {}
    QString m_tempPath;
    // The lists read once: neither the catalogue nor the user file changes while it is open, and
    // a batch asks for them at every request.
    const QStringList &provinces() const;
    const QStringList &cities(const QString &province) const;
    const QStringList &pipes() const;
    mutable std::optional<QStringList> m_provinces, m_pipes;
    mutable QHash<QString, QStringList> m_cities;
};
