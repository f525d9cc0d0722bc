// The manual's pictures are the windows themselves: each picture the manual names was rendered at
// build time and has the size of the window it shows (the main window in each mode, the segment
// dialog, the design-check rules).
#include "TestSupport.h"
#include "app/segments/DetailCalcController.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/tools/DesignCheckDialog.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"

#include <QImage>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Both folders are string literals given by the build, joined to the path at compile time; the
// trailing slash lets a bare picture name be appended.
const QString kPictures = QStringLiteral(RL_BINARY_DIR "/manual/");
const QString kSource = QStringLiteral(RL_SOURCE_DIR "/resources/manual/manual.md");

QSize pictureSize(const QString &name)
{
    // A picture that is missing or unreadable loads as a null image of size 0x0, so it fails the
    // comparison with a window's size.
    return QImage(kPictures + name).size();
}
} // namespace

class TestGuiManual : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before a window is built, so that paths derived from these variables fall inside the
        // temporary folder.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(name, m_home.path().toLocal8Bit());
    }

    void everyNamedPictureExists()
    {
        const QString manual = QString::fromUtf8(ReadAll(kSource));
        // Capture 1 is the link target: "![main](mode1.png)" gives "mode1.png". An image with
        // empty alt text is not matched.
        static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]+\\]\\(([^)]+\\.png)\\)"));
        QStringList names;
        for (const auto &m : picture.globalMatch(manual))
            names << m.captured(1);
        // Without this fixed list, a manual with no matching picture would leave the loop below
        // nothing to check.
        for (const char *wanted : {"mode1.png", "mode2.png", "mode3.png", "mode4.png", "segment.png",
                                   "formula.png", "curves.png", "pipecheck.png", "rules.png"})
            QVERIFY2(names.contains(QLatin1String(wanted)), wanted);
        for (const QString &name : names)
            QVERIFY2(!QImage(kPictures + name).isNull(), qPrintable(name));
    }

    // The built-in catalogue's window, as the pictures were taken of it.
    void picturesHaveTheWindowsSize()
    {
        StormCalcOptions o;
        o.userFormulaFile = m_home.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        o.iniFileName = m_home.filePath(QStringLiteral("options.ini"));
        TFormStormCalc w(o);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 20000));
        for (CalcMode mode : {CalcMode::RoofSingleOutlet, CalcMode::RoofSeveralOutlets,
                              CalcMode::OutdoorEstimate, CalcMode::OutdoorDetailed}) {
            QTest::mouseClick(w.BottomGroup()->modeButton(mode), Qt::LeftButton);
            // The number is the enumerator's value plus one, so value 0 is compared with
            // mode1.png.
            const QString name = QStringLiteral("mode%1.png").arg(int(mode) + 1);
            // Retried, as the window may reach its final size only after further events.
            QTRY_COMPARE(pictureSize(name), w.size());
        }
        // The call returns with the dialog still up, so its size can be read; it is hidden before
        // the next dialog opens.
        w.DetailControl()->AddDetailData();
        QVERIFY(w.DetailControl()->dialog());
        QCOMPARE(pictureSize(QStringLiteral("segment.png")), w.DetailControl()->dialog()->size());
        w.DetailControl()->dialog()->hide();

        DesignCheckDialog rules(DesignCheckSettings(), &w);
        rules.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rules));
        QCOMPARE(pictureSize(QStringLiteral("rules.png")), rules.size());
    }
};

QTEST_MAIN(TestGuiManual)
#include "test_gui_manual.moc"
