/*
 * Builds the window's fonts from two ordered family lists, shared by the pixel-sized and
 * point-sized variants.
 */
#include "app/window/UiFonts.h"

#include <QStringList>

namespace
{
QFont withFamilies(const QStringList &families)
{
    // The style hint guides Qt's choice when none of the listed families is installed.
    QFont f;
    f.setFamilies(families);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

const QStringList &yaHeiFamilies()
{
    static const QStringList families{QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")};
    return families;
}

const QStringList &songFamilies()
{
    static const QStringList families{QStringLiteral("SimSun"), QStringLiteral("宋体"),
                                      QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("Noto Sans CJK SC")};
    return families;
}
} // namespace

QFont YaHeiFont(int pixelSize)
{
    // A pixel size stays the same whatever the screen's logical DPI.
    QFont f = withFamilies(yaHeiFamilies());
    f.setPixelSize(pixelSize);
    return f;
}

QFont YaHeiPointFont(qreal pointSize)
{
    // A point size is converted with the logical DPI: 9 pt is 12 pixels at 96 DPI.
    QFont f = withFamilies(yaHeiFamilies());
    f.setPointSizeF(pointSize);
    return f;
}

QFont SongFont(int pixelSize)
{
    QFont f = withFamilies(songFamilies());
    f.setPixelSize(pixelSize);
    return f;
}
