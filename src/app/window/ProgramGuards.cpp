/*
 * Lets the program survive an exhausted heap during event delivery and leave its event loop in
 * order on a termination signal.
 */
#include "app/window/ProgramGuards.h"

#include "common/OrderlyEnd.h"

#include <QMessageBox>
#include <QMetaObject>

#include <cstdio>
#include <new>

RainLedgerApplication::RainLedgerApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool RainLedgerApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        ReportOutOfMemory();
        return false;
    }
}

void InstallWindowOrderlyEnd()
{
    // The handler only posts work to qApp. SIGTERM, number 15, thus gives exit code 143.
    InstallOrderlyEnd([](int sig) {
        // Runs in the signal watcher's thread: the windows are closed in the main thread.
        QMetaObject::invokeMethod(
            qApp,
            [sig] {
                QApplication::closeAllWindows();
                QCoreApplication::exit(128 + sig);
            },
            Qt::QueuedConnection);
    });
}

void ReportOutOfMemory()
{
    // The box runs its own event loop, where a second failure could come back here; the flag keeps
    // that one to stderr.
    static bool showing = false;
    const char *text = "内存不足，操作未能完成。";
    std::fprintf(stderr, "%s\n", text);
    if (showing || !qApp)
        return;
    showing = true;
    try {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), QString::fromUtf8(text));
    } catch (const std::bad_alloc &) {
    }
    showing = false;
}
