// The engine's entry: catalogue and city browsing for the window and the CLI, and one run of a
// calculation (MyCalcFuncMain), which reads the inputs and takes the city's way to the intensity.
#include "calc/StormCalcEngine.h"

#include "calc/EngineRun.h"
#include "calc/InputRules.h"
#include "common/Error.h"

void StormCalcEngine::Run::Main()
{
    RL_SET(A_管道数量, 1);
    RL_SET(A_流量校正系数, 1);
    if (!ReadInputs(req, d, res))
        return;
    if (!overSegments())
        RL_SET(A_管道材质, req.pipeMaterial);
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
        if (i < 0 || i >= int(e.FormulaList.size()) || !e.FormulaList[size_t(i)].record)
            throw RlError(QStringLiteral("没有选中公式"));
        e.CurFormula = e.FormulaList[size_t(i)].record.get();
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
    if (!overSegments()) {
        if (res.status == CalcStatus::Ok) {
            AppendRangeWarnings();
            // A looked-up value sizes no pipe: the pipe fields then hold an earlier run's values.
            TAllData judged = d;
            if (!res.written.test(size_t(AllDataField::A_横管状态)))
                judged.A_横管状态 = false;
            res.checks =
                CheckSimpleRun(judged, req.mode, res.displayString.isEmpty() ? nullptr : e.CurFormula, e.m_db,
                               req.checkSettings);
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
    m_measure = measure ? std::move(measure) : ColumnWidthMeasure();
}

CatalogueOpenResult StormCalcEngine::OpenCatalogue(const QString &catalogueFile,
                                                   const QString &userFormulaFile)
{
    m_autoCity = {};
    m_risers = {};
    m_keptCity = {};
    CurFormula = nullptr;
    FormulaList.clear();
    if (m_db == m_ownDb.get())
        m_db = nullptr;
    if (!m_ownDb)
        m_ownDb = std::make_unique<FormulaCatalogue>();
    const CatalogueOpenResult r = m_ownDb->Open(catalogueFile);
    if (!r.ok())
        return r;
    m_db = m_ownDb.get();
    if (m_userFile.Path() != userFormulaFile) {
        const QStringList keep = m_userFile.Lines();
        m_userFile = UserFormulaFile(userFormulaFile);
        m_userFile.SetLines(keep);
    }
    m_userFile.Load();
    return r;
}

void StormCalcEngine::AttachCatalogue(FormulaCatalogue *db)
{
    m_autoCity = {};
    m_risers = {};
    m_keptCity = {};
    CurFormula = nullptr;
    FormulaList.clear();
    m_db = db;
}

bool StormCalcEngine::IsCatalogueOpen() const
{
    return m_db && m_db->IsOpen();
}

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
    if (!kept.valid || kept.db != &db || kept.province != province || kept.city != city ||
        kept.userLines != m_userFile.Lines()) {
        kept = {};
        m_compiled.clear();
        kept.selection = SelectCityInFile(db, m_userFile, province, city);
        kept.db = &db;
        kept.province = province;
        kept.city = city;
        kept.userLines = m_userFile.Lines();
        kept.valid = true;
    }
    CitySelection sel = kept.selection.clone();
    CurFormula = nullptr;
    FormulaList = std::move(sel.FormulaList);
    sel.FormulaList.clear();
    return sel;
}

QStringList StormCalcEngine::PipeNames() const
{
    return OpenDb(m_db).LoadPipeList();
}

CalcResult StormCalcEngine::MyCalcFuncMain(const CalcRequest &request)
{
    CalcResult res;
    if (request.Bool_Loading) {
        res.status = CalcStatus::Loading;
        return res;
    }
    Run run(*this, request, res);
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
    r.btn_StormTime = md.btn_StormTime;
    r.btn_HengGuanPoDu = md.btn_HengGuanPoDu;
    return r;
}

const TCompiledFormula &StormCalcEngine::Compiled(const QString &calc)
{
    auto it = m_compiled.find(calc);
    if (it == m_compiled.end()) {
        if (m_compiled.size() >= 256)
            m_compiled.clear();
        it = m_compiled.insert(calc, TCompiledFormula(calc));
    }
    return it.value();
}
