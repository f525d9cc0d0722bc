#pragma once
// The "现状管道校核" dialog: an existing pipe of the catalogue's materials and diameters checked
// against the design flow of its catchment for the main window's city and formula, with the
// largest return period it carries. It recomputes as the inputs change, with an engine of its own
// on the main window's catalogue, so the main window's calculation is never disturbed.
#ifndef Q_MOC_RUN // moc cannot read the record's Chinese field names
#include "calc/PipeCheck.h"
#include "calc/StormCalcEngine.h"
#endif

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TFormStormCalc;

class PipeCheckDialog : public QDialog
{
    Q_OBJECT
  public:
    explicit PipeCheckDialog(QWidget *parent = nullptr);
    ~PipeCheckDialog() override;

    // The engine checked by (the main window's, alive while this dialog is; a check leaves its
    // calculations as they were): fills the materials of its catalogue.
    void setEngine(StormCalcEngine *engine);
    // The city and formula checked for (province, city, formulaIndex of context).
    void setSelection(const CalcRequest &context);
    // Starting values: the outdoor estimate's fields, the material and "按内径计算".
    void setInputs(const FieldTexts &fields, const QString &material, bool byInner);

    // Checks again from the fields (run by every change of an input).
    void recompute();
    const PipeCheckResult &result() const { return m_result; }

    QLabel *LabelCheckSelection;
    QComboBox *cbb_CheckMaterial, *cbb_CheckDiameter;
    QCheckBox *chk_CheckByInner;
    QLineEdit *EditCheckSlope, *EditCheckFullness, *EditCheckArea, *EditCheckPsi, *EditCheckT, *EditCheckP;
    QLabel *LabelCheckError;
    QPlainTextEdit *MemoCheckResult;

  private:
    void fillDiameters();
    QLineEdit *fieldOf(PipeCheckField field) const;
    void showFailure(QWidget *field, const QString &message);

    StormCalcEngine *m_engine = nullptr; // not owned
    CalcRequest m_context;
    bool m_hasSelection = false;
    PipeCheckResult m_result;
    bool m_filling = false;
};

// Enables the main window's entry 工具 → "现状管道校核…" and opens the dialog (one, kept while
// the window lives) on its current city, formula and outdoor inputs.
void WirePipeCheckEntry(TFormStormCalc &window);
