// Detailed calculation and workbook export of a 10,000-segment line on the built-in catalogue.
// Prints the times and the peak memory; run by hand (bench/run.sh), never by CTest.
#include "calc/ModeDefaults.h"
#include "calc/StormCalcEngine.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/Error.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"
#include "detail/XlsxExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

// Processor time of this process in ms: steadier than the wall clock on a busy machine.
static double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int segments = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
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
        const ModeDefaults &mode = DefaultsOfMode(4);
        const QString material = pipes.at(mode.pipeMaterialPosition - 1);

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
        for (int k = 0; k < segments; ++k) {
            SegmentEntry e{QStringLiteral("30"),
                           QStringLiteral("m"),
                           QStringLiteral("1"),
                           QStringLiteral("m2"),
                           QStringLiteral("3"),
                           QStringLiteral("0.65"),
                           material,
                           QStringLiteral("5")};
            if (!table.acceptEntry(SegmentEntryMode::Add, -1, e).accepted())
                throw RlError(QStringLiteral("entry refused"));
        }
        const qint64 entryMs = timer.restart();
        const double entryCpu = cpuLap();

        CalcRequest request;
        request.mode = 4;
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
        if (outcome.status != DetailCalcStatus::Ok) {
            std::fprintf(stderr, "calculation stopped: %s\n",
                         qPrintable(outcome.boxText() + outcome.balloonText));
            return 1;
        }

        DetailExportInfo info{province,
                              city,
                              engine.CurFormula ? engine.CurFormula->A_显示公式 : QString(),
                              engine.AllData.A_重现期,
                              material,
                              {}};
        const QString xlsx = ExportDetailXlsx(table, info, dir.filePath(QStringLiteral("bench.xlsx")));
        const qint64 exportMs = timer.restart();
        const double exportCpu = cpuLap();
        SaveDetailData(table, dir.filePath(QStringLiteral("bench.txt")));
        const qint64 saveMs = timer.restart();
        SegmentTable loaded;
        LoadDetailData(loaded, dir.filePath(QStringLiteral("bench.txt")));
        const qint64 loadMs = timer.restart();

        std::printf("segments            %d (%s %s, %s)\n", segments, qPrintable(province), qPrintable(city),
                    qPrintable(material));
        std::printf("entry (添加)        %lld ms (processor %.0f ms)\n", static_cast<long long>(entryMs),
                    entryCpu);
        std::printf("calculation         %lld ms (processor %.0f ms)\n", static_cast<long long>(calcMs),
                    calcCpu);
        std::printf("xlsx export         %lld ms (processor %.0f ms), %lld bytes\n",
                    static_cast<long long>(exportMs), exportCpu,
                    static_cast<long long>(QFileInfo(xlsx).size()));
        std::printf("segment file save   %lld ms, load %lld ms\n", static_cast<long long>(saveMs),
                    static_cast<long long>(loadMs));
        std::printf("peak memory         %ld KiB\n", peakKiB());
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
