#pragma once
// What keeps the desktop program orderly when something outside the user's work goes wrong:
// a termination signal closes the windows as "退出" does (the settings are saved, the temporary
// catalogue removed), and an allocation failure in an event handler is reported instead of
// aborting the program.
#include <QApplication>

class RainLedgerApplication : public QApplication
{
  public:
    RainLedgerApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Makes SIGTERM, SIGINT and SIGHUP close every window in order and end the event loop with
// 128 + the signal's number.
void InstallWindowOrderlyEnd();

// Shows (once at a time) that an operation ran out of memory.
void ReportOutOfMemory();
