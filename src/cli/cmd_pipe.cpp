// rainledger-cli pipe: Manning's formula for one circular pipe.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "calc/PipeHydraulics.h"
#include "common/NumberText.h"

namespace
{

// Calculates the flow in a round gravity pipe from diameter, slope, roughness and depth ratio.
// RunPipe separates two kinds of failure: a missing or malformed number is a usage error, while
// numbers that CalcPipeFlow turns down give a message with the permitted ranges and
// CliExit::Error. The five results are printed only after the calculation has succeeded.
const QString kName = QStringLiteral("pipe");

int RunPipe(const QStringList &args)
{
    CliArgs opts(
        {QStringLiteral("D"), QStringLiteral("slope"), QStringLiteral("n"), QStringLiteral("fullness")});
    const auto help = [] {
        return HelpText(QStringLiteral("用法：rainledger-cli pipe --D 毫米 --slope 千分数 --n 粗糙系数\n"
                                       "                          [--fullness 充满度]\n"
                                       "按曼宁公式计算重力流圆管的流量。\n\n")) +
               HelpOptionLines({
                   {QStringLiteral("--D 毫米"), QStringLiteral("管径，mm")},
                   {QStringLiteral("--slope 千分数"), QStringLiteral("坡度，‰")},
                   {QStringLiteral("--n 粗糙系数"), QStringLiteral("曼宁粗糙系数")},
                   {QStringLiteral("--fullness 充满度"),
                    QStringLiteral("充满度 h/D，大于 0 且不大于 1（默认 1，满流）")},
               }) +
               QStringLiteral("\n打印 A（m2）、chi（m）、R（m）、V（m/s）和 Q（m3/s）。\n"
                              "示例：\n"
                              "  rainledger-cli pipe --D 100 --slope 10 --n 0.009\n\n") +
               ExitCodesHelp();
    };
    if (const std::optional<int> end = opts.start(args, kName, help))
        return *end;
    // fullness alone may be left out, and then means a full pipe, 1. The other three must be
    // given.
    double D = 0, slope = 0, n = 0, fullness = 1;
    if (!opts.number(QStringLiteral("D"), &D) || !opts.number(QStringLiteral("slope"), &slope) ||
        !opts.number(QStringLiteral("n"), &n) ||
        !opts.number(QStringLiteral("fullness"), &fullness, true, 1.0))
        return cliUsageError(kName, opts.valueError());
    double A = 0, chi = 0, R = 0, V = 0, Q = 0;
    // All arguments are doubles, so a swapped pair would still compile: fullness comes second here
    // although it is the last option. D stays in mm and slope in per mille, as typed.
    if (!CalcPipeFlow(D, fullness, slope, n, A, chi, R, V, Q)) {
        cliErr(QStringLiteral("出错：管道水力计算失败，请检查管径（大于 0）、坡度（不小于 0）、"
                              "粗糙系数（大于 0）和充满度（大于 0 且不大于 1）"));
        return CliExit::Error;
    }
    // For a full pipe with D 100, slope 10 and n 0.009, Manning's formula gives A about 0.00785
    // m2, chi 0.314 m, R 0.025 m, V 0.95 m/s and Q 0.0075 m3/s.
    cliOut(QStringLiteral("A: ") + FormatGeneral(A));
    cliOut(QStringLiteral("chi: ") + FormatGeneral(chi));
    cliOut(QStringLiteral("R: ") + FormatGeneral(R));
    cliOut(QStringLiteral("V: ") + FormatGeneral(V));
    cliOut(QStringLiteral("Q: ") + FormatGeneral(Q));
    return CliExit::Done;
}

const CliRegistrar reg{{kName, QStringLiteral("按曼宁公式计算圆管流量"), RunPipe}};

} // namespace
