#pragma once
// The calculation modes and, in one table, what each of them is: the number it goes by, its
// name, the input fields it uses, the pipes it sizes, the captions it gives the renamed caption
// buttons and the texts its mode button puts into the fields. The engine's input rules, the
// report, the sheet, the input panel and the command line read the table; a new mode is a row
// here and the cases the compiler then points at.
#include "calc/InputFields.h"

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

enum class CalcMode {
    RoofSingleOutlet,   // 屋面单斗重力流
    RoofSeveralOutlets, // 屋面多斗重力流
    OutdoorEstimate,    // 室外估算
    OutdoorDetailed,    // 室外详算
};
inline constexpr std::size_t kCalcModeCount = std::size_t(CalcMode::OutdoorDetailed) + 1;

// The pipes a run of a mode sizes. The detailed mode sizes none here: the detailed calculation
// sizes each segment.
struct SizedPipes {
    bool riser = false;     // from the riser table
    bool suspended = false; // the suspended pipe, at fullness 0.8
    bool full = false;      // the pipe running full (pipeName)
};

struct CalcModeTraits {
    CalcMode mode;
    // The tag of its mode button: 计算类型序号 of the settings file, --mode and "mode" of the
    // command line.
    int number;
    QString name; // "屋面单斗重力流": the mode button's caption and the sheet's calculation type
    // The fields the mode uses: the input panel shows them with their captions and hides the
    // others, a run reads them (InputRules).
    InputFieldSet fields;
    // A run is one segment of the segment table: the detailed calculation puts the segment's
    // P, t, F, ψ and material into the request (SegmentInputs), the duration field holds t1, no report is
    // written, the segment panel takes the place of the report and the sheet is the segment table's.
    bool overSegments = false;
    SizedPipes pipes = {};
    // The pipe running full as the report and the sheet name it, and its slope as the report's
    // inputs line it up.
    QString pipeName = {};        // "排出管", "管道"
    QString reportSlopeName = {}; // "     排出管坡度"
    // Whether that pipe is a storm sewer, held to the sewer's velocity and slope limits.
    bool sewer = false;
    // Captions of the duration, slope and material buttons.
    QString btn_StormTime;
    QString btn_HengGuanPoDu;
    QString btn_Pipe;
    // What the mode button puts into the fields. A field without a value keeps what it held (at
    // start: its designed default, DesignedFieldDefaults()).
    std::optional<QString> EditRepeatYear = std::nullopt;
    std::optional<QString> EditStormTime = std::nullopt;
    std::optional<QString> EditFlowArea = std::nullopt;
    std::optional<QString> EditRunoffCoefficient = std::nullopt;
    std::optional<QString> EditHengGuanPoDu = std::nullopt;
    std::optional<QString> EditXuanDiaoGuanPoDu = std::nullopt;
    std::optional<QString> EditPipeNum = std::nullopt;
    std::optional<QString> EditFlowK = std::nullopt;
    int pipeMaterialPosition = 4; // 1-based position in the material list the button selects
};

// In the order of the mode buttons.
const std::array<CalcModeTraits, kCalcModeCount> &CalcModes();
const CalcModeTraits &TraitsOf(CalcMode mode);
// The mode that goes by a number; none when no mode does.
std::optional<CalcMode> CalcModeOfNumber(int number);

// Overwrites the fields the mode sets, as the mode buttons do.
void ApplyModeDefaults(CalcMode mode, FieldTexts &fields);
