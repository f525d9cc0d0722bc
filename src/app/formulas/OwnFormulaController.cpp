/*
 * Carries out the commands on the user's own formulas: add, modify, delete, import, export, share
 * and showing hidden ones again. Each changing command gathers input in a dialog, writes through
 * the engine's user file, and then calls refreshAfterSave to rebuild the selection in the window.
 * An RlError from the write is shown to the user and ends the command before that refresh, so the
 * screen keeps its previous state. Sharing follows a successful save and does not affect it.
 */
#include "app/formulas/OwnFormulaController.h"

#include "app/formulas/FormulaImportDialog.h"
#include "app/formulas/HiddenFormulasDialog.h"
#include "app/formulas/UnitAddModifyFormula.h"
#include "app/window/CataloguePanel.h"
#include "app/window/FormulaFractionWidget.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "catalogue/FormulaExchange.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/SaveFile.h"
#include "online/FormulaShare.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <climits>

// The main window is both the QObject parent and the source of the panel, engine and settings, so
// it has to be fully equipped with these before the controller is built.
OwnFormulaController::OwnFormulaController(TFormStormCalc *main)
    : QObject(main), m_main(main), m_top(main->TopGroup()), m_engine(main->Engine()),
      m_settings(main->Settings())
{
}

void OwnFormulaController::chooseImportFile()
{
    const QString path = QFileDialog::getOpenFileName(
        m_main, QStringLiteral("导入公式"), QString(),
        QStringLiteral("公式文件(*.csv *.txt);;CSV文件(*.csv);;自定义公式文件(*.txt);;所有文件(*)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        ImportFormulasFrom(path);
}

void OwnFormulaController::chooseExportFile()
{
    const QString path =
        QFileDialog::getSaveFileName(m_main, QStringLiteral("导出自定义公式"),
                                     QStringLiteral("自定义公式.csv"), QStringLiteral("CSV文件(*.csv)"));
    if (!path.isEmpty())
        ExportFormulasTo(path);
}

// Modify and delete act on a formula of the city; automatic cities choose theirs by P and t.
void OwnFormulaController::enableFormulaCommands(bool enabled)
{
    for (QAction *a :
         {m_main->menu_modify, m_main->menu_Del, m_main->Menu_EditFormula, m_main->Menu_DelCurrentFormula})
        a->setEnabled(enabled);
    m_top->ButtonModify->setEnabled(enabled);
}

// The record of the formula the selector shows (what the user modifies or deletes).
TFormulaObject *OwnFormulaController::selectedFormula() const
{
    const int index = m_top->selection().formulaIndex;
    const TFormulaList &list = m_engine.FormulaList;
    // Guards against no selection (a negative index) and against an index past the end of the
    // current list. The returned pointer is borrowed: the list entry keeps ownership.
    if (index >= 0 && size_t(index) < list.size())
        return list[size_t(index)].record.get();
    return nullptr;
}

void OwnFormulaController::buttonAddClick(int tag)
{
    // Tag 2 modifies the selected formula; any other tag adds a new one.
    const bool modify = tag == 2;
    TFormulaObject *current = modify ? selectedFormula() : nullptr;
    if (modify && !current)
        return;
    int id = 0;
    if (modify) {
        bool ok = false;
        // The id is stored as text, but Modify takes a number. Checking it before the dialog opens
        // spares the user from editing a formula that cannot be saved: "12" goes on, "12a" stops
        // with a message.
        id = current->id.trimmed().toInt(&ok, 10);
        if (!ok) {
            m_main->showErrorBox(QStringLiteral("出错：公式编号“%1”不是整数，无法修改").arg(current->id));
            return;
        }
    }
    // Created on first use and kept for later calls, so one of the two Prepare methods has to run
    // before every exec to set it up for the new task.
    if (!m_formulaDialog)
        m_formulaDialog = new TFormAddModifyFormula(m_settings, m_main);
    TFormAddModifyFormula *d = m_formulaDialog;
    if (modify) {
        const CatalogueSelection &selected = m_top->selection();
        // Where the panel has no province or city selected, the last record supplies the name
        // instead.
        d->PrepareModify(m_top->hasProvince() ? selected.province : m_main->LastRecord().Province,
                         m_top->hasCity() ? selected.city : m_main->LastRecord().City, *current);
    } else {
        d->PrepareAdd();
    }
    if (d->exec() != QDialog::Accepted)
        return;

    const UserFormulaRecord record = d->Record();
    const QStringList comments = RecordComments(d->EditFormulaSourth->text());
    try {
        if (modify)
            m_engine.UserFile().Modify(id, record, comments);
        else
            id = m_engine.UserFile().Add(record, comments);
    } catch (const RlError &e) {
        m_main->showErrorBox(QStringLiteral("出错：") + e.message());
        return;
    }

    if (d->CheckBoxShare->isChecked()) {
        const QString contact = d->EditContact->text().trimmed();
        // Saves the contact when it differs from the stored one or when the question has not been
        // answered before, so an empty answer is also recorded once.
        if (!m_settings.contactAsked || contact != m_settings.contactNumber) {
            m_settings.contactNumber = contact;
            m_settings.contactAsked = true;
            try {
                m_settings.saveContactNumber();
            } catch (const RlError &e) {
                // A contact that cannot be saved is reported, but the formula is still shared.
                m_main->showErrorBox(QStringLiteral("出错：") + e.message());
            }
        }
        ShareFormula({d->EditMemo->text(), d->EditFormulaSourth->text(), d->Attachments(),
                      m_engine.UserFormulaLines(), contact});
    }
    refreshAfterSave(record.province.trimmed(), record.city.trimmed(), QString::number(id));
}

// Packs the request into an archive, uploads it and waits in a local event loop until the transfer
// reports its end. The user then sees the server's reply or the error text; a cancel by the user
// ends quietly.
void OwnFormulaController::ShareFormula(const ShareRequest &request)
{
    // The share folder goes whatever happens below.
    struct FolderGuard {
        // A destructor covers each early return below as well as the normal end.
        ~FolderGuard() { RemoveShareFolder(); }
    } folderGuard;

    QString archive;
    try {
        archive = PrepareShareArchive(request);
    } catch (const RlError &e) {
        m_main->showErrorBox(QStringLiteral("出错：") + e.message());
        return;
    }

    HttpPostFile post;
    // A range of 0 to 0 shows a busy bar until the total size is known.
    QProgressDialog progress(QStringLiteral("正在分享公式…"), QStringLiteral("取消"), 0, 0, m_main);
    progress.setObjectName(QStringLiteral("ShareProgress"));
    progress.setWindowTitle(QStringLiteral("分享"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    // Without these two settings the dialog would reset and hide itself on reaching the maximum,
    // although the reply may still be pending.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QEventLoop loop;
    bool ok = false;
    QString text;
    bool cancelled = false;
    connect(&post, &HttpPostFile::progress, &progress, [&progress](qint64 sent, qint64 total) {
        if (total > 0) {
            // The bar takes int values, so larger byte counts are capped: 3,000,000,000 becomes
            // 2,147,483,647.
            progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
            progress.setValue(int(std::min<qint64>(sent, INT_MAX)));
        }
    });
    connect(&post, &HttpPostFile::finished, &loop, [&](bool success, const QString &reply) {
        ok = success;
        text = reply;
        loop.quit();
    });
    // Cancelling does not quit the loop itself; it asks the transfer to stop, and the loop ends
    // when finished arrives.
    connect(&progress, &QProgressDialog::canceled, &post, [&] {
        cancelled = true;
        post.cancel();
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    post.start(archive, ShareEndpoint());
    loop.exec();
    QApplication::restoreOverrideCursor();
    // Taken before the dialog is closed, so that only a cancel made during the transfer counts.
    const bool userCancelled = cancelled;
    progress.disconnect(&post);
    progress.close(); // closing a progress dialog reports a cancel of its own

    if (userCancelled)
        return;
    if (!ok) {
        m_main->showErrorBox(QStringLiteral("出错：") + text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("信息"), text, QMessageBox::Ok, m_main);
    box.setObjectName(QStringLiteral("ShareReplyBox"));
    box.exec();
}

// After a save: the province list anew, then the saved province, city and formula selected and
// calculated. A step whose entry is not listed ends the selection there.
void OwnFormulaController::refreshAfterSave(const QString &province, const QString &city, const QString &id)
{
    // Lives until the function returns, so it spans every selection step below, including the
    // early returns.
    const CataloguePanel::Change change(*m_top);
    try {
        m_top->setProvinces(m_engine.Provinces());
    } catch (const RlError &e) {
        m_main->showMessage(e.message());
        return;
    }
    const int p = m_top->provinceRow(province);
    // A province that is no longer listed, for example after its last formula was deleted, falls
    // back to the first row.
    m_top->selectProvince(p >= 0 ? p : 0);
    try {
        // Setting the row is followed by an explicit call of the click handler, which the later
        // steps rely on to have the province's cities listed.
        m_main->ListBoxProvinceClick();
    } catch (const RlError &e) {
        m_main->showMessage(e.message());
    }
    if (m_top->cityCount() == 0) {
        // No city left to show (the last formula of the province went): nothing of the old
        // city may stay on screen as if it still existed.
        m_top->clearFormulas();
        m_top->Label_Notice->setText(QStringLiteral("共包括0个公式"));
        m_top->PanelFormula->setPlainText(QString());
        m_main->BottomGroup()->Memo_Result->clear();
        enableFormulaCommands(false);
        return;
    }
    // An empty id, as passed after a deletion, stops here with only the province chosen; so does a
    // province that was not found, since the fallback row has nothing to do with the saved city.
    if (p < 0 || id.isEmpty())
        return;
    const int c = m_top->cityRow(city);
    if (c < 0)
        return;
    m_top->selectCity(c);
    try {
        // Must run before the search below, which expects the engine's list to hold this city's
        // formulas.
        m_main->ListBoxCityClick();
    } catch (const RlError &e) {
        m_main->showMessage(e.message());
        return;
    }
    const TFormulaList &list = m_engine.FormulaList;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].record->id == id) {
            // The position in the engine's list is also the selector's index, the same pairing
            // selectedFormula uses.
            m_top->selectFormula(int(i));
            m_main->ComboBoxFormulaInCityChange();
            break;
        }
    }
}

void OwnFormulaController::Menu_DelCurrentFormulaClick()
{
    TFormulaObject *f = selectedFormula();
    if (!f)
        return;
    // Province and city are copied now because the refresh needs the province after the formula is
    // gone.
    const QString province = m_top->selection().province;
    const QString city = m_top->selection().city;
    const QString text = QStringLiteral("即将删除\"%1-%2 %3\"\r\n%4\r\n是否确定？")
                             .arg(province, city, m_top->formulaTitle(), MakeFormulaStrings(*f).display);
    QMessageBox ask(QMessageBox::Question, QStringLiteral("确认"), text,
                    QMessageBox::Ok | QMessageBox::Cancel, m_main);
    ask.setObjectName(QStringLiteral("ConfirmBox"));
    if (ask.exec() != QMessageBox::Ok)
        return;
    try {
        m_engine.UserFile().Delete(f->id);
    } catch (const RlError &e) {
        m_main->showErrorBox(QStringLiteral("出错：") + e.message());
        return;
    }
    // The empty city and id make the refresh stop at the province instead of looking for the
    // deleted formula.
    refreshAfterSave(province, QString(), QString());
}

void OwnFormulaController::ExportFormulasTo(const QString &path)
{
    const FormulaExport ex = ExportFormulasCsv(m_engine.UserFormulaLines());
    // Checked before writing, so no empty file is created and an existing one is not replaced by
    // it.
    if (ex.count == 0) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("信息"),
                        QStringLiteral("没有可导出的自定义公式。"), QMessageBox::Ok, m_main);
        box.setObjectName(QStringLiteral("ExportBox"));
        box.exec();
        return;
    }
    try {
        SaveFileBytes(path, ex.csv, QStringLiteral("出错：无法写入文件 %1（%2）"));
    } catch (const RlError &e) {
        m_main->showErrorBox(e.message());
        return;
    }
    QString message =
        QStringLiteral("已导出%1个公式到\r\n%2").arg(ex.count).arg(QDir::toNativeSeparators(path));
    // Rows that could not be exported do not stop the export; each adds a line with its number and
    // reason to the message.
    for (const RefusedRow &r : ex.skipped)
        message += QStringLiteral("\r\n未导出第%1行：%2").arg(r.line).arg(r.reason);
    QMessageBox box(QMessageBox::Information, QStringLiteral("信息"), message, QMessageBox::Ok, m_main);
    box.setObjectName(QStringLiteral("ExportBox"));
    box.exec();
}

void OwnFormulaController::ImportFormulasFrom(const QString &path)
{
    FormulaImport import;
    // Parsing also receives the user's present formula lines, and nothing is written until the
    // preview has been accepted.
    try {
        import =
            ParseFormulaImport(ReadInputFile(path, MaxUserFormulaFileBytes), m_engine.UserFormulaLines());
    } catch (const RlError &e) {
        m_main->showErrorBox(QStringLiteral("出错：") + e.message());
        return;
    }
    FormulaImportDialog preview(path, import, m_main);
    if (preview.exec() != QDialog::Accepted || import.accepted.isEmpty())
        return;
    QList<int> ids;
    try {
        ids = AppendImportedFormulas(m_engine.UserFile(), import.accepted);
    } catch (const RlError &e) {
        m_main->showErrorBox(QStringLiteral("出错：") + e.message());
        return;
    }
    // Only one formula can be selected, so the first imported one is shown. Its number comes from
    // the first entry of ids: if that is 21, the refresh looks for id "21".
    const UserFormulaRecord &first = import.accepted.first().record;
    refreshAfterSave(first.province.trimmed(), first.city.trimmed(), QString::number(ids.first()));
}

void OwnFormulaController::showHiddenFormulas()
{
    const FormulaCatalogue *db = m_engine.Catalogue();
    // Without an open catalogue there are no built-in formulas to list.
    if (!db)
        return;
    QList<HiddenFormula> hidden;
    try {
        hidden = HiddenCatalogueFormulas(*db, m_engine.UserFormulaLines());
    } catch (const RlError &e) {
        m_main->showErrorBox(QStringLiteral("出错：") + e.message());
        return;
    }
    HiddenFormulasDialog dialog(hidden, m_main);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList ids = dialog.chosenIds();
    // Nothing ticked means nothing to write and no refresh.
    if (ids.isEmpty())
        return;
    try {
        m_engine.UserFile().Unhide(ids);
    } catch (const RlError &e) {
        m_main->showErrorBox(QStringLiteral("出错：") + e.message());
        return;
    }
    // Several formulas may have been ticked, but the window moves to the first one in list order.
    // The hidden list is searched because the dialog returns bare ids, while the refresh needs the
    // province and city as well.
    for (const HiddenFormula &f : hidden)
        if (f.id == ids.first()) {
            refreshAfterSave(f.province, f.city, f.id);
            break;
        }
}
