// The formula picture entries, the area picture window, the manual, the community link and the
// About box, driven through the main window offscreen. The desktop is replaced by a recorder of
// the files and links the program asks it to open.
#include "BuildSettings.h"
#include "TestSupport.h"
#include "app/help/UnitAbout.h"
#include "app/help/UnitAreaDefine.h"
#include "app/window/CataloguePanel.h"
#include "app/window/FormulaFractionWidget.h"
#include "app/window/ShellOpen.h"
#include "app/window/UnitStormCalc.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{
// Fills the picture folders for the tests. The extension in the path picks the file format; for a
// .gif name, size and colour are ignored. The QVERIFY macros return from this helper alone: a
// failure is recorded, but the calling test carries on with its next statement.
void writePicture(const QString &path, QSize size, QColor colour = Qt::darkGreen)
{
    if (path.endsWith(QLatin1String(".gif"))) { // Qt reads GIF but does not write it: a 1 x 1 GIF
        static const char kGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,"
                                   "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The minus 1 drops the NUL that the compiler appends to a string literal. The length has
        // to come from sizeof, because the data contains zero bytes and strlen would stop after
        // the first seven.
        f.write(kGif, sizeof kGif - 1);
        f.close();
        // Close comes first so that the buffered bytes are on disk. Loading the picture back then
        // proves that this Qt installation can read GIF, so a later miss in a test is not caused
        // by an unreadable file.
        QVERIFY(!QImage(path).isNull());
        return;
    }
    // A QImage built from a size has uninitialised pixels, so the fill is needed for a defined
    // content.
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QVERIFY2(img.save(path), qPrintable(path));
}
} // namespace

// Each test builds its own window with start() and triggers its actions. The places where a user
// or the desktop would answer are replaced: pictureFileChooser stands in for the save dialog, the
// recorder given to SetShellOpener collects URLs in m_opened, and the watchdog closes message
// boxes and notes them in m_boxes. The tests share m_home, so files left there by one test are
// seen by the next unless removed.
class TestGuiPictures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_exe; // stands for the program folder (ExePath) of the window under test
    // Runs during a test. A modal box spins its own event loop inside trigger(), so the timer
    // still fires while the test function is blocked, and its slot can close the box.
    QTimer m_watchdog;
    // One entry per box closed, as "objectName:text", so tests can check which box it was by the
    // prefix.
    QStringList m_boxes;
    QList<QUrl> m_opened;
    // The answer the recorder gives to the program. Setting it to false plays a desktop that
    // cannot open the file.
    bool m_openSucceeds = true;

    // Gives a shown window whose start has finished. The settings path is the same for each call,
    // so what one window saved on closing is read by the next one.
    std::unique_ptr<TFormStormCalc> start()
    {
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        o.userFormulaFile = m_home.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        o.iniFileName = m_home.filePath(QStringLiteral("options.ini"));
        auto w = std::make_unique<TFormStormCalc>(o);
        // Set before show(), so that code running from then on looks for res/ and the manuals
        // below m_exe.
        w->ExePath = m_exe;
        w->show();
        // Runs the event loop for up to 15 seconds. A timeout gives just a warning, since QVERIFY
        // contains a plain return and does not compile in a function that returns a value; the
        // checks of the calling test then show the failure.
        if (!QTest::qWaitFor([&] { return w->Started(); }, 15000))
            qWarning("window did not start");
        return w;
    }

    // Selects through the two lists as a user would. The province goes first, because the city is
    // looked up in the city list as it stands after that change.
    static void selectCity(TFormStormCalc *w, const QString &province, const QString &city)
    {
        QListWidget *p = w->TopGroup()->ListBoxProvince;
        // value(0) yields a null pointer when the name is not found, rather than reading past the
        // end of an empty list.
        p->setCurrentItem(p->findItems(province, Qt::MatchExactly).value(0));
        QListWidget *c = w->TopGroup()->ListBoxCity;
        c->setCurrentItem(c->findItems(city, Qt::MatchExactly).value(0));
        // Catches a city that was not found: the current item is then null and the empty string
        // differs from the name. As in other helpers, the failure is recorded but the caller
        // continues.
        QCOMPARE(c->currentItem() ? c->currentItem()->text() : QString(), city);
    }

    // The docking point: the first column to the right of the window frame, at the frame's top. It
    // uses x + width because QRect::right() is one less: a frame at x 100 that is 800 wide gives
    // 900, while right() gives 899.
    static QPoint rightEdgeOf(QWidget *w)
    {
        return {w->frameGeometry().x() + w->frameGeometry().width(), w->frameGeometry().y()};
    }

    // Relies on m_exe ending with a slash. The result ends with one too, so a file name can be
    // appended directly.
    QString res() const { return m_exe + QStringLiteral("res/"); }

  private Q_SLOTS:
    // Runs once before the first test and sets up what the tests share: the folders, the recorder
    // and the watchdog's slot. The timer itself is started and stopped around each test.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // These variables direct the per-user folders that QStandardPaths reports on Linux into
        // the temporary folder. They have to be set before the first window is built, or it could
        // read and write the real user's files.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
        QVERIFY(QFile::exists(kGuiWindowDb));
        // The trailing slash is part of the value: names such as "res/" and the manuals are
        // appended to it without a separator.
        m_exe = m_home.filePath(QStringLiteral("program")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(m_exe + QStringLiteral("res")));
        // m_openSucceeds is read when the program asks, not when the recorder is installed, so a
        // test can change the answer between two triggers.
        SetShellOpener([this](const QUrl &u) {
            m_opened << u;
            return m_openSucceeds;
        });
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            QWidget *m = QApplication::activeModalWidget();
            // Checked by class name, so that other modal windows, such as the About box, are left
            // open for their own test to answer.
            if (m && m->inherits("QMessageBox")) {
                // The widget is known here just as a QWidget, so the text is fetched through the
                // Qt property of the same name.
                m_boxes << m->objectName() + QLatin1Char(':') + m->property("text").toString();
                // Closing a QMessageBox answers it with its escape button. For a Yes/No question
                // that is No, which changedExtensionAsksBeforeReplacing() relies on.
                m->close();
            }
        });
    }
    // Runs before each test and also before each data row. It resets the records and empties the
    // picture folder, so that a picture written for one row cannot be found by the next. The
    // settings file and the files directly in m_exe are not touched; tests that leave such files
    // remove them themselves.
    void init()
    {
        m_boxes.clear();
        m_opened.clear();
        m_openSucceeds = true;
        QDir(res()).removeRecursively();
        QDir().mkpath(res());
        m_watchdog.start(20);
    }
    void cleanup() { m_watchdog.stop(); }

    // The picture entries and "复制公式图片" stand right after the three save entries of both menus.
    void menuEntries()
    {
        auto w = start();
        QMenu *edit = w->menuBar()->findChild<QMenu *>(QStringLiteral("menu_Edit"));
        QVERIFY(edit);
        // Turns a menu into a list of object names with "-" for a separator, so one comparison
        // covers the entries, their order and the place of the separator.
        auto names = [](QMenu *m) {
            QStringList n;
            for (QAction *a : m->actions())
                n << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
            return n;
        };
        // Just the first five places are compared, so entries further down the menu can change
        // without affecting this test.
        QCOMPARE(names(edit).mid(0, 5), QStringList({"BMP2", "mniJPG2", "mniPNG2", "mniCopyPicture2", "-"}));
        QCOMPARE(names(w->PopupMenu1).mid(0, 5), QStringList({"BMP1", "JPG1", "PNG1", "CopyPicture1", "-"}));
        QCOMPARE(w->mniCopyPicture2->text(), QStringLiteral("复制公式图片"));
        for (QAction *a : {w->BMP1, w->JPG1, w->PNG1, w->BMP2, w->mniJPG2, w->mniPNG2, w->mniCopyPicture2,
                           w->CopyPicture1, w->Menu_help1, w->Menu_AddQQ, w->Menu_About})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }

    // The entry proposes its type; the type selected when the dialog closes decides the extension;
    // the file written is the window's picture and is opened afterwards.
    void savePicture_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("proposedExt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("format");
        // The entry proposes .bmp and the user keeps "a.bmp", but the filter is switched to PNG:
        // the file must be a.png and hold PNG data.
        QTest::newRow("BMP entry, PNG chosen") << "BMP2"
                                               << ".bmp"
                                               << "a.bmp"
                                               << "*.png"
                                               << "a.png" << QByteArray("png");
        // Nothing to replace here: "b" simply gets the extension of the mask.
        QTest::newRow("popup JPG, no extension typed") << "JPG1"
                                                       << ".jpg"
                                                       << "b"
                                                       << "*.jpg"
                                                       << "b.jpg" << QByteArray("jpeg");
        // A foreign extension is replaced, not extended: "c.txt" with the BMP mask gives "c.bmp",
        // not "c.txt.bmp".
        QTest::newRow("PNG entry, BMP chosen") << "mniPNG2"
                                               << ".png"
                                               << "c.txt"
                                               << "*.bmp"
                                               << "c.bmp" << QByteArray("bmp");
    }
    void savePicture()
    {
        QFETCH(QString, entry);
        QFETCH(QString, proposedExt);
        QFETCH(QString, typed);
        QFETCH(QString, mask);
        QFETCH(QString, saved);
        QFETCH(QByteArray, format);
        auto w = start();
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"));
        QString proposed;
        // Answers in place of the save dialog with the typed name and the chosen mask, and keeps
        // the name the program proposed. The lambda holds references to locals of this test, so it
        // must not be called after the test has returned.
        w->pictureFileChooser = [&](const QString &p, int) {
            proposed = p;
            return std::optional<PictureSaveChoice>({m_home.filePath(typed), mask});
        };
        w->findChild<QAction *>(entry)->trigger();
        // The proposal is built from province, city and the formula currently chosen, in brackets.
        // The formula is read from the combo box, so the test does not depend on its wording.
        QVERIFY2(proposed.startsWith(QStringLiteral("暴雨强度公式(北京-北京-") +
                                     w->TopGroup()->ComboBoxFormulaInCity->currentText() + QLatin1Char(')')),
                 qPrintable(proposed));
        QVERIFY(proposed.endsWith(proposedExt));
        const QString path = m_home.filePath(saved);
        QImageReader reader(path);
        // Makes the reader go by the bytes and ignore the extension. Without it, BMP data saved
        // under a .png name could be told from its name instead of its content.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        const QImage img = reader.read();
        const QImage shown = w->FormulaPicture();
        QCOMPARE(img.size(), shown.size());
        // JPEG is lossy, so its pixels differ from the picture shown and the size has to do. For
        // the other formats both sides are converted to RGB32 first, so that a different pixel
        // layout after loading does not count as a difference.
        if (format != "jpeg")
            QCOMPARE(img.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QVERIFY(m_boxes.isEmpty());
        // Removes the result, so that a later save under this name does not run into an existing
        // file.
        QFile::remove(path);
    }

    // Cancelled, a blank name: nothing written, nothing opened. A write failure: the error box,
    // nothing opened.
    void cancelBlankAndFailure()
    {
        auto w = start();
        // Counted after the start, so that files the window creates while starting do not spoil
        // the comparison. The listing covers m_home itself, not its subfolders.
        const int before = QDir(m_home.path()).entryList(QDir::Files).size();
        // An empty optional is the answer of a cancelled dialog.
        w->pictureFileChooser = [](const QString &, int) { return std::optional<PictureSaveChoice>(); };
        w->BMP1->trigger();
        // The dialog was accepted, but with a name of two blanks; it has to end like a cancel,
        // without a box.
        w->pictureFileChooser = [](const QString &, int) {
            return std::optional<PictureSaveChoice>({QStringLiteral("  "), QStringLiteral("*.bmp")});
        };
        w->BMP1->trigger();
        QCOMPARE(QDir(m_home.path()).entryList(QDir::Files).size(), before);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_boxes.isEmpty());

        // The folder "no/such" does not exist, so the picture cannot be written.
        w->pictureFileChooser = [this](const QString &, int) {
            return std::optional<PictureSaveChoice>(
                {m_home.filePath(QStringLiteral("no/such/x.png")), "*.png"});
        };
        w->PNG1->trigger();
        // Keeps the event loop running until the count fits, so the box is also counted when it
        // appears after trigger() has returned.
        QTRY_COMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().startsWith(QStringLiteral("ErrorBox:出错：")), qPrintable(m_boxes.first()));
        QVERIFY(m_opened.isEmpty());
    }

    // The dialog asked about "keep.bmp"; the PNG type turns it into "keep.png", which exists: the
    // program asks before replacing it, and a No keeps the file.
    void changedExtensionAsksBeforeReplacing()
    {
        auto w = start();
        const QString kept = m_home.filePath(QStringLiteral("keep.png"));
        {
            // The inner scope closes the file at its end, which puts the content on disk before
            // the program looks at the path.
            QFile f(kept);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("user's file");
        }
        w->pictureFileChooser = [this](const QString &, int) {
            // The user confirmed keep.bmp, which does not exist; the mask then leads to keep.png,
            // a name the dialog never asked about.
            return std::optional<PictureSaveChoice>({m_home.filePath(QStringLiteral("keep.bmp")), "*.png"});
        };
        w->BMP2->trigger();
        // The watchdog has closed the question by the time trigger() returns, so the count can be
        // compared without waiting.
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().startsWith(QStringLiteral("ReplaceBox:")));
        QFile f(kept);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The content is compared, not just the existence, because a file opened for writing and
        // then abandoned would still exist but be empty.
        QCOMPARE(f.readAll(), QByteArray("user's file"));
        QVERIFY(m_opened.isEmpty());
    }

    void copyPicture()
    {
        auto w = start();
        // Cleared first, so that a picture already on the clipboard cannot pass for the copied
        // one.
        QApplication::clipboard()->clear();
        w->CopyPicture1->trigger();
        const QImage copied = QApplication::clipboard()->image();
        QVERIFY(!copied.isNull());
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
                 w->FormulaPicture().convertToFormat(QImage::Format_RGB32));
    }

    // Which file shows for 北京/昌平: extensions in the order jpg, png, gif, bmp; within one
    // extension the province's picture first; the program's folder before the installed one.
    void areaPictureNames_data()
    {
        QTest::addColumn<QStringList>("first");  // files in the first folder
        QTest::addColumn<QStringList>("second"); // files in the second folder
        QTest::addColumn<QString>("expected");   // "1/name", "2/name" or ""
        // The extension weighs more than the kind of name: jpg is tried for both names before png
        // is tried for either.
        QTest::newRow("province jpg over city png")
            << QStringList{"北京.jpg", "北京-昌平.png"} << QStringList{} << "1/北京.jpg";
        QTest::newRow("city jpg over province png")
            << QStringList{"北京.png", "北京-昌平.jpg"} << QStringList{} << "1/北京-昌平.jpg";
        QTest::newRow("province over city, same type")
            << QStringList{"北京-昌平.png", "北京.png"} << QStringList{} << "1/北京.png";
        QTest::newRow("gif before bmp")
            << QStringList{"北京-昌平.bmp", "北京-昌平.gif"} << QStringList{} << "1/北京-昌平.gif";
        // Neither name fits 北京/昌平: one belongs to another city of the province, the other to
        // another province. The result is an empty string.
        QTest::newRow("another city's picture")
            << QStringList{"北京-北京.jpg", "四川.jpg"} << QStringList{} << "";
        // The folder weighs more than the extension: a bmp in the first folder wins over a jpg in
        // the second.
        QTest::newRow("program folder first")
            << QStringList{"北京-昌平.bmp"} << QStringList{"北京.jpg"} << "1/北京-昌平.bmp";
        QTest::newRow("installed folder next")
            << QStringList{} << QStringList{"北京-昌平.png"} << "2/北京-昌平.png";
    }
    void areaPictureNames()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString f1 = dir.filePath(QStringLiteral("1")) + QLatin1Char('/');
        const QString f2 = dir.filePath(QStringLiteral("2")) + QLatin1Char('/');
        QDir().mkpath(f1);
        QDir().mkpath(f2);
        for (const QString &n : first)
            writePicture(f1 + n, {4, 4});
        for (const QString &n : second)
            writePicture(f2 + n, {4, 4});
        // The lookup is called directly with the folders in order of preference; no window is
        // needed.
        const QString found = FindAreaPicture({f1, f2}, QStringLiteral("北京"), QStringLiteral("昌平"));
        // The empty case is separate because filePath("") would give the path of the folder itself
        // instead of an empty string.
        QCOMPARE(found, expected.isEmpty() ? QString() : dir.filePath(expected));
    }

    // The window docks at the main window's right edge, follows its moves while shown, hides for
    // a city without a picture and then stays where it was.
    void areaWindowDocksAndFollows()
    {
        writePicture(res() + QStringLiteral("北京-北京.png"), {600, 400});
        auto w = start();
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"));
        TFormAreaDefine *area = w->AreaWindow();
        QVERIFY(area);
        QTRY_VERIFY(area->isVisible());
        QCOMPARE(area->PictureFile(), res() + QStringLiteral("北京-北京.png"));
        QCOMPARE(area->pos(), rightEdgeOf(w.get()));
        QCOMPARE(area->findChild<QWidget *>(QStringLiteral("Image_AreaDefine"))->toolTip(),
                 QStringLiteral("双击放大"));

        // The area window follows through events, so its new place is awaited rather than compared
        // at once.
        w->move(w->pos() + QPoint(37, 21));
        QTRY_COMPARE(area->pos(), rightEdgeOf(w.get()));
        // A resize alone does not move it; the next move docks it at the new edge.
        w->resize(w->width() + 40, w->height());
        // To show that nothing moves, the event loop has to run for a moment before comparing; a
        // QTRY_COMPARE would succeed immediately and prove nothing.
        const QPoint stayed = area->pos();
        QTest::qWait(20);
        QCOMPARE(area->pos(), stayed);
        // The resize moved the right edge by 40 and this move takes back 5, so the area window
        // ends up 35 pixels to the right of where it stayed.
        w->move(w->pos() + QPoint(-5, 0));
        QTRY_COMPARE(area->pos(), rightEdgeOf(w.get()));

        // Dragged away by the picture; the next move of the main window docks it again.
        QWidget *view = area->findChild<QWidget *>(QStringLiteral("Image_AreaDefine"));
        const QPoint before = area->pos();
        // Pressed at (20, 20) and moved to (50, 40), the window must shift by the difference, (30,
        // 20). The release at the same point must add nothing.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(view, QPoint(50, 40));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(50, 40));
        QCOMPARE(area->pos(), before + QPoint(30, 20));
        w->move(w->pos() + QPoint(3, 3));
        QTRY_COMPARE(area->pos(), rightEdgeOf(w.get()));

        // Without a picture the window is hidden but still exists, so the pointer stays usable for
        // the position checks below.
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("昌平"));
        QVERIFY(!area->isVisible());
        const QPoint hiddenAt = area->pos();
        w->move(w->pos() + QPoint(50, 50));
        QTest::qWait(20);
        QCOMPARE(area->pos(), hiddenAt);

        // Unticking closes the window; ticking again shows the current city's picture docked.
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"));
        QTRY_VERIFY(w->AreaWindow() && w->AreaWindow()->isVisible());
        // Unticking makes AreaWindow() null. The pointer held in area must not be used from here
        // on; the checks below ask the main window anew.
        w->menu_ShowAreaDefine->trigger();
        QVERIFY(!w->menu_ShowAreaDefine->isChecked());
        QVERIFY(!w->AreaWindow());
        // The detour through another province makes the return to 北京 a real change of selection;
        // selecting the current item again would raise no signal.
        selectCity(w.get(), QStringLiteral("四川"), QStringLiteral("成都"));
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"));
        QVERIFY(!w->AreaWindow());
        w->menu_ShowAreaDefine->trigger();
        QVERIFY(w->AreaWindow());
        QTRY_VERIFY(w->AreaWindow()->isVisible());
        QCOMPARE(w->AreaWindow()->pos(), rightEdgeOf(w.get()));
    }

    // Standard size 300 x 350 and the picture's own size, both times ppi / 96; a double click
    // toggles between them.
    void sizeToggle_data()
    {
        QTest::addColumn<int>("ppi");
        QTest::addColumn<QSize>("standard");
        QTest::addColumn<QSize>("own");
        QTest::newRow("96") << 96 << QSize(300, 350) << QSize(600, 400);
        // 144 / 96 is 1.5, so 300 x 350 becomes 450 x 525 and 600 x 400 becomes 900 x 600.
        QTest::newRow("144") << 144 << QSize(450, 525) << QSize(900, 600);
    }
    void sizeToggle()
    {
        QFETCH(int, ppi);
        QFETCH(QSize, standard);
        QFETCH(QSize, own);
        // The province's picture serves the city 北京 here, since no picture of its own exists.
        writePicture(res() + QStringLiteral("北京.jpg"), {600, 400});
        auto w = start();
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"));
        TFormAreaDefine *area = w->AreaWindow();
        QVERIFY(area && area->isVisible());
        // Set before StandardClientSize() is asked, because that size depends on the value. The
        // window is already open, hence the explicit resize to the new standard size.
        area->SetPixelsPerInch(ppi);
        area->resize(area->StandardClientSize());
        QCOMPARE(area->size(), standard);
        QWidget *view = area->findChild<QWidget *>(QStringLiteral("Image_AreaDefine"));
        QTest::mouseDClick(view, Qt::LeftButton);
        QCOMPARE(area->size(), own);
        QTest::mouseDClick(view, Qt::LeftButton);
        QCOMPARE(area->size(), standard);
    }

    // Unticked in the settings: the next start shows no picture.
    void untickedSettingShowsNothing()
    {
        writePicture(res() + QStringLiteral("北京.jpg"), {60, 40});
        {
            // The scope ends the first window completely, after close() has saved the unticked
            // setting, before the second one reads the file.
            auto w = start();
            selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"));
            QVERIFY(w->AreaWindow() && w->AreaWindow()->isVisible());
            w->menu_ShowAreaDefine->trigger();
            w->close();
        }
        auto w = start(); // the first city (北京/北京) has a picture, shown before the tick was restored
        QVERIFY(!w->menu_ShowAreaDefine->isChecked());
        QVERIFY(!w->AreaWindow());
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("昌平"));
        QVERIFY(!w->AreaWindow());
        // The settings file is shared through m_home; without this the windows of later tests
        // would also start unticked.
        QFile::remove(m_home.filePath(QStringLiteral("options.ini")));
    }

    void aboutBox()
    {
        auto w = start();
        QStringList seen;
        // Scheduled before the trigger, because trigger() does not return until the About box is
        // closed. The timer fires inside the box's own event loop. If there is no box, seen stays
        // empty and the comparison below fails.
        QTimer::singleShot(0, this, [&] {
            TFormAbout *about = w->AboutBox();
            if (!about)
                return;
            for (const char *n : {"Label_Title", "Label_Version", "Label_FormulaNum", "Label_LastUpdateDate"})
                seen << about->findChild<QLabel *>(QLatin1String(n))->text();
            seen << QString::number(about->findChild<QLabel *>(QStringLiteral("Label_Title"))->font().bold());
            // Reduces the flag bit to 0 or 1, so that it can be compared as text like the other
            // entries.
            seen << QString::number(bool(about->windowFlags() & Qt::WindowStaysOnTopHint));
            // Emits the label's signal as a click on its link would, which tests the connection
            // behind it without depending on where the link is drawn.
            Q_EMIT about->LinkLabel1->linkActivated(QStringLiteral(RAINLEDGER_MAKER_URL));
            // Ends the modal loop and so lets the trigger below return.
            about->reject();
        });
        w->Menu_About->trigger();
        QCOMPARE(seen, QStringList(
                           {"澄川汛算通", "版本：Ver2.03", "公式总数：9", "最后更新：2026-01-01", "1", "1"}));
        // The box object outlives its closing, so its title and link text can still be read here.
        QCOMPARE(w->AboutBox()->windowTitle(), QStringLiteral("关于"));
        QVERIFY(w->AboutBox()->LinkLabel1->text().contains(QStringLiteral(RAINLEDGER_SITE_NAME)));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral(RAINLEDGER_MAKER_URL))});
    }

    // Two manuals: one of them is opened, and only one. No viewer: a message says where it is.
    // No manual: nothing happens.
    void manualAndCommunityLink()
    {
        auto w = start();
        // No manual has been created yet, so the entry must neither open a file nor show a box.
        w->Menu_help1->trigger();
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_boxes.isEmpty());

        // Empty files are enough: the recorder never reads them, and just their names matter for
        // the choice.
        for (const char *n : {"软件说明书V2.03.pdf", "软件说明书.pdf", "说明书.pdf"}) {
            QFile f(m_exe + QString::fromUtf8(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        w->Menu_help1->trigger();
        // With the three names present, 软件说明书.pdf is the one chosen, and the list comparison also
        // rules out a second file being opened.
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_exe + QStringLiteral("软件说明书.pdf"))});

        m_opened.clear();
        // The recorder still notes the request but reports failure, which must lead to the box
        // naming the file's path.
        m_openSucceeds = false;
        w->Menu_help1->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(
            m_boxes.first().startsWith(QStringLiteral("ManualBox:")) &&
                m_boxes.first().contains(QDir::toNativeSeparators(m_exe + QStringLiteral("软件说明书.pdf"))),
            qPrintable(m_boxes.first()));

        m_opened.clear();
        m_openSucceeds = true;
        w->Menu_AddQQ->trigger();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral(RAINLEDGER_COMMUNITY_URL))});
        // init() empties just res/, so the manuals in the program folder are removed here.
        for (const char *n : {"软件说明书V2.03.pdf", "软件说明书.pdf", "说明书.pdf"})
            QFile::remove(m_exe + QString::fromUtf8(n));
    }
};

// The test class is declared in a source file, so the moc output has to be included after it; the
// macro supplies main() with the application object.
QTEST_MAIN(TestGuiPictures)
#include "test_gui_pictures.moc"
