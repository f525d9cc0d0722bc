// Speed of the main window: process start → first painted window → started (catalogue open,
// first report), and a key press in EditRepeatYear → updated report. Each point of the start is
// given as wall time since the process started and as the processor time the process had used
// by then (the steadier figure on a busy machine). With "--start-only" it ends once started (for
// counting the start's instructions under callgrind). With "--shots DIR" it also saves a picture
// of the window in each mode (and of each help picture) into DIR.
// Run under a display, e.g.  xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_gui_window
#include "app/help/HelpPictures.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Milliseconds since the process was started by the kernel (start time in /proc/self/stat).
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = content.rfind(')');
    std::vector<std::string> fields;
    std::string cur;
    for (size_t i = close + 2; i < content.size(); ++i) {
        if (content[i] == ' ') {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur += content[i];
        }
    }
    const double startTicks = std::stod(fields[19]); // field 22 overall
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const double now = ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
    return now - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Processor time this process has used, in ms.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

class FirstPaint : public QObject
{
  public:
    double atMs = -1;
    double cpuAtMs = -1;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The window's first update request paints and flushes every widget of the window.
        if (atMs < 0 && e->type() == QEvent::UpdateRequest && o->isWidgetType()) {
            o->removeEventFilter(this);
            QCoreApplication::sendEvent(o, e);
            atMs = msSinceProcessStart();
            cpuAtMs = cpuMs();
            return true;
        }
        return false;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    const double atMain = msSinceProcessStart();
    const double cpuAtMain = cpuMs();
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QString shots;
    bool startOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--shots") && i + 1 < argc)
            shots = QString::fromLocal8Bit(argv[i + 1]);
        startOnly = startOnly || QString::fromLocal8Bit(argv[i]) == QLatin1String("--start-only");
    }

    FirstPaint firstPaint;
    TFormStormCalc w;
    w.installEventFilter(&firstPaint);
    double startedAt = -1, cpuAtStart = -1;
    QObject::connect(&w, &TFormStormCalc::started, &w, [&] {
        startedAt = msSinceProcessStart();
        cpuAtStart = cpuMs();
    });
    w.show();
    QElapsedTimer guard;
    guard.start();
    while ((startedAt < 0 || firstPaint.atMs < 0) && guard.elapsed() < 10000)
        app.processEvents(QEventLoop::AllEvents, 5);
    std::printf("main() entered:               %7.1f ms after process start (processor %6.1f ms)\n", atMain,
                cpuAtMain);
    std::printf("first painted window:         %7.1f ms after process start (processor %6.1f ms)\n",
                firstPaint.atMs, firstPaint.cpuAtMs);
    std::printf("started (catalogue, report):  %7.1f ms after process start (processor %6.1f ms)\n",
                startedAt, cpuAtStart);
    if (startOnly) {
        w.close();
        return 0;
    }

    InputPanel *in = w.BottomGroup();
    QLineEdit *p = in->EditRepeatYear;
    QPlainTextEdit *memo = in->Memo_Result;
    p->setFocus();
    std::vector<double> times;
    for (int i = 0; i < 300; ++i) {
        p->setText(QStringLiteral("1"));
        p->end(false);
        const int key = Qt::Key_0 + (i % 9) + 1;
        const QString text = QString::number(i % 9 + 1);
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(p, &press);
        QApplication::sendEvent(p, &release);
        memo->viewport()->repaint();
        times.push_back(t.nsecsElapsed() / 1e6);
        if (memo->toPlainText().isEmpty()) {
            std::printf("no report after key press\n");
            return 1;
        }
    }
    std::printf("key press → updated report:   median %.2f ms, max %.2f ms (%zu presses, report painted)\n",
                median(times), *std::max_element(times.begin(), times.end()), times.size());

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        for (const CalcModeTraits &m : CalcModes()) {
            in->modeButton(m.mode)->click();
            app.processEvents();
            w.grab().save(shots + QStringLiteral("/mode%1.png").arg(m.number));
        }
        for (const HelpPage &page : HelpPages()) {
            const HelpRender r = RenderHelpPicture(page, 2.0);
            r.image.save(shots + QStringLiteral("/help%1.png").arg(page.tag));
            std::printf("help %d: %dx%d font %d px, fits %s\n", page.tag, page.size.width(),
                        page.size.height(), r.fontPixels, r.fits ? "yes" : "NO");
        }
    }
    w.close();
    return 0;
}
