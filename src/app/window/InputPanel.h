#pragma once
// The lower group of the main window (GroupBox2): the mode buttons, the parameter caption
// buttons with their fields, the return-period selector, and below them the report Memo_Result
// (the simple modes) or the segment panel Panel_CalcDetail (the detailed mode). Each mode lays the
// same rows out anew, showing the fields it uses (CalcModeTraits); the fields of the left column
// stretch with the window's width and the right column keeps its distance to the right edge.
#include "calc/CalcMode.h"

#include <QGroupBox>
#include <optional>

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

    // The mode of the checked mode button (one of them is always checked).
    CalcMode mode() const;
    QRadioButton *modeButton(CalcMode mode) const;
    // Checks the mode button of a mode without applying anything.
    void checkModeButton(CalcMode mode);
    // Lays out the rows, captions and visibility of a mode (steps of the mode buttons' handler,
    // without the values); the report or segment panel gets the mode's height.
    void applyModeLayout(CalcMode mode);
    // Puts the mode's values into its fields and selects its pipe material by position (no
    // change is reported).
    void applyModeValues(CalcMode mode);

    FieldTexts fieldTexts() const;
    QLineEdit *field(const QString &objectName) const;
    QLineEdit *field(InputField id) const;

    // Shows the return-period selector over EditRepeatYear (hiding the field), or the field.
    void showRepeatYearSelector(bool show);
    bool repeatYearSelectorShown() const { return m_repeatYearSelectorShown; }

    QRadioButton *RadioButton[kCalcModeCount]; // in the order of CalcModes()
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

    // At least the designed 451 × 438; more where the fonts in use need room for a caption, a
    // mode button or a pipe material, so that none is cut.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  Q_SIGNALS:
    void modeClicked(CalcMode mode); // a mode button clicked by the user
    void captionClicked(int tag, const QString &caption);

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    // The measures of the rows in the fonts in use, never below the designed ones.
    struct Columns {
        int caption;      // the left captions' width
        int rightCaption; // the right captions' width
        int field;        // the left fields' least width
        int rightField;   // the right fields' width
        int row;          // a caption's and a field's height
        int modes;        // the width the mode buttons need in one row
        int modeHeight;   // the mode buttons' height
    };
    Columns columns() const;
    QPushButton *captionOf(InputField id) const;
    void nameFieldsByCaptions();
    void placeRows();
    // The bottom of the lowest row of the left column that the mode shows.
    int rowsBottom(const CalcModeTraits &mode) const;
    void placeBottom(int height);
    std::optional<CalcMode> m_layoutMode;
    bool m_repeatYearSelectorShown = false;
};
