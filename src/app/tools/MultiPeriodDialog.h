#pragma once
// "多重现期对比": the current line of the detailed mode calculated at several return periods,
// the user's table untouched; per segment the design flow and diameter at each period, the
// diameters that differ from the first period's highlighted; exportable as a workbook.
#include "calc/StormCalcEngine.h"
#include "detail/MultiPeriod.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class SegmentTable;
class TFormStormCalc;

class MultiPeriodDialog : public QDialog
{
    Q_OBJECT
  public:
    // table and request give the line and the inputs at each calculation (the window's current ones).
    MultiPeriodDialog(QWidget *parent, StormCalcEngine &engine, std::function<const SegmentTable &()> table,
                      std::function<CalcRequest()> request);

    QLineEdit *edt_PeriodList = nullptr;
    QPushButton *btn_Compare = nullptr;
    QPushButton *btn_ExportXlsx = nullptr;
    QPushButton *btn_ExportPdf = nullptr; // the window's calculation sheet, the comparison in it
    QTableView *grid_Comparison = nullptr;
    QLabel *lbl_Status = nullptr;
    // Asked before the workbook is exported: false when nothing is to be exported (the line's
    // results out of date and not made current).
    std::function<bool()> beforeExport;

    const MultiPeriodResult &result() const { return m_result; }
    QStandardItemModel *model() const { return m_model; }

    // Runs the comparison for the list in the field; false (with the message shown) when the
    // list or the inputs are at fault.
    bool compare();
    // Writes the workbook to path; false with the message shown.
    bool exportXlsx(const QString &path);
    // The comparison shown was run on this line with these inputs (and the same own formulas):
    // it belongs in the line's calculation sheet.
    bool holdsFor(const SegmentTable &table, const CalcRequest &request) const;

  private:
    void showResult();
    StormCalcEngine &m_engine;
    std::function<const SegmentTable &()> m_table;
    std::function<CalcRequest()> m_request;
    CalcRequest m_lastRequest;
    std::unique_ptr<SegmentTable> m_lastTable; // the line as compared
    QStringList m_lastUserLines;
    MultiPeriodResult m_result;
    QStandardItemModel *m_model = nullptr;
};

// Enables menu_MultiPeriod in the detailed mode and opens the dialog from it. The dialog is kept
// when closed: the comparison last run stays for the line's calculation sheet.
void WireMultiPeriodEntry(TFormStormCalc &window);
