// rainledger-cli pipe: Manning's formula for one circular pipe.
#include "CliArgs.h"
#include "CliCommand.h"
#include "ExitCodes.h"
#include "calc/PipeHydraulics.h"
#include "common/NumberText.h"

namespace
{

const QString kName = QStringLiteral("pipe");

int RunPipe(const QStringList &args)
{
    CliArgs opts(
        {QStringLiteral("D"), QStringLiteral("slope"), QStringLiteral("n"), QStringLiteral("fullness")});
    if (!opts.parse(args))
        return cliUsageError(kName, opts.error());
    if (opts.helpRequested()) {
        cliOut(QStringLiteral(
                   "Usage: rainledger-cli pipe --D MM --slope PERMILLE --n ROUGHNESS [--fullness H_OVER_D]\n"
                   "Flow of a circular gravity pipe by Manning's formula.\n\n"
                   "  --D MM                 diameter in mm\n"
                   "  --slope PERMILLE       slope in per mille\n"
                   "  --n ROUGHNESS          Manning roughness coefficient\n"
                   "  --fullness H_OVER_D    filling ratio h/D, above 0 up to 1 (default 1, running full)\n\n"
                   "Prints A (m2), chi (m), R (m), V (m/s) and Q (m3/s).\n"
                   "Example: rainledger-cli pipe --D 100 --slope 10 --n 0.009\n\n") +
               ExitCodesHelp());
        return CliExit::Done;
    }
    if (!opts.positional().isEmpty())
        return cliUsageError(kName, QStringLiteral("多余的参数：%1").arg(opts.positional().first()));
    double D = 0, slope = 0, n = 0, fullness = 1;
    if (!opts.number(QStringLiteral("D"), &D) || !opts.number(QStringLiteral("slope"), &slope) ||
        !opts.number(QStringLiteral("n"), &n) ||
        !opts.number(QStringLiteral("fullness"), &fullness, true, 1.0))
        return cliUsageError(kName, opts.valueError());
    double A = 0, chi = 0, R = 0, V = 0, Q = 0;
    if (!CalcPipeFlow(D, fullness, slope, n, A, chi, R, V, Q)) {
        cliErr(QStringLiteral("出错：管道水力计算失败，请检查管径（大于 0）、坡度（不小于 0）、"
                              "粗糙系数（大于 0）和充满度（大于 0 且不大于 1）"));
        return CliExit::Error;
    }
    cliOut(QStringLiteral("A: ") + FormatGeneral(A));
    cliOut(QStringLiteral("chi: ") + FormatGeneral(chi));
    cliOut(QStringLiteral("R: ") + FormatGeneral(R));
    cliOut(QStringLiteral("V: ") + FormatGeneral(V));
    cliOut(QStringLiteral("Q: ") + FormatGeneral(Q));
    return CliExit::Done;
}

const CliRegistrar reg{{kName, QStringLiteral("flow of a circular pipe by Manning's formula"), RunPipe}};

} // namespace
