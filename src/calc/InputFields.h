#pragma once
// The eight input fields of the main window, in one table: their texts (FieldTexts), the
// objectName of the field, what the window designs into it, the key under which the settings
// file keeps it. A new field is added here, in FieldTexts and in the modes that use it
// (CalcModeTraits); the window, the settings, the engine's input rules and the CLI follow the table.
#include <QString>
#include <QStringView>
#include <array>
#include <initializer_list>
#include <optional>

struct CalcModeTraits;

// Texts of the input fields (members named as the fields' objectNames).
struct FieldTexts {
    QString EditRepeatYear;
    QString EditStormTime;
    QString EditFlowArea;
    QString EditRunoffCoefficient;
    QString EditHengGuanPoDu;
    QString EditPipeNum;
    QString EditFlowK;
    QString EditXuanDiaoGuanPoDu;
};

enum class InputField {
    RepeatYear,
    StormTime,
    FlowArea,
    RunoffCoefficient,
    HengGuanPoDu,
    PipeNum,
    FlowK,
    XuanDiaoGuanPoDu,
};

// A set of input fields.
class InputFieldSet
{
  public:
    constexpr InputFieldSet(std::initializer_list<InputField> fields = {})
    {
        for (InputField f : fields)
            m_bits |= bit(f);
    }
    constexpr bool contains(InputField f) const { return (m_bits & bit(f)) != 0; }

  private:
    static constexpr unsigned bit(InputField f) { return 1u << unsigned(f); }
    unsigned m_bits = 0;
};

struct InputFieldInfo {
    InputField id;
    const char *objectName;                            // "EditRepeatYear"
    QString FieldTexts::*text;                         // the field's text in FieldTexts
    const char *designed;                              // text as designed, before any mode is applied
    std::optional<QString> CalcModeTraits::*modeValue; // what a mode button puts into it
    const char *settingsKey;                           // key of section LASTDATA ("重现期")
};

// In the order the settings file writes them.
const std::array<InputFieldInfo, 8> &InputFields();
const InputFieldInfo &InputFieldOf(InputField id);
// nullptr when objectName names no input field.
const InputFieldInfo *FindInputField(QStringView objectName);
// The objectName of the field ("EditRepeatYear").
QString InputFieldName(InputField id);

// Field texts as designed (before any mode is applied).
FieldTexts DesignedFieldDefaults();
