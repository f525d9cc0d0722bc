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

// Parses the options, prints help, opens the catalogue, then runs body with the positional
// arguments. body returns the exit code; an RlError it throws is printed.
int runWith(const QString &name, const QStringList &args, int positionals, const QString &usage,
            const std::function<int(CliCatalogue &, const QStringList &)> &body)
{
    CliArgs opts(CliCatalogue::OptionNames());
    if (!opts.parse(args))
        return cliUsageError(name, opts.error());
    if (opts.helpRequested()) {
        cliOut(usage + QStringLiteral("\n\nOptions:\n") + CliCatalogue::OptionsHelp() +
               QStringLiteral("\n\n") + ExitCodesHelp());
        return CliExit::Done;
    }
    if (opts.positional().size() != positionals)
        return cliUsageError(name, QStringLiteral("需要%1个参数").arg(positionals));
    int code = 0;
    auto cat = CliCatalogue::Open(opts, code);
    if (!cat)
        return code;
    try {
        return body(*cat, opts.positional());
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
}

int RunInfo(const QStringList &args)
{
    return runWith(QStringLiteral("info"), args, 0,
                   QStringLiteral("Usage: rainledger-cli info [OPTIONS]\n"
                                  "Prints the catalogue's version, its number of formulas and its date."),
                   [](CliCatalogue &c, const QStringList &) {
                       cliOut(QStringLiteral("version: ") + QLatin1String(ProgramVersion));
                       cliOut(QStringLiteral("formulas: ") + c.db.FormulaCount());
                       cliOut(QStringLiteral("updated: ") + c.db.DataUpdateDate());
                       return CliExit::Done;
                   });
}

int RunProvinces(const QStringList &args)
{
    return runWith(QStringLiteral("provinces"), args, 0,
                   QStringLiteral("Usage: rainledger-cli provinces [OPTIONS]\n"
                                  "Prints the provinces, one a line, in the window's order."),
                   [](CliCatalogue &c, const QStringList &) {
                       for (const QString &p : ListProvinces(c.db, c.userFile.Lines()))
                           cliOut(p);
                       return CliExit::Done;
                   });
}

int RunCities(const QStringList &args)
{
    return runWith(QStringLiteral("cities"), args, 1,
                   QStringLiteral("Usage: rainledger-cli cities PROVINCE [OPTIONS]\n"
                                  "Prints the cities of a province, one a line, in the window's order."),
                   [](CliCatalogue &c, const QStringList &pos) {
                       c.RequireProvince(pos[0]);
                       for (const QString &city : SelectProvince(c.db, c.userFile.Lines(), pos[0]))
                           cliOut(city);
                       return CliExit::Done;
                   });
}

int RunFormulas(const QStringList &args)
{
    return runWith(
        QStringLiteral("formulas"), args, 2,
        QStringLiteral("Usage: rainledger-cli formulas PROVINCE CITY [OPTIONS]\n"
                       "Prints the formulas of a city as the formula selector lists them: for each one the\n"
                       "selector text, the formula, and its area, source and conditions when it has them.\n"
                       "A city whose formula is chosen from P and t starts with the line 'auto: N' (its\n"
                       "calculation type)."),
        [](CliCatalogue &c, const QStringList &pos) {
            c.RequireCity(pos[0], pos[1]);
            const CitySelection s = SelectCity(c.db, c.userFile.Lines(), pos[0], pos[1]);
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
        });
}

int RunPipes(const QStringList &args)
{
    return runWith(
        QStringLiteral("pipes"), args, 0,
        QStringLiteral("Usage: rainledger-cli pipes [OPTIONS]\n"
                       "Prints the pipe materials in the selector's order, each with its nominal\n"
                       "diameters (with their prefix) and its roughness n."),
        [](CliCatalogue &c, const QStringList &) {
            for (const PipeRow &p : c.db.Pipes()) {
                QStringList sizes;
                for (const QString &d : p.Diamter.split(QLatin1Char('|')))
                    sizes << p.Prefix + d;
                cliOut(QStringLiteral("%1: %2 (n=%3)")
                           .arg(p.PipeName, sizes.join(QLatin1Char(' ')), FormatGeneral(p.CrudeRadio)));
            }
            return CliExit::Done;
        });
}

const CliRegistrar regInfo{
    {QStringLiteral("info"), QStringLiteral("catalogue version, formula count and date"), RunInfo}};
const CliRegistrar regProvinces{
    {QStringLiteral("provinces"), QStringLiteral("list the provinces"), RunProvinces}};
const CliRegistrar regCities{
    {QStringLiteral("cities"), QStringLiteral("list the cities of a province"), RunCities}};
const CliRegistrar regFormulas{
    {QStringLiteral("formulas"), QStringLiteral("list the formulas of a city"), RunFormulas}};
const CliRegistrar regPipes{
    {QStringLiteral("pipes"), QStringLiteral("list the pipe materials and diameters"), RunPipes}};

} // namespace
