// Speed of the detailed mode in the window, on a line of 10,000 segments (or the count given):
// loading a segment data file until the table has painted, the button "计  算" until the table
// has painted its results, and scrolling a page of rows (one repaint). With "--shots DIR" it also
// saves pictures of the segment dialog in its three captions, the popup menu, a calculated table
// of twenty segments and the enlarged table window into DIR.
// Run under a display, e.g.  xvfb-run -a -s "-screen 0 1280x900x24" build/bench/bench_gui_detail
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Processor time of the process: on a busy machine the wall time also counts other programs.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A line of segments entered as the dialog enters them, saved as a segment data file.
void writeLine(const QString &path, int segments, const QString &material)
{
    SegmentTable table;
    for (int k = 0; k < segments; ++k) {
        SegmentEntry e{QString::number(20 + k % 40),
                       QStringLiteral("m"),
                       QString::number(200 + (k % 7) * 50),
                       QStringLiteral("m2"),
                       QStringLiteral("3"),
                       QStringLiteral("0.65"),
                       material,
                       QStringLiteral("5")};
        table.acceptEntry(SegmentEntryMode::Add, -1, e);
    }
    SaveDetailData(table, path);
}

void shot(QWidget *w, const QString &dir, const char *name)
{
    settle();
    w->grab().save(QDir(dir).filePath(QLatin1String(name)));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int segments = 10000;
    QString shots;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--shots") && i + 1 < args.size())
            shots = args.at(++i);
        else
            segments = args.at(i).toInt();
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());

    StormCalcOptions options;
    options.userFormulaFile = home.filePath(QStringLiteral("user.txt"));
    options.iniFileName = home.filePath(QStringLiteral("options.ini"));
    TFormStormCalc w(options);
    w.resize(1100, 820);
    w.show();
    QElapsedTimer wait;
    wait.start();
    while (!w.Started() && wait.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!w.Started()) {
        std::fprintf(stderr, "the window did not start\n");
        return 1;
    }
    w.BottomGroup()->modeButton(CalcMode::OutdoorDetailed)->click();
    settle();
    DetailCalcController *ctl = w.DetailControl();
    DetailCalcPanel *panel = ctl->panel();
    QTableView *grid = panel->table();
    const QString material = w.BottomGroup()->cbb_Pipe->currentText();

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString file = home.filePath(QStringLiteral("twenty.txt"));
        writeLine(file, 20, material);
        ctl->LoadDetailFile(file);
        panel->button(4)->click();
        settle();
        panel->selectRow(3);
        shot(&w, shots, "detail-table-20.png");
        ctl->AddDetailData();
        shot(ctl->dialog(), shots, "dialog-add.png");
        ctl->InsertDetailData();
        shot(ctl->dialog(), shots, "dialog-insert.png");
        ctl->ModifyDetailData();
        shot(ctl->dialog(), shots, "dialog-modify.png");
        ctl->dialog()->hide();
        QMenu *menu = panel->popupMenu();
        menu->popup(grid->viewport()->mapToGlobal(QPoint(60, 40)));
        shot(menu, shots, "popup-menu.png");
        menu->hide();
        QTimer::singleShot(300, [&] {
            if (QDialog *window = panel->enlargedWindow()) {
                shot(window, shots, "enlarged-window.png");
                window->close();
            }
        });
        panel->maximiseAction()->trigger();
        settle();
        ctl->undoStack()->setClean();
        std::printf("pictures in %s\n", qPrintable(shots));
        return 0;
    }

    const QString file = home.filePath(QStringLiteral("line.txt"));
    writeLine(file, segments, material);
    std::printf("segments                   %d (%s)\n", segments, qPrintable(material));

    // Load and show: the file read into the table, the model reset and the table painted.
    std::vector<double> load, loadCpu;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        if (!ctl->LoadDetailFile(file))
            return 1;
        grid->viewport()->repaint();
        load.push_back(t.nsecsElapsed() / 1e6);
        loadCpu.push_back(cpuMs() - cpu);
    }
    std::printf("load file and show         %.1f ms (processor %.1f ms; median of 5)\n", median(load),
                median(loadCpu));

    // The button "计  算" until the results are painted (one undo step included).
    std::vector<double> calc, calcCpu;
    for (int run = 0; run < 5; ++run) {
        ctl->LoadDetailFile(file); // results blank again
        settle();
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        panel->button(4)->click();
        grid->viewport()->repaint();
        calc.push_back(t.nsecsElapsed() / 1e6);
        calcCpu.push_back(cpuMs() - cpu);
    }
    std::printf("calculate and repaint      %.1f ms (processor %.1f ms; median of 5; last q %s)\n",
                median(calc), median(calcCpu), qPrintable(panel->segments().cell(segments, 7)));

    // Scrolling: one page further, one repaint.
    QScrollBar *bar = grid->verticalScrollBar();
    std::vector<double> page, pageCpu;
    bar->setValue(0);
    settle();
    for (int k = 0; k < 200 && bar->value() < bar->maximum(); ++k) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        bar->setValue(bar->value() + bar->pageStep());
        grid->viewport()->repaint();
        page.push_back(t.nsecsElapsed() / 1e6);
        pageCpu.push_back(cpuMs() - cpu);
    }
    std::printf("page of %d rows repainted  %.2f ms median (processor %.2f ms), %.2f ms worst of %zu pages\n",
                bar->pageStep(), median(page), median(pageCpu),
                page.empty() ? 0 : *std::max_element(page.begin(), page.end()), page.size());
    ctl->undoStack()->setClean();
    return 0;
}
