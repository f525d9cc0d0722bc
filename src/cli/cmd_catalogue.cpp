// rainledger-cli info, provinces, cities, formulas, pipes: browsing the catalogue as the window
// shows it, the user formula file applied.
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "ExitCodes.h"
#include "catalogue/CityBrowser.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/FormulaStrings.h"

namespace
{

// One browsing command: its name, its line in the command list, its count of positional
// arguments, its help and what it does once the catalogue is open (the exit code; an RlError it
// throws is printed).
struct BrowseCommand {
    const char *name;
    const char *summary;
    int positionals;
    const char *usage;
    int (*body)(CliCatalogue &, const QStringList &);
};

// Parses the options, prints help, opens the catalogue, then runs the command's body with the
// positional arguments.
int runBrowse(const BrowseCommand &command, const QStringList &args)
{
    const QString name = QString::fromLatin1(command.name);
    CliArgs opts(CliCatalogue::OptionNames());
    if (!opts.parse(args))
        return cliUsageError(name, opts.error());
    if (opts.helpRequested()) {
        cliOut(QString::fromUtf8(command.usage) + QStringLiteral("\n\nOptions:\n") +
               CliCatalogue::OptionsHelp() + QStringLiteral("\n\n") + ExitCodesHelp());
        return CliExit::Done;
    }
    if (opts.positional().size() != command.positionals)
        return cliUsageError(name, QStringLiteral("需要%1个参数").arg(command.positionals));
    int code = 0;
    auto cat = CliCatalogue::Open(opts, code);
    if (!cat)
        return code;
    try {
        return command.body(*cat, opts.positional());
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
}

int info(CliCatalogue &c, const QStringList &)
{
    cliOut(QStringLiteral("version: ") + QLatin1String(ProgramVersion));
    cliOut(QStringLiteral("formulas: ") + c.db.FormulaCount());
    cliOut(QStringLiteral("updated: ") + c.db.DataUpdateDate());
    return CliExit::Done;
}

int provinces(CliCatalogue &c, const QStringList &)
{
    for (const QString &p : ListProvincesInFile(c.db, c.userFile))
        cliOut(p);
    return CliExit::Done;
}

int cities(CliCatalogue &c, const QStringList &pos)
{
    QString province = pos[0];
    c.RequireProvince(province);
    for (const QString &city : SelectProvinceInFile(c.db, c.userFile, province))
        cliOut(city);
    return CliExit::Done;
}

int formulas(CliCatalogue &c, const QStringList &pos)
{
    QString province = pos[0], city = pos[1];
    c.RequireCity(province, city);
    const CitySelection s = SelectCityInFile(c.db, c.userFile, province, city);
    if (s.isAuto)
        cliOut(QStringLiteral("auto: %1").arg(s.calc_type));
    for (size_t i = 0; i < s.FormulaList.size(); ++i) {
        const TFormulaObject &f = *s.FormulaList[i].record;
        if (i)
            cliOut(QString());
        cliOut(s.selectorItems[qsizetype(i)]);
        cliOut(MakeFormulaStrings(f).display);
        if (!f.A_Area.isEmpty())
            cliOut(QStringLiteral("area: ") + f.A_Area);
        if (!f.A_source.isEmpty())
            cliOut(QStringLiteral("source: ") + f.A_source);
        if (!f.A_condition.isEmpty())
            cliOut(QStringLiteral("condition: ") + f.A_condition);
    }
    return CliExit::Done;
}

int pipes(CliCatalogue &c, const QStringList &)
{
    for (const PipeRow &p : c.db.Pipes()) {
        QStringList sizes;
        for (const QString &d : p.Diamter.split(QLatin1Char('|')))
            sizes << p.Prefix + d;
        cliOut(QStringLiteral("%1: %2 (n=%3)")
                   .arg(p.PipeName, sizes.join(QLatin1Char(' ')), FormatGeneral(p.CrudeRadio)));
    }
    return CliExit::Done;
}

const BrowseCommand kCommands[] = {
    {"info", "catalogue version, formula count and date", 0,
     "Usage: rainledger-cli info [OPTIONS]\n"
     "Prints the catalogue's version, its number of formulas and its date.",
     info},
    {"provinces", "list the provinces", 0,
     "Usage: rainledger-cli provinces [OPTIONS]\n"
     "Prints the provinces, one a line, in the window's order.",
     provinces},
    {"cities", "list the cities of a province", 1,
     "Usage: rainledger-cli cities PROVINCE [OPTIONS]\n"
     "Prints the cities of a province, one a line, in the window's order.",
     cities},
    {"formulas", "list the formulas of a city", 2,
     "Usage: rainledger-cli formulas PROVINCE CITY [OPTIONS]\n"
     "Prints the formulas of a city as the formula selector lists them: for each one the\n"
     "selector text, the formula, and its area, source and conditions when it has them.\n"
     "A city whose formula is chosen from P and t starts with the line 'auto: N' (its\n"
     "calculation type).",
     formulas},
    {"pipes", "list the pipe materials and diameters", 0,
     "Usage: rainledger-cli pipes [OPTIONS]\n"
     "Prints the pipe materials in the selector's order, each with its nominal\n"
     "diameters (with their prefix) and its roughness n.",
     pipes},
};

[[maybe_unused]] const bool registered = [] {
    for (const BrowseCommand &c : kCommands)
        CliRegistrar({QString::fromLatin1(c.name), QString::fromUtf8(c.summary),
                      [&c](const QStringList &args) { return runBrowse(c, args); }});
    return true;
}();

} // namespace
