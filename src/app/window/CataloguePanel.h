#pragma once
// The upper group of the main window (GroupBox1): province and city lists, the formula selector,
// the formula display (fraction), the notice bar and the add/modify buttons.
#include <QGroupBox>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class FormulaFractionWidget;

// Row height of the program-drawn lists: 1.5 × the font's pixel size, to the nearest whole
// pixel, a half going to the even neighbour (18 for the 12-pixel window font).
int ListRowHeight(int fontPixelSize);

class CataloguePanel : public QGroupBox
{
    Q_OBJECT
  public:
    explicit CataloguePanel(QWidget *parent = nullptr);

    // Replaces a list's items; each item's tooltip is its full text. No change is reported.
    static void setListItems(QListWidget *list, const QStringList &items);

    QListWidget *ListBoxProvince, *ListBoxCity;
    QPushButton *buttonAdd, *ButtonModify;
    QLabel *LabelFormulaTitle;
    QComboBox *ComboBoxFormulaInCity;
    FormulaFractionWidget *PanelFormula;
    QLabel *Label_Notice;

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    void fitSelectorPopup();
    QLabel *m_cityLabel = nullptr;
};
