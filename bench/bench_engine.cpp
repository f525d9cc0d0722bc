// One calculation as the window runs it on every key stroke: mode 2 (roof, several outlets) on
// 广州（中心城区） of the built-in catalogue at P = 4, whose interval formula has coefficients
// that are expressions in P. Prints the median time per MyCalcFuncMain.
#include "calc/CalcMode.h"
#include "calc/StormCalcEngine.h"
#include "catalogue/FormulaCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

// Builds one request, then times the same calculation 10,000 times, each call on its own clock, so
// the sorted times give a median and a 90th percentile. The engine works through a pointer to the
// opened catalogue, which therefore stays open until the last run and is closed before its
// extracted file is deleted.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = ExtractCatalogueResource();
    FormulaCatalogue db;
    if (!db.Open(path).ok()) {
        std::fprintf(stderr, "cannot open the catalogue\n");
        return 1;
    }
    StormCalcEngine engine;
    engine.AttachCatalogue(&db);
    const QString province = QStringLiteral("广东"), city = QStringLiteral("广州（中心城区）");
    engine.SelectCity(province, city);

    FieldTexts f = DesignedFieldDefaults();
    ApplyModeDefaults(CalcMode::RoofSeveralOutlets, f);
    const CalcModeTraits &m = TraitsOf(CalcMode::RoofSeveralOutlets);
    CalcRequest r = RequestForMode(CalcMode::RoofSeveralOutlets, f);
    // Set after RequestForMode, so it replaces the return period that came from the mode's
    // defaults.
    r.fields.EditRepeatYear = QStringLiteral("4");
    // The position counts from 1 and the list from 0; value() gives an empty string when the
    // position is outside the list.
    r.pipeMaterial = engine.PipeNames().value(m.pipeMaterialPosition - 1);
    r.province = province;
    r.city = city;

    const int runs = 10000;
    std::vector<double> us;
    us.reserve(runs);
    qsizetype sink = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const CalcResult res = engine.MyCalcFuncMain(r);
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (res.status != CalcStatus::Ok) {
            std::fprintf(stderr, "calculation failed: %s\n", qPrintable(res.errorMessage + res.balloonText));
            return 1;
        }
        // Added after the clock is read. Dividing by the runs later prints the mean report length.
        sink += res.report.size();
    }
    std::sort(us.begin(), us.end());
    std::printf("MyCalcFuncMain, mode 2, %s P=4: median %.1f us, p90 %.1f us of %d runs (target <= 100 us; "
                "%lld chars)\n",
                qPrintable(city), us[us.size() / 2], us[us.size() * 9 / 10], runs,
                static_cast<long long>(sink / runs));
    db.Close();
    DeleteCatalogueTempFile(path);
    return 0;
}
