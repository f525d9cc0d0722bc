// Start-up path of the catalogue: extract the resource, open it, list the provinces (and the
// first province's cities); then a city selection. Prints the median of repeated runs.
#include "catalogue/CityBrowser.h"
#include "catalogue/FormulaCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList userLines; // no user formula file
    std::vector<double> start, extract, open, city;
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer t;
        t.start();
        const QString path = ExtractCatalogueResource();
        extract.push_back(t.nsecsElapsed() / 1e6);
        FormulaCatalogue db;
        const bool opened = db.Open(path).ok();
        open.push_back(t.nsecsElapsed() / 1e6 - extract.back());
        if (!opened) {
            std::fprintf(stderr, "cannot open the catalogue\n");
            return 1;
        }
        const QStringList provinces = ListProvinces(db, userLines);
        const QStringList cities = SelectProvince(db, userLines, provinces.first());
        start.push_back(t.nsecsElapsed() / 1e6);

        // The largest automatic city and a plain one, alternately.
        const bool big = run % 2 == 0;
        t.restart();
        const CitySelection s = SelectCity(db, userLines, QStringLiteral("广东"),
                                           big ? QStringLiteral("广州（中心城区）") : QStringLiteral("广州"));
        city.push_back(t.nsecsElapsed() / 1e6);
        if (s.FormulaList.empty() || cities.isEmpty())
            return 1;
        db.Close();
        DeleteCatalogueTempFile(path);
    }
    std::printf("extract + open + province list: %.2f ms median of %zu (target <= 100 ms)\n", median(start),
                start.size());
    std::printf("  of which extract %.2f ms, open (key, version, count) %.2f ms (target <= 5 ms)\n",
                median(extract), median(open));
    std::printf("city selection:                 %.3f ms median of %zu (target <= 2 ms)\n", median(city),
                city.size());
    return 0;
}
