#pragma once
// The upper group of the main window (GroupBox1): province and city lists, the formula selector,
// the formula display (fraction), the notice bar and the add/modify buttons. The panel holds the
// selection its lists and selector show; everything else learns the selection from it.
#include "catalogue/CatalogueSelection.h"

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

    // ---- the selection ----
    const CatalogueSelection &selection() const { return m_selection; }
    bool hasProvince() const; // a province is selected (its name may be empty)
    bool hasCity() const;
    QString formulaTitle() const; // the selector's text of the selected formula, empty when none
    int provinceCount() const;
    int cityCount() const;
    int formulaCount() const;
    // The first row listing a name, -1 when none does.
    int provinceRow(const QString &province, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    int cityRow(const QString &city) const;

    // Steps that make one change of the selection: selectionChanged is emitted once, when the
    // outermost Change ends. A step taken outside any Change is a change of its own; a user's
    // choice in a list is one Change, the window's handling of it included.
    class Change
    {
      public:
        explicit Change(CataloguePanel &panel);
        ~Change();
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;

      private:
        CataloguePanel &m_panel;
    };

    // ---- steps, taken by the window; none emits the user's signals below ----
    void setProvinces(const QStringList &provinces); // none selected
    void setCities(const QStringList &cities);       // none selected
    void selectProvince(int row);                    // -1 for none
    void selectCity(int row);
    // The city's formulas, the first selected; the selector is enabled unless the city chooses
    // its formula by P and t.
    void setFormulas(const QStringList &titles, bool isAuto);
    void clearFormulas();                           // the selector emptied, its enabled state kept
    void selectFormula(int index);                  // -1 for none
    void setPlaceholderTitle(const QString &title); // the text of the selector's last entry

    // At least the designed 451 × 141; wider where the fonts in use need more room for the
    // labels, the listed names or the selector's titles, so that none is cut.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    QListWidget *ListBoxProvince, *ListBoxCity;
    QPushButton *buttonAdd, *ButtonModify;
    QLabel *LabelFormulaTitle;
    QComboBox *ComboBoxFormulaInCity;
    FormulaFractionWidget *PanelFormula;
    QLabel *Label_Notice;

  Q_SIGNALS:
    // The user chose a province or a city (its list's current row changed), or picked an entry
    // of the selector (also the one shown). The selection already holds the choice.
    void provinceChosen();
    void cityChosen();
    void formulaChosen();
    // A change of the selection is complete: once per change, with the final selection; also
    // when the city's formulas were filled anew, the selection being the same. The formula an
    // automatic city's calculation chose (shown in the selector) is no change.
    void selectionChanged(const CatalogueSelection &selection);

  protected:
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;

  private:
    struct Columns {
        int province, city, formula; // the widths of the three columns
        int selectorLeft;            // where the selector starts in the formula column
        int labelHeight;             // the height of the labels over the lists
    };
    Columns columns() const;
    void place();
    void contentsChanged();
    void fitSelectorPopup();
    QLabel *m_provinceLabel = nullptr;
    void stepTaken(); // reads the selection from the widgets; tells it outside a Change
    void tell();
    QLabel *m_cityLabel = nullptr;
    CatalogueSelection m_selection;
    CatalogueSelection m_told; // what selectionChanged last carried
    int m_changes = 0;         // Change objects alive
    bool m_refilled = false;   // the city's formulas were filled during the change
};
