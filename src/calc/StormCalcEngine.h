#pragma once
// The calculation engine: state and calculations behind the main window and rainledger-cli.
// It owns the catalogue connection, the selected city's formula records (FormulaList) and the
// user formula file in memory (UserFormulaLines). It keeps no calculation record: the caller
// reads its fields' texts into a CalcRequest (with the record the run starts from), runs
// MyCalcFuncMain and gets the run's record back in the CalcResult.
#include "calc/AllData.h"
#include "calc/CalcMode.h"
#include "calc/DesignChecks.h"
#include "catalogue/CatalogueSelection.h"
#include "catalogue/CityBrowser.h"
#include "catalogue/FormulaCatalogue.h"
#include "catalogue/UserFormulaFile.h"
#include "common/NumberText.h"
#include "formula/FormulaObject.h"
#include "formula/FormulaStrings.h"
#include "formula/UnitFormula.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// What one segment of the detailed calculation gives its run in place of the fields.
struct SegmentInputs {
    double P = 0;      // 重现期, years
    double t = 0;      // 汇流时间, min
    double area = 0;   // own + transferred area, m²
    double runoff = 0; // mean runoff coefficient ψ
    QString material;  // the segment's pipe material
};

// The inputs of one run, as the window holds them. The selection (province, city, formulaIndex)
// is the catalogue panel's; isAuto is not read, the engine looks the city up itself.
struct IntensityPoint;

struct CalcRequest : CatalogueSelection {
    CalcMode mode = CalcMode::RoofSingleOutlet;
    FieldTexts fields; // texts of the input fields
    // Captions of the caption buttons whose text names the field in an input error.
    QString btn_StormTime = QStringLiteral("降雨历时t(分钟)：");
    QString btn_HengGuanPoDu = QStringLiteral("排出管坡度(‰)：");
    QString pipeMaterial;              // text of the selected entry of cbb_Pipe (modes 1-3)
    bool chk_CalcByInner = false;      // "按内径计算"
    bool Bool_Loading = false;         // while set, a run only clears the display
    DesignCheckSettings checkSettings; // limits of the design checks (modes 1-3)
    // The record the run starts from: fields its path does not compute keep these values (the
    // window passes its last record; a looked-up value sizes no pipe).
    TAllData kept;
    // The detailed calculation (runs over segments): the segment's values, required there.
    std::optional<SegmentInputs> segment;
};

// A request of the given mode carrying the field texts and the mode's button captions; the
// caller adds material, selections and the inner-diameter box.
CalcRequest RequestForMode(CalcMode mode, const FieldTexts &fields);

enum class CalcStatus {
    Ok,         // computed; report (modes 1-3) and display filled
    Loading,    // Bool_Loading was set: the display is cleared, nothing computed
    InputError, // a field did not read: errorField / balloonText
    Error,      // any other failure: errorMessage for the "出错：" box
    NoFormula,  // an automatic city where no formula applies ("没有对应的公式")
};

// What the formula panel shows after a run.
struct FormulaDisplay {
    // false: LabelFormulaLeft, LabelFormulaRight and PanelMid are hidden and panelText is the
    // caption of PanelFormula (a looked-up value, or no formula). true: the fraction is shown
    // and panelText is empty.
    bool fractionVisible = true;
    QString panelText;
    // Whether labels below were rebuilt by this run (a formula was evaluated); when false the
    // window leaves the five labels as they were.
    bool labelsBuilt = false;
    FormulaStrings labels; // symbol → LabelFormulaLeft, numerator → LabelFormulaTop,
                           // base → LabelFormulaBottom1, exponent → LabelFormulaBottom2,
                           // unit → LabelFormulaRight
};

struct CalcResult {
    CalcStatus status = CalcStatus::Ok;
    QString report; // the text of Memo_Result (empty in mode 4 and on failures)
    FormulaDisplay display;
    QString displayString; // A_显示公式 of the formula used, empty when none
    // The selector's trailing placeholder entry ("临时" until renamed) gets this text, when set.
    std::optional<QString> placeholderText;
    // The selector entry the run selected (index into FormulaList, or FormulaList.size() for the
    // placeholder), when the run selected one.
    std::optional<int> selectedFormulaIndex;
    // InputError: the field and the balloon description, "出错：[…]数值有误，请检查！".
    std::optional<InputField> errorField;
    QString balloonText;
    // Error: the error's message; the window shows errorBoxText(). errorField names the field the
    // failure is about when there is one (the pipe count of a division by zero); errorCharacter
    // is the 0-based character of the expression where its evaluation failed, -1 when none.
    QString errorMessage;
    int errorCharacter = -1;
    QString errorBoxText() const { return QStringLiteral("出错：") + errorMessage; }
    // The AllData fields this run wrote (also on failures: what was written before).
    AllDataFieldSet written;
    // NoFormula: what the city's formulas state they hold for, "本城市公式适用范围：P 2–100年，t 5–180分钟"
    // (also the report's second line, after "没有对应的公式").
    QString cityRangeText;
    // Modes 1-3, Ok: the design rules the result breaks; the report ends with them as "[设计校核]".
    DesignCheckFindings checks;
    // The record of this run: request.kept with what the run computed written over it.
    TAllData data;
    // The formula record the run ended on, as it was then (a derived one included; for a table
    // look-up the city's first formula, which names the table's source); null when none.
    QSharedPointer<const TFormulaObject> formula;
};

class StormCalcEngine
{
  public:
    StormCalcEngine();
    ~StormCalcEngine();
    StormCalcEngine(const StormCalcEngine &) = delete;
    StormCalcEngine &operator=(const StormCalcEngine &) = delete;

    // ---- catalogue and city browsing (one object for the window and the CLI) ----
    // Opens (or reopens) the catalogue file the engine then owns, and loads the user formula
    // file (a missing file keeps the lines in memory). Returns the catalogue's open status;
    // throws RlError when the user formula file cannot be read.
    CatalogueOpenResult OpenCatalogue(const QString &catalogueFile, const QString &userFormulaFile);
    // Uses a catalogue opened elsewhere (CLI, tests); the caller keeps it alive and open.
    void AttachCatalogue(FormulaCatalogue *db);
    bool IsCatalogueOpen() const;
    FormulaCatalogue *Catalogue() const { return m_db; }
    UserFormulaFile &UserFile() { return m_userFile; }
    const QStringList &UserFormulaLines() const { return m_userFile.Lines(); }

    QStringList Provinces() const;                       // ListBoxProvince
    QStringList CitiesOf(const QString &province) const; // ListBoxCity for a province
    // The city selection: rebuilds FormulaList and returns what the
    // window shows; the returned selection's own FormulaList is empty (the records live here).
    // Selecting the city selected last again, on the same catalogue and user lines, copies the
    // records as the catalogue gave them instead of reading it anew (a batch, line after line).
    CitySelection SelectCity(const QString &province, const QString &city);
    QStringList PipeNames() const; // cbb_Pipe entries, stored order
    // What selecting the selection's city shows (its records as read), without selecting it: the
    // selected city's, or another city read for the asking. Throws RlError as SelectCity does.
    const CitySelection &CityOf(const CatalogueSelection &selection);

    // ---- calculation ----
    // A run for the request's province and city: the selected city's records when it is that
    // city, else the city's records read for the run (the selection is left as it is).
    CalcResult MyCalcFuncMain(const CalcRequest &request);
    // The storm intensity of the selection's way (its chosen formula, or for an automatic city
    // the formula its conditions choose, the interpolation or the table) at P and t, computed by
    // the detailed calculation's run of one segment. Curves, intensity tables, solving, pipe
    // checks and segment formulas all take it, so they never disagree with a calculation; it
    // changes nothing a later run reads.
    IntensityPoint IntensityAt(const CatalogueSelection &selection, double P, double t);

    // Measures report texts for PadToWidth (window: pixels of the report font). Default:
    // ColumnWidthMeasure().
    void SetTextMeasure(TextWidthFn measure);
    // Display columns × 6 pixels: a terminal stand-in for the 12-pixel report font, so the
    // report's 145/180/220-pixel columns line up in a terminal (CJK counts two columns).
    static TextWidthFn ColumnWidthMeasure();

    // ---- state (DESIGN: owned by the engine, readable by the window and the detail table) ----
    TFormulaList FormulaList; // selected city's records, selector order (owned)

  private:
    struct Run;
    // Lookups kept between runs; the catalogue is read-only, and opening or attaching one
    // clears them.
    struct AutoCity {
        bool valid = false;
        const FormulaCatalogue *db = nullptr;
        QString province, city;
        bool found = false;
        int calcType = 0;
        qlonglong autocityid = 0;
    };
    struct MaterialRisers {
        bool valid = false;
        const FormulaCatalogue *db = nullptr;
        QString material;
        bool hasPipe = false;
        std::vector<RiserRow> risers;
        std::vector<double> sizes; // the material's nominal diameters, to tell where the table skips
    };
    // The last city selection, its records as read (runs change the records they use).
    struct KeptCity {
        bool valid = false;
        const FormulaCatalogue *db = nullptr;
        QString province, city;
        QStringList userLines;
        CitySelection selection;
    };
    AutoCity m_autoCity;
    MaterialRisers m_risers;
    KeptCity m_keptCity;
    // The city FormulaList holds; a request for another city runs on m_otherCity's records.
    QString m_selectedProvince, m_selectedCity;
    KeptCity m_otherCity;
    TFormulaList &FormulasFor(const CatalogueSelection &selection);
    KeptCity &OtherCity(const CatalogueSelection &selection);
    QString m_report; // the report buffer, kept from run to run so appending does not reallocate
    // Calculation strings parsed once: a city's formulas are parsed at their first calculation
    // and then only evaluated. Derived formulas (interval coefficients, interpolation) bring new
    // strings as P changes, so the collection is emptied when it grows large.
    QHash<QString, TCompiledFormula> m_compiled;
    const TCompiledFormula &Compiled(const QString &calc);
    std::unique_ptr<FormulaCatalogue> m_ownDb;
    FormulaCatalogue *m_db = nullptr;
    UserFormulaFile m_userFile;
    TextWidthFn m_measure;
};
