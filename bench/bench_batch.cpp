// rainledger-cli batch over 10,000 mode-2 requests (roof, several outlets) on the built-in
// catalogue, P, F and ψ varying from line to line. Runs the batch five times and prints each
// wall time and the median, the process start and the catalogue opening included, and the CPU
// time the batch used (on a busy machine the wall time waits for the processor).
// Usage: bench_batch [path/to/rainledger-cli]   (default: the one of this build)
//        bench_batch --write FILE [LINES]        writes the requests only (default 10,000 lines), e.g.
//                                                for valgrind --tool=callgrind on a shorter batch
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace
{
// The requests: one city throughout, P, F and ψ varying from line to line.
bool writeRequests(const QString &path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < lines; ++i) {
        const QJsonObject o{{QStringLiteral("command"), QStringLiteral("calc")},
                            {QStringLiteral("id"), i},
                            {QStringLiteral("province"), QStringLiteral("北京")},
                            {QStringLiteral("city"), QStringLiteral("北京")},
                            {QStringLiteral("mode"), 2},
                            {QStringLiteral("P"), 2 + i % 9},
                            {QStringLiteral("F"), 300 + i % 700},
                            {QStringLiteral("psi"), 0.9}};
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    }
    return f.flush();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = 10000;
    if (argc > 2 && QByteArray(argv[1]) == "--write") {
        const int n = argc > 3 ? QByteArray(argv[3]).toInt() : lines;
        return n > 0 && writeRequests(QString::fromLocal8Bit(argv[2]), n) ? 0 : 1;
    }
    const QString cli = argc > 1
                            ? QString::fromLocal8Bit(argv[1])
                            : QCoreApplication::applicationDirPath() + QStringLiteral("/../rainledger-cli");
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("requests.jsonl"));
    if (!writeRequests(input, lines))
        return 1;

    std::vector<double> seconds, cpu;
    double cpuBefore = 0;
    for (int run = 0; run < 5; ++run) {
        QProcess p;
        p.setStandardOutputFile(dir.filePath(QStringLiteral("results.jsonl")));
        QElapsedTimer timer;
        timer.start();
        p.start(cli, {QStringLiteral("batch"), input, QStringLiteral("--user-file"),
                      dir.filePath(QStringLiteral("none.txt"))});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "the batch failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const double cpuNow = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        cpu.push_back(cpuNow - cpuBefore);
        cpuBefore = cpuNow;
        std::printf("run %d: %.2f s wall, %.2f s CPU\n", run + 1, seconds.back(), cpu.back());
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("batch of %d mode-2 requests: median %.2f s wall, %.2f s CPU (target 2 s)\n", lines,
                seconds[seconds.size() / 2], cpu[cpu.size() / 2]);
    return 0;
}
