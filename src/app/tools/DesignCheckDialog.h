#pragma once
// "设计校核规则…": every limit of the design checks with its clause beside it, the step-down
// allowance, the option "下游管径不小于上游", and a button restoring the defaults.
#include "calc/DesignChecks.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

class DesignCheckDialog : public QDialog
{
    Q_OBJECT
  public:
    explicit DesignCheckDialog(const DesignCheckSettings &current, QWidget *parent = nullptr);

    DesignCheckSettings settings() const; // as the fields show them
    void setSettings(const DesignCheckSettings &s);
    void restoreDefaults() { setSettings(DesignCheckSettings()); }

  private:
    std::vector<QDoubleSpinBox *> m_limits; // in the order of DesignCheckLimits()
    QSpinBox *m_stepDown;
    QCheckBox *m_floor;
};
