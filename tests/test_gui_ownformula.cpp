// Own formulas through the real window, offscreen: the formula dialog (add, modify, check
// balloons, share group), delete, sharing against a server on 127.0.0.1, CSV import.
// With RL_SCREENSHOT_DIR set, the dialog is also saved as pictures there.
#include "ShareTestServer.h"
#include "TestSupport.h"
#include "app/formulas/FormulaImportDialog.h"
#include "app/formulas/HiddenFormulasDialog.h"
#include "app/formulas/OwnFormulaController.h"
#include "app/formulas/UnitAddModifyFormula.h"
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "catalogue/FormulaExchange.h"
#include "common/ZipFolder.h"
#include "online/FormulaShare.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

// Works the formula dialogs as a user would and then checks three places: the user's formula file
// byte for byte, the lists and report of the window, and the message boxes that came up. start()
// opens a window on the user file as it stands, so a test writes that file first. Modal dialogs
// block the click that opens them; timers running in the dialog's own event loop do the work
// meanwhile, one per expected dialog and a shared watchdog for message boxes and the number
// question. init() resets files, answers and records before each test and each data row.
class TestGuiOwnFormula : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Runs from init() to cleanup(). A modal dialog spins its own event loop, so the timer still
    // fires while the test function is blocked in a click.
    QTimer m_watchdog;
    QStringList m_boxes;   // "objectName:text" of every message box shown
    bool m_confirm = true; // answer of the delete confirmation
    QString m_contact;     // answer to the contact number question
    // Counts the questions, so that a test can tell being asked once from being asked at each
    // tick.
    int m_contactAsked = 0;

    QString userFile() const { return m_home.filePath(QStringLiteral("自定义暴雨强度公式.txt")); }
    QString iniPath() const
    {
        // Lies under the XDG_CONFIG_HOME that initTestCase() sets. init() deletes the file,
        // otherwise a contact number saved by one test would carry over into the next.
        return m_home.path() + QStringLiteral("/config/aqualune/RainLedger/options.ini");
    }

    // To be called before start(), so that the window finds these lines when it loads.
    void writeUserFile(const QStringList &lines) { WriteAll(userFile(), GbkLines(lines)); }
    QByteArray userFileBytes() const { return ReadAll(userFile()); }

    // The caller owns the window, which is destroyed at the end of the test. A window that does
    // not start gives a warning only, because QVERIFY contains a plain return and cannot be used
    // in a function that returns a value.
    std::unique_ptr<TFormStormCalc> start()
    {
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        o.userFormulaFile = userFile();
        auto w = std::make_unique<TFormStormCalc>(o);
        w->show();
        if (!QTest::qWaitFor([&] { return w->Started(); }, 15000))
            qWarning("window did not start");
        return w;
    }

    template <class T> static T *find(QObject *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no child %s", name);
        return c;
    }
    static QString selected(QListWidget *l)
    {
        return l->currentItem() ? l->currentItem()->text() : QString();
    }
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(text));
        // The click goes to the viewport: that is the widget of an item view which receives the
        // mouse, and visualItemRect() is given in its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    // The province comes first, since it decides which cities are listed. The index counts the
    // formulas of the city from 0.
    static void selectCity(TFormStormCalc *w, const QString &province, const QString &city, int formula = 0)
    {
        clickItem(w->TopGroup()->ListBoxProvince, province);
        clickItem(w->TopGroup()->ListBoxCity, city);
        QComboBox *selector = w->TopGroup()->ComboBoxFormulaInCity;
        selector->setCurrentIndex(formula);
        // setCurrentIndex() never emits activated(), and no change signal either when the index is
        // already current, so the handler is called directly.
        w->ComboBoxFormulaInCityChange();
    }
    // Typing as a user does (QTest types ASCII only; Chinese comes in as an input method would put it).
    static void type(QLineEdit *e, const QString &text)
    {
        // Cleared first, so the text replaces what a modify dialog had filled in. An empty text
        // leaves the box empty, which is how the check cases produce a missing value.
        e->clear();
        bool ascii = true;
        // One character outside ASCII sends the whole text through insert(): "0.711" is typed key
        // by key, "广东" is put in at once.
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }
    static QStringList items(QComboBox *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }

    // Runs f once the formula dialog is up (it is modal: the click that opens it returns after it closes).
    void onDialog(TFormStormCalc *w, std::function<void(TFormAddModifyFormula *)> f)
    {
        // Polls every 10 ms, since the dialog does not exist yet when the click that opens it is
        // made. The callback is copied into the timer's lambda; what it captures by reference must
        // live until that click returns.
        auto *t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [t, w, f] {
            TFormAddModifyFormula *d = w->OwnFormulaControl()->formulaDialog();
            // Waits until the dialog is visible and is itself the active modal widget, so the
            // callback does not start while a message box lies over it.
            if (!d || !d->isVisible() || QApplication::activeModalWidget() != d)
                return;
            // Stopped before f runs: f can open further modal boxes, whose event loops would fire
            // this timer again and start f a second time.
            t->stop();
            t->deleteLater();
            f(d);
        });
        t->start(10);
    }
    // Fills the dialog's boxes: province, city, a1, c (or a1c), b, n.
    static void fill(TFormAddModifyFormula *d, const QStringList &v)
    {
        // The order matches the six values of every list passed in, which must therefore have six
        // entries. Disabled boxes are passed over; when a formula is modified, the province is
        // locked.
        QLineEdit *boxes[] = {d->EditProvince, d->EditCity, d->Edit_a1_1,
                              d->Edit_c_1,     d->Edit_b_1, d->Edit_n_1};
        for (int i = 0; i < 6; ++i)
            if (boxes[i]->isEnabled())
                type(boxes[i], v[i]);
    }
    void screenshot(QWidget *w, const QString &name)
    {
        const QByteArray dir = qgetenv("RL_SCREENSHOT_DIR");
        // The folder has to exist already, as save() does not create it and the failed save is
        // reported.
        if (!dir.isEmpty())
            QVERIFY(w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name));
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
        // Moves QDir::tempPath() into the test's own folder as well.
        qputenv("TMPDIR", m_home.path().toLocal8Bit());
        QVERIFY(QFile::exists(kGuiWindowDb));
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(m)) {
                // Each box is noted before it is answered, with its object name in front, so tests
                // can tell an error from a server reply or a confirmation. Other modal dialogs are
                // left alone for the timers of the tests.
                m_boxes << box->objectName() + QLatin1Char(':') + box->text();
                // The confirmation is the one box whose answer matters to a test. The others are
                // simply closed.
                if (box->objectName() == QLatin1String("ConfirmBox"))
                    box->button(m_confirm ? QMessageBox::Ok : QMessageBox::Cancel)->click();
                else
                    box->close();
            } else if (auto *ask = qobject_cast<QInputDialog *>(m)) {
                // Counted and answered with m_contact, which a test sets before it ticks the share
                // box.
                ++m_contactAsked;
                ask->setTextValue(m_contact);
                ask->accept();
            }
        });
    }
    void init()
    {
        QFile::remove(userFile());
        QFile::remove(iniPath());
        m_boxes.clear();
        m_confirm = true;
        m_contact.clear();
        m_contactAsked = 0;
        // Replaces the address that an earlier share() row put in.
        SetShareEndpointForTesting(QUrl());
        m_watchdog.start(20);
    }
    void cleanup() { m_watchdog.stop(); }

    // A province the catalogue lacks: after "确定" it is listed, selected, and its formula calculated.
    void addForNewProvince()
    {
        auto w = start();
        CataloguePanel *top = w->TopGroup();
        QVERIFY(top->buttonAdd->isEnabled());
        QString checkValue;
        onDialog(w.get(), [&](TFormAddModifyFormula *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("添加"));
            // Heights are laid out for 96 dpi and scaled in integers, multiplying first: at 120
            // dpi, 276 becomes 276 * 120 / 96 = 345.
            QCOMPARE(d->height(), d->logicalDpiY() * 276 / 96);
            QVERIFY(!d->GroupBox_Share->isVisible());
            // The spaces around the province are typed on purpose; the file line below shows them
            // trimmed.
            fill(d, {" 广东 ", "广州", "2011", "0.811", "8", "0.711"});
            // Read while the dialog is open and compared after the click has returned.
            checkValue = d->findChild<QLabel *>(QStringLiteral("Label_CheckValue"))->text();
            screenshot(d, QStringLiteral("dialog-add.png"));
            QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
        });
        QTest::mouseClick(top->buttonAdd, Qt::LeftButton);
        // From the numbers typed: 2011 * (1 + 0.811 * lg 2) / (10 + 8)^0.711 is about 2501.96 /
        // 7.807 = 320.47.
        QCOMPARE(checkValue, QStringLiteral("q(P=2, t=10) = 320.47 L/(s·ha)"));
        // The first own formula in an empty file gets the id 50001. The empty field after 0.811
        // belongs to a1c, which this style does not use.
        QCOMPARE(userFileBytes(), GbkLines({"50001|广东|广州|4369|2011|0.811||8|0.711"}));
        QCOMPARE(selected(top->ListBoxProvince), QStringLiteral("广东"));
        QCOMPARE(selected(top->ListBoxCity), QStringLiteral("广州"));
        QCOMPARE(top->ComboBoxFormulaInCity->currentText(), QStringLiteral("公式一 自定义"));
        // Shows that the new formula was not just listed but also calculated.
        QCOMPARE(w->LastRun().formula->id, QStringLiteral("50001"));
        QVERIFY(w->BottomGroup()->Memo_Result->toPlainText().contains(QStringLiteral("2011(1+0.811lgP)")));
        QVERIFY(m_boxes.isEmpty());

        // Cancel changes nothing.
        onDialog(w.get(), [](TFormAddModifyFormula *d) {
            QVERIFY(d->EditProvince->text().isEmpty()); // the add preparation empties the boxes
            fill(d, {"广东", "深圳", "1", "1", "1", "1"});
            QTest::mouseClick(d->ButtonCancle, Qt::LeftButton);
        });
        // The menu command opens the same dialog as the button, so the callback above serves it.
        w->Menu_AddNew->trigger();
        QCOMPARE(userFileBytes(), GbkLines({"50001|广东|广州|4369|2011|0.811||8|0.711"}));
    }

    // A catalogue formula modified: a line with its id, listed last as "自定义", the catalogue one gone.
    void modifyCatalogueFormula()
    {
        auto w = start();
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"), 0);
        CataloguePanel *top = w->TopGroup();
        onDialog(w.get(), [](TFormAddModifyFormula *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("修改"));
            QVERIFY(!d->EditProvince->isEnabled());
            QCOMPARE(d->EditCity->text(), QStringLiteral("北京"));
            QCOMPARE(d->Edit_a1_1->text(), QStringLiteral("2001"));
            // One number is changed, so the line written shows that all other fields are carried
            // over from the catalogue.
            type(d->Edit_n_1, QStringLiteral("0.72"));
            QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
        });
        QTest::mouseClick(top->ButtonModify, Qt::LeftButton);
        // The record keeps the catalogue id 3. That shared id is what makes the own line take the
        // place of the catalogue formula and not stand beside it.
        QCOMPARE(userFileBytes(), GbkLines({"3|北京|北京|4369|2001|0.811||8|0.72"}));
        // With the first formula replaced, the remaining two move up to 公式一 and 公式二, and the
        // modified one is listed last and selected at index 2.
        QCOMPARE(items(top->ComboBoxFormulaInCity),
                 (QStringList{"公式一 乙式", "公式二 丙式", "公式三 自定义"}));
        QCOMPARE(top->ComboBoxFormulaInCity->currentIndex(), 2);
        QCOMPARE(w->LastRun().formula->n, QStringLiteral("0.72"));
    }

    // An i (mm/h), style two, ln formula opens with those choices and the a1c in the second box.
    void modifyPresetsMmH()
    {
        // In this style c stays empty and a1c is 5.2; the dialog must show that value in the box
        // that holds c in the other style.
        writeUserFile({"50001|广东|韶关|8754|9.6||5.2|12|0.7"});
        auto w = start();
        selectCity(w.get(), QStringLiteral("广东"), QStringLiteral("韶关"));
        onDialog(w.get(), [this](TFormAddModifyFormula *d) {
            QCOMPARE(d->ComboBoxType_DanWei->currentText(), QStringLiteral("暴雨强度 i (mm/h)"));
            QCOMPARE(d->ComboBoxType_YangShi->currentText(), QStringLiteral("样式二"));
            QCOMPARE(d->ComboBoxType_DuiShu->currentText(), QStringLiteral("   ln"));
            QCOMPARE(d->Label_qi_1->text(), QStringLiteral("i="));
            QCOMPARE(d->Label_LGLN_1->text(), QStringLiteral("lnP"));
            QCOMPARE(d->Label_LeftBracket_1->text(), QStringLiteral(" + "));
            QCOMPARE(d->Edit_a1_1->placeholderText(), QStringLiteral("A1"));
            QCOMPARE(d->Edit_c_1->text(), QStringLiteral("5.2"));
            screenshot(d, QStringLiteral("dialog-modify.png"));
            // Back to q, style one: placeholders and tooltips follow the choices.
            d->ComboBoxType_DanWei->setCurrentIndex(0);
            QCOMPARE(d->Edit_c_1->placeholderText(), QStringLiteral("167A1C"));
            d->ComboBoxType_YangShi->setCurrentIndex(0);
            QCOMPARE(d->Edit_c_1->placeholderText(), QStringLiteral("C"));
            QCOMPARE(d->Edit_c_1->toolTip(), QStringLiteral("C"));
            QCOMPARE(d->Label_LeftBracket_1->text(), QStringLiteral("(1+"));
            QCOMPARE(d->Label_RightBracket_1->text(), QStringLiteral(")"));
            QTest::mouseClick(d->ButtonCancle, Qt::LeftButton);
        });
        w->menu_modify->trigger();
        // The choices were changed before the dialog was cancelled, and none of that reached the
        // file.
        QCOMPARE(userFileBytes(), GbkLines({"50001|广东|韶关|8754|9.6||5.2|12|0.7"}));
    }

    // The check: the first empty box of the Part's order, then what the file or the formula cannot take.
    void checkBalloons()
    {
        auto w = start();
        struct Case {
            QStringList boxes; // province, city, a1, c, b, n
            QString balloon;
        };
        // The second case leaves both city and b empty, and the city is named because it comes
        // first. "0.7l1" holds a letter and is no number. -12 is a number but makes t + b = -2 at
        // t = 10, a negative base for a fractional power. "|" separates the fields of a record, so
        // a name must not contain it.
        const QList<Case> cases{
            {{"广东", "广州", "2011", "0.811", "", "0.711"}, "出错：[b]数值有误，请检查！"},
            {{"广东", "", "2011", "0.811", "", "0.711"}, "出错：[市/地]数值有误，请检查！"},
            {{"广东", "广州", "2011", "0.811", "8", "0.7l1"}, "出错：[n]数值有误，请检查！"},
            {{"广东", "广州", "2011", "0.811", "-12", "0.711"}, "出错：[b]数值有误，请检查！"},
            {{"广东", "广|州", "2011", "0.811", "8", "0.711"}, "出错：[市/地]不能包含字符“|”，请修改！"},
            {{"\"广东", "广州", "2011", "0.811", "8", "0.711"},
             "出错：[省/直辖市]不能以双引号开头，请修改！"},
        };
        QStringList balloons;
        bool stayedOpen = true;
        onDialog(w.get(), [&](TFormAddModifyFormula *d) {
            for (const Case &c : cases) {
                // All six boxes are rewritten for each case, so nothing left over from the one
                // before can cause the balloon.
                fill(d, c.boxes);
                QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
                balloons << d->lastBalloonText();
                // Gathered over all cases, so a single refused input that closed the dialog would
                // show after the loop.
                stayedOpen = stayedOpen && d->isVisible();
            }
            QTest::mouseClick(d->ButtonCancle, Qt::LeftButton);
        });
        QTest::mouseClick(w->TopGroup()->buttonAdd, Qt::LeftButton);
        QVERIFY(stayedOpen);
        QStringList expected;
        for (const Case &c : cases)
            expected << c.balloon;
        QCOMPARE(balloons, expected);
        // No refused input created the file.
        QVERIFY(!QFile::exists(userFile()));
    }

    // Ticking the share box asks for the number once, grows the dialog and shows the group.
    void shareGroupGrowsAndShrinks()
    {
        auto w = start();
        // Set before the dialog opens, because the watchdog answers the question in the middle of
        // the first click.
        m_contact = QStringLiteral("13800138000");
        QList<int> heights;
        QList<bool> shown;
        QString contact;
        onDialog(w.get(), [&](TFormAddModifyFormula *d) {
            // Tick, untick, tick again. The third click shows the group a second time without
            // asking for the number, so the count stays at 1.
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(d->CheckBoxShare, Qt::LeftButton);
                heights << d->height();
                shown << d->GroupBox_Share->isVisible();
            }
            contact = d->EditContact->text();
            fill(d, {"广东", "广州", "2011", "0.811", "8", "0.711"});
            // The same path given twice is kept once, hence two entries out of three. The list
            // shows the file name without its folder.
            d->AddAttachments({QStringLiteral("/tmp/a/图.png"), QStringLiteral("/tmp/b/说明.pdf"),
                               QStringLiteral("/tmp/a/图.png")});
            QCOMPARE(d->ListBoxAboutFiles->count(), 2);
            QCOMPARE(d->ListBoxAboutFiles->item(0)->text(), QStringLiteral("图.png"));
            screenshot(d, QStringLiteral("dialog-share.png"));
            QTest::mouseClick(d->ButtonCancle, Qt::LeftButton);
        });
        QTest::mouseClick(w->TopGroup()->buttonAdd, Qt::LeftButton);
        const int dpi = w->logicalDpiY();
        // Three clicks give tall, short, tall: 418 and 276 at 96 dpi, scaled like the height of
        // the plain dialog.
        QCOMPARE(heights, (QList<int>{dpi * 418 / 96, dpi * 276 / 96, dpi * 418 / 96}));
        QCOMPARE(shown, (QList<bool>{true, false, true}));
        QCOMPARE(m_contactAsked, 1);
        QCOMPARE(contact, QStringLiteral("13800138000"));
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The number is also kept in the options file, as UTF-8.
        QVERIFY(ini.readAll().contains(QStringLiteral("手机=13800138000").toUtf8()));
    }

    // Deleting a catalogue formula hides its id; deleting an own formula removes its line. Comments
    // and blank lines stay where they were.
    void deleteFormulas()
    {
        // The last line is a comment behind two spaces. Each comparison below includes the comment
        // lines and the blank one, so a rewrite that tidied them away would fail.
        writeUserFile({"// 我的公式", "", "50001|四川|成都|4369|1500|0.7||9|0.6", "  // 尾注"});
        auto w = start();
        selectCity(w.get(), QStringLiteral("四川"), QStringLiteral("成都"), 0);
        CataloguePanel *top = w->TopGroup();
        QCOMPARE(items(top->ComboBoxFormulaInCity), (QStringList{"公式一 成都公式", "公式二 自定义"}));

        m_confirm = false;
        w->menu_Del->trigger();
        // The text names the entry and spells out its formula. Comparing the whole list also
        // proves that one box came up and no more.
        QCOMPARE(m_boxes,
                 QStringList{QStringLiteral("ConfirmBox:即将删除\"四川-成都 公式一 成都公式\"\r\n"
                                            "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n是否确定？")});
        QCOMPARE(userFileBytes(),
                 GbkLines({"// 我的公式", "", "50001|四川|成都|4369|1500|0.7||9|0.6", "  // 尾注"}));

        m_confirm = true;
        w->Menu_DelCurrentFormula->trigger();
        // The id of the catalogue formula is added in a new line that begins with 0. The own
        // record is untouched and is now the city's first formula.
        QCOMPARE(userFileBytes(),
                 GbkLines({"// 我的公式", "", "50001|四川|成都|4369|1500|0.7||9|0.6", "  // 尾注", "0|1"}));
        QCOMPARE(items(top->ComboBoxFormulaInCity), (QStringList{"公式一 自定义"}));

        // The same command acts on the formula now selected, which is the user's own. Its line
        // goes, while "0|1" stays and keeps the catalogue formula hidden.
        w->menu_Del->trigger();
        QCOMPARE(userFileBytes(), GbkLines({"// 我的公式", "", "  // 尾注", "0|1"}));
        // 成都 has nothing left: the province shows 绵阳 only.
        QCOMPARE(selected(top->ListBoxCity), QStringLiteral("绵阳"));
        QCOMPARE(top->ListBoxCity->count(), 1);
    }

    // Automatic cities: modify and delete are off.
    void automaticCityDisablesCommands()
    {
        auto w = start();
        // Clicking the province is enough, as the commands already follow the city shown with it.
        clickItem(w->TopGroup()->ListBoxProvince, QStringLiteral("年限省"));
        QVERIFY(!w->TopGroup()->ButtonModify->isEnabled());
        QVERIFY(!w->menu_modify->isEnabled());
        QVERIFY(!w->menu_Del->isEnabled());
        QVERIFY(!w->Menu_DelCurrentFormula->isEnabled());
        // Adding does not depend on the formula selected, so it stays available.
        QVERIFY(w->TopGroup()->buttonAdd->isEnabled());
        clickItem(w->TopGroup()->ListBoxProvince, QStringLiteral("北京"));
        QVERIFY(w->TopGroup()->ButtonModify->isEnabled());
        QVERIFY(w->menu_Del->isEnabled());
    }

    void share_data()
    {
        // share() runs once for each row. "status" and "reply" are what the local server sends
        // back, and "box" is the start of the message expected.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("box");
        QTest::newRow("reply") << QByteArray("200 OK") << QStringLiteral("已收到").toUtf8() << true
                               << QStringLiteral("ShareReplyBox:已收到");
        QTest::newRow("empty reply") << QByteArray("200 OK") << QByteArray() << true
                                     << QStringLiteral("ShareReplyBox:");
        QTest::newRow("refused") << QByteArray("200 OK") << QByteArray() << false
                                 << QStringLiteral("ErrorBox:出错：");
        QTest::newRow("HTTP error") << QByteArray("500 Internal Server Error")
                                    << QByteArray("<html>oops</html>") << true
                                    << QStringLiteral(
                                           "ErrorBox:出错：服务器返回错误 HTTP 500 Internal Server Error");
    }
    // The whole share from the dialog: the formula is saved whatever the server does, the upload
    // holds 信息.txt and the attachment still on disk, and no share folder remains.
    void share()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, serverUp);
        QFETCH(QString, box);
        QFETCH(QByteArray, status);
        ShareTestServer server;
        server.status = status;
        server.reply = reply;
        // The address is taken while the server still listens. Closing it afterwards leaves a port
        // that refuses the connection.
        SetShareEndpointForTesting(QUrl(server.url()));
        if (!serverUp)
            server.close();
        m_contact = QStringLiteral("13900000000");
        const QString kept = m_home.filePath(QStringLiteral("图.png"));
        const QString gone = m_home.filePath(QStringLiteral("gone.pdf"));
        // Both files exist when they are attached. The second is deleted before the click on
        // ButtonOK, which is the case of an attachment that vanishes in between.
        for (const QString &p : {kept, gone}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(p.toUtf8());
        }
        // A comment already in the file, to show that saving keeps it and that the upload carries
        // it along.
        writeUserFile({"// 注"});
        auto w = start();
        onDialog(w.get(), [&](TFormAddModifyFormula *d) {
            fill(d, {"广东", "广州", "2011", "0.811", "8", "0.711"});
            QTest::mouseClick(d->CheckBoxShare, Qt::LeftButton);
            type(d->EditMemo, QStringLiteral("新发布"));
            type(d->EditFormulaSourth, QStringLiteral("市水务局"));
            d->AddAttachments({kept, gone});
            QFile::remove(gone);
            QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
        });
        QTest::mouseClick(w->TopGroup()->buttonAdd, Qt::LeftButton);

        // Checked in every row, with the server up or down: the formula and the line with its
        // source are written regardless of the upload.
        QCOMPARE(userFileBytes(),
                 GbkLines({"// 注", "// 出处：市水务局", "50001|广东|广州|4369|2011|0.811||8|0.711"}));
        QCOMPARE(w->TopGroup()->ComboBoxFormulaInCity->currentText(), QStringLiteral("公式一 自定义"));
        QCOMPARE(m_boxes.size(), 1);
        // Compared by its beginning, because the rest of a connection error is worded by the
        // system.
        QVERIFY2(m_boxes.first().startsWith(box), qPrintable(m_boxes.first()));
        // An empty reply gives "ShareReplyBox:", which is also the beginning of any other reply
        // box, so these rows are compared in full.
        if (box.startsWith(QLatin1String("ShareReply")))
            QCOMPARE(m_boxes.first(), box);
        QVERIFY(!QFileInfo::exists(ShareFolderPath()));
        if (!serverUp)
            return;
        const auto parts = server.parts();
        QCOMPARE(parts.size(), 1);
        // The archive is named after the contact number.
        QVERIFY(parts[0].first.contains("name=\"file\"; filename=\"13900000000.zip\""));
        QTemporaryDir unpacked;
        UnpackZip(parts[0].second, unpacked.path());
        // The deleted attachment is left out without stopping the upload.
        QCOMPARE(QDir(unpacked.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"信息.txt", "图.png"}));
        QFile info(unpacked.filePath(QStringLiteral("信息.txt")));
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The entries from the dialog come first, then the whole user file as it stands after
        // saving, the older comment included.
        QCOMPARE(info.readAll(), GbkLines({"手机=13900000000", "留言=新发布", "出处=市水务局", "// 注",
                                           "// 出处：市水务局", "50001|广东|广州|4369|2011|0.811||8|0.711"}));
    }

    // A CSV import through the window: the preview names the refused row, "确定" adds the good
    // ones and selects the first; the same file again adds nothing.
    void importThroughWindow()
    {
        const QString csv = m_home.filePath(QStringLiteral("公式.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("province,city,unit,style,log,a1,c,a1c,b,n,source,note\r\n"
                                   "湖南,长沙,L/s.ha,样式一,lg,3920,0.68,,17,0.86,长沙市,\r\n"
                                   "湖南,株洲,L/s.ha,样式一,lg,,0.68,,17,0.86,,\r\n")
                        .toUtf8());
        }
        auto w = start();
        QStringList refused;
        int accepted = -1;
        // Works like onDialog() for the import dialog. The results are written through references
        // to the variables above, while the timer and the flag are copied, since they are gone
        // once this lambda returns.
        auto answer = [&](bool ok) {
            auto *t = new QTimer(this);
            connect(t, &QTimer::timeout, this, [&, t, ok] {
                auto *d = qobject_cast<FormulaImportDialog *>(QApplication::activeModalWidget());
                if (!d)
                    return;
                t->stop();
                t->deleteLater();
                accepted = d->TableAccepted->rowCount();
                refused.clear();
                for (int i = 0; i < d->ListRefused->count(); ++i)
                    refused << d->ListRefused->item(i)->text();
                // A click on a disabled button would leave the modal dialog open and the test
                // stuck, so the dialog is cancelled when there is nothing to accept.
                if (ok && d->ButtonOK->isEnabled())
                    QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
                else
                    QTest::mouseClick(d->ButtonCancel, Qt::LeftButton);
            });
            t->start(10);
        };
        answer(true);
        // Called with the path, so no file dialog comes first.
        w->OwnFormulaControl()->ImportFormulasFrom(csv);
        QCOMPARE(accepted, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("第3行：[a1]为空")});
        // The source column turns into a comment line directly above the record.
        QCOMPARE(userFileBytes(), GbkLines({"// 出处：长沙市", "50001|湖南|长沙|4369|3920|0.68||17|0.86"}));
        QCOMPARE(selected(w->TopGroup()->ListBoxCity), QStringLiteral("长沙"));
        QCOMPARE(w->LastRun().formula->id, QStringLiteral("50001"));

        answer(true);
        // The same file again: its good row is now refused as a duplicate, no row is accepted and
        // the file keeps its bytes.
        w->OwnFormulaControl()->ImportFormulasFrom(csv);
        QCOMPARE(accepted, 0);
        QCOMPARE(refused.first(), QStringLiteral("第2行：与已有的公式相同，不再导入"));
        QCOMPARE(userFileBytes(), GbkLines({"// 出处：长沙市", "50001|湖南|长沙|4369|3920|0.68||17|0.86"}));
        QVERIFY(m_boxes.isEmpty());
    }

    // An own formula's report says it is the user's, unchecked, with the 出处 recorded for it;
    // the 出处 is shown in the formula dialog, kept above the record line, carried by the CSV
    // export and removed with the formula. A catalogue formula's report keeps its own source.
    void ownFormulaProvenance()
    {
        // The first record has a source line directly above it, the second has none; the two kinds
        // of report below come from this difference.
        writeUserFile({"// 出处：长沙市", "50001|湖南|长沙|4369|3920|0.68||17|0.86",
                       "50002|湖南|株洲|4369|3000|0.7||15|0.8"});
        auto w = start();
        auto report = [&w] { return w->BottomGroup()->Memo_Result->toPlainText().split(QLatin1Char('\n')); };
        // Reads the report anew at each call, so it reflects the formula selected at that moment.
        auto sourceLines = [&] { return report().filter(QStringLiteral("公式出处：")); };
        selectCity(w.get(), QStringLiteral("四川"), QStringLiteral("成都"));
        QCOMPARE(sourceLines(), QStringList{QStringLiteral("      公式出处：测试来源")});
        selectCity(w.get(), QStringLiteral("湖南"), QStringLiteral("株洲"));
        QCOMPARE(sourceLines(), QStringList{QStringLiteral("      公式出处：自定义公式（未经核对）")});
        selectCity(w.get(), QStringLiteral("湖南"), QStringLiteral("长沙"));
        QCOMPARE(sourceLines(),
                 QStringList{QStringLiteral("      公式出处：自定义公式（未经核对），长沙市")});

        // Modify: the recorded 出处 in the dialog, shown without the share group; a new one typed.
        onDialog(w.get(), [](TFormAddModifyFormula *d) {
            // Filled from the comment line above the record, without the share box being ticked.
            QCOMPARE(d->EditFormulaSourth->text(), QStringLiteral("长沙市"));
            QVERIFY(d->EditFormulaSourth->isVisible() && !d->GroupBox_Share->isVisible());
            type(d->EditFormulaSourth, QStringLiteral("长沙市暴雨强度公式（2014）"));
            QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
        });
        QTest::mouseClick(w->TopGroup()->ButtonModify, Qt::LeftButton);
        // A modified own formula is appended with its source line, and the older pair stays in the
        // file. Both records have the id 50001; the report and the export below show the source of
        // the later one.
        QCOMPARE(userFileBytes(),
                 GbkLines({"// 出处：长沙市", "50001|湖南|长沙|4369|3920|0.68||17|0.86",
                           "50002|湖南|株洲|4369|3000|0.7||15|0.8", "// 出处：长沙市暴雨强度公式（2014）",
                           "50001|湖南|长沙|4369|3920|0.68||17|0.86"}));
        QCOMPARE(sourceLines(), QStringList{QStringLiteral(
                                    "      公式出处：自定义公式（未经核对），长沙市暴雨强度公式（2014）")});
        const QString csv = QString::fromUtf8(ExportFormulasCsv(w->Engine().UserFormulaLines()).csv);
        QVERIFY2(csv.contains(QStringLiteral(
                     "湖南,长沙,L/s.ha,样式一,lg,3920,0.68,,17,0.86,长沙市暴雨强度公式（2014）,")),
                 qPrintable(csv));

        // A catalogue formula modified: its catalogue source does not vouch for the new numbers.
        selectCity(w.get(), QStringLiteral("四川"), QStringLiteral("绵阳"));
        onDialog(w.get(), [](TFormAddModifyFormula *d) {
            // The box starts empty although the catalogue names a source, and left so the report
            // says just that the formula is unchecked.
            QVERIFY(d->EditFormulaSourth->text().isEmpty());
            type(d->Edit_n_1, QStringLiteral("0.72"));
            QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
        });
        QTest::mouseClick(w->TopGroup()->ButtonModify, Qt::LeftButton);
        QCOMPARE(sourceLines(), QStringList{QStringLiteral("      公式出处：自定义公式（未经核对）")});

        // Deleted: its 出处 lines go with it (left, they would name the next record's source).
        selectCity(w.get(), QStringLiteral("湖南"), QStringLiteral("长沙"));
        w->menu_Del->trigger();
        // Both records with the id 50001 are removed, each with the source line above it. The
        // modified catalogue formula, id 2, remains without a source line.
        QCOMPARE(userFileBytes(),
                 GbkLines({"50002|湖南|株洲|4369|3000|0.7||15|0.8", "2|四川|绵阳|4369|1800|0.8||10|0.72"}));
        selectCity(w.get(), QStringLiteral("湖南"), QStringLiteral("株洲"));
        QCOMPARE(sourceLines(), QStringList{QStringLiteral("      公式出处：自定义公式（未经核对）")});
        QVERIFY(m_boxes.filter(QStringLiteral("出错")).isEmpty());
    }

    // "已隐藏的公式…" lists the hidden catalogue formulas by province, city and title; the ticked
    // ones come back, a city whose only formula was hidden with them.
    void hiddenFormulasComeBack()
    {
        auto w = start();
        CataloguePanel *top = w->TopGroup();
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"), 0);
        w->menu_Del->trigger();
        selectCity(w.get(), QStringLiteral("四川"), QStringLiteral("绵阳"));
        w->menu_Del->trigger();
        // Both ids share one line, in the order in which they were hidden.
        QCOMPARE(userFileBytes(), GbkLines({"0|3|2"}));
        QCOMPARE(top->ListBoxCity->findItems(QStringLiteral("绵阳"), Qt::MatchExactly).size(), 0);

        QList<QStringList> listed;
        // Starts at the value that would fail the check, so the check passes only if the dialog
        // was really read.
        bool showEnabledBefore = true;
        auto *t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [&, t] {
            auto *d = qobject_cast<HiddenFormulasDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            t->stop();
            t->deleteLater();
            for (int i = 0; i < d->list->topLevelItemCount(); ++i) {
                // The four columns are province, city, title and formula, copied while the dialog
                // is open.
                const QTreeWidgetItem *item = d->list->topLevelItem(i);
                listed << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)};
            }
            showEnabledBefore = d->btn_Show->isEnabled();
            screenshot(d, QStringLiteral("hidden-formulas.png"));
            // Entry 1 is the city whose only formula is hidden. Ticking it alone shows that the
            // other id stays in the file.
            d->list->topLevelItem(1)->setCheckState(0, Qt::Checked);
            QTest::mouseClick(d->btn_Show, Qt::LeftButton);
        });
        t->start(10);
        w->findChild<QAction *>(QStringLiteral("Menu_HiddenFormulas"))->trigger();
        QCOMPARE(listed,
                 (QList<QStringList>{{"北京", "北京", "甲式", "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"},
                                     {"四川", "绵阳", "绵阳公式", "q=1800(1+0.8lgP)/(t+10)^0.7 (L/s.ha)"}}));
        QVERIFY(!showEnabledBefore); // nothing ticked yet
        QCOMPARE(userFileBytes(), GbkLines({"0|3"}));
        // The window goes to the formula brought back: province, city and calculation all follow
        // it, although another place was selected before.
        QCOMPARE(selected(top->ListBoxProvince), QStringLiteral("四川"));
        QCOMPARE(selected(top->ListBoxCity), QStringLiteral("绵阳"));
        QCOMPARE(w->LastRun().formula->id, QStringLiteral("2"));
        QVERIFY(w->BottomGroup()->Memo_Result->toPlainText().contains(QStringLiteral("1800(1+0.8lgP)")));

        // The last one: the hidden-ids line goes.
        auto *t2 = new QTimer(this);
        connect(t2, &QTimer::timeout, this, [this, t2] {
            auto *d = qobject_cast<HiddenFormulasDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            t2->stop();
            t2->deleteLater();
            // One entry is left, so the formula brought back before is no longer listed as hidden.
            QCOMPARE(d->list->topLevelItemCount(), 1);
            d->list->topLevelItem(0)->setCheckState(0, Qt::Checked);
            QTest::mouseClick(d->btn_Show, Qt::LeftButton);
        });
        t2->start(10);
        w->findChild<QAction *>(QStringLiteral("Menu_HiddenFormulas"))->trigger();
        // With its last id gone the line is removed as a whole; no lone "0" is left behind.
        QCOMPARE(userFileBytes(), QByteArray());
        // The formula returns to its old place at the front and is selected there, not added at
        // the end like an own formula.
        QCOMPARE(items(top->ComboBoxFormulaInCity),
                 (QStringList{"公式一 甲式", "公式二 乙式", "公式三 丙式"}));
        QCOMPARE(top->ComboBoxFormulaInCity->currentIndex(), 0);

        // Nothing hidden: the dialog says so and has nothing to show.
        QString note;
        bool showEnabled = true;
        auto *t3 = new QTimer(this);
        connect(t3, &QTimer::timeout, this, [&, t3] {
            auto *d = qobject_cast<HiddenFormulasDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            t3->stop();
            t3->deleteLater();
            note = d->findChild<QLabel *>(QStringLiteral("lbl_HiddenNote"))->text();
            // True if the button is enabled or the list has an entry, so one flag covers both.
            showEnabled = d->btn_Show->isEnabled() || d->list->topLevelItemCount() > 0;
            QTest::mouseClick(d->btn_Close, Qt::LeftButton);
        });
        t3->start(10);
        w->findChild<QAction *>(QStringLiteral("Menu_HiddenFormulas"))->trigger();
        QCOMPARE(note, QStringLiteral("没有被隐藏的内置公式。"));
        QVERIFY(!showEnabled);
        QCOMPARE(userFileBytes(), QByteArray());
        // Confirmations are expected in this list because of the two deletions, so only messages
        // with 出错 are looked for.
        QVERIFY(m_boxes.filter(QStringLiteral("出错")).isEmpty());
    }
};

QTEST_MAIN(TestGuiOwnFormula)
#include "test_gui_ownformula.moc"
