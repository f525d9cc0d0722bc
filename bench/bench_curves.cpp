// The intensity table of an automatic city as the curves window and the table command build it:
// 11 durations × 9 return periods on 北京（I区） and 广州（中心城区） of the built-in catalogue
// (formula chosen by conditions at every point), and the window's full set of curves (9 × 62
// points). Prints the median time of each.
#include "calc/IntensityTable.h"
#include "catalogue/FormulaCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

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
    QList<double> curveDurations;
    for (double t = 5; t <= 30; t += 1)
        curveDurations << t;
    for (double t = 32.5; t <= 60; t += 2.5)
        curveDurations << t;
    for (double t = 65; t <= 180; t += 5)
        curveDurations << t;
    for (const auto &[province, city] :
         {std::pair{QStringLiteral("北京"), QStringLiteral("北京（I区）")},
          std::pair{QStringLiteral("广东"), QStringLiteral("广州（中心城区）")}}) {
        engine.SelectCity(province, city);
        CalcRequest context;
        context.province = province;
        context.city = city;
        std::vector<double> table, curves;
        int values = 0;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            const IntensityTable tb =
                BuildIntensityTable(engine, context, DefaultTablePeriods(), DefaultTableDurations());
            table.push_back(double(t.nsecsElapsed()) / 1e6);
            values =
                int(std::count_if(tb.points.begin(), tb.points.end(), [](const auto &p) { return p.ok(); }));
        }
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            BuildIntensityTable(engine, context, DefaultTablePeriods(), curveDurations);
            curves.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf(
            "%s: table 11x9 median %.2f ms (target <= 5 ms, %d values); curves 9x%lld median %.2f ms\n",
            qPrintable(city), medianMs(table), values, static_cast<long long>(curveDurations.size()),
            medianMs(curves));
    }
    db.Close();
    DeleteCatalogueTempFile(path);
    return 0;
}
