// Detailed calculation and workbook export of a line on the built-in catalogue: 10,000 segments
// unless a count is given, each segment with a ground elevation when "levels" follows it, or
// the segments as a tree when "tree" does (each flows into one of the three rows below it, chosen
// at random with a fixed seed).
// Prints the times, the table's memory per segment and the peak memory of every step (the peak
// is reset before each step); run by hand (bench/run.sh), never by CTest.
//   bench_detail [SEGMENTS] [levels|tree]
#include "calc/CalcMode.h"
#include "calc/StormCalcEngine.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/Error.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"
#include "output/XlsxExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

// Processor time of this process in ms: steadier than the wall clock on a busy machine.
static double cpuMs()
{
    // Counts from the start of the process over all its threads, so only the difference of two
    // readings means anything; cpuLap in main takes it.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A field of /proc/self/status in KiB (VmRSS now, VmHWM the peak since the last reset).
static long statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match. From "VmHWM:   5120 kB" the code drops the key,
    // trims the blanks and keeps the text before the next space, 5120.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    // -1 also stands for a file that could not be opened; main prints it like a reading.
    return -1;
}

// Bytes the heap holds for the program now.
static double heapBytes()
{
    // Blocks that malloc maps on their own are missing from uordblks and are counted in hblkhd, so
    // a large table needs the sum of both.
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// Starts a new peak: the kernel sets VmHWM back to the resident size.
static void resetPeak()
{
    // If the file cannot be opened, the old peak stays and the later readings are running maxima
    // instead of peaks per step. The buffered write reaches the kernel when f closes on return.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int segments = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const bool levels = argc > 2 && QByteArray(argv[2]) == "levels";
    const bool tree = argc > 2 && QByteArray(argv[2]) == "tree";
    try {
        QTemporaryDir dir;
        const QString db = ExtractCatalogueResource();
        StormCalcEngine engine;
        const CatalogueOpenResult opened = engine.OpenCatalogue(db, dir.filePath(QStringLiteral("user.txt")));
        if (!opened.ok()) {
            std::fprintf(stderr, "catalogue: %s\n", qPrintable(opened.message));
            return 1;
        }
        const QString province = engine.Provinces().first();
        const QString city = engine.CitiesOf(province).first();
        engine.SelectCity(province, city);
        const QStringList pipes = engine.PipeNames();
        const CalcModeTraits &mode = TraitsOf(CalcMode::OutdoorDetailed);
        const QString material = pipes.at(mode.pipeMaterialPosition - 1);

        const long processPeak = statusKiB("VmHWM");
        const double heapBefore = heapBytes();
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        double cpu = cpuMs();
        auto cpuLap = [&cpu] {
            const double now = cpuMs();
            const double lap = now - cpu;
            cpu = now;
            return lap;
        };
        SegmentTable table;
        // A falling ground, 0.15 m per segment like the pipe's fall, ending at 100 m.
        if (levels)
            table.setLineElevation({QString::number(100 + 0.15 * segments, 'f', 2), QStringLiteral("1.5"),
                                    PipeConnection::Crown});
        for (int k = 0; k < segments; ++k) {
            SegmentEntry e{QStringLiteral("30"),
                           QStringLiteral("m"),
                           QStringLiteral("1"),
                           QStringLiteral("m2"),
                           QStringLiteral("3"),
                           QStringLiteral("0.65"),
                           material,
                           QStringLiteral("5"),
                           levels ? QString::number(100 + 0.15 * (segments - k - 1), 'f', 2) : QString()};
            if (!table.acceptEntry(SegmentEntryMode::Add, -1, e).accepted())
                throw RlError(QStringLiteral("entry refused"));
        }
        if (tree) {
            std::mt19937 random(32);
            for (int r = 1; r < segments; ++r)
                table.setDownstream(r, std::min(segments, r + 1 + int(random() % 3)));
        }
        const qint64 entryMs = timer.restart();
        const double entryCpu = cpuLap();
        const long entryPeak = statusKiB("VmHWM");
        resetPeak();

        CalcRequest request;
        request.mode = CalcMode::OutdoorDetailed;
        request.fields.EditStormTime = *mode.EditStormTime;
        request.fields.EditHengGuanPoDu = *mode.EditHengGuanPoDu;
        request.btn_StormTime = mode.btn_StormTime;
        request.btn_HengGuanPoDu = mode.btn_HengGuanPoDu;
        request.province = province;
        request.city = city;
        request.pipeMaterial = material;
        DetailTotals totals;
        const DetailCalcOutcome outcome = MyCalcFuncDetail(table, totals, engine, request);
        const qint64 calcMs = timer.restart();
        const double calcCpu = cpuLap();
        const long calcPeak = statusKiB("VmHWM");
        const double tableBytes = heapBytes() - heapBefore;
        if (outcome.status != DetailCalcStatus::Ok) {
            std::fprintf(stderr, "calculation stopped: %s\n",
                         qPrintable(outcome.boxText() + outcome.balloonText));
            return 1;
        }

        DetailExportInfo info;
        info.province = province;
        info.city = city;
        info.defaultMaterial = material;
        info.segmentFormulas = outcome.segmentFormulas;
        info.usedFormulas = outcome.usedFormulas;
        info.checks = outcome.checks;
        timer.restart();
        cpuLap();
        resetPeak();
        const QString xlsx = ExportDetailXlsx(table, info, dir.filePath(QStringLiteral("bench.xlsx")));
        const qint64 exportMs = timer.restart();
        const double exportCpu = cpuLap();
        const long exportPeak = statusKiB("VmHWM");
        resetPeak();
        SaveDetailData(table, dir.filePath(QStringLiteral("bench.txt")));
        const qint64 saveMs = timer.restart();
        const long savePeak = statusKiB("VmHWM");
        resetPeak();
        // A file of more segments than a file may hold is refused: the step is then skipped.
        qint64 loadMs = -1;
        if (segments <= MaxSegmentCount) {
            SegmentTable loaded;
            LoadDetailData(loaded, dir.filePath(QStringLiteral("bench.txt")));
            loadMs = timer.restart();
        }
        const long loadPeak = statusKiB("VmHWM");

        std::printf("segments            %d%s (%s %s, %s)\n", segments,
                    levels ? " with elevations" : (tree ? " as a tree" : ""), qPrintable(province),
                    qPrintable(city), qPrintable(material));
        std::printf("entry (添加)        %lld ms (processor %.0f ms)\n", static_cast<long long>(entryMs),
                    entryCpu);
        std::printf("calculation         %lld ms (processor %.0f ms)\n", static_cast<long long>(calcMs),
                    calcCpu);
        std::printf("xlsx export         %lld ms (processor %.0f ms), %lld bytes\n",
                    static_cast<long long>(exportMs), exportCpu,
                    static_cast<long long>(QFileInfo(xlsx).size()));
        std::printf("segment file save   %lld ms, load %lld ms\n", static_cast<long long>(saveMs),
                    static_cast<long long>(loadMs));
        std::printf("table after calc    %.0f KiB of heap, %.0f bytes per segment\n", tableBytes / 1024,
                    tableBytes / std::max(1, segments));
        std::printf(
            "peak memory KiB     start %ld, entry %ld, calculation %ld, export %ld, save %ld, load %ld\n",
            processPeak, entryPeak, calcPeak, exportPeak, savePeak, loadPeak);
        std::printf("peak memory         %ld KiB\n",
                    std::max({processPeak, entryPeak, calcPeak, exportPeak, savePeak, loadPeak}));
        std::printf("last segment        %s t=%s q=%s Q=%s %s\n", qPrintable(table.cell(segments, 0)),
                    qPrintable(table.cell(segments, 5)), qPrintable(table.cell(segments, 7)),
                    qPrintable(table.cell(segments, 11)), qPrintable(table.cell(segments, 13)));
        engine.Catalogue()->Close();
        DeleteCatalogueTempFile(db);
    } catch (const RlError &e) {
        std::fprintf(stderr, "出错：%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
