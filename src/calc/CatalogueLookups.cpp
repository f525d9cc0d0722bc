// The catalogue look-ups of a run, kept between runs: the automatic-city row of the selected
// city and the risers of the selected material. The catalogue is read-only while it is open;
// opening or attaching one clears what is kept.
#include "calc/EngineRun.h"

#include "common/Error.h"

FormulaCatalogue &StormCalcEngine::Run::db() const
{
    if (!e.m_db || !e.m_db->IsOpen())
        throw RlError(QStringLiteral("公式数据库没有打开"));
    return *e.m_db;
}

auto StormCalcEngine::Run::LookUpAutoCity() -> const AutoCity &
{
    FormulaCatalogue &cat = db();
    AutoCity &a = e.m_autoCity;
    if (a.valid && a.db == &cat && a.province == d.Province && a.city == d.City)
        return a;
    const SqlResult r =
        cat.Query(QStringLiteral("SELECT calc_type, autocityid FROM autocity WHERE city=? AND province=?"),
                  {d.City, d.Province});
    a = AutoCity{};
    a.found = r.HasRows();
    if (a.found) {
        a.calcType = r.Value(0, QStringLiteral("calc_type")).toInt();
        a.autocityid = r.Value(0, QStringLiteral("autocityid")).toLongLong();
    }
    a.db = &cat;
    a.province = d.Province;
    a.city = d.City;
    a.valid = true;
    return a;
}

auto StormCalcEngine::Run::LookUpRisers() -> const MaterialRisers &
{
    FormulaCatalogue &cat = db();
    MaterialRisers &m = e.m_risers;
    if (m.valid && m.db == &cat && m.material == d.A_管道材质)
        return m;
    m = MaterialRisers{};
    if (const std::optional<PipeRow> pipe = cat.Pipe(d.A_管道材质)) {
        m.hasPipe = true;
        m.risers = cat.Risers(pipe->PipeType);
        for (const auto &size : pipe->sizes)
            m.sizes.push_back(size.first);
    }
    m.db = &cat;
    m.material = d.A_管道材质;
    m.valid = true;
    return m;
}
