#pragma once
// What each calculation mode puts into the input panel: captions of the renamed caption buttons
// and the default field texts. A field the mode leaves unchanged has no value here; it keeps
// what it held (at start: the field's designed default, see DesignedFieldDefaults() in InputFields.h).
#include "calc/InputFields.h"

#include <QString>
#include <optional>

struct ModeDefaults {
    int mode = 1;          // 1..4
    QString name;          // "屋面单斗重力流", "屋面多斗重力流", "室外估算", "室外详算"
    QString btn_StormTime; // caption of the duration button (used in the balloon label)
    QString btn_HengGuanPoDu; // caption of the slope button
    QString btn_Pipe;         // caption of the material button
    std::optional<QString> EditRepeatYear;
    std::optional<QString> EditStormTime;
    std::optional<QString> EditFlowArea;
    std::optional<QString> EditRunoffCoefficient;
    std::optional<QString> EditHengGuanPoDu;
    std::optional<QString> EditXuanDiaoGuanPoDu;
    std::optional<QString> EditPipeNum;
    std::optional<QString> EditFlowK;
    int pipeMaterialPosition = 4; // 1-based position in the material list (4th or 8th)
};

// The table of the four modes; mode outside 1..4 gives mode 1.
const ModeDefaults &DefaultsOfMode(int mode);

// Overwrites the fields the mode sets, as the mode buttons do.
void ApplyModeDefaults(int mode, FieldTexts &fields);
