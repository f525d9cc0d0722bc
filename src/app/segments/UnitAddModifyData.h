#pragma once
// The segment dialog TFormAddDetailData: a small modeless window, on top of the program's other
// windows, in which a segment is added, inserted or modified. It stays open after each accepted
// entry, so a line is typed segment after segment, and hides as soon as another window of the
// program becomes the active one (a click into the main window).
#include "detail/SegmentTable.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormAddDetailData : public QDialog
{
    Q_OBJECT
  public:
    // Filled with the pipe names of the main window's material list, the first selected.
    TFormAddDetailData(const QStringList &materials, QWidget *owner);

    QLineEdit *edt_PipeLength, *edt_WaterArea, *edt_RepeatYear, *edt_JingLiuXiShu, *EditHengGuanPoDu;
    QLineEdit *edt_GroundLevel; // ground at the segment's downstream end, m; may stay blank
    QComboBox *cbb_PipeLengthUnit, *cbb_WaterAreaUnit, *cbb_Pipe;
    // Beside length and area, as they are typed: the value in the other unit ("= 0.0500 ha"),
    // so a value typed in the wrong unit shows at once. Empty while the field reads as no number.
    QLabel *lbl_PipeLengthConverted, *lbl_WaterAreaConverted;
    QPushButton *btn_Add, *btn_Close;

    // Caption "添加数据" / "插入数据" / "修改数据" and the button "添加" / "插入" / "修改".
    void setMode(SegmentEntryMode mode);
    SegmentEntryMode mode() const { return m_mode; }

    // The fields as an entry, and back (units as the dialog shows them).
    SegmentEntry entry() const;
    void setEntry(const SegmentEntry &entry);

    // Reads a field as a number into value and rewrites it in general form; on failure gives
    // the field the focus, shows the balloon "出错：" + name + "数值有误，请检查！" at it (5000 ms)
    // and returns false.
    bool CheckEditValue(QLineEdit *edit, const QString &name, double &value);
    void showBalloon(QWidget *field, const QString &text);
    QString lastBalloonText() const { return m_lastBalloon; }

    // Accepts the entry (the button "添加"/"插入"/"修改", or Enter).
    void btn_AddClick();
    // What accepting does with a checked entry: the table operation of the mode. The entry's
    // texts come back as accepting rewrote them.
    std::function<SegmentEntryResult(SegmentEntryMode, SegmentEntry &)> acceptEntry;

  protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

  private:
    void hideWhenAnotherWindowIsActive();
    void showConverted();
    SegmentEntryMode m_mode = SegmentEntryMode::Add;
    QString m_lastBalloon;
    int m_shown = 0; // shows so far
};
