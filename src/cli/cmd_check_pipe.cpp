// rainledger-cli check-pipe: an existing pipe against the design flow of its catchment, and the
// largest return period it carries.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/ModeDefaults.h"
#include "calc/PipeCheck.h"
#include "cli/DesignCheckOutput.h"
#include "common/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace
{

const char *const kHelp =
    "Usage: rainledger-cli check-pipe --province NAME --city NAME --material NAME --diameter D\n"
    "                                 --slope S --F M2 --psi X --t MIN [OPTIONS]\n"
    "Checks an existing pipe: its capacity and velocity (Manning, the material's roughness), the\n"
    "design flow Q = ψ·q·F/10000 of its catchment at the return period P (as the outdoor\n"
    "estimate, mode 3, computes it), the verdict 满足 / 不满足 with the ratio of the design flow to\n"
    "the capacity, and the largest return period the pipe carries (0.25 to 1000 years).\n\n"
    "Options:\n"
    "  --province NAME        province as listed by 'provinces'\n"
    "  --city NAME            city as listed by 'cities'\n"
    "  --formula N            the N-th formula of the city (1-based, default 1)\n"
    "  --material NAME        pipe material as listed by 'pipes'\n"
    "  --material-index I     the I-th material instead of --material\n"
    "  --diameter D           nominal diameter, mm, one of the material's listed diameters\n"
    "  --inner                compute with the inner diameter (按内径计算)\n"
    "  --slope S              pipe slope, ‰\n"
    "  --fullness X           fullness h/D, above 0 up to 1 (default 1.0: running full)\n"
    "  --F M2                 catchment area F, m²\n"
    "  --psi X                runoff coefficient ψ\n"
    "  --t MIN                rainfall duration t, minutes\n"
    "  --P Y                  return period P, years (default 3)\n"
    "  --json                 print one JSON object with every figure\n"
    "%1\n\n"
    "%2";

void WriteRaw(FILE *f, const QString &text)
{
    const QByteArray b = TerminalSafeText(text).toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), f);
}

// The option of each input, for the message of a value the check refuses.
QString OptionOf(PipeCheckField field)
{
    switch (field) {
    case PipeCheckField::Material:
        return QStringLiteral("--material");
    case PipeCheckField::Diameter:
        return QStringLiteral("--diameter");
    case PipeCheckField::Slope:
        return QStringLiteral("--slope");
    case PipeCheckField::Fullness:
        return QStringLiteral("--fullness");
    case PipeCheckField::Area:
        return QStringLiteral("--F");
    case PipeCheckField::RunoffCoefficient:
        return QStringLiteral("--psi");
    case PipeCheckField::Duration:
        return QStringLiteral("--t");
    case PipeCheckField::ReturnPeriod:
        return QStringLiteral("--P");
    case PipeCheckField::None:
        break;
    }
    return QString();
}

QJsonObject ResultJson(const CliCalcTarget &where, const PipeCheckInput &in, const PipeCheckResult &r)
{
    const QJsonObject inputs{
        {QStringLiteral("province"), where.province},
        {QStringLiteral("city"), where.city},
        {QStringLiteral("formula"), where.formulaNo},
        {QStringLiteral("material"), in.material},
        {QStringLiteral("diameter"), in.diameter},
        {QStringLiteral("inner"), in.byInner},
        {QStringLiteral("slope"), in.slope},
        {QStringLiteral("fullness"), in.fullness},
        {QStringLiteral("F"), in.F},
        {QStringLiteral("psi"), in.psi},
        {QStringLiteral("t"), in.t},
        {QStringLiteral("P"), in.P},
    };
    QJsonObject largest{
        {QStringLiteral("status"),
         r.largest.ok() || r.largest.status == IntensitySolution::Status::Jump ? QStringLiteral("ok")
         : r.largest.status == IntensitySolution::Status::AboveRange           ? QStringLiteral("above-range")
         : r.largest.status == IntensitySolution::Status::BelowRange           ? QStringLiteral("below-range")
                                                                               : QStringLiteral("none")},
        {QStringLiteral("text"), r.largestText},
    };
    if (r.largest.ok() || r.largest.status == IntensitySolution::Status::Jump)
        largest.insert(QStringLiteral("P"), r.largest.value);
    else if (r.largest.status == IntensitySolution::Status::AboveRange ||
             r.largest.status == IntensitySolution::Status::BelowRange)
        largest.insert(QStringLiteral("range_end"), r.largest.endValue);
    QJsonObject o{
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("calc_diameter"), r.calcDiameter},
        {QStringLiteral("prefix"), r.prefix},
        {QStringLiteral("roughness"), r.roughness},
        {QStringLiteral("capacity_ls"), r.capacityLs},
        {QStringLiteral("capacity_m3s"), r.capacityM3s},
        {QStringLiteral("velocity_ms"), r.velocity},
        {QStringLiteral("formula"), r.formula},
        {QStringLiteral("q"), r.q},
        {QStringLiteral("design_flow_ls"), r.designFlowLs},
        {QStringLiteral("verdict"), r.verdict},
        {QStringLiteral("satisfied"), r.satisfied},
        {QStringLiteral("ratio"), r.ratio},
        {QStringLiteral("largest_P"), largest},
    };
    InsertDesignChecks(o, r.checks);
    return o;
}

int RunCheckPipe(const QStringList &args)
{
    QStringList valueOptions = CliCalcTarget::OptionNames() + CliCatalogue::OptionNames();
    valueOptions << QStringLiteral("diameter") << QStringLiteral("slope") << QStringLiteral("fullness")
                 << QStringLiteral("F") << QStringLiteral("psi") << QStringLiteral("t")
                 << QStringLiteral("P");
    CliArgs opts(valueOptions, {QStringLiteral("inner"), QStringLiteral("json")});
    const QString cmd = QStringLiteral("check-pipe");
    if (!opts.parse(args))
        return cliUsageError(cmd, opts.error());
    if (opts.helpRequested()) {
        cliOut(QString::fromUtf8(kHelp).arg(CliCatalogue::OptionsHelp(), ExitCodesHelp()));
        return CliExit::Done;
    }
    if (!opts.positional().isEmpty())
        return cliUsageError(cmd, QStringLiteral("多余的参数：%1").arg(opts.positional().first()));
    CliCalcTarget where;
    QString usage;
    if (!where.read(opts, usage))
        return cliUsageError(cmd, usage);
    if (where.material.isEmpty() && where.materialIndex == 0)
        return cliUsageError(cmd, QStringLiteral("需要 --material（或 --material-index）"));
    PipeCheckInput in;
    in.byInner = opts.has(QStringLiteral("inner"));
    const double defaultP = DefaultsOfMode(3).EditRepeatYear.value_or(QStringLiteral("3")).toDouble();
    if (!opts.number(QStringLiteral("diameter"), &in.diameter) ||
        !opts.number(QStringLiteral("slope"), &in.slope) ||
        !opts.number(QStringLiteral("fullness"), &in.fullness, true, 1.0) ||
        !opts.number(QStringLiteral("F"), &in.F) || !opts.number(QStringLiteral("psi"), &in.psi) ||
        !opts.number(QStringLiteral("t"), &in.t) || !opts.number(QStringLiteral("P"), &in.P, true, defaultP))
        return cliUsageError(cmd, opts.valueError());

    int openCode = 0;
    CliEngineSource source; // a batch's catalogue and engine, or its own
    if (!source.open(opts, openCode))
        return openCode;
    CliCatalogue *cat = source.catalogue();
    StormCalcEngine &engine = source.engine();
    CalcRequest context;
    try {
        cat->RequireCity(where.province, where.city);
        const CitySelection sel = engine.SelectCity(where.province, where.city);
        where.requireFormula(sel, int(engine.FormulaList.size()));
        in.material = cat->Material(where.material, where.materialIndex);
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        return CliExit::Error;
    }
    context.province = where.province;
    context.city = where.city;
    context.formulaIndex = where.formulaNo - 1;
    const PipeCheckResult r = CheckExistingPipe(engine, context, in);
    switch (r.status) {
    case PipeCheckResult::Status::Ok:
        break;
    case PipeCheckResult::Status::InputError: {
        cliErr(r.message);
        const QString option = OptionOf(r.field);
        if (!option.isEmpty())
            cliErr(QStringLiteral("（选项 %1）").arg(option));
        return CliExit::Usage;
    }
    case PipeCheckResult::Status::NoFormula:
        cliOut(r.message);
        return CliExit::NoFormula;
    case PipeCheckResult::Status::Error:
        cliErr(PipeCheckText(in, r));
        return CliExit::Error;
    }
    if (opts.has(QStringLiteral("json")))
        WriteRaw(stdout, JsonOutputText(QJsonDocument(ResultJson(where, in, r)), true));
    else
        cliOut(PipeCheckText(in, r));
    return CliExit::Done;
}

const CliRegistrar reg{
    {QStringLiteral("check-pipe"),
     QStringLiteral("an existing pipe against the design flow; the largest return period it carries"),
     RunCheckPipe}};

} // namespace
