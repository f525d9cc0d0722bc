#pragma once
// The lower group of the main window (GroupBox2): the four mode buttons, the parameter caption
// buttons with their fields, the return-period selector, and below them the report Memo_Result
// (modes 1 to 3) or the segment panel Panel_CalcDetail (mode 4). Each mode lays the same rows out
// anew; the fields of the left column stretch with the window's width and the right column keeps
// its distance to the right edge.
#include "calc/ModeDefaults.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class DetailCalcPanel;
class NumericFieldFilter;

class InputPanel : public QGroupBox
{
    Q_OBJECT
  public:
    explicit InputPanel(QWidget *parent = nullptr);

    // The selected mode (tag of the checked mode button), 0 when none is checked.
    int mode() const;
    // Checks the mode button of a mode without applying anything.
    void checkModeButton(int mode);
    // Lays out the rows, captions and visibility of a mode (steps of the mode buttons' handler,
    // without the values); the report or segment panel gets the mode's height.
    void applyModeLayout(int mode);
    // Puts the mode's values into its fields and selects its pipe material by position (no
    // change is reported).
    void applyModeValues(int mode);

    FieldTexts fieldTexts() const;
    QLineEdit *field(const QString &objectName) const;

    // Shows the return-period selector over EditRepeatYear (hiding the field), or the field.
    void showRepeatYearSelector(bool show);
    bool repeatYearSelectorShown() const { return m_repeatYearSelectorShown; }

    QRadioButton *RadioButton[4];
    QPushButton *btn_RepeatYear, *btn_StormTime, *btn_FlowArea, *btn_RunoffCoefficient, *btn_HengGuanPoDu,
        *btn_CalcAreaNum, *btn_Pipe, *btn_FlowK, *btn_XuanDiaoGuanPoDu;
    QLineEdit *EditRepeatYear, *EditStormTime, *EditFlowArea, *EditRunoffCoefficient, *EditHengGuanPoDu,
        *EditPipeNum, *EditFlowK, *EditXuanDiaoGuanPoDu;
    QComboBox *cbb_Pipe;
    QCheckBox *chk_CalcByInner;
    QComboBox *ComboBoxRepeatYear;
    QPlainTextEdit *Memo_Result;
    DetailCalcPanel *Panel_CalcDetail;
    NumericFieldFilter *keyFilter;

  Q_SIGNALS:
    void modeClicked(int mode); // a mode button clicked by the user
    void captionClicked(int tag, const QString &caption);

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    void nameFieldsByCaptions();
    void placeRows();
    void placeBottom(int height);
    int m_layoutMode = 0;
    bool m_repeatYearSelectorShown = false;
};
