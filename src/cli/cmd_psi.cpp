// rainledger-cli psi: the composite runoff coefficient from surface kinds and their areas.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "calc/RunoffCoefficient.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace
{

// Averages runoff coefficients over surfaces by area and, on request, raises the result for a
// waterlogging check. takeSurfaces first collects the repeatable --surface values, and CliArgs
// handles the arguments that remain. parseSurface turns each value into a SurfaceRow, readRaise
// settles the optional increase, and CompositePsi works on the finished rows. printResult then
// shows the rows, the mean and the raised value as text or JSON. A fault in the arguments ends the
// command before anything is calculated.
const QString kName = QStringLiteral("psi");

// A template with four places: the table's name, the options, the surface kinds and the exit
// codes. RunPsi fills them in one call, in that order.
const char *const kHelp =
    "用法：rainledger-cli psi --surface 种类:面积[:系数] [--surface …] [选项]\n"
    "按地面种类的面积加权平均求综合径流系数 ψ（%1）。种类为表中的地面种类，或只属于一种地面种类的"
    "一部分名称（如 屋面、绿地）；面积为 m²；未给出系数时取该种类范围的中值，并注明。\n\n"
    "选项：\n"
    "%2\n"
    "地面种类：\n%3\n"
    "%4";

QString OptionsHelp()
{
    return HelpOptionLines({
        {QStringLiteral("--surface 种类:面积[:系数]"),
         QStringLiteral("一种地面及其面积（m²），可给出多次；系数须在该种类的范围之内")},
        {QStringLiteral("--raise-P 年"),
         QStringLiteral("按 %1 为内涝校核提高 ψ：校核重现期 P（20～100 年）").arg(PsiRaiseClause())},
        {QStringLiteral("--raise 百分数"),
         QStringLiteral("提高的百分数，须在该重现期的范围内（默认取范围下限）")},
        {QStringLiteral("--json"), QStringLiteral("打印一个 JSON 对象：psi 和各行")},
    });
}

// Lists the kinds from the same table that the rows are later looked up in, so the help follows
// any change to that table.
QString KindsHelp()
{
    QString text;
    for (const SurfaceKind &k : SurfaceKinds())
        text += QStringLiteral("  %1  %2\n").arg(k.name, k.rangeText());
    return text;
}

// "种类:面积[:系数]"; the kind may itself hold no colon.
QString parseSurface(const QString &text, SurfaceRow &row)
{
    // Both the ASCII and the full-width colon part the fields, so input typed with a Chinese
    // keyboard works too. Empty fields are kept by split and still count as parts.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[:：]")));
    // Two parts are kind and area, three add a coefficient: 屋面:1200 and 屋面:1200:0.9 pass, a bare
    // 屋面 does not.
    if (parts.size() < 2 || parts.size() > 3)
        return QStringLiteral("--surface 应写作 种类:面积[:系数]：%1").arg(text);
    try {
        // The lookup reports a name it cannot settle by throwing. The error is caught here so that
        // the message can quote the whole --surface value, which matters when several were given.
        row.kind = SurfaceKindIndex(parts.at(0));
    } catch (const RlError &e) {
        return QStringLiteral("--surface %1：%2").arg(text, e.message());
    }
    if (!ParseNumber(parts.at(1), &row.area))
        return QStringLiteral("--surface %1：面积“%2”不是数值").arg(text, parts.at(1));
    // Without a third part row.psi stays unset; row.value() then supplies the coefficient to show,
    // and the output marks it as the middle of the range.
    if (parts.size() == 3) {
        double psi = 0;
        if (!ParseNumber(parts.at(2), &psi))
            return QStringLiteral("--surface %1：径流系数“%2”不是数值").arg(text, parts.at(2));
        row.psi = psi;
    }
    // Runs last, on the filled row, since the permitted range of the coefficient depends on the
    // kind.
    const QString error = SurfaceRowError(row);
    return error.isEmpty() ? QString() : QStringLiteral("--surface %1：%2").arg(text, error);
}

// Takes every "--surface VALUE" and "--surface=VALUE" out of args (the option may be repeated).
bool takeSurfaces(QStringList &args, QStringList &surfaces)
{
    // Collects what is not a surface. args is replaced only after the loop, so the reference a
    // stays valid while the loop runs, and a failure leaves args as it was.
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // A bare -- ends the options: it and everything after it are passed on unread, so a later
        // --surface is not taken.
        if (a == QLatin1String("--")) {
            rest << args.mid(i);
            break;
        }
        if (a == QLatin1String("--surface")) {
            if (i + 1 >= args.size())
                return false;
            // The next word is taken as the value whatever it looks like, and ++i keeps it from
            // being read again as an option. In --surface --json the value is --json, which
            // parseSurface later refuses for having one part.
            surfaces << args.at(++i);
        } else if (a.startsWith(QLatin1String("--surface="))) {
            // 10 is the length of --surface= including the equals sign, so --surface=绿地:500 yields
            // 绿地:500.
            surfaces << a.mid(10);
        } else {
            rest << a;
        }
    }
    args = rest;
    return true;
}

// An accepted request to raise psi: the return period, the range that applies to it and the
// percentage chosen within that range.
struct Raise {
    double P = 0, percent = 0;
    PsiRaise range;
    // Affects the wording only: when false, the text notes that the percentage is the lower end of
    // the range.
    bool percentGiven = false;
};

// Returns an error text, or an empty one when all is well. An empty text with raise still unset
// means that no increase was asked for.
QString readRaise(const CliArgs &opts, std::optional<Raise> &raise)
{
    // The permitted percentages depend on the return period, so --raise alone cannot be checked
    // and is refused instead of being ignored.
    if (!opts.has(QStringLiteral("raise-P"))) {
        if (opts.has(QStringLiteral("raise")))
            return QStringLiteral("--raise 需要 --raise-P");
        return {};
    }
    Raise r;
    if (!opts.number(QStringLiteral("raise-P"), &r.P))
        return opts.valueError();
    // No range for this return period means that the rule does not apply to it, which is a usage
    // error and not an increase of zero.
    const std::optional<PsiRaise> range = PsiRaiseFor(r.P);
    if (!range)
        return QStringLiteral("%1提高径流系数的规定适用于重现期20～100年的内涝校核").arg(PsiRaiseClause());
    r.range = *range;
    // Starts at the lower end of the range, and stays there unless --raise puts another value in
    // its place.
    r.percent = range->minPercent;
    if (opts.has(QStringLiteral("raise"))) {
        if (!opts.number(QStringLiteral("raise"), &r.percent))
            return opts.valueError();
        // Both ends of the range are allowed. The default needs no such test, as it is the lower
        // end itself.
        if (r.percent < range->minPercent || r.percent > range->maxPercent)
            return QStringLiteral("--raise 应在%1%～%2%之间（%3，重现期%4年）")
                .arg(FormatGeneral(range->minPercent), FormatGeneral(range->maxPercent), PsiRaiseClause(),
                     FormatGeneral(r.P));
        r.percentGiven = true;
    }
    // Set only after every check has passed, so the caller never sees a half-filled increase
    // beside an error text.
    raise = r;
    return {};
}

QString raiseText(const Raise &r, double psi)
{
    // In %5%%6 the middle percent sign is printed: a given 15 reads 15%, a default is followed by
    // the note. All seven places are filled in one call, so percent signs in the inserted texts
    // are not taken for places.
    return QStringLiteral("按%1，内涝校核重现期%2年宜提高%3%～%4%：取%5%%6，ψ = %7")
        .arg(PsiRaiseClause(), FormatGeneral(r.P), FormatGeneral(r.range.minPercent),
             FormatGeneral(r.range.maxPercent), FormatGeneral(r.percent),
             r.percentGiven ? QString() : QStringLiteral("（范围下限）"),
             FloatToFixedStr(3, RaisedPsi(psi, r.percent)));
}

void printResult(const std::vector<SurfaceRow> &rows, double psi, const std::optional<Raise> &raise,
                 bool json)
{
    double area = 0;
    // The total is summed here for display; psi arrives already calculated.
    for (const SurfaceRow &row : rows)
        area += row.area;
    if (json) {
        QJsonArray list;
        for (const SurfaceRow &row : rows) {
            // row.kind is an index into SurfaceKinds(), set by parseSurface. The cast would turn a
            // negative index into a huge one, so rows must have come through that function.
            const SurfaceKind &k = SurfaceKinds()[size_t(row.kind)];
            list.append(QJsonObject{{QStringLiteral("kind"), k.name},
                                    {QStringLiteral("area_m2"), row.area},
                                    {QStringLiteral("psi"), row.value()},
                                    {QStringLiteral("psi_source"),
                                     row.psi ? QStringLiteral("given") : QStringLiteral("range_middle")},
                                    {QStringLiteral("range"), QJsonArray{k.min, k.max}}});
        }
        QJsonObject o{{QStringLiteral("psi"), psi},
                      {QStringLiteral("area_m2"), area},
                      {QStringLiteral("table"), SurfaceTableName()},
                      {QStringLiteral("rows"), list}};
        // Without --raise-P the key is missing altogether. The psi at the top level stays the
        // unraised mean; the raised one is inside this object.
        if (raise)
            o.insert(QStringLiteral("raise"),
                     QJsonObject{{QStringLiteral("P"), raise->P},
                                 {QStringLiteral("percent"), raise->percent},
                                 {QStringLiteral("min_percent"), raise->range.minPercent},
                                 {QStringLiteral("max_percent"), raise->range.maxPercent},
                                 {QStringLiteral("clause"), PsiRaiseClause()},
                                 {QStringLiteral("psi"), RaisedPsi(psi, raise->percent)}});
        cliJson(o, true);
        return;
    }
    // The text rounds psi to three decimals, while the JSON above carries the full value. The
    // raised value is calculated from the unrounded psi in both.
    cliOut(QStringLiteral("综合径流系数 ψ = %1（%2，按面积加权平均）")
               .arg(FloatToFixedStr(3, psi), SurfaceTableName()));
    for (const SurfaceRow &row : rows) {
        const SurfaceKind &k = SurfaceKinds()[size_t(row.kind)];
        cliOut(
            QStringLiteral("  %1  %2 m²  ψ=%3%4")
                .arg(k.name, FormatGeneral(row.area), FloatToFixedStr(2, row.value()),
                     row.psi ? QString() : QStringLiteral("（未给出，取范围%1的中值）").arg(k.rangeText())));
    }
    cliOut(QStringLiteral("  合计  %1 m²").arg(FormatGeneral(area)));
    if (raise)
        cliOut(raiseText(*raise, psi));
}

int RunPsi(const QStringList &given)
{
    // A copy, because takeSurfaces removes the surfaces from the list it is given and the argument
    // is const.
    QStringList args = given;
    QStringList surfaces;
    if (!takeSurfaces(args, surfaces))
        return cliUsageError(kName, QStringLiteral("选项 --surface 缺少值"));
    // surface is not listed, as takeSurfaces has already taken out its values.
    CliArgs opts({QStringLiteral("raise-P"), QStringLiteral("raise")}, {QStringLiteral("json")});
    const auto help = [] {
        return HelpText(QString::fromUtf8(kHelp))
            .arg(SurfaceTableName(), OptionsHelp(), KindsHelp(), ExitCodesHelp());
    };
    if (const std::optional<int> end = opts.start(args, kName, help))
        return *end;
    // Checked after opts.start, so that asking for help works without naming a surface.
    if (surfaces.isEmpty())
        return cliUsageError(kName, QStringLiteral("需要至少一个 --surface 种类:面积[:系数]"));
    std::vector<SurfaceRow> rows;
    // The first faulty surface ends the command, so rows never goes on with some surfaces missing.
    for (const QString &text : surfaces) {
        SurfaceRow row;
        const QString error = parseSurface(text, row);
        if (!error.isEmpty())
            return cliUsageError(kName, error);
        rows.push_back(row);
    }
    // Stays empty unless an increase was asked for; printResult tests it before showing one.
    std::optional<Raise> raise;
    const QString raiseError = readRaise(opts, raise);
    if (!raiseError.isEmpty())
        return cliUsageError(kName, raiseError);
    double psi = 0;
    try {
        // Each coefficient counts by its area: 600 m² at 0.9 and 400 m² at 0.2 give (540 + 80) /
        // 1000 = 0.62. Rows that pass one by one can still fail together, hence the handler.
        psi = CompositePsi(rows);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    printResult(rows, psi, raise, opts.has(QStringLiteral("json")));
    return CliExit::Done;
}

const CliRegistrar reg{{kName, QStringLiteral("综合径流系数（按地面种类面积加权）"), RunPsi}};

} // namespace
