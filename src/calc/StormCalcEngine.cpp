// The engine's entry: catalogue and city browsing for the window and the CLI, and one run of a
// calculation (MyCalcFuncMain), which reads the inputs and takes the city's way to the intensity.
#include "calc/StormCalcEngine.h"

#include "calc/EngineRun.h"
#include "calc/InputRules.h"
#include "common/Error.h"

void StormCalcEngine::Run::Main()
{
    // Neutral values set before the inputs are read: the pipe count divides the total flow and the
    // correction factor multiplies the unit flow, so 1 leaves both unchanged.
    RL_SET(A_管道数量, 1);
    RL_SET(A_流量校正系数, 1);
    if (!ReadInputs(req, d, res))
        return;
    // Over segments without a segment (the window's formula panel in the detailed mode), P, t,
    // F, ψ and the material are those of the record the run starts from.
    if (overSegments() && req.segment) {
        // Taken as given, not read from the fields: not among the fields written.
        const SegmentInputs &s = *req.segment;
        d.A_重现期 = s.P;
        d.A_降雨历时 = s.t;
        d.A_汇水面积 = s.area;
        d.A_综合径流系数 = s.runoff;
        d.A_管道材质 = s.material;
    } else if (!overSegments()) {
        RL_SET(A_管道材质, req.pipeMaterial);
    }
    RL_SET(A_按内径计算, req.chk_CalcByInner);
    RL_SET(Province, req.province);
    RL_SET(City, req.city);

    // The report grows in one buffer kept from run to run, so appending its lines does not
    // reallocate it again and again.
    out.resize(0);
    if (out.capacity() < 4096)
        out.reserve(4096);
    out += QStringLiteral("计算过程：");
    out += CrLf();

    const AutoCity &autoCity = LookUpAutoCity();
    if (!autoCity.found) {
        const int i = req.formulaIndex;
        // The selector's placeholder has the index list.size(), so it is refused here along with a
        // negative index and an entry without a record.
        if (i < 0 || i >= int(list.size()) || !list[size_t(i)].record)
            throw RlError(QStringLiteral("没有选中公式"));
        // cur points at the list's own record, not a copy. CalcStormByFormula rewrites that
        // record's calculation string when its evaluation fails, so the change outlasts the run.
        cur = list[size_t(i)].record.get();
        // Built before the calculation, so the labels and the display string are in the result
        // even when the evaluation throws.
        BuildStrings();
        CalcStormByFormula();
    } else {
        switch (autoCity.calcType) {
        case 1:
            CalcByInterpolation();
            break;
        case 2:
        case 4:
            CalcByCondition();
            break;
        case 3:
            CalcByStormTable();
            break;
        default:
            // A catalogue row this program does not know how to follow: computing nothing would
            // pass for a result.
            throw RlError(QStringLiteral("%1-%2的计算类型“%3”无法识别，无法计算暴雨强度")
                              .arg(d.Province, d.City)
                              .arg(autoCity.calcType));
        }
    }
    // A run over segments ends here with its values in the record: it gets no range warnings,
    // design checks or report text.
    if (!overSegments()) {
        // A run that ended without an applicable formula skips the warnings and checks, but its
        // text is still handed over as the report below.
        if (res.status == CalcStatus::Ok) {
            AppendRangeWarnings();
            // A looked-up value sizes no pipe: the pipe fields then hold an earlier run's values.
            TAllData judged = d;
            // The flag is cleared in the copy only; d keeps the value it came with.
            if (!res.written.test(size_t(AllDataField::A_横管状态)))
                judged.A_横管状态 = false;
            res.checks = CheckSimpleRun(judged, req.mode, res.displayString.isEmpty() ? nullptr : cur, e.m_db,
                                        req.checkSettings);
            // The checks' block is set off by an empty line, added only when the text does not
            // already end with one.
            if (!res.checks.empty() && !out.endsWith(QStringLiteral("\r\n\r\n")))
                out += CrLf();
            out += DesignCheckReportBlock(res.checks);
        }
        res.report = out;
    }
}

StormCalcEngine::StormCalcEngine() : m_measure(ColumnWidthMeasure()) {}

StormCalcEngine::~StormCalcEngine() = default;

TextWidthFn StormCalcEngine::ColumnWidthMeasure()
{
    return [](const QString &text) { return DisplayColumns(text) * 6; };
}

void StormCalcEngine::SetTextMeasure(TextWidthFn measure)
{
    // An empty function brings the default back, so m_measure can be called at any time.
    m_measure = measure ? std::move(measure) : ColumnWidthMeasure();
}

CatalogueOpenResult StormCalcEngine::OpenCatalogue(const QString &catalogueFile,
                                                   const QString &userFormulaFile)
{
    // The lookups must go before the file is reopened: they are matched by the catalogue's
    // address, which stays the same for m_ownDb, so old entries would pass as current.
    m_autoCity = {};
    m_risers = {};
    m_keptCity = {};
    m_otherCity = {};
    m_selectedProvince.clear();
    m_selectedCity.clear();
    FormulaList.clear();
    // The engine's own catalogue is withdrawn until it has opened again, so after a failed open
    // OpenDb refuses it. An attached catalogue stays in use if the open fails.
    if (m_db == m_ownDb.get())
        m_db = nullptr;
    if (!m_ownDb)
        m_ownDb = std::make_unique<FormulaCatalogue>();
    const CatalogueOpenResult r = m_ownDb->Open(catalogueFile);
    if (!r.ok())
        return r;
    m_db = m_ownDb.get();
    if (m_userFile.Path() != userFormulaFile) {
        // The lines move to the object for the new path, so that they survive when no file exists
        // there.
        const QStringList keep = m_userFile.Lines();
        m_userFile = UserFormulaFile(userFormulaFile);
        m_userFile.SetLines(keep);
    }
    // Runs after m_db is set: if reading the user file throws, the catalogue is already in use.
    m_userFile.Load();
    return r;
}

void StormCalcEngine::AttachCatalogue(FormulaCatalogue *db)
{
    m_autoCity = {};
    m_risers = {};
    m_keptCity = {};
    m_otherCity = {};
    m_selectedProvince.clear();
    m_selectedCity.clear();
    FormulaList.clear();
    // The pointer is only borrowed. Null is accepted, and the browsing methods then throw through
    // OpenDb.
    m_db = db;
}

bool StormCalcEngine::IsCatalogueOpen() const
{
    return m_db && m_db->IsOpen();
}

// The common guard before catalogue access: a null or closed catalogue becomes an RlError, which
// MyCalcFuncMain turns into an error status.
static FormulaCatalogue &OpenDb(FormulaCatalogue *db)
{
    if (!db || !db->IsOpen())
        throw RlError(QStringLiteral("公式数据库没有打开"));
    return *db;
}

QStringList StormCalcEngine::Provinces() const
{
    return ListProvincesInFile(OpenDb(m_db), m_userFile);
}

QStringList StormCalcEngine::CitiesOf(const QString &province) const
{
    return SelectProvinceInFile(OpenDb(m_db), m_userFile, province);
}

CitySelection StormCalcEngine::SelectCity(const QString &province, const QString &city)
{
    const FormulaCatalogue &db = OpenDb(m_db);
    KeptCity &kept = m_keptCity;
    // The user lines are part of the key, so editing a user formula makes the city be read again.
    if (!kept.valid || kept.db != &db || kept.province != province || kept.city != city ||
        kept.userLines != m_userFile.Lines()) {
        // Emptied before reading: if SelectCityInFile throws, the entry stays invalid, while
        // FormulaList and the selected names still belong to the previous city.
        kept = {};
        m_compiled.clear();
        kept.selection = SelectCityInFile(db, m_userFile, province, city);
        kept.db = &db;
        kept.province = province;
        kept.city = city;
        kept.userLines = m_userFile.Lines();
        kept.valid = true;
    }
    // Runs may change the records they use, so FormulaList gets a clone and the kept selection
    // stays as it was read.
    CitySelection sel = kept.selection.clone();
    FormulaList = std::move(sel.FormulaList);
    // A moved-from list has no guaranteed content; clearing it makes the returned one certainly
    // empty.
    sel.FormulaList.clear();
    m_selectedProvince = province;
    m_selectedCity = city;
    return sel;
}

// Returns the live records a run works on, not a copy. For a city not selected they sit in the
// single m_otherCity slot and last until another such city is asked for.
TFormulaList &StormCalcEngine::FormulasFor(const CatalogueSelection &selection)
{
    if (selection.province == m_selectedProvince && selection.city == m_selectedCity)
        return FormulaList;
    return OtherCity(selection).selection.FormulaList;
}

const CitySelection &StormCalcEngine::CityOf(const CatalogueSelection &selection)
{
    // The names alone are not enough: after a failed SelectCity they still name the previous city
    // while m_keptCity is empty.
    if (m_keptCity.valid && selection.province == m_selectedProvince && selection.city == m_selectedCity)
        return m_keptCity.selection;
    return OtherCity(selection).selection;
}

StormCalcEngine::KeptCity &StormCalcEngine::OtherCity(const CatalogueSelection &selection)
{
    // Another city (a curve or a check of a city not selected): its records as the catalogue
    // gives them, kept while it is asked for again.
    const FormulaCatalogue &db = OpenDb(m_db);
    KeptCity &other = m_otherCity;
    if (!other.valid || other.db != &db || other.province != selection.province ||
        other.city != selection.city || other.userLines != m_userFile.Lines()) {
        other = {};
        other.selection = SelectCityInFile(db, m_userFile, selection.province, selection.city);
        other.db = &db;
        other.province = selection.province;
        other.city = selection.city;
        other.userLines = m_userFile.Lines();
        other.valid = true;
    }
    return other;
}

QStringList StormCalcEngine::PipeNames() const
{
    return OpenDb(m_db).LoadPipeList();
}

CalcResult StormCalcEngine::MyCalcFuncMain(const CalcRequest &request)
{
    CalcResult res;
    // The record starts as the caller's, so a run that stops early still returns a full one.
    res.data = request.kept;
    if (request.Bool_Loading) {
        res.status = CalcStatus::Loading;
        return res;
    }
    TFormulaList *formulas = nullptr;
    try {
        // Finding the records can throw by itself, for instance with no catalogue open, and Run
        // needs them to be constructed, so this has its own try.
        formulas = &FormulasFor(request);
    } catch (const RlError &err) {
        res.status = CalcStatus::Error;
        res.errorMessage = err.message();
        return res;
    }
    Run run(*this, request, res, *formulas);
    try {
        run.Main();
    } catch (const RunInputError &err) {
        res.status = CalcStatus::InputError;
        res.errorField = err.field;
        res.balloonText = err.balloonText;
    } catch (const RlError &err) {
        res.status = CalcStatus::Error;
        res.errorMessage = err.message();
        res.errorCharacter = err.column();
    } catch (const std::exception &err) {
        res.status = CalcStatus::Error;
        res.errorMessage = QString::fromLocal8Bit(err.what());
    }
    // Copied after failures too, and as a copy because a later run or selection can change or drop
    // the record behind cur.
    if (run.cur)
        res.formula = QSharedPointer<const TFormulaObject>::create(*run.cur);
    if (res.status != CalcStatus::Ok && res.status != CalcStatus::NoFormula)
        res.report.clear();
    return res;
}

CalcRequest RequestForMode(CalcMode mode, const FieldTexts &fields)
{
    const CalcModeTraits &md = TraitsOf(mode);
    CalcRequest r;
    r.mode = mode;
    r.fields = fields;
    // The captions go with the mode because StoreIntensity puts btn_StormTime into its input
    // error, which must name the field as the window shows it.
    r.btn_StormTime = md.btn_StormTime;
    r.btn_HengGuanPoDu = md.btn_HengGuanPoDu;
    return r;
}

// The reference points into the hash and may be invalid after the next call, which can insert or
// clear; evaluate it at once. The key is the string itself, so a record whose string changes gets
// another entry.
const TCompiledFormula &StormCalcEngine::Compiled(const QString &calc)
{
    auto it = m_compiled.find(calc);
    if (it == m_compiled.end()) {
        // Emptied as a whole before the insertion, so the new entry survives and at most 256 are
        // held.
        if (m_compiled.size() >= 256)
            m_compiled.clear();
        it = m_compiled.insert(calc, TCompiledFormula(calc));
    }
    return it.value();
}
