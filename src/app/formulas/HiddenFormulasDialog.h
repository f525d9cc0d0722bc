#pragma once
// The dialog "已隐藏的公式": the catalogue formulas the user has deleted from the lists, by
// province, city and title, each with a tick; "重新显示" shows the ticked ones again.
#include "catalogue/HiddenFormulas.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

class HiddenFormulasDialog : public QDialog
{
    Q_OBJECT
  public:
    HiddenFormulasDialog(const QList<HiddenFormula> &formulas, QWidget *parent);

    QTreeWidget *list; // one row a formula: province, city, title, formula; a tick in front
    QPushButton *btn_Show, *btn_Close;

    // The ids of the ticked rows, in list order.
    QStringList chosenIds() const;

  private:
    void updateButton();
};
