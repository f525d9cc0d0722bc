// Backward solving and the pipe check as the "反算" panel and the "现状管道校核" dialog run them on
// every key stroke, on the built-in catalogue: P for q and t on a classic formula (北京（I区）) and
// on an automatic city whose coefficients are expressions in P (广州（中心城区）), and one whole
// pipe check. Prints the median time and the intensity computations used.
#include "calc/IntensitySolve.h"
#include "calc/PipeCheck.h"
#include "catalogue/FormulaCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
double MedianMs(int runs, const std::function<void()> &f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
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
    const int runs = 200;
    for (const auto &[province, city] :
         {std::pair{QStringLiteral("北京"), QStringLiteral("北京（I区）")},
          std::pair{QStringLiteral("广东"), QStringLiteral("广州（中心城区）")}}) {
        engine.SelectCity(province, city);
        CalcRequest c;
        c.province = province;
        c.city = city;
        const IntensityFunction f = IntensityFunctionOf(engine, c);
        const double q = engine.IntensityAt(c, 4, 15).q;
        IntensitySolution s;
        const double ms = MedianMs(runs, [&] { s = SolveReturnPeriod(f, q, 15); });
        std::printf("solve P, %s: median %.2f ms, %d intensity computations, P=%.12g (from 4)\n",
                    qPrintable(city), ms, s.evaluations, s.value);
        PipeCheckInput in;
        in.material = QStringLiteral("钢筋混凝土管");
        in.diameter = 600;
        in.slope = 2;
        in.F = 20000;
        in.psi = 0.6;
        in.t = 15;
        in.P = 3;
        PipeCheckResult r;
        const double msCheck = MedianMs(runs, [&] { r = CheckExistingPipe(engine, c, in); });
        std::printf("pipe check, %s: median %.2f ms (%s)\n", qPrintable(city), msCheck,
                    qPrintable(r.largestText));
    }
    db.Close();
    DeleteCatalogueTempFile(path);
    return 0;
}
