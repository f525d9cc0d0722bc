/*
 * Holds the default texts of the four modes as table rows and copies one row into the input
 * fields: DefaultsOfMode picks the row, and ApplyModeDefaults walks InputFields(), whose entries
 * pair a field's text with its place in the row.
 */
#include "calc/ModeDefaults.h"

namespace
{
// The initialisers are positional: values follow the member order of ModeDefaults, and mode m must
// stand at index m - 1, because DefaultsOfMode indexes by position and does not look at the mode
// member.
const ModeDefaults kModes[4] = {
    {1, QStringLiteral("屋面单斗重力流"), QStringLiteral("降雨历时t(分钟)："),
     QStringLiteral("排出管坡度(‰)："), QStringLiteral("管道材质："), QStringLiteral("5"),
     QStringLiteral("5"), std::nullopt, QStringLiteral("1.00"), QStringLiteral("10.0"), std::nullopt,
     QStringLiteral("1"), QStringLiteral("1.0"), 4},
    {2, QStringLiteral("屋面多斗重力流"), QStringLiteral("降雨历时t(分钟)："),
     QStringLiteral("排出管坡度(‰)："), QStringLiteral("管道材质："), QStringLiteral("5"),
     QStringLiteral("5"), std::nullopt, QStringLiteral("1.00"), QStringLiteral("10.0"),
     QStringLiteral("10.0"), QStringLiteral("1"), QStringLiteral("1.0"), 4},
    {3, QStringLiteral("室外估算"), QStringLiteral("降雨历时t(分钟)："), QStringLiteral("管道坡度(‰)"),
     QStringLiteral("管道材质："), QStringLiteral("3"), QStringLiteral("20"), std::nullopt,
     QStringLiteral("0.65"), QStringLiteral("3.0"), std::nullopt, QStringLiteral("1"), std::nullopt, 8},
    {4, QStringLiteral("室外详算"), QStringLiteral("地面集水t1(分钟)"), QStringLiteral("默认坡度(‰)："),
     QStringLiteral("默认管道材质："), QStringLiteral("3"), QStringLiteral("10"), std::nullopt,
     QStringLiteral("0.65"), QStringLiteral("3.0"), std::nullopt, std::nullopt, std::nullopt, 8},
};
} // namespace

const ModeDefaults &DefaultsOfMode(int mode)
{
    return (mode >= 1 && mode <= 4) ? kModes[mode - 1] : kModes[0];
}

void ApplyModeDefaults(int mode, FieldTexts &fields)
{
    const ModeDefaults &m = DefaultsOfMode(mode);
    // modeValue and text are member pointers, so the loop names no field itself.
    for (const InputFieldInfo &f : InputFields())
        if (const std::optional<QString> &v = m.*f.modeValue)
            fields.*f.text = *v;
}
