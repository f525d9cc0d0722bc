#pragma once
// The segment panel of the outdoor detailed calculation (mode 4): a row of five buttons, the
// segment table SG_DetailCalc and the two totals below it. The buttons stay disabled until the
// segment operations are connected to them.
#include <QFrame>
#include <QStringList>

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QLabel;

// The 19 column headers of the segment table, in order.
const QStringList &SegmentTableHeaders();

class DetailCalcPanel : public QFrame
{
    Q_OBJECT
  public:
    explicit DetailCalcPanel(QWidget *parent = nullptr);

    QPushButton *button(int tag) const; // 1..5: btn_XiangSuan1 .. btn_XiangSuan5
    QTableWidget *table() const { return m_table; }
    // The popup menu of the segment table and its tick entry "最大化计算区" (F11).
    QMenu *popupMenu() const { return m_popup; }
    QAction *maximiseAction() const { return m_maximise; }
    // The window that shows the panel enlarged, while it is open.
    QDialog *enlargedWindow() const { return m_window; }

    // Ticked: moves the panel into its own modal window "室外详算" (as wide as the table's columns)
    // and returns it when that window closes. Unticked while the window is open: closes it.
    void mni_MaxXiangSuanAreaClick(bool ticked);

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    void layoutChildren();
    QPushButton *m_buttons[5];
    QTableWidget *m_table;
    QLabel *m_lengthLabel, *m_lengthUnit, *m_areaLabel, *m_areaUnit;
    QLineEdit *m_totalLength, *m_totalArea;
    QMenu *m_popup;
    QAction *m_maximise;
    QDialog *m_window = nullptr;
};
