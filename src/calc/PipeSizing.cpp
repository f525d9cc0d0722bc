// Pipe sizing of the simple modes, the pipes each mode sizes (CalcModeTraits::pipes): the riser
// from the riser table, the suspended pipe at fullness 0.8, the discharge (outdoors: the) pipe
// running full. The report of the sizing is written by CalcReport.
#include "calc/EngineRun.h"

#include "calc/CalcReport.h"
#include "calc/FindPipe.h"
#include "calc/Units.h"

#include <algorithm>

namespace
{
// The AllData fields of one gravity pipe; the field ids run in the same order from the state.
struct GravityPipeFields {
    bool TAllData::*state;
    double TAllData::*slope;
    double TAllData::*velocity;
    double TAllData::*capacityLs;
    double TAllData::*capacityM3s;
    double TAllData::*capacityM3h;
    double TAllData::*nominal;
    double TAllData::*calcDiameter;
    QString TAllData::*prefix;
    int stateId; // AllDataField id of state; the others follow in the order above
};

#define RL_PIPE_FIELDS(p)                                                                                    \
    {                                                                                                        \
        &TAllData::A_##p##状态, &TAllData::A_##p##坡度, &TAllData::A_##p##流速_ms,                           \
            &TAllData::A_##p##排水能力_ls, &TAllData::A_##p##排水能力_m3s, &TAllData::A_##p##排水能力_m3h,   \
            &TAllData::A_##p##管径, &TAllData::A_##p##计算管径, &TAllData::A_##p##管径前缀,                  \
            AllDataField::A_##p##状态                                                                      \
    }
const GravityPipeFields kDischargePipe = RL_PIPE_FIELDS(横管);
const GravityPipeFields kSuspendedPipe = RL_PIPE_FIELDS(悬吊管);
#undef RL_PIPE_FIELDS
static_assert(AllDataField::A_横管管径前缀 - AllDataField::A_横管状态 == 8 &&
                  AllDataField::A_悬吊管管径前缀 - AllDataField::A_悬吊管状态 == 8,
              "the fields of a gravity pipe are declared together, in the order of GravityPipeFields");

// The smallest pipe of the material that carries the flow per pipe at the pipe's slope and the
// fullness, written into its fields; the capacity in L/s and m³/h only when one was found.
void SizeGravityPipe(const FormulaCatalogue &cat, TAllData &d, AllDataFieldSet &written,
                     const GravityPipeFields &p, double fullness)
{
    PipeChoice pc;
    const bool found =
        FindPipeDiameter(cat, d.A_管道材质, d.A_按内径计算, d.*p.slope, fullness, d.A_雨水流量_m3s, pc);
    d.*p.state = found;
    d.*p.capacityM3s = pc.capacity;
    d.*p.velocity = pc.velocity;
    d.*p.nominal = pc.nominal;
    d.*p.calcDiameter = pc.calcDiameter;
    d.*p.prefix = pc.prefix;
    for (int offset : {0, 2, 4, 6, 7, 8}) // state, velocity, m³/s, nominal, calculation, prefix
        written.set(size_t(p.stateId + offset));
    if (found) {
        d.*p.capacityLs = 0;
        d.*p.capacityM3h = 0;
        ConvertFlowUnits(d.*p.capacityLs, d.*p.capacityM3s, d.*p.capacityM3h);
        written.set(size_t(p.stateId + 3));
        written.set(size_t(p.stateId + 5));
    }
}
} // namespace

void StormCalcEngine::Run::CalcPipeSize()
{
    FormulaCatalogue &cat = db();
    const SizedPipes &pipes = TraitsOf(req.mode).pipes;
    RiserOutcome riser;
    riser.table = RiserTable::NotUsed;
    if (pipes.riser)
        riser = SizeRiser();
    if (pipes.full)
        SizeGravityPipe(cat, d, res.written, kDischargePipe, 1.0);
    if (pipes.suspended)
        SizeGravityPipe(cat, d, res.written, kSuspendedPipe, 0.8);
    AppendSizingReport(out, d, req.mode, e.m_measure, riser);
}

RiserOutcome StormCalcEngine::Run::SizeRiser()
{
    QString riser;
    double riserFlow = 0;
    RiserOutcome outcome;
    const MaterialRisers &m = LookUpRisers();
    if (m.hasPipe) {
        // The risers are compared with the flow per pipe written to two decimals.
        const double need = QString::number(d.A_雨水流量_ls, 'f', 2).toDouble();
        double below = 0; // the listed size under the one looked at
        for (const RiserRow &r : m.risers) {
            outcome.listed.append(r.pre + FormatGeneral(RiserNominal(r.diameter)));
            if (riser.isEmpty() && r.flow >= need) {
                riser = r.pre + r.diameter;
                riserFlow = r.flow;
                outcome.nominal = RiserNominal(r.diameter);
                outcome.chosen = outcome.listed.back();
                outcome.skipsSizes = below > 0 && std::any_of(m.sizes.begin(), m.sizes.end(), [&](double s) {
                                         return s > below && s < outcome.nominal;
                                     });
            }
            below = RiserNominal(r.diameter);
        }
    }
    RL_SET(A_立管管径, riser);
    RL_SET(A_立管排水能力_ls, riserFlow);
    outcome.table = m.hasPipe && !m.risers.empty() ? RiserTable::HasMaterial : RiserTable::LacksMaterial;
    return outcome;
}
