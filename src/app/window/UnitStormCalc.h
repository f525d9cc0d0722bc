#pragma once
// The main window: owns the widgets and the calculation engine, forwards every event the user
// causes to the engine and shows what comes back. The real start (opening the catalogue, listing
// provinces, the first mode, restoring the last inputs) runs at the first idle moment, after the
// window has painted.
#include "app/window/AppSettings.h"
#ifndef Q_MOC_RUN // moc cannot read the record's Chinese field names
#include "calc/StormCalcEngine.h"
#include "catalogue/FormulaCatalogue.h"
#endif

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QLineEdit;
class CataloguePanel;
class DetailCalcController;
class OwnFormulaController;
class InputPanel;
class HelpPictureDialog;
class HintRefresher;
class TFormAreaDefine;
class TFormAbout;

// What the formula picture's save dialog returned: the chosen name and the mask of the file type
// selected when it closed ("*.png").
struct PictureSaveChoice {
    QString fileName;
    QString mask;
};

// Where the window takes its catalogue, settings and user formula file from. Empty texts mean the
// program's own: the built-in catalogue, the settings folder, the file beside the program.
struct StormCalcOptions {
    QString catalogueFile; // a catalogue file used instead of the built-in one (copied to a temporary file)
    QString userFormulaFile;
    QString iniFileName;
    QString segmentFile; // a segment data file opened in the detailed mode once the window has started
};

class TFormStormCalc : public QMainWindow
{
    Q_OBJECT
  public:
    explicit TFormStormCalc(const StormCalcOptions &options = {}, QWidget *parent = nullptr);
    ~TFormStormCalc() override;

    // Application-wide state.
    QString IniFileName;
    QString ExePath;
    QString UserFormulaFileName;
    QString DBTempFileName;
    bool Bool_Loading = true;
    static QString ProgramVersion() { return QString::fromLatin1(::ProgramVersion); }

    StormCalcEngine &Engine() { return m_engine; }
    // The record of the last calculation (the detailed mode's: of its last segment); a run starts
    // from it, so the fields its path does not compute keep their values.
    const TAllData &LastRecord() const { return m_allData; }
    // The last run of the mode shown (of its formula panel, in the detailed mode).
    const CalcResult &LastRun() const;
    AppSettings &Settings() { return m_settings; }
    CataloguePanel *TopGroup() const { return m_top; }
    InputPanel *BottomGroup() const { return m_input; }
    bool Started() const { return m_started; }
    // The detailed mode's operations on the segment table.
    DetailCalcController *DetailControl() const { return m_detail; }
    // The own formulas' commands: add, modify, delete, import and export.
    OwnFormulaController *OwnFormulaControl() const { return m_ownFormulas; }

    // One calculation from the fields' texts; shows the report, the balloon or the error box.
    void MyCalcFuncMain();
    // The mode buttons' handler: layout and values of a mode, then a calculation.
    void RadioButton1Click(CalcMode mode);
    // The caption buttons' handler: the help picture of a tag.
    void btn_RepeatYearClick(int tag, const QString &caption);
    void ListBoxProvinceClick();
    void ListBoxCityClick();
    void ComboBoxFormulaInCityChange();
    void cbb_PipeChange();
    void ComboBoxRepeatYearChange();
    void LoadLastData();
    void SaveLastData();
    // Selects a province, city and formula the lists hold, as the user does, with a default P
    // (the city's period selector takes it where it offers it), and calculates
    // (UnitStormCalcSelect.cpp).
    void SelectCatalogue(const CatalogueSelection &wanted, const QString &repeatYear);
    void Menu_UpdateClick();
    // A segment data file given on the command line: the detailed mode, then the file loaded as
    // "载入数据" loads it (with the question when it was saved under other conditions).
    void OpenSegmentFile(const QString &path);

    // Menu entries (main menu `MainMenu1` and the formula display's popup `PopupMenu1`).
    QAction *menu_ShowAreaDefine = nullptr;
    QAction *Menu_Exit = nullptr;
    QAction *menu_ExportSheetPdf = nullptr, *menu_PrintSheet = nullptr, *menu_SheetInfo = nullptr;
    QAction *menu_Curves = nullptr, *menu_PipeCheck = nullptr, *menu_MultiPeriod = nullptr;
    QAction *menu_CheckRules = nullptr;
    QAction *BMP2 = nullptr, *mniJPG2 = nullptr, *mniPNG2 = nullptr;
    QAction *Menu_AddNew = nullptr, *menu_modify = nullptr, *menu_Del = nullptr;
    QAction *Menu_help1 = nullptr, *Menu_Update = nullptr, *Menu_AddQQ = nullptr, *Menu_About = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *BMP1 = nullptr, *JPG1 = nullptr, *PNG1 = nullptr;
    QAction *Menu_EditFormula = nullptr, *Menu_DelCurrentFormula = nullptr;
    QAction *mniCopyPicture2 = nullptr, *CopyPicture1 = nullptr; // "复制公式图片"

    // Formula picture, area picture, help and About (UnitStormCalcExtras.cpp).
    void BMP1Click(int tag);
    bool SaveFormulaPicture(const QString &fileName);
    void CopyFormulaPicture();
    QImage FormulaPicture() const; // at 2x on a HiDPI screen
    bool ShowAreaPicture(const QString &province, const QString &city);
    void menu_ShowAreaDefineClick();
    void Menu_help1Click();
    void Menu_AddQQClick();
    void Menu_AboutClick();
    void ShowAbout(const QString &version, const QString &formulaCount, const QString &updateDate);
    TFormAreaDefine *AreaWindow() const { return m_area; }
    TFormAbout *AboutBox() const { return m_about; }
    // The save dialog of the formula picture; tests put their own chooser here.
    std::function<std::optional<PictureSaveChoice>(const QString &proposed, int tag)> pictureFileChooser;
    QAction *Menu_ImportFormulas = nullptr, *Menu_ExportFormulas = nullptr;

    // The design-check limits (menu_CheckRules, UnitStormCalcChecks.cpp): stores them in the
    // settings file and re-runs the calculation shown.
    void applyDesignCheckSettings(const DesignCheckSettings &checks);
    const DesignCheckSettings &designCheckSettings() const { return m_settings.checks; }

    // The last balloon text shown at a field (empty when none since the last calculation).
    QString lastBalloonText() const { return m_lastBalloon; }
    HelpPictureDialog *helpDialog() const { return m_help; }
    // The error box ("错误") and the message box (the program's title), for the window's
    // controllers too.
    void showErrorBox(const QString &text);
    void showMessage(const QString &text);

  Q_SIGNALS:
    void started(); // the deferred start has run

  protected:
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

  private:
    void AppFirstIdle();
    void OpenFormulaDB();
    void LoadPipeList();
    void shutdown();
    void showBalloon(QLineEdit *field, const QString &text);
    void hideBalloon();
    void hideBalloonText(const QString &text);
    void endProgram(bool save);
    template <class F> void guarded(F &&f);
    CalcRequest gatherRequest() const;
    void applyCityRepeatYears(const CitySelection &sel);
    void syncRepeatYearSelector(const QString &wanted);
    void createMenus();
    void wireExtraEntries(QMenu *editMenu);
    void wireSheetEntries(); // UnitStormCalcSheet.cpp
    void wireDesignChecks();
    void setupOwnFormulaCommands(); // UnitStormCalcOwnFormula.cpp

    StormCalcOptions m_options;
    StormCalcEngine m_engine;
    TAllData m_allData;
    // The last run of each mode (by its number - 1) and what it ran on.
    struct ModeRun {
        CalcRequest request;
        QStringList userLines;
        CalcResult result;
    };
    std::array<std::optional<ModeRun>, kCalcModeCount> m_lastRun;
    // The last run of the request's mode when the inputs are still those it ran on, else null.
    const CalcResult *lastRunFor(const CalcRequest &now) const;
    AppSettings m_settings;
    CataloguePanel *m_top = nullptr;
    InputPanel *m_input = nullptr;
    HelpPictureDialog *m_help = nullptr;
    HintRefresher *m_hints = nullptr;
    TFormAreaDefine *m_area = nullptr;
    TFormAbout *m_about = nullptr;
    DetailCalcController *m_detail = nullptr;
    OwnFormulaController *m_ownFormulas = nullptr;
    QString m_lastBalloon;
    QString m_shownTip; // the balloon's text as given to the tooltip
    bool m_started = false;
    std::optional<CalcMode> m_shownMode;
    bool m_painted = false;
    bool m_startWaitsForPaint = false;
    bool m_firstIdleDone = false;
    bool m_saveAtEnd = true;
    bool m_shutDown = false;
};
