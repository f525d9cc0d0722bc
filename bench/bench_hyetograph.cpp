// A 1440-minute Chicago storm at 1-minute steps (1,440 steps) as the hyetograph command builds it
// on the built-in catalogue: 郑州 (r from the catalogue) and 北京（I区） (an automatic city, the
// formula chosen at every window). Prints the median time of each, and of the SWMM text.
#include "calc/DesignStorm.h"
#include "catalogue/FormulaCatalogue.h"
#include "output/DesignStormText.h"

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
    int status = 0;
    for (const auto &[province, city, r] :
         {std::tuple{QStringLiteral("河南"), QStringLiteral("郑州"), std::optional<double>()},
          std::tuple{QStringLiteral("北京"), QStringLiteral("北京（I区）"), std::optional<double>(0.4)}}) {
        CalcRequest context;
        context.province = province;
        context.city = city;
        const DesignStormRequest request{5, 1440, 1, r};
        std::vector<double> build, swmm;
        size_t steps = 0;
        for (int i = 0; i < 31; ++i) {
            QElapsedTimer t;
            t.start();
            // The command's path: select the city, then build the storm.
            engine.SelectCity(province, city);
            const Hyetograph h = BuildChicagoStorm(engine, context, request);
            build.push_back(double(t.nsecsElapsed()) / 1e6);
            steps = h.steps.size();
            t.restart();
            const QString text = HyetographSwmmText(h);
            swmm.push_back(double(t.nsecsElapsed()) / 1e6);
            if (text.isEmpty())
                status = 1;
        }
        const double ms = medianMs(build);
        std::printf("%s: %zu steps median %.2f ms (target <= 20 ms); SWMM text %.2f ms\n", qPrintable(city),
                    steps, ms, medianMs(swmm));
        if (ms > 20)
            status = 1;
    }
    db.Close();
    DeleteCatalogueTempFile(path);
    return status;
}
