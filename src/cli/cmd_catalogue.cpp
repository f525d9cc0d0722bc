// rainledger-cli info, provinces, cities, formulas, pipes: browsing the catalogue as the window
// shows it, the user formula file applied.
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliHelp.h"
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
    // Converted with fromLatin1 both here and at registration, while summary and usage go through
    // fromUtf8; a name therefore has to stay within Latin-1.
    const char *name;
    const char *summary;
    // runBrowse insists on exactly this many arguments, so a body may index pos up to positionals
    // - 1 without testing its size: formulas asks for 2 and reads pos[0] and pos[1].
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
    const auto help = [&command] {
        return HelpText(QString::fromUtf8(command.usage)) + QStringLiteral("\n\n选项：\n") +
               CliCatalogue::OptionsHelp() + QStringLiteral("\n") + ExitCodesHelp();
    };
    const CliPositionals positionals =
        CliPositionals::exactly(command.positionals, QStringLiteral("需要%1个参数").arg(command.positionals));
    // A value here is the exit code of a run that is already over; without one the command goes on
    // to open the catalogue.
    if (const std::optional<int> end = opts.start(args, name, help, positionals))
        return *end;
    int code = 0;
    // When nothing is opened, code carries the exit code to hand back.
    auto cat = CliCatalogue::Open(opts, code);
    if (!cat)
        return code;
    // RlError alone is caught, so a body can leave its refusals to this handler; an exception of
    // another type would pass on to the caller.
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
    // No result is tested, so a refused province can reach runBrowse only as an exception.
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
    // An automatic city gets its calc_type on a line of its own first; the formulas in its list
    // still follow.
    if (s.isAuto)
        cliOut(QStringLiteral("auto: %1").arg(s.calc_type));
    for (size_t i = 0; i < s.FormulaList.size(); ++i) {
        const TFormulaObject &f = *s.FormulaList[i].record;
        // Separates the formulas without a leading blank line: three formulas give two.
        if (i)
            cliOut(QString());
        // selectorItems runs parallel to FormulaList, so one index serves both; the cast turns
        // size_t into Qt's signed index type.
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
        // Diamter holds the sizes joined by "|": with a Prefix of "DN", "300|400" prints as "DN300
        // DN400". An empty Diamter still yields one entry, the bare prefix, because split returns
        // one empty string.
        for (const QString &d : p.Diamter.split(QLatin1Char('|')))
            sizes << p.Prefix + d;
        cliOut(QStringLiteral("%1: %2 (n=%3)")
                   .arg(p.PipeName, sizes.join(QLatin1Char(' ')), FormatGeneral(p.CrudeRadio)));
    }
    return CliExit::Done;
}

// The registered callbacks refer to these entries for as long as the commands can be run, so the
// table needs static storage.
const BrowseCommand kCommands[] = {
    {"info", "数据库的版本、公式数量和日期", 0,
     "用法：rainledger-cli info [选项]\n"
     "打印数据库的版本、公式数量和日期。",
     info},
    {"provinces", "列出省份", 0,
     "用法：rainledger-cli provinces [选项]\n"
     "按窗口中的顺序打印省份，每行一个。",
     provinces},
    {"cities", "列出省份的城市", 1,
     "用法：rainledger-cli cities 省份 [选项]\n"
     "按窗口中的顺序打印省份的城市，每行一个。",
     cities},
    {"formulas", "列出城市的公式", 2,
     "用法：rainledger-cli formulas 省份 城市 [选项]\n"
     "像公式选择框那样列出城市的公式：每个公式的选择框文字、公式，有适用区域、来源和条件时也一并列出。"
     "按 P 和 t 选择公式的城市以一行“auto: N”（其计算类型）开头。",
     formulas},
    {"pipes", "列出管道材质及其管径", 0,
     "用法：rainledger-cli pipes [选项]\n"
     "按选择框中的顺序打印管道材质，每种附其公称直径（带前缀）和粗糙系数 n。",
     pipes},
};

// The initialiser does the registering as a side effect; the bool exists just to have something to
// initialise.
[[maybe_unused]] const bool registered = [] {
    // c has to be a reference to the table entry. The callback captures it by reference and runs
    // long after the loop, when a copy made for one pass would be gone.
    for (const BrowseCommand &c : kCommands)
        CliRegistrar({QString::fromLatin1(c.name), QString::fromUtf8(c.summary),
                      [&c](const QStringList &args) { return runBrowse(c, args); }});
    return true;
}();

} // namespace
