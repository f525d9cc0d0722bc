// The window's end in order: the settings a run never restored are written back as they were
// read, and a termination signal saves the settings and removes the temporary catalogue.
#include "TestSupport.h"
#include "app/window/ProgramGuards.h"
#include "app/window/UnitStormCalc.h"
#include "common/TempFiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace
{
// Gives an empty string when the file cannot be opened, so a missing settings file fails the
// contains() checks of the callers instead of needing a check of its own.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TestGuiReliability : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTimer m_watchdog;
    QStringList m_boxes;

    // Prepares the user formula file and gives a shown window. A null array means no user file,
    // while an empty but non-null one would create an empty file. The settings file is left as the
    // test prepared it, so writeIni() has to be called before this.
    std::unique_ptr<TFormStormCalc> start(const QByteArray &userFile)
    {
        StormCalcOptions o;
        o.catalogueFile = kReliabilityDb;
        o.iniFileName = m_dir.filePath(QStringLiteral("options.ini"));
        o.userFormulaFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        // The folder is shared by the tests, so the user file of an earlier one must go first.
        QFile::remove(o.userFormulaFile);
        if (!userFile.isNull()) {
            QFile f(o.userFormulaFile);
            if (f.open(QIODevice::WriteOnly))
                f.write(userFile);
        }
        auto w = std::make_unique<TFormStormCalc>(o);
        w->show();
        if (!QTest::qWaitFor([&] { return w->Started(); }, 15000))
            qWarning("window did not start");
        return w;
    }

    // Truncates, so that no line of a longer earlier file remains behind the new text.
    void writeIni(const QString &text)
    {
        QFile f(m_dir.filePath(QStringLiteral("options.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::exists(kReliabilityDb));
        // Message boxes are modal: the watchdog closes any that opens and keeps its text.
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_boxes << box->text();
                box->close();
            }
        });
        // Runs through the whole set of tests, unlike a timer per test. Tests therefore clear
        // m_boxes themselves.
        m_watchdog.start(20);
    }

    void settingsSurviveUnreadableUserFile()
    {
        writeIni(QStringLiteral("[LASTDATA]\n省=测试省\n市=测试市\n公式编号=0\n重现期=7\n管材序号=2\n"
                                "计算类型序号=3\n"));
        // Cleared before the start, because the box about the user file appears while the window
        // is starting.
        m_boxes.clear();
        // In GBK the byte 0x81 opens a two-byte character, and 0x20 is not a valid second byte, so
        // the text cannot be decoded.
        auto w = start(QByteArray("1|\x81\x20|x\r\n")); // not GBK
        QVERIFY(w->Started());
        QVERIFY2(m_boxes.join(QLatin1Char('|')).contains(QStringLiteral("GBK")), // the file was reported
                 qPrintable(m_boxes.join(QLatin1Char('|'))));
        w->close();
        const QString ini = readText(m_dir.filePath(QStringLiteral("options.ini")));
        // The searched lines include the line end, so that 重现期=7 is not found in a value such as
        // 重现期=70.
        for (const char *line :
             {"省=测试省\n", "市=测试市\n", "公式编号=0\n", "重现期=7\n", "管材序号=2\n", "计算类型序号=3\n"})
            QVERIFY2(ini.contains(QString::fromUtf8(line)), qPrintable(ini));
    }

    // A save of the settings killed before its rename leaves options.ini.XXXXXX: the next start
    // removes it.
    void killedSettingsSaveRemovedAtStart()
    {
        writeIni(QStringLiteral("[LASTDATA]\n重现期=7\n"));
        // The settings file's name plus a dot and six characters, the form a temporary file has
        // before it is renamed.
        const QString debris = m_dir.filePath(QStringLiteral("options.ini.Kx81Qz"));
        QFile f(debris);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[LASTDATA]\n");
        f.close();
        auto w = start(QByteArray());
        QVERIFY(w->Started());
        QVERIFY(!QFileInfo::exists(debris));
        w->close();
    }

    void terminationSignalEndsInOrder()
    {
        // With no settings file at the beginning, the values found at the end can come just from
        // the save under test.
        QFile::remove(m_dir.filePath(QStringLiteral("options.ini")));
        m_boxes.clear();
        auto w = start(QByteArray());
        QVERIFY(w->Started());
        m_boxes.clear(); // the first city's calculation type is unknown: its box is no concern here
        w->findChild<QLineEdit *>(QStringLiteral("EditRepeatYear"))->setText(QStringLiteral("7"));
        // Copied and checked while the window is running, since the file is expected to be gone
        // after the end.
        const QString temp = w->DBTempFileName;
        QVERIFY(QFile::exists(temp));
        QVERIFY(IsOwnTempName(QFileInfo(temp).fileName()));

        // Has to be in place before the signal is sent: the default action of SIGTERM would end
        // the test process itself.
        InstallWindowOrderlyEnd();
        ::kill(::getpid(), SIGTERM);
        // The signal is followed up in the event loop, so the end is awaited. Once the window is
        // hidden, the temporary catalogue must already be gone and the settings written, since
        // both are checked without further waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QVERIFY(!QFile::exists(temp));
        const QString ini = readText(m_dir.filePath(QStringLiteral("options.ini")));
        QVERIFY2(ini.contains(QStringLiteral("重现期=7\n")), qPrintable(ini));
        QVERIFY2(ini.contains(QStringLiteral("省=测试省\n")), qPrintable(ini));
        // An end by signal must not ask or report anything, as nobody may be there to answer.
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestGuiReliability)
#include "test_gui_reliability.moc"
