#pragma once
// The segment panel of the outdoor detailed calculation (mode 4): a row of five buttons, the
// segment table SG_DetailCalc and the two totals below it. The buttons stay disabled until the
// segment operations are connected to them.
#include <QFrame>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QLabel;

// The 19 column headers of the segment table, in order.
const QStringList &SegmentTableHeaders();

class DetailCalcPanel : public QFrame {
    Q_OBJECT
public:
    explicit DetailCalcPanel(QWidget *parent = nullptr);

    QPushButton *button(int tag) const; // 1..5: btn_XiangSuan1 .. btn_XiangSuan5
    QTableWidget *table() const { return m_table; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutChildren();
    QPushButton *m_buttons[5];
    QTableWidget *m_table;
    QLabel *m_lengthLabel, *m_lengthUnit, *m_areaLabel, *m_areaUnit;
    QLineEdit *m_totalLength, *m_totalArea;
};
