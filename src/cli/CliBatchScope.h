#pragma once
// One process, many commands: while a CliBatchScope lives, the commands a batch calls run on the
// batch's catalogue and engine (opened once, the engine's lookups kept from line to line), and
// what they print goes into the scope's buffers instead of stdout and stderr.
#include "common/JsonText.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class CliArgs;
class CliCatalogue;
class StormCalcEngine;

class CliBatchScope
{
  public:
    CliBatchScope(CliCatalogue &catalogue, StormCalcEngine &engine);
    ~CliBatchScope();
    CliBatchScope(const CliBatchScope &) = delete;
    CliBatchScope &operator=(const CliBatchScope &) = delete;

    static CliBatchScope *Current(); // nullptr outside a batch

    CliCatalogue &catalogue;
    StormCalcEngine &engine;
    QString out, err; // what the command printed; the caller empties them between commands
    QJsonObject json; // the command's --json object, handed over as it is (cliJson)
    std::optional<JsonObjectText> jsonText; // or as text already (cliJsonText)
};

// Prints a --json object given as text: in a batch it is handed over as it is; otherwise it is
// printed as cliJson prints it.
void cliJsonText(const JsonObjectText &object, bool indented);

// The catalogue and the engine a calculation command works with: the running batch's, or its
// own, opened from the command's --catalogue and --user-file.
class CliEngineSource
{
  public:
    CliEngineSource();
    ~CliEngineSource();
    // False after printing the failure; exitCode then holds CliCatalogue::Open's code.
    bool open(const CliArgs &args, int &exitCode);
    CliCatalogue *catalogue() const { return m_catalogue; }
    StormCalcEngine &engine() const { return *m_engine; }

  private:
    std::unique_ptr<CliCatalogue> m_ownCatalogue;
    std::unique_ptr<StormCalcEngine> m_ownEngine;
    CliCatalogue *m_catalogue = nullptr;
    StormCalcEngine *m_engine = nullptr;
};
