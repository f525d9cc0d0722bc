#pragma once
// The About box "关于": product title, version, the catalogue's formula count and update date, and
// the maker's web page.
#include <QDialog>

class QLabel;

class TFormAbout : public QDialog
{
    Q_OBJECT
  public:
    explicit TFormAbout(QWidget *owner);

    // Fills the three lines ("版本：Ver%s", "公式总数：%s", "最后更新：%s").
    void SetInfo(const QString &version, const QString &formulaCount, const QString &updateDate);

    QLabel *Label_Version;
    QLabel *Label_FormulaNum;
    QLabel *Label_LastUpdateDate;
    QLabel *LinkLabel1;

  private:
    void LinkLabel1LinkClick(const QString &link);
};
