// A termination signal (a logout) while the settings cannot be written: the window still ends,
// with the failure on standard error and no message box waiting for an answer. A process takes
// one such signal (a second ends it at once), so this test has its own executable.
#include "TestSupport.h"
#include "app/window/ProgramGuards.h"
#include "app/window/UnitStormCalc.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

class TestGuiTermination : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void signalWithUnwritableSettingsEnds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        StormCalcOptions o;
        o.catalogueFile = kReliabilityDb;
        // A folder where the file should be: nothing, not even root, can write the settings.
        o.iniFileName = dir.filePath(QStringLiteral("options.ini"));
        QVERIFY(QDir().mkpath(o.iniFileName + QStringLiteral("/x")));
        o.userFormulaFile = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        // Message boxes are modal: the watchdog closes any that opens and keeps its text.
        QStringList boxes;
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->close();
            }
        });
        watchdog.start(20);
        TFormStormCalc w(o);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 15000));
        boxes.clear(); // the first city's calculation type is unknown: its box is no concern here

        // Standard error into a file for the time of the end.
        const QString errPath = dir.filePath(QStringLiteral("stderr.txt"));
        std::fflush(stderr);
        const int saved = ::dup(2);
        const int file = ::open(errPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(saved >= 0 && file >= 0);
        ::dup2(file, 2);
        ::close(file);
        InstallWindowOrderlyEnd();
        ::kill(::getpid(), SIGTERM);
        const bool closed = QTest::qWaitFor([&] { return !w.isVisible(); }, 10000);
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);

        QVERIFY(closed);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        const QString err = QString::fromUtf8(ReadAll(errPath));
        // The save path names the file and why it cannot be written.
        QVERIFY2(err.contains(QStringLiteral("options.ini")) &&
                     err.contains(QStringLiteral("不能作为输出文件")),
                 qPrintable(err));
    }
};

QTEST_MAIN(TestGuiTermination)
#include "test_gui_termination.moc"
