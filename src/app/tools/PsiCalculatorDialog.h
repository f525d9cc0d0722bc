#pragma once
// The dialog "综合径流系数": rows of surface kind (GB 50014-2021 表4.1.8-1), area and the value
// the engineer picks within the kind's range; the area-weighted ψ, raised for a waterlogging
// check by clause 4.1.8 when that is chosen, goes into the field the dialog was opened from.
#include "calc/RunoffCoefficient.h"
#include "output/DesignToolSheets.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableWidget;

class PsiCalculatorDialog : public QDialog
{
    Q_OBJECT
  public:
    // P: the return period the raise is for, as the field holds it (may be empty).
    explicit PsiCalculatorDialog(const QString &P, QWidget *parent = nullptr);
    ~PsiCalculatorDialog() override;

    // A row with the kind, area and value (empty: the range's middle) as typed.
    void addRow(int kind = 0, const QString &area = QString(), const QString &psi = QString());
    // Reads the rows and the raise: the ψ to write, or nothing with the message shown.
    std::optional<double> compute();
    QString messageText() const;
    // The rows and the raise chosen, as the last successful compute() read them.
    const std::vector<SurfaceRow> &rows() const { return m_rows; }
    const std::optional<PsiRaiseChoice> &raiseChoice() const { return m_raiseChoice; }
    // ψ as it goes into a field: three decimals at most, no trailing zeros.
    static QString FieldText(double psi);

  private:
    void refresh();
    void updateRaiseRange();
    bool readRows(std::vector<SurfaceRow> &rows, QString &error) const;

    QTableWidget *m_grid = nullptr;
    QCheckBox *m_raise = nullptr;
    QLineEdit *m_P = nullptr;
    QDoubleSpinBox *m_percent = nullptr;
    QLabel *m_raiseRange = nullptr;
    QLabel *m_result = nullptr;
    std::vector<SurfaceRow> m_rows;
    std::optional<PsiRaiseChoice> m_raiseChoice;
};

// How the ψ a field holds was made, while it still holds the value the dialog wrote.
struct PsiBreakdown {
    std::vector<SurfaceRow> rows;
    std::optional<PsiRaiseChoice> raise;
    QString fieldText;
};
std::optional<PsiBreakdown> PsiBreakdownOf(const QLineEdit *field);

// Puts a button "Σ" at the end of field that opens the dialog; on 确定 the field gets the ψ.
// periodText gives the return period for the raise.
void AttachPsiCalculator(QLineEdit *field, std::function<QString()> periodText);
