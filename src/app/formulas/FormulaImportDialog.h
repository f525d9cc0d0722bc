#pragma once
// The preview of a formula import: the rows that will be added, each with its q(P=2, t=10), and
// the rows that are refused, each with its line and the reason. "确定" adds the good rows.
#include <QDialog>

#include "catalogue/FormulaExchange.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

class FormulaImportDialog : public QDialog
{
    Q_OBJECT
  public:
    FormulaImportDialog(const QString &fileName, const FormulaImport &import, QWidget *parent = nullptr);

    QTableWidget *TableAccepted;
    QListWidget *ListRefused;
    QLabel *LabelSummary;
    QPushButton *ButtonOK, *ButtonCancel;
};
