#pragma once
// The "反算" panel: the return period for an intensity and a duration, or the duration for an
// intensity and a return period, of the selection whose intensity function it is given. It
// recomputes as the inputs change and answers a bad input at its field.
#ifndef Q_MOC_RUN // moc cannot read the record's Chinese field names
#include "calc/IntensitySolve.h"
#endif

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class IntensitySolvePanel : public QWidget
{
    Q_OBJECT
  public:
    explicit IntensitySolvePanel(QWidget *parent = nullptr);

    // The intensity at (P, t) of the current selection, and a line naming it ("北京 · 公式1");
    // an empty function: no selection (the panel says so).
    void setIntensityFunction(IntensityFunction intensity, const QString &selection = QString());

    // Solves again from the fields (run by every change of an input).
    void recompute();

    QRadioButton *RadioSolveP, *RadioSolveT;
    QLineEdit *EditSolveQ;
    QComboBox *cbb_SolveUnit; // q L/(s·ha), i mm/min, i mm/h
    QLineEdit *EditSolveT, *EditSolveP;
    QLabel *LabelSolveSelection;
    QLabel *LabelSolveResult;

  private:
    void markField(QLineEdit *field, const QString &message);
    IntensityFunction m_intensity;
};
