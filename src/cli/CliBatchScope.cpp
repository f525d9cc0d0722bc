/*
 * Lets the same command code run alone or inside a batch. A file-wide pointer names the live
 * scope: the constructor sets it, the destructor clears it, so scopes must not overlap. open() and
 * cliJsonText() test it to choose between the batch's objects and their own.
 */
#include "CliBatchScope.h"

#include "CliCatalogue.h"
#include "CliCommand.h"
#include "calc/StormCalcEngine.h"

namespace
{
CliBatchScope *g_current = nullptr;
}

CliBatchScope::CliBatchScope(CliCatalogue &c, StormCalcEngine &e) : catalogue(c), engine(e)
{
    g_current = this;
}

CliBatchScope::~CliBatchScope()
{
    g_current = nullptr;
}

CliBatchScope *CliBatchScope::Current()
{
    return g_current;
}

CliEngineSource::CliEngineSource() = default;
CliEngineSource::~CliEngineSource() = default;

bool CliEngineSource::open(const CliArgs &args, int &exitCode)
{
    if (CliBatchScope *batch = CliBatchScope::Current()) {
        m_catalogue = &batch->catalogue;
        m_engine = &batch->engine;
        return true;
    }
    // On failure m_engine stays null, so engine() may be dereferenced only after open() has
    // returned true.
    m_ownCatalogue = CliCatalogue::Open(args, exitCode);
    if (!m_ownCatalogue)
        return false;
    m_ownEngine = std::make_unique<StormCalcEngine>();
    m_ownEngine->AttachCatalogue(&m_ownCatalogue->db);
    m_ownEngine->UserFile() = m_ownCatalogue->userFile; // its lines, and its name for messages
    m_catalogue = m_ownCatalogue.get();
    m_engine = m_ownEngine.get();
    return true;
}

void cliJsonText(const JsonObjectText &object, bool indented)
{
    if (CliBatchScope *batch = CliBatchScope::Current())
        batch->jsonText = object;
    else
        cliJson(object.toObject(), indented);
}
