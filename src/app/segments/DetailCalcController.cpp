#include "app/segments/DetailCalcController.h"

#include "app/segments/DetailCalcPanel.h"
#include "app/segments/SegmentTableModel.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/window/AppSettings.h"
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentClipboard.h"
#include "detail/SegmentFormulas.h"
#include "output/XlsxExport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QToolTip>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>

// What one undo step restores: the cells, the two totals and the selected row.
struct DetailCalcController::TableState {
    SegmentTable table; // shares its rows with the live table until either changes
    QString totalLength, totalArea;
    int selected = 0;
    bool sameAs(const TableState &o) const
    {
        if (totalLength != o.totalLength || totalArea != o.totalArea ||
            table.rowCount() != o.table.rowCount() || !(table.lineElevation() == o.table.lineElevation()))
            return false;
        for (int r = 0; r < table.rowCount(); ++r)
            if (!table.sameRowCells(r, o.table, r) || !table.sameElevationCells(r, o.table, r))
                return false;
        return true;
    }
};

class DetailCalcController::TableCommand : public QUndoCommand
{
  public:
    TableCommand(DetailCalcController *owner, const QString &text, TableState before, TableState after)
        : QUndoCommand(text), m_owner(owner), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override
    {
        m_owner->apply(m_before);
        if (contextSwitch)
            m_owner->followSwitch(*contextSwitch, true);
    }
    void redo() override
    {
        if (m_done) { // the operation itself made the first change
            m_owner->apply(m_after);
            if (contextSwitch)
                m_owner->followSwitch(*contextSwitch, false);
        }
        m_done = true;
    }
    std::shared_ptr<const ContextSwitch> contextSwitch; // the conditions a load switched to

  private:
    DetailCalcController *m_owner;
    TableState m_before, m_after;
    bool m_done = false;
};

namespace
{
// The file dialogs' filters: the text shown and the pattern. Qt reads a pattern only from ASCII
// parentheses, so each filter carries its pattern behind the shown text, which the dialog hides.
QStringList nameFilters(const QList<std::pair<QString, QString>> &filters)
{
    QStringList out;
    for (const auto &[text, pattern] : filters)
        out << text + QStringLiteral(" (") + pattern + QLatin1Char(')');
    return out;
}

} // namespace

DetailCalcController::DetailCalcController(QWidget *owner, InputPanel *input, CataloguePanel *top,
                                           StormCalcEngine &engine, std::function<CalcRequest()> request)
    : QObject(owner), m_owner(owner), m_input(input), m_top(top), m_panel(input->Panel_CalcDetail),
      m_engine(engine), m_request(std::move(request)), m_undo(new QUndoStack(this))
{
    m_undo->setUndoLimit(200);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    m_folder = QDir(documents).exists() ? documents : QDir::homePath();

    DetailCalcPanel *p = m_panel;
    connect(p, &DetailCalcPanel::buttonClicked, this, &DetailCalcController::btn_XiangSuan1Click);
    connect(p, &DetailCalcPanel::rowDoubleClicked, this, [this] { ModifyDetailData(); });
    const std::pair<const char *, void (DetailCalcController::*)()> entries[] = {
        {"mni_Add", &DetailCalcController::AddDetailData},
        {"mni_Modify", &DetailCalcController::ModifyDetailData},
        {"mni_InsertRow", &DetailCalcController::mni_InsertRowClick},
        {"mni_DeleteRow", &DetailCalcController::DeleteDetailRow},
        {"mni_moveUp", &DetailCalcController::MoveDetailRowUp},
        {"mni_MoveDown", &DetailCalcController::MoveDetailRowDown},
        {"mni_ClearAllData", &DetailCalcController::mni_ClearAllDataClick},
        {"mni_Copy", &DetailCalcController::CopySegments},
        {"mni_PasteSegments", &DetailCalcController::PasteSegments},
        {"mni_LineElevation", &DetailCalcController::EditLineElevation},
    };
    for (const auto &[name, slot] : entries)
        connect(p->action(name), &QAction::triggered, this, slot);
    QAction *undo = p->action("mni_Undo");
    QAction *redo = p->action("mni_Redo");
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(undo, &QAction::triggered, m_undo, &QUndoStack::undo);
    connect(redo, &QAction::triggered, m_undo, &QUndoStack::redo);
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connectStaleSignals();
}

DetailCalcController::~DetailCalcController() = default;

// ---- undo steps ----

DetailCalcController::TableState DetailCalcController::capture(int selectRow) const
{
    return {m_panel->segments(), m_panel->totalPipeLength()->text(), m_panel->totalArea()->text(), selectRow};
}

void DetailCalcController::apply(const TableState &state)
{
    m_panel->segments() = state.table;
    m_panel->totalPipeLength()->setText(state.totalLength);
    m_panel->totalArea()->setText(state.totalArea);
    m_panel->tableChanged(state.selected);
    ++m_revision;
    refreshStale();
}

void DetailCalcController::change(const QString &text, const std::function<int()> &operation)
{
    m_lastCommand = nullptr;
    TableState before = capture(m_panel->selectedRow());
    const int select = operation(); // may throw with the table unchanged
    if (select == kNoChange)
        return;
    ++m_revision; // the calculation itself records the revision it leaves
    TableState after = capture(select);
    m_panel->tableChanged(select);
    refreshStale();
    if (!after.sameAs(before)) {
        m_lastCommand = new TableCommand(this, text, std::move(before), std::move(after));
        m_undo->push(m_lastCommand); // the stack owns it; it stays while it is the top step
    }
}

bool DetailCalcController::isModified() const
{
    return !m_undo->isClean() && !m_panel->segments().isEmpty();
}

bool DetailCalcController::maySaveChanges()
{
    if (!isModified())
        return true;
    switch (message(QMessageBox::Question, QStringLiteral("询问"),
                    QStringLiteral("管段数据已修改，是否保存？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return SaveDetailData();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

// ---- messages ----

QWidget *DetailCalcController::dialogParent() const
{
    return m_panel->window(); // the main window, or the enlarged table's window
}

QMessageBox::StandardButton DetailCalcController::message(QMessageBox::Icon icon, const QString &title,
                                                          const QString &text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, dialogParent());
    box.setObjectName(QStringLiteral("DetailMessageBox"));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void DetailCalcController::errorBox(const QString &text)
{
    message(QMessageBox::Critical, QStringLiteral("错误"), text);
}

void DetailCalcController::showFieldBalloon(std::optional<InputField> id, const QString &text)
{
    QLineEdit *field = id ? m_input->field(*id) : nullptr;
    if (!field || !field->isVisible()) {
        errorBox(text);
        return;
    }
    field->setFocus();
    QToolTip::showText(field->mapToGlobal(QPoint(field->width() / 2, field->height())), text, field, QRect(),
                       5000);
}

// ---- the segment dialog ----

void DetailCalcController::ensureDialog()
{
    if (m_dialog)
        return;
    QStringList materials;
    for (int i = 0; i < m_input->cbb_Pipe->count(); ++i)
        materials << m_input->cbb_Pipe->itemText(i);
    m_dialog = new TFormAddDetailData(materials, m_owner);
    // The units the user chose last time (an unknown stored text keeps the dialog's default),
    // and every later choice kept for the next start.
    if (m_settings) {
        LastData &last = m_settings->last;
        const std::pair<QComboBox *, QString *> units[] = {
            {m_dialog->cbb_PipeLengthUnit, &last.segmentLengthUnit},
            {m_dialog->cbb_WaterAreaUnit, &last.segmentAreaUnit}};
        for (const auto &unit : units) {
            QComboBox *box = unit.first;
            QString *stored = unit.second;
            if (const int i = box->findText(stored->trimmed(), Qt::MatchExactly); i >= 0)
                box->setCurrentIndex(i);
            connect(box, &QComboBox::currentTextChanged, this,
                    [stored](const QString &text) { *stored = text; });
        }
    }
    m_dialog->acceptEntry = [this](SegmentEntryMode mode, SegmentEntry &entry) {
        return acceptDialogEntry(mode, entry);
    };
}

void DetailCalcController::showDialog(bool placeOverTable)
{
    // Over the enlarged table the dialog belongs to that window, or the window would block it.
    QWidget *home = m_panel->window();
    if (m_dialog->parentWidget() != home) {
        m_dialog->setParent(home, m_dialog->windowFlags());
        m_dialogPlaced = false;
    }
    m_dialog->adjustSize();
    const QSize size = m_dialog->frameGeometry().size().expandedTo(m_dialog->size());
    if (placeOverTable) {
        // Centred on the main window, its bottom edge just above the table so it covers no segment.
        const QRect owner = home->frameGeometry();
        const QPoint tableTop = m_panel->table()->mapToGlobal(QPoint(0, 0));
        int top = tableTop.y() - size.height();
        if (const QScreen *s = home->screen())
            top = std::max(top, s->availableGeometry().top());
        m_dialog->move(owner.x() + (owner.width() - size.width()) / 2, top);
        m_dialogPlaced = true;
    } else if (!m_dialogPlaced) {
        const QRect owner = home->frameGeometry();
        m_dialog->move(owner.x() + (owner.width() - size.width()) / 2,
                       owner.y() + (owner.height() - size.height()) / 2);
        m_dialogPlaced = true;
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
    m_dialog->edt_PipeLength->setFocus();
}

void DetailCalcController::AddDetailData()
{
    ensureDialog();
    const int pipe = m_input->cbb_Pipe->currentIndex();
    m_dialog->cbb_Pipe->setCurrentIndex(pipe < m_dialog->cbb_Pipe->count() ? pipe : -1);
    m_dialog->EditHengGuanPoDu->setText(m_input->EditHengGuanPoDu->text());
    m_dialog->edt_RepeatYear->setText(m_input->EditRepeatYear->text());
    m_dialog->setMode(SegmentEntryMode::Add);
    showDialog(false);
}

void DetailCalcController::InsertDetailData()
{
    ensureDialog();
    m_dialog->setMode(SegmentEntryMode::Insert);
    showDialog(true);
}

void DetailCalcController::ModifyDetailData()
{
    const int row = m_panel->selectedRow();
    if (row < 1 || m_panel->segments().isEmpty())
        return;
    ensureDialog();
    m_dialog->setMode(SegmentEntryMode::Modify);
    SegmentEntry entry = m_dialog->entry();
    if (!m_panel->segments().entryForModify(row, entry))
        return;
    m_dialog->setEntry(entry);
    showDialog(false);
}

SegmentEntryResult DetailCalcController::acceptDialogEntry(SegmentEntryMode mode, SegmentEntry &entry)
{
    static const QString texts[] = {QStringLiteral("添加管段"), QStringLiteral("修改管段"),
                                    QStringLiteral("插入管段")};
    SegmentEntryResult result;
    change(texts[int(mode)], [&] {
        result = m_panel->segments().acceptEntry(mode, m_panel->selectedRow(), entry);
        return result.accepted() ? result.row : kNoChange;
    });
    return result;
}

void DetailCalcController::mni_InsertRowClick()
{
    if (m_panel->selectedRow() < 1 || m_panel->segments().isEmpty())
        AddDetailData();
    else
        InsertDetailData();
}

// ---- rows ----

void DetailCalcController::DeleteDetailRow()
{
    SegmentTable &table = m_panel->segments();
    const int row = m_panel->selectedRow();
    if (row < 1 || table.isEmpty())
        return;
    if (message(
            QMessageBox::Warning, QStringLiteral("删除"),
            QStringLiteral("确定要删除管段“%1”吗？").arg(table.cell(row, SegmentColumn::Number).trimmed()),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    change(QStringLiteral("删除管段"), [&] {
        if (!table.deleteRow(row))
            return kNoChange;
        return std::min(row, table.rowCount() - 1);
    });
}

void DetailCalcController::MoveDetailRowUp()
{
    change(QStringLiteral("上移管段"), [this] {
        const int to = m_panel->segments().moveRowUp(m_panel->selectedRow());
        return to < 0 ? kNoChange : to;
    });
}

void DetailCalcController::MoveDetailRowDown()
{
    change(QStringLiteral("下移管段"), [this] {
        const int to = m_panel->segments().moveRowDown(m_panel->selectedRow());
        return to < 0 ? kNoChange : to;
    });
}

void DetailCalcController::mni_ClearAllDataClick()
{
    if (message(QMessageBox::Warning, QStringLiteral("确认"), QStringLiteral("确定要清空所有的数据吗？"),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    change(QStringLiteral("清空所有数据"), [this] {
        m_panel->segments().clearAll();
        return 1;
    });
}

// ---- clipboard ----

QString DetailCalcController::segmentsAsText(QList<int> rows) const
{
    // Out of date, the inputs are copied and the results left out: pasted into a spreadsheet
    // they would pass for the line's numbers, and a paste into a line reads the inputs only.
    return SegmentsAsText(m_panel->segments(), rows, m_panel->segments().isEmpty() || !isStale());
}

void DetailCalcController::CopySegments()
{
    QList<int> rows;
    const QModelIndexList selected = m_panel->table()->selectionModel()->selectedRows();
    for (const QModelIndex &i : selected)
        rows << i.row() + 1;
    if (m_panel->segments().isEmpty())
        rows.clear();
    QApplication::clipboard()->setText(segmentsAsText(rows));
}

void DetailCalcController::PasteSegments()
{
    PasteDefaults defaults;
    defaults.material = m_input->cbb_Pipe->currentIndex() >= 0 ? m_input->cbb_Pipe->currentText() : QString();
    defaults.slope = m_input->EditHengGuanPoDu->text();
    for (int i = 0; i < m_input->cbb_Pipe->count(); ++i)
        defaults.materials << m_input->cbb_Pipe->itemText(i);
    const PastedSegments read = ReadPastedSegments(QApplication::clipboard()->text(), defaults);
    if (read.error.isSet()) {
        errorBox(QStringLiteral("出错：") + read.error.message);
        return;
    }
    if (read.entries.isEmpty()) {
        message(QMessageBox::Information, QStringLiteral("提示"),
                QStringLiteral("剪贴板中没有可以粘贴的管段数据！"));
        return;
    }
    // All or nothing: the rows are entered into a copy that replaces the table when every one
    // was accepted.
    SegmentTable pasted = m_panel->segments();
    int last = -1;
    const SegmentTextError refused = AddPastedSegments(pasted, read.entries, last);
    if (refused.isSet()) {
        errorBox(QStringLiteral("出错：") + refused.message);
        return;
    }
    change(QStringLiteral("粘贴管段"), [&] {
        m_panel->segments() = pasted;
        return last;
    });
}

// ---- the five buttons ----

void DetailCalcController::btn_XiangSuan1Click(int tag)
{
    switch (tag) {
    case 1:
        AddDetailData();
        break;
    case 2:
        SaveDetailData();
        break;
    case 3:
        LoadDetailData();
        break;
    case 4:
        MyCalcFuncDetail();
        break;
    case 5:
        ExportDetailXlsx();
        break;
    default:
        break;
    }
}

QString DetailCalcController::chooseFile(bool save, const char *objectName, const QString &title,
                                         const QStringList &filters, const QString &proposedName)
{
    QFileDialog d(dialogParent(), title);
    d.setObjectName(QLatin1String(objectName));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d.setOption(QFileDialog::HideNameFilterDetails);
    d.setNameFilters(filters);
    d.setDirectory(QDir(m_folder).exists() ? m_folder : QDir::homePath());
    if (!proposedName.isEmpty())
        d.selectFile(proposedName);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    const QString chosen = d.selectedFiles().constFirst();
    if (QFileInfo(chosen).fileName().trimmed().isEmpty())
        return {};
    m_folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

// The dialog asked about the name as chosen; a name whose extension was then changed is asked
// about again, so that no other file is replaced unasked.
bool DetailCalcController::confirmReplace(const QString &path)
{
    return message(QMessageBox::Warning, QStringLiteral("确认"),
                   QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool DetailCalcController::SaveDetailData()
{
    const SegmentTable &table = m_panel->segments();
    if (table.isEmpty()) {
        message(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("没有数据可以保存！"));
        return false;
    }
    const QString chosen =
        chooseFile(true, "SaveDialogData", QStringLiteral("保存数据"),
                   nameFilters({{QStringLiteral("文本文件（*.txt）"), QStringLiteral("*.txt")},
                                {QStringLiteral("文本文件（*.*）"), QStringLiteral("*")}}),
                   QStringLiteral("室外详算数据.txt"));
    if (chosen.trimmed().isEmpty())
        return false;
    const QString path = DetailDataFileName(chosen);
    if (path != chosen && QFileInfo::exists(path) && !confirmReplace(path))
        return false;
    try {
        ::SaveDetailData(table, path, m_fileEncoding, lineContext());
    } catch (const RlError &e) {
        errorBox(QStringLiteral("出错：") + e.message());
        return false;
    }
    m_undo->setClean();
    return true;
}

void DetailCalcController::LoadDetailData()
{
    if (LoadWouldReplaceSegments(m_panel->segments()) &&
        message(QMessageBox::Question, QStringLiteral("询问"),
                QStringLiteral("载入数据会使现有的数据丢失，继续吗？"), QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    if (!maySaveChanges())
        return;
    const QString path =
        chooseFile(false, "OpenDialogData", QStringLiteral("载入数据"),
                   nameFilters({{QStringLiteral("文本文件（*.txt）"), QStringLiteral("*.txt")},
                                {QStringLiteral("  所有文件（*.*）"), QStringLiteral("*")}}),
                   QString());
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return;
    LoadDetailFile(path);
}

bool DetailCalcController::LoadDetailFile(const QString &path)
{
    std::optional<DetailLineContext> context;
    try {
        change(QStringLiteral("载入数据"), [&] {
            ::LoadDetailData(m_panel->segments(), path, &m_fileEncoding, &context);
            return m_panel->selectedRow();
        });
    } catch (const RlError &e) {
        if (e.message() == QStringLiteral("该文件不是室外详细计算数据文件！！"))
            errorBox(e.message());
        else
            errorBox(QStringLiteral("出错：") + e.message());
        return false;
    }
    m_undo->setClean();
    TableCommand *load = m_lastCommand;
    if (context) {
        std::shared_ptr<const ContextSwitch> switched = offerLineContext(*context);
        if (load && switched && m_undo->index() > 0 && m_undo->command(m_undo->index() - 1) == load)
            load->contextSwitch = std::move(switched);
    }
    return true;
}

void DetailCalcController::MyCalcFuncDetail()
{
    DetailCalcOutcome outcome;
    CalcRequest request;
    change(QStringLiteral("计算"), [&] {
        DetailTotals totals{m_panel->totalPipeLength()->text(), m_panel->totalArea()->text()};
        request = m_request();
        outcome = ::MyCalcFuncDetail(m_panel->segments(), totals, m_engine, request, request.checkSettings);
        if (outcome.status == DetailCalcStatus::Empty)
            return kNoChange;
        m_panel->totalPipeLength()->setText(totals.totalPipeLength);
        m_panel->totalArea()->setText(totals.totalArea);
        return outcome.failedRow >= 1 ? outcome.failedRow : m_panel->selectedRow();
    });
    if (outcome.record && recordKept)
        recordKept(*outcome.record);
    // The checks belong to the table just calculated; a failed calculation has none to show,
    // and leaves the line out of date.
    if (outcome.status == DetailCalcStatus::Ok) {
        m_panel->setChecks(outcome.checks);
        m_panel->model()->setSegmentFormulas(outcome.segmentFormulas, outcome.usedFormulas);
        m_calculated = CalcBasis{m_revision, request, m_engine.UserFormulaLines()};
    } else if (outcome.status != DetailCalcStatus::Empty) {
        m_panel->clearChecks();
        m_calculated.reset();
    }
    refreshStale();
    // The failing segment is shown, at the failing cell when the calculation names one.
    if (outcome.failedRow >= 1)
        m_panel->selectRow(outcome.failedRow, outcome.failedColumn);
    switch (outcome.status) {
    case DetailCalcStatus::Ok:
    case DetailCalcStatus::Empty:
        break;
    case DetailCalcStatus::InputError:
        showFieldBalloon(outcome.errorField, outcome.balloonText);
        break;
    case DetailCalcStatus::SegmentTooBig:
    case DetailCalcStatus::Error:
        // A field kept in another dialog: that dialog, at the field, instead of a box.
        if (outcome.lineField)
            EditLineElevationAt(*outcome.lineField, outcome.boxText());
        else
            errorBox(outcome.boxText());
        break;
    }
}

void DetailCalcController::ExportDetailXlsx()
{
    const SegmentTable &table = m_panel->segments();
    if (table.isEmpty()) {
        message(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("没有计算结果可以输出！"));
        return;
    }
    if (!ensureCurrent())
        return;
    // What the table's segments used, as its return periods and confluence times choose it now
    // (the table may have been loaded or changed since the last calculation).
    const CalcRequest request = m_request();
    DetailExportInfo info = DetailExportInfoOf(request, m_engine);
    // What the calculation of the table used; a table changed since is looked at anew.
    info.segmentFormulas = m_panel->model()->segmentFormulas();
    info.usedFormulas = m_panel->model()->usedFormulas();
    if (info.segmentFormulas.isEmpty())
        info.segmentFormulas = SegmentFormulasOf(table, m_engine, request, &info.usedFormulas);
    if (m_settings)
        info.sheet = m_settings->sheetInfo;
    if (info.sheet.date.isEmpty()) // as the sheet: dated on the day it is made
        info.sheet.date = QDate::currentDate().toString(Qt::ISODate);
    if (m_panel->model()->checksShown())
        info.checks = m_panel->model()->checks();

    const QString chosen =
        chooseFile(true, "SaveDialogXLSX", QStringLiteral("输出结果"),
                   nameFilters({{QStringLiteral("EXCEL表格文件（*.xlsx）"), QStringLiteral("*.xlsx")},
                                {QStringLiteral("所有文件（*.*）"), QStringLiteral("*")}}),
                   DetailXlsxProposedName(info.province, info.city));
    if (chosen.trimmed().isEmpty())
        return;
    const QString path = DetailXlsxFileName(chosen);
    if (path != chosen && QFileInfo::exists(path) && !confirmReplace(path))
        return;
    QString written;
    try {
        written = ::ExportDetailXlsx(table, info, path);
    } catch (const RlError &e) {
        if (e.message() == QStringLiteral("创建文件不成功，请确定文件是否被占用！"))
            errorBox(e.message());
        else
            errorBox(QStringLiteral("出错：") + e.message());
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(written)))
        message(QMessageBox::Information, QStringLiteral("提示"),
                QStringLiteral("计算结果已保存为“%1”，但没有可以打开它的程序。")
                    .arg(QDir::toNativeSeparators(written)));
}

CalcRequest DetailCalcController::request() const
{
    return m_request();
}
