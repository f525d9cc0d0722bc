#pragma once
// The main window's own-formula commands: add and modify through the formula dialog (with the
// share upload), delete, import and export as CSV. The main window owns it and wires its buttons
// and menu entries here; the commands work on the window's catalogue panel, engine and settings
// and, after a save, select and calculate the saved formula as a click in the lists would.
#include <QObject>
#include <QString>

class AppSettings;
class CataloguePanel;
class StormCalcEngine;
class TFormAddModifyFormula;
class TFormStormCalc;
class TFormulaObject;
struct ShareRequest;

class OwnFormulaController : public QObject
{
    Q_OBJECT
  public:
    explicit OwnFormulaController(TFormStormCalc *main);

    // Add (tag 1) or modify (tag 2) through the formula dialog; the share upload when ticked.
    void buttonAddClick(int tag);
    void Menu_DelCurrentFormulaClick();
    // "导入公式…" and "导出自定义公式…": the file dialog, then the import or export.
    void chooseImportFile();
    void chooseExportFile();
    void ImportFormulasFrom(const QString &path);
    void ExportFormulasTo(const QString &path);
    // "已隐藏的公式…": the hidden catalogue formulas; the ones the user ticks are shown again
    // (their ids taken off the hidden-ids line) and the first of them is selected.
    void showHiddenFormulas();
    // Modify and delete act on a formula of the city; automatic cities choose theirs by P and t.
    void enableFormulaCommands(bool enabled);
    TFormAddModifyFormula *formulaDialog() const { return m_formulaDialog; } // null until first used

  private:
    TFormulaObject *selectedFormula() const;
    void ShareFormula(const ShareRequest &request);
    void refreshAfterSave(const QString &province, const QString &city, const QString &id);

    TFormStormCalc *m_main;
    CataloguePanel *m_top;
    StormCalcEngine &m_engine;
    AppSettings &m_settings;
    TFormAddModifyFormula *m_formulaDialog = nullptr;
};
