#pragma once
// The operations of the outdoor detailed calculation in the window: the segment dialog, the
// table's popup menu, the five buttons (input, save, load, calculate, export), copy and paste of
// segments, undo and redo (one step per operation), and the question about unsaved segments.
// The main window owns it; it works on the segment panel's table and the engine.
#include "calc/DesignCheckFinding.h"
#include "calc/InputFields.h"
#include "calc/StormCalcEngine.h"
#include "catalogue/CatalogueSelection.h"
#include "common/TextFile.h"
#include "detail/Elevations.h"
#include "detail/SegmentTable.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class CataloguePanel;
class DetailCalcPanel;
class InputPanel;
class QFileDialog;
class QUndoStack;
class QWidget;
class StormCalcEngine;
class TFormAddDetailData;
struct DetailLineContext;

class DetailCalcController : public QObject
{
    Q_OBJECT
  public:
    // owner: the main window (owner of the segment dialog); request: the main window's
    // detailed-mode inputs as a calculation request.
    DetailCalcController(QWidget *owner, InputPanel *input, CataloguePanel *top, StormCalcEngine &engine,
                         std::function<CalcRequest()> request);
    ~DetailCalcController() override;

    DetailCalcPanel *panel() const { return m_panel; }
    // The main window's detailed-mode inputs, as the calculation takes them.
    CalcRequest request() const;
    TFormAddDetailData *dialog() const { return m_dialog; } // null until first used
    // Gets the record of the last segment a calculation ran (the window keeps it).
    std::function<void(const TAllData &)> recordKept;
    QUndoStack *undoStack() const { return m_undo; }

    // The segment dialog and the popup menu's operations.
    void AddDetailData();
    void InsertDetailData();
    void ModifyDetailData();
    void DeleteDetailRow();
    void MoveDetailRowUp();
    void MoveDetailRowDown();
    void mni_InsertRowClick();
    void mni_ClearAllDataClick();
    void CopySegments();
    void PasteSegments();
    // The line's start elevation, connection rule and minimum cover ("管线标高 ...").
    void EditLineElevation();
    // The same dialog opened at a start field with the balloon: the calculation's fault there.
    void EditLineElevationAt(LineElevationField field, const QString &balloon);
    // Where the minimum cover is kept (a design-check limit of the main window's settings);
    // without, the default.
    void setSettings(AppSettings *settings);
    double minCover() const;

    // The five buttons, by tag (1 输入数据, 2 保存数据, 3 载入数据, 4 计  算, 5 输出结果).
    void btn_XiangSuan1Click(int tag);
    bool SaveDetailData(); // true when the table was written
    void LoadDetailData();
    // Loading after the questions and the open dialog: replaces the table by the file's (one
    // undo step) or shows why not, the table unchanged. True when loaded.
    bool LoadDetailFile(const QString &path);
    void MyCalcFuncDetail();
    void ExportDetailXlsx();
    // What the window's detailed mode calculates under now, as a segment file keeps it; none
    // while no city is selected.
    std::optional<DetailLineContext> lineContext() const;
    // Selects a province, city and formula as the user does, puts the default P given into its
    // field (or the city's period selector) and calculates; the main window sets it.
    std::function<void(const CatalogueSelection &, const QString &repeatYear)> selectCatalogue;

    // Whether the line's results are out of date: the table or an input the calculation read
    // changed since its last successful calculation (or there was none).
    bool isStale() const;
    // Shows the table's results as current or out of date; called on every change of an input.
    void refreshStale();
    // Before results leave the program: true when they are current, or were made current by
    // calculating again at the user's word. False (nothing to export) on 取消 or when the
    // calculation failed, its error shown.
    bool ensureCurrent();
    // The question before exporting out-of-date results; true for 重新计算.
    bool askRecalculate();

    // Whether the table holds segments changed since they were last saved or loaded.
    bool isModified() const;
    // Before the table is given up (closing, loading): asks "管段数据已修改，是否保存？" when it is
    // modified. True when the caller may go on (saved, or not to be saved); false on Cancel or
    // when saving did not happen.
    bool maySaveChanges();

    // Text of the rows as tab-separated lines with the header line (what "复制" puts on the
    // clipboard); all segment rows when rows is empty.
    QString segmentsAsText(QList<int> rows) const; // as 复制 copies them: no stale results

  private:
    // What the last successful calculation was made from.
    struct CalcBasis {
        quint64 revision = 0; // of the table's cells
        CalcRequest request;
        QStringList userLines; // the own formulas
    };
    bool sameInputs(const CalcBasis &basis, const CalcRequest &now) const;
    void connectStaleSignals();

    struct TableState;
    class TableCommand;
    TableState capture(int selectRow) const;
    void apply(const TableState &state);
    // Runs an operation on the live table as one undo step. The operation returns the row to
    // select afterwards, or kNoChange when it changed nothing.
    static constexpr int kNoChange = -2;
    void change(const QString &text, const std::function<int()> &operation);

    void ensureDialog();
    void showDialog(bool placeOverTable);
    void editLineElevation(std::optional<LineElevationField> field, const QString &balloon);
    SegmentEntryResult acceptDialogEntry(SegmentEntryMode mode, SegmentEntry &entry);
    void showFieldBalloon(std::optional<InputField> field, const QString &text);
    QString chooseFile(bool save, const char *objectName, const QString &title, const QStringList &filters,
                       const QString &proposedName);
    bool confirmReplace(const QString &path);
    QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    void errorBox(const QString &text);
    QWidget *dialogParent() const;
    // A loaded file's context that differs from the window's: asks whether to switch to it. The
    // switch made goes with the load's undo step: undoing the load goes back to the conditions
    // before it, redoing to the file's, each only while the window still shows the other.
    struct ContextSwitch;
    std::shared_ptr<const ContextSwitch> offerLineContext(const DetailLineContext &saved);
    void followSwitch(const ContextSwitch &change, bool undo);
    void applyLineContext(const CatalogueSelection &selection, const DetailLineContext &c);
    TableCommand *m_lastCommand = nullptr; // the step change() pushed last, null when none

    QWidget *m_owner;
    InputPanel *m_input;
    CataloguePanel *m_top;
    DetailCalcPanel *m_panel;
    StormCalcEngine &m_engine;
    std::function<CalcRequest()> m_request;
    QUndoStack *m_undo;
    TFormAddDetailData *m_dialog = nullptr;
    bool m_dialogPlaced = false;
    QString m_folder; // where the file dialogs open: the folder last used
    AppSettings *m_settings = nullptr;
    // The encoding the loaded segment file was read in, which saving writes back (GBK for a new one).
    TextEncoding m_fileEncoding = TextEncoding::Gbk;
    quint64 m_revision = 0; // bumped by every change of the table, undo and redo included
    std::optional<CalcBasis> m_calculated;
};
