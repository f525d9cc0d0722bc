#pragma once
// The own-formula dialog: province and city, the three choice boxes of the type, the formula as
// a fraction with entry boxes where the numbers go, the value q(P=2, t=10) under it while the
// user types, the formula's source (出处, kept with it and sent with a share), and the share
// group (message, contact number, attachments) shown when "分享更健康" is ticked. Created at
// the first add or modify and kept.
#include <QDialog>
#include <QString>
#include <QStringList>

#include "catalogue/UserFormulaFile.h"

class AppSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFormulaObject;

class TFormAddModifyFormula : public QDialog
{
    Q_OBJECT
  public:
    // settings: where the contact number is kept (asked once, the first time the user shares).
    TFormAddModifyFormula(AppSettings &settings, QWidget *owner);

    // Add: caption "添加", province and city enabled, first choices, the six boxes emptied.
    void PrepareAdd();
    // Modify: caption "修改", province and city shown disabled, choices preset from the type code,
    // the boxes filled from the record.
    void PrepareModify(const QString &province, const QString &city, const TFormulaObject &f);

    // The formula as typed (texts untrimmed) with the type code of the three choice boxes.
    UserFormulaRecord Record() const;
    int TypeCode() const;
    QStringList Attachments() const; // full paths, list order
    // Adds attachment entries (file name shown, full path carried); a path already listed is skipped.
    void AddAttachments(const QStringList &paths);
    QString lastBalloonText() const { return m_lastBalloon; }

    // Handlers.
    void ComboBoxType_YangShiChange();
    void ButtonOKClick();
    void CheckBoxShareClick();
    void ButtonAddClick();
    void ButtonDelClick();

    QLineEdit *EditProvince, *EditCity;
    QComboBox *ComboBoxType_DanWei, *ComboBoxType_YangShi, *ComboBoxType_DuiShu;
    QWidget *PanelExpression_1;
    QLabel *Label_qi_1, *Label_LeftBracket_1, *Label_LGLN_1, *Label_RightBracket_1;
    QLineEdit *Edit_a1_1, *Edit_c_1, *Edit_b_1, *Edit_n_1;
    QLabel *Label_CheckValue; // q(P=2, t=10) of the formula as typed
    QPushButton *ButtonOK, *ButtonCancle;
    QCheckBox *CheckBoxShare;
    QGroupBox *GroupBox_Share;
    QLineEdit *EditMemo, *EditFormulaSourth, *EditContact;
    QListWidget *ListBoxAboutFiles;
    QPushButton *ButtonAdd, *ButtonDel;

  protected:
    void showEvent(QShowEvent *e) override; // FormShow

  private:
    void buildExpressionPanel(); // PanelExpression_1: the formula as a fraction of entry boxes
    void buildShareGroup();      // GroupBox_Share
    int scaled(int designPixels) const;
    void applyHeight();
    void updateCheckValue();
    // CheckFormulaEdit: false (and the balloon) when the box is empty.
    bool CheckFormulaEdit(QLineEdit *box, const QString &name);
    void showBalloon(QLineEdit *box, const QString &text);
    QString boxName(QLineEdit *box) const;

    AppSettings &m_settings;
    QString m_lastBalloon;
};
