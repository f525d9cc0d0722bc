#pragma once
// The dialog "管线标高" of the detailed calculation: the line's start ground elevation and invert
// depth, the connection rule of the pipes and the minimum cover the elevations are checked
// against. Blank start fields: the line has no elevations.
#include "detail/Elevations.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LineElevationDialog : public QDialog
{
    Q_OBJECT
  public:
    LineElevationDialog(const LineElevation &line, double minCover, QWidget *parent);

    QLineEdit *edt_StartGround, *edt_StartDepth, *edt_MinCover;
    QComboBox *cbb_Connection;
    QPushButton *btn_Ok, *btn_Cancel;

    // What the fields hold (after accept: checked, numbers in general form).
    LineElevation line() const;
    double minCover() const;
    QString lastBalloonText() const { return m_lastBalloon; }

    // Checks the fields; on a fault shows the balloon at the field and stays open.
    void accept() override;
    // Opens at a start field with a balloon: a calculation found the fault there.
    void pointAt(LineElevationField field, const QString &text);

  protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

  private:
    void balloon(QLineEdit *field, const QString &text);
    void showPointedBalloon();
    QString m_lastBalloon;
    QLineEdit *m_pointAt = nullptr; // the field pointAt named, until the dialog is active
};
