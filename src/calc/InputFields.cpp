/*
 * Keeps one table that ties an input field's id to its object name, its text member, its designed
 * default, its mode trait and its label. The lookups by id and by name and the set of default
 * texts all read this table, so they cannot drift apart.
 */
#include "calc/InputFields.h"

#include "calc/CalcMode.h"

namespace
{
// A ninth row needs the size raised here and in the accessor. A size larger than the rows leaves
// null member pointers, which DesignedFieldDefaults would follow.
const std::array<InputFieldInfo, 8> kFields = {{
    {InputField::RepeatYear, "EditRepeatYear", &FieldTexts::EditRepeatYear, "5",
     &CalcModeTraits::EditRepeatYear, "重现期"},
    {InputField::StormTime, "EditStormTime", &FieldTexts::EditStormTime, "5", &CalcModeTraits::EditStormTime,
     "降雨历时"},
    {InputField::FlowK, "EditFlowK", &FieldTexts::EditFlowK, "1", &CalcModeTraits::EditFlowK, "流量校正系数"},
    {InputField::FlowArea, "EditFlowArea", &FieldTexts::EditFlowArea, "500", &CalcModeTraits::EditFlowArea,
     "汇水面积"},
    {InputField::RunoffCoefficient, "EditRunoffCoefficient", &FieldTexts::EditRunoffCoefficient, "0.65",
     &CalcModeTraits::EditRunoffCoefficient, "综合径流系数"},
    {InputField::HengGuanPoDu, "EditHengGuanPoDu", &FieldTexts::EditHengGuanPoDu, "10",
     &CalcModeTraits::EditHengGuanPoDu, "横管坡度"},
    {InputField::XuanDiaoGuanPoDu, "EditXuanDiaoGuanPoDu", &FieldTexts::EditXuanDiaoGuanPoDu, "10",
     &CalcModeTraits::EditXuanDiaoGuanPoDu, "悬吊管坡度"},
    {InputField::PipeNum, "EditPipeNum", &FieldTexts::EditPipeNum, "1", &CalcModeTraits::EditPipeNum,
     "管道数量"},
}};
} // namespace

const std::array<InputFieldInfo, 8> &InputFields()
{
    return kFields;
}

const InputFieldInfo &InputFieldOf(InputField id)
{
    for (const InputFieldInfo &f : kFields)
        if (f.id == id)
            return f;
    return kFields.front(); // unreachable: every id has its row
}

// The match is exact, case included; an unknown name gives nullptr. The pointer refers to the
// static table, so callers do not own it.
const InputFieldInfo *FindInputField(QStringView objectName)
{
    for (const InputFieldInfo &f : kFields)
        if (objectName == QLatin1String(f.objectName))
            return &f;
    return nullptr;
}

QString InputFieldName(InputField id)
{
    return QString::fromLatin1(InputFieldOf(id).objectName);
}

FieldTexts DesignedFieldDefaults()
{
    FieldTexts t;
    for (const InputFieldInfo &f : kFields)
        t.*f.text = QString::fromUtf8(f.designed);
    return t;
}
