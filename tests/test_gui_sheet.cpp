// The calculation sheet's entries in the main window, offscreen: the title block kept in the
// settings file, the PDF export of the report shown, the notice when nothing is calculated, and
// the print preview.
#include "ModalAnswer.h"
#include "TestSupport.h"
#include "app/tools/SheetInfoDialog.h"
#include "app/window/AppSettings.h"
#include "app/window/UnitStormCalc.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace
{
// Receives what QDesktopServices would pass to the desktop. The handler is called by the slot's
// name, which is why this has to be a QObject with moc data.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};
} // namespace

// The windows here use the default settings path below m_home. The tests run in the order of
// declaration and build on it: exportShownReport() expects the project name that sheetInfoKept()
// stored. Modal dialogs are answered by a callback that is armed before the action is triggered,
// because the trigger blocks while a dialog is open.
class TestGuiSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // The place below XDG_CONFIG_HOME where the window keeps its settings when, as in start(), no
    // file name is given in the options.
    QString iniPath() const
    {
        return m_home.path() + QStringLiteral("/config/aqualune/RainLedger/options.ini");
    }

    std::unique_ptr<TFormStormCalc> start()
    {
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        o.userFormulaFile = m_home.path() + QStringLiteral("/自定义暴雨强度公式.txt");
        auto w = std::make_unique<TFormStormCalc>(o);
        w->show();
        if (!QTest::qWaitFor([&] { return w->Started(); }, 15000))
            qWarning("window did not start");
        return w;
    }

    static QAction *entry(QWidget *w, const char *name)
    {
        return w->findChild<QAction *>(QLatin1String(name));
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Both have to be set before the first window is built, since the default settings path is
        // derived from the environment.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
    }

    // The dialog's fields go to the settings file and come back in the next dialog.
    void sheetInfoKept()
    {
        auto w = start();
        QVERIFY(entry(w.get(), "menu_SheetInfo")->isEnabled());
        // Armed before the trigger, which does not return until the dialog is closed.
        OnNextModal([](QWidget *m) {
            auto *d = qobject_cast<SheetInfoDialog *>(m);
            if (!d) {
                // An unexpected dialog is still closed, or the trigger would wait forever; the
                // comparisons below then report the failure.
                static_cast<QDialog *>(m)->reject();
                return;
            }
            // The blanks around the name are deliberate: the stored value is expected without
            // them.
            d->edt_SheetProject->setText(QStringLiteral(" 滨河路雨水工程 "));
            d->edt_SheetDesigner->setText(QStringLiteral("王工"));
            d->edt_SheetChecker->setText(QStringLiteral("李工"));
            d->accept();
        });
        entry(w.get(), "menu_SheetInfo")->trigger();
        // A separate settings object reads the file while the window is still open, which shows
        // that accepting the dialog saves at once and not just when the window closes.
        AppSettings read(iniPath());
        read.load();
        QCOMPARE(read.sheetInfo.project, QStringLiteral("滨河路雨水工程"));
        QCOMPARE(read.sheetInfo.designer, QStringLiteral("王工"));
        QCOMPARE(read.sheetInfo.checker, QStringLiteral("李工"));
        QCOMPARE(read.sheetInfo.date, QString()); // dated on the day it is made

        QString shown;
        OnNextModal([&shown](QWidget *m) {
            if (auto *d = qobject_cast<SheetInfoDialog *>(m))
                shown = d->edt_SheetChecker->text();
            // Rejected, so the second dialog is read without storing anything.
            static_cast<QDialog *>(m)->reject();
        });
        entry(w.get(), "menu_SheetInfo")->trigger();
        QCOMPARE(shown, QStringLiteral("李工"));
    }

    // The PDF holds the report shown, under the chosen name with ".pdf" added, and is opened.
    void exportShownReport()
    {
        auto w = start();
        const QString report = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo_Result"))->toPlainText();
        // Makes sure there is a flow section to look for; the comparison with the PDF below takes
        // the report from this mark to its end.
        QVERIFY(report.contains(QStringLiteral("[流量计算]")));
        UrlCatcher catcher;
        // From here on file URLs go to the catcher. It is a local object, so the handler is
        // removed again before the test's checks can return early.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QString dialogName;
        OnNextModal([&](QWidget *m) {
            dialogName = m->objectName();
            auto *d = qobject_cast<QFileDialog *>(m);
            if (!d) {
                static_cast<QDialog *>(m)->reject();
                return;
            }
            // The name is given without an extension, and the program has to add ".pdf".
            AnswerFileDialog(d, m_home.filePath(QStringLiteral("sheet")));
        });
        entry(w.get(), "menu_ExportSheetPdf")->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(dialogName, QStringLiteral("SaveDialogSheetPdf"));
        const QString pdf = m_home.filePath(QStringLiteral("sheet.pdf"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});

        QProcess p;
        // The last argument "-" makes pdftotext write to its standard output instead of a file.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Also fails when pdftotext is not installed, since a process that did not start cannot
        // finish.
        QVERIFY(p.waitForFinished(60000));
        // Runs of blanks and line breaks become one blank, here and in the report's lines below,
        // so the layout of the page does not affect the search.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        const QString flow = report.mid(report.indexOf(QStringLiteral("[流量计算]")));
        for (const QString &line : flow.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(text.contains(line.simplified()), qPrintable(line));
        QVERIFY(text.contains(QStringLiteral("工程名称 滨河路雨水工程"))); // kept from the dialog above
    }

    // A FIFO named as the sheet is refused with the error box: never replaced, nothing opened.
    void exportOverFifoRefused()
    {
        auto w = start();
        const QString fifo = m_home.filePath(QStringLiteral("pipe.pdf"));
        // Nothing reads from this FIFO, so a program that simply opened it for writing would
        // block.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        // The file dialog, the question whether to replace the existing name, then the error.
        QString error;
        // The timer keeps firing while the file dialog is still closing, and this flag keeps the
        // dialog from being answered twice.
        bool named = false;
        QTimer answer;
        // A repeating timer, because several dialogs follow one another within a single trigger
        // and each needs its own answer.
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (auto *d = qobject_cast<QFileDialog *>(m)) {
                if (!named)
                    AnswerFileDialog(d, m_home.filePath(QStringLiteral("pipe")));
                named = true;
            } else if (auto *box = qobject_cast<QMessageBox *>(m)) {
                if (box->objectName() == QLatin1String("ReplaceBox")) {
                    // Yes is needed to get past the question to the write itself, where the
                    // refusal is expected.
                    box->done(QMessageBox::Yes);
                } else {
                    // Keeps the name and text of the box that is not the question, then closes it
                    // so that the trigger can return.
                    error = box->objectName() + QLatin1Char('|') + box->text();
                    box->reject();
                }
            }
        });
        answer.start(20);
        entry(w.get(), "menu_ExportSheetPdf")->trigger();
        answer.stop();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY2(error.startsWith(QStringLiteral("ErrorBox|出错：")) &&
                     error.contains(QStringLiteral("不是普通文件")),
                 qPrintable(error));
        QVERIFY(catcher.opened.isEmpty());
        struct stat st;
        // lstat looks at the name itself and does not follow a link, so a link put in the FIFO's
        // place would be noticed.
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    // The detailed mode before a calculation: a notice, no file dialog, no file.
    void nothingCalculated()
    {
        auto w = start();
        // Switches the mode through a real click, so that the window reacts as it does for a user.
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioButton4")), Qt::LeftButton);
        QString seen;
        OnNextModal([&seen](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            // A dialog of another kind leaves the text empty but its name is kept, so a file
            // dialog opening here would show up in the failed comparison.
            seen = m->objectName() + QLatin1Char('|') + (box ? box->text() : QString());
            static_cast<QDialog *>(m)->reject();
        });
        entry(w.get(), "menu_ExportSheetPdf")->trigger();
        QCOMPARE(seen, QStringLiteral("SheetNoticeBox|管段表还没有计算结果，请先输入管段并点击“计  算”。"));

        // A simple mode whose fields do not read: the notice names the field, no file is written.
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioButton1")), Qt::LeftButton);
        w->findChild<QLineEdit *>(QStringLiteral("EditRepeatYear"))->setText(QStringLiteral("x"));
        // Cleared so that the notice from the first half cannot pass for the second one if no box
        // appears.
        seen.clear();
        OnNextModal([&seen](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            seen = m->objectName() + QLatin1Char('|') + (box ? box->text() : QString());
            static_cast<QDialog *>(m)->reject();
        });
        entry(w.get(), "menu_ExportSheetPdf")->trigger();
        // The general notice comes first, then on a second line the error that names the field.
        QCOMPARE(seen,
                 QStringLiteral(
                     "SheetNoticeBox|还没有计算结果，无法生成计算书。\n出错：[重现期P]数值有误，请检查！"));
    }

    // Ctrl+P shows the sheet in the print preview.
    void printPreview()
    {
        auto w = start();
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioButton3")), Qt::LeftButton);
        QCOMPARE(entry(w.get(), "menu_PrintSheet")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        // Stays -1 when no preview dialog or no view inside it is found, which cannot be mistaken
        // for an empty preview.
        int pages = -1;
        OnNextModal([&pages](QWidget *m) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(m);
            auto *view = preview ? preview->findChild<QPrintPreviewWidget *>() : nullptr;
            // The pages are counted while the dialog is open, because the view belongs to it and
            // may be gone after the trigger returns.
            if (view)
                pages = view->pageCount();
            static_cast<QDialog *>(m)->reject();
        });
        entry(w.get(), "menu_PrintSheet")->trigger();
        QCOMPARE(pages, 1);
    }
};

QTEST_MAIN(TestGuiSheet)
#include "test_gui_sheet.moc"
