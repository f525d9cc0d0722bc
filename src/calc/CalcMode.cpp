/*
 * Keeps one constant table with a row for each calculation mode and answers every lookup from it.
 * A caller reaches a row by enum value or by button number, and the references handed out point
 * into the table itself, so nothing is copied and they stay valid while the program runs.
 * ApplyModeDefaults is the one function that writes anything, and it writes to the caller's field
 * texts, not to the table.
 */
#include "calc/CalcMode.h"

namespace
{
using F = InputField;

// Designated initialisers must keep the member order of CalcModeTraits, and a member left out
// takes its default there. The array length comes from the enum: a surplus row does not compile,
// but a forgotten one does, as a zeroed row with number 0 and the mode RoofSingleOutlet.
const std::array<CalcModeTraits, kCalcModeCount> kModes = {{
    {
        .mode = CalcMode::RoofSingleOutlet,
        .number = 1,
        .name = QStringLiteral("屋面单斗重力流"),
        .fields = {F::RepeatYear, F::StormTime, F::FlowArea, F::RunoffCoefficient, F::HengGuanPoDu,
                   F::PipeNum, F::FlowK},
        .pipes = {.riser = true, .full = true},
        .pipeName = QStringLiteral("排出管"),
        .reportSlopeName = QStringLiteral("     排出管坡度"),
        .btn_StormTime = QStringLiteral("降雨历时t(分钟)："),
        .btn_HengGuanPoDu = QStringLiteral("排出管坡度(‰)："),
        .btn_Pipe = QStringLiteral("管道材质："),
        .EditRepeatYear = QStringLiteral("5"),
        .EditStormTime = QStringLiteral("5"),
        .EditRunoffCoefficient = QStringLiteral("1.00"),
        .EditHengGuanPoDu = QStringLiteral("10.0"),
        .EditPipeNum = QStringLiteral("1"),
        .EditFlowK = QStringLiteral("1.0"),
        .pipeMaterialPosition = 4,
    },
    {
        .mode = CalcMode::RoofSeveralOutlets,
        .number = 2,
        .name = QStringLiteral("屋面多斗重力流"),
        .fields = {F::RepeatYear, F::StormTime, F::FlowArea, F::RunoffCoefficient, F::HengGuanPoDu,
                   F::PipeNum, F::FlowK, F::XuanDiaoGuanPoDu},
        .pipes = {.riser = true, .suspended = true, .full = true},
        .pipeName = QStringLiteral("排出管"),
        .reportSlopeName = QStringLiteral("     排出管坡度"),
        .btn_StormTime = QStringLiteral("降雨历时t(分钟)："),
        .btn_HengGuanPoDu = QStringLiteral("排出管坡度(‰)："),
        .btn_Pipe = QStringLiteral("管道材质："),
        .EditRepeatYear = QStringLiteral("5"),
        .EditStormTime = QStringLiteral("5"),
        .EditRunoffCoefficient = QStringLiteral("1.00"),
        .EditHengGuanPoDu = QStringLiteral("10.0"),
        .EditXuanDiaoGuanPoDu = QStringLiteral("10.0"),
        .EditPipeNum = QStringLiteral("1"),
        .EditFlowK = QStringLiteral("1.0"),
        .pipeMaterialPosition = 4,
    },
    {
        .mode = CalcMode::OutdoorEstimate,
        .number = 3,
        .name = QStringLiteral("室外估算"),
        .fields = {F::RepeatYear, F::StormTime, F::FlowArea, F::RunoffCoefficient, F::HengGuanPoDu,
                   F::PipeNum},
        .pipes = {.full = true},
        .pipeName = QStringLiteral("管道"),
        .reportSlopeName = QStringLiteral("        管道坡度"),
        .sewer = true,
        .btn_StormTime = QStringLiteral("降雨历时t(分钟)："),
        .btn_HengGuanPoDu = QStringLiteral("管道坡度(‰)"),
        .btn_Pipe = QStringLiteral("管道材质："),
        .EditRepeatYear = QStringLiteral("3"),
        .EditStormTime = QStringLiteral("20"),
        .EditRunoffCoefficient = QStringLiteral("0.65"),
        .EditHengGuanPoDu = QStringLiteral("3.0"),
        .EditPipeNum = QStringLiteral("1"),
        .pipeMaterialPosition = 8,
    },
    {
        .mode = CalcMode::OutdoorDetailed,
        .number = 4,
        .name = QStringLiteral("室外详算"),
        // P is the default of a new segment; a run takes each segment's own.
        .fields = {F::RepeatYear, F::StormTime, F::HengGuanPoDu},
        .overSegments = true,
        .btn_StormTime = QStringLiteral("地面集水t1(分钟)"),
        .btn_HengGuanPoDu = QStringLiteral("默认坡度(‰)："),
        .btn_Pipe = QStringLiteral("默认管道材质："),
        .EditRepeatYear = QStringLiteral("3"),
        .EditStormTime = QStringLiteral("10"),
        .EditRunoffCoefficient = QStringLiteral("0.65"),
        .EditHengGuanPoDu = QStringLiteral("3.0"),
        .pipeMaterialPosition = 8,
    },
}};
} // namespace

const std::array<CalcModeTraits, kCalcModeCount> &CalcModes()
{
    return kModes;
}

// Finds the row by its mode member, not by position, so rows can be reordered without breaking
// this lookup.
const CalcModeTraits &TraitsOf(CalcMode mode)
{
    for (const CalcModeTraits &m : kModes)
        if (m.mode == mode)
            return m;
    return kModes.front(); // unreachable: every mode has its row
}

// The number may come from outside, so the caller must handle the empty result: 3 gives
// OutdoorEstimate, while 0 or 5 gives none. The first match wins, so numbers must stay unique.
std::optional<CalcMode> CalcModeOfNumber(int number)
{
    for (const CalcModeTraits &m : kModes)
        if (m.number == number)
            return m.mode;
    return std::nullopt;
}

void ApplyModeDefaults(CalcMode mode, FieldTexts &fields)
{
    const CalcModeTraits &m = TraitsOf(mode);
    // Each InputFieldInfo pairs a member of the traits row with a member of FieldTexts, so one
    // loop serves all fields. An unset optional skips the field, whereas an empty string would
    // overwrite it. No row sets EditFlowArea, so a typed area survives a change of mode.
    for (const InputFieldInfo &f : InputFields())
        if (const std::optional<QString> &v = m.*f.modeValue)
            fields.*f.text = *v;
}
