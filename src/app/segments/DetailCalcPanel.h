#pragma once
// The segment panel of the outdoor detailed calculation (mode 4): a row of five buttons, the
// segment table SG_DetailCalc (a view over the panel's SegmentTable) and the two totals below it,
// with the table's popup menu. The operations behind the buttons and entries live in
// DetailCalcController; the panel only shows the table and reports what the user asks for.
#include "calc/DesignCheckFinding.h"
#include "detail/SegmentTable.h"

#include <QFrame>
#include <QStringList>
#include <QTableView>

class QAction;
class QDialog;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QLabel;
class SegmentTableModel;

// The grid: whole rows selected, nothing edited in place, fixed rows of 22 pixels. Copy and the
// grid keys of the popup menu are left to the menu's shortcuts.
class SegmentGridView : public QTableView
{
    Q_OBJECT
  public:
    explicit SegmentGridView(QWidget *parent = nullptr);

  protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

class DetailCalcPanel : public QFrame
{
    Q_OBJECT
  public:
    explicit DetailCalcPanel(QWidget *parent = nullptr);

    QPushButton *button(int tag) const; // 1..5: btn_XiangSuan1 .. btn_XiangSuan5
    SegmentGridView *table() const { return m_table; }
    SegmentTable &segments() { return m_segments; }
    const SegmentTable &segments() const { return m_segments; }
    SegmentTableModel *model() const { return m_model; }
    QLineEdit *totalPipeLength() const { return m_totalLength; }
    QLineEdit *totalArea() const { return m_totalArea; }

    // The selected segment row of the table (1-based like the table's rows; 0 when none).
    int selectedRow() const;
    // Selects a table row (1-based) and scrolls to it, to a column when one is given; 0 or out
    // of range clears the selection.
    void selectRow(int row, int column = -1);
    // Shows the table anew after an operation changed it, keeping the given row selected.
    void tableChanged(int selectRow);
    // Shows the elevation columns when the line has elevations, hides them otherwise.
    void showElevationColumns();

    // The design checks of the calculation just made: the column "校核", the tinted cells and the
    // list "校核结果" below the table (shown while the table is unchanged and a rule is breached).
    void setChecks(const DesignCheckFindings &findings);
    void clearChecks();
    QListWidget *checkList() const { return m_checkList; }

    // Results out of date: the model greys them and the line "lbl_Stale" below the table says so.
    void setStale(bool stale); // the findings of the list "校核结果" are greyed with them
    QLabel *staleLabel() const { return m_staleLabel; }

    // The popup menu of the segment table and its entries (objectName → action).
    QMenu *popupMenu() const { return m_popup; }
    QAction *action(const char *name) const;
    QAction *maximiseAction() const { return m_maximise; }
    // The window that shows the panel enlarged, while it is open.
    QDialog *enlargedWindow() const { return m_window; }

    // Ticked: moves the panel into its own modal window "室外详算" (as wide as the table's columns)
    // and returns it when that window closes. Unticked while the window is open: closes it.
    void mni_MaxXiangSuanAreaClick(bool ticked);

  Q_SIGNALS:
    void buttonClicked(int tag);    // btn_XiangSuan1Click
    void rowDoubleClicked(int row); // SG_DetailCalcDblClick

  protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    bool m_columnsSized = false;
    void layoutChildren();
    void showCheckList();
    void tintCheckList();
    void createPopup();
    SegmentTable m_segments;
    SegmentTableModel *m_model;
    QPushButton *m_buttons[5];
    SegmentGridView *m_table;
    QLabel *m_lengthLabel, *m_lengthUnit, *m_areaLabel, *m_areaUnit;
    QLineEdit *m_totalLength, *m_totalArea;
    QLabel *m_checkLabel;
    QLabel *m_staleLabel;
    QListWidget *m_checkList;
    QMenu *m_popup = nullptr;
    QAction *m_maximise = nullptr;
    QDialog *m_window = nullptr;
};
