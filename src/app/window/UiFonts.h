#pragma once
// The window's fonts. The families the forms were designed with (微软雅黑, 宋体) are asked for
// first; where they are missing (Linux) Qt falls back to the Noto CJK faces named after them.
#include <QFont>

QFont YaHeiFont(int pixelSize);        // 微软雅黑 at a pixel size
QFont YaHeiPointFont(qreal pointSize); // 微软雅黑 at a point size (9 pt is the window font)
QFont SongFont(int pixelSize);         // 宋体 at a pixel size
