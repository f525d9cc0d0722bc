#pragma once
// "计算书信息": the title block of the calculation sheet (project, designer, checker, date),
// entered once and kept in the settings file.
#include "output/CalcSheet.h"

#include <QDialog>

class QLineEdit;

class SheetInfoDialog : public QDialog
{
    Q_OBJECT
  public:
    SheetInfoDialog(const CalcSheetInfo &info, QWidget *parent);

    CalcSheetInfo info() const; // texts trimmed

    QLineEdit *edt_SheetProject;
    QLineEdit *edt_SheetDesigner;
    QLineEdit *edt_SheetChecker;
    QLineEdit *edt_SheetDate;
};
