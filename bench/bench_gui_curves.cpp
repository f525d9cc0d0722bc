// The curves window from its construction to its first painted plot (9 curves and the table of
// 北京（I区）, an automatic city of the built-in catalogue), median of several openings. With
// "--shots DIR" it also saves pictures of the window for 北京 (classic formula) and two automatic
// cities into DIR. Run under a display, e.g.  xvfb-run -a build/bench/bench_gui_curves
#include "app/tools/CurvesWindow.h"
#include "app/window/UnitStormCalc.h"
#include "calc/IntensityTable.h"
#include "calc/StormCalcEngine.h"
#include "catalogue/FormulaCatalogue.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// Notes that a paint event has reached the watched widget. The flag is set before the widget
// handles the event, but the waiting loop tests it only once processEvents has returned, so the
// drawing itself is included in the measured time.
class PaintWatch : public QObject
{
  public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        // False passes the event on; true would swallow it and the plot would never be drawn.
        return false;
    }
};
} // namespace

// Times eleven openings of the window on one shared catalogue, then, if a folder was given, saves
// three pictures of the curves window alone and one of it opened from the main window. The
// catalogue is closed and its extracted file deleted only after the engines that point to it are
// gone.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype shotsAt = args.indexOf(QStringLiteral("--shots"));
    // With "--shots" as the last argument, value() gives an empty string and no pictures are made.
    const QString shots = shotsAt >= 0 ? args.value(shotsAt + 1) : QString();
    const QString path = ExtractCatalogueResource();
    FormulaCatalogue db;
    if (!db.Open(path).ok()) {
        std::fprintf(stderr, "cannot open the catalogue\n");
        return 1;
    }
    std::vector<double> ms, built_, computed_;
    // Engine and window are new in each run, so nothing they hold carries over from the run
    // before. The window is declared after the engine and so is destroyed first, while the engine
    // it follows still exists.
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        StormCalcEngine engine;
        engine.AttachCatalogue(&db);
        CurvesWindow w;
        const double built = double(t.nsecsElapsed()) / 1e6;
        w.follow(&engine, QStringLiteral("北京"), QStringLiteral("北京（I区）"), 0);
        const double computed = double(t.nsecsElapsed()) / 1e6;
        PaintWatch watch;
        // A scroll area such as the chart view receives its paint events on the viewport, so the
        // filter goes there, and before show() so that the first paint cannot be missed.
        w.chartView()->viewport()->installEventFilter(&watch);
        w.show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        built_.push_back(built);
        // Both readings count from the same start: built at 40 ms and computed at 100 ms gives 60
        // ms for the curves and table.
        computed_.push_back(computed - built);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "curves window open to painted (北京（I区）, 9 curves + 11x9 table): median %.1f ms, max %.1f ms "
        "of %zu (target <= 200 ms)\n",
        ms[ms.size() / 2], ms.back(), ms.size());

    // Each list is sorted by itself, so the medians may come from different runs and need not add
    // up to the total.
    std::sort(built_.begin(), built_.end());
    std::sort(computed_.begin(), computed_.end());
    std::printf(
        "  of which widgets built: median %.1f ms; curves and table computed and drawn: median %.1f ms\n",
        built_[built_.size() / 2], computed_[computed_.size() / 2]);

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const std::pair<QString, QString> cities[] = {
            {QStringLiteral("北京"), QStringLiteral("北京")},
            {QStringLiteral("北京"), QStringLiteral("北京（I区）")},
            {QStringLiteral("广东"), QStringLiteral("广州（中心城区）")}};
        int n = 0;
        for (const auto &[province, city] : cities) {
            StormCalcEngine engine;
            engine.AttachCatalogue(&db);
            CurvesWindow w;
            w.follow(&engine, province, city, 0);
            w.show();
            QElapsedTimer settle;
            settle.start();
            // Keeps handling events for 400 ms, so that pending layout and repaint events are
            // dealt with before the picture is taken.
            while (settle.elapsed() < 400)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // n grows only when the file name is built further down, so 2 here means the third
            // city, saved as curves-3.png.
            if (n == 2) {
                // The last one in mm/min with the point under the mouse at P = 5, t = 30.
                w.setUnit(IntensityUnit::MmMin);
                QChart *chart = w.chart();
                // Stays 0 if no series has that name or no point lies at 30. The exact comparison
                // is sound because 30 has an exact double value.
                double y = 0;
                for (QAbstractSeries *s : chart->series())
                    if (s->name() == QStringLiteral("P=5年"))
                        for (const QPointF &p : static_cast<QLineSeries *>(s)->points())
                            if (p.x() == 30)
                                y = p.y();
                // Goes from plot values to chart coordinates, then to the scene, then to viewport
                // pixels, the coordinates a mouse event on the viewport needs.
                const QPoint at =
                    w.chartView()->mapFromScene(chart->mapToScene(chart->mapToPosition({30, y})));
                QMouseEvent move(QEvent::MouseMove, at, w.chartView()->viewport()->mapToGlobal(at),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                // Delivered at once, without the event queue; the processEvents call after it
                // handles the repaints it may have queued.
                QCoreApplication::sendEvent(w.chartView()->viewport(), &move);
                QCoreApplication::processEvents();
            }
            const QString file = QDir(shots).filePath(QStringLiteral("curves-%1.png").arg(++n));
            w.grab().save(file);
            std::printf("saved %s (%s)\n", qPrintable(file), qPrintable(city));
        }
        // As the program opens it: the main window's menu entry, its first city, its font.
        QTemporaryDir home;
        // Options and user formulas go to a temporary folder, which is declared before the main
        // window and so is removed after it.
        StormCalcOptions o;
        o.iniFileName = home.filePath(QStringLiteral("options.ini"));
        o.userFormulaFile = home.filePath(QStringLiteral("formulas.txt"));
        TFormStormCalc main(o);
        main.show();
        while (!main.Started())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        main.menu_Curves->trigger();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString file = QDir(shots).filePath(QStringLiteral("curves-main.png"));
        CurvesWindowOf(&main)->grab().save(file);
        std::printf("saved %s (opened from the main window)\n", qPrintable(file));
    }
    db.Close();
    DeleteCatalogueTempFile(path);
    return 0;
}
