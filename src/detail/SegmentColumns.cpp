/*
 * Holds the one table that describes every segment column and answers lookups from it. Column ids
 * double as indexes into kColumns, a match that is checked at compile time. The lists per use and
 * the header lookup are derived from the table on first call and kept for the life of the program,
 * so the references handed out stay valid and a changed row reaches every lookup by itself.
 */
#include "detail/SegmentColumns.h"

#include <QHash>

#include <bit>

namespace
{
namespace C = SegmentColumn;
using R = SegmentColumnRole;
using F = SegmentField;

// InPaste is left out because it marks reading. Of the rows below, the ones that carry it are the
// typed inputs, and a calculated column given it would be read from pasted rows as well.
constexpr unsigned kOut = InFile | InWorkbook | InSheet | InCopy; // every output
// Names for the two neighbouring bool fields, text and elevation, so that a swapped pair shows up
// in the rows below.
constexpr bool kText = true, kNumber = false;
constexpr bool kElevation = true, kData = false;

// clang-format off
constexpr std::array<SegmentColumnInfo, C::AllCount> kColumns = {{
    // column             name            unit      decimals role      text    group       uses              field              other name   other units
    {C::Number,          "管段编号",      "",       -1, R::Name,   kText,   kData,      kOut,           F::None,            "",         ""},
    {C::Length,          "管段长度",      "m",       2, R::Input,  kNumber, kData,      kOut | InPaste, F::Length,          "",         "米"},
    {C::OwnArea,         "本段面积",      "ha",      4, R::Input,  kNumber, kData,      kOut | InPaste, F::Area,            "",         "公顷"},
    {C::TransferredArea, "转输面积",      "ha",      4, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::ReturnPeriod,    "重现期",        "Y",       1, R::Input,  kNumber, kData,      kOut | InPaste, F::ReturnPeriod,    "",         "a|年"},
    {C::ConfluenceTime,  "汇流时间",      "min",     3, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::PipeTime,        "管内时间",      "min",     3, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::Intensity,       "暴雨强度",      "L/s.ha",  2, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::Runoff,          "径流系数",      "",        3, R::Input,  kNumber, kData,      kOut | InPaste, F::Runoff,          "",         ""},
    {C::MeanRunoff,      "平均径流系数",  "",        3, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::UnitFlow,        "单位流量",      "L/s.ha",  2, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::DesignFlow,      "设计流量",      "L/s",     2, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::Material,        "管道材质",      "",       -1, R::Input,  kText,   kData,      kOut | InPaste, F::None,            "",         ""},
    {C::DesignDiameter,  "设计管径",      "",       -1, R::Result, kText,   kData,      kOut,           F::None,            "",         ""},
    {C::CalcDiameter,    "计算内径",      "mm",     -1, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::Slope,           "管道坡度",      "‰",       1, R::Input,  kNumber, kData,      kOut | InPaste, F::Slope,           "",         "千分之"},
    {C::Velocity,        "流速",          "m/s",     2, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::Capacity,        "排水能力",      "L/s",     3, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::Fall,            "管道坡降",      "m",       3, R::Result, kNumber, kData,      kOut,           F::None,            "",         ""},
    {C::UpGround,        "上端地面标高",  "m",       3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
    {C::DownGround,      "下端地面标高",  "m",       3, R::Input,  kNumber, kElevation, kOut | InPaste, F::GroundElevation, "地面标高", ""},
    {C::UpInvert,        "上端管内底标高", "m",      3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
    {C::DownInvert,      "下端管内底标高", "m",      3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
    {C::UpCrown,         "上端管顶标高",  "m",       3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
    {C::DownCrown,       "下端管顶标高",  "m",       3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
    {C::UpCover,         "上端覆土",      "m",       3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
    {C::DownCover,       "下端覆土",      "m",       3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
    {C::UpDepth,         "上端埋深",      "m",       3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
    {C::DownDepth,       "下端埋深",      "m",       3, R::Result, kNumber, kElevation, kOut,           F::None,            "",         ""},
}};
// clang-format on

constexpr bool inColumnOrder()
{
    // SegmentColumnOf indexes by id, so a row out of place would hand out another column's unit
    // and decimals. The second test ties the elevation flag to the id: 0 to 18 are data columns,
    // 19 to 28 elevation columns. A row left out at the end is caught too, since its zeroed column
    // number cannot equal its index.
    for (int c = 0; c < C::AllCount; ++c)
        if (kColumns[size_t(c)].column != c || kColumns[size_t(c)].elevation != (c >= C::Count))
            return false;
    return true;
}
static_assert(inColumnOrder(), "one row per column, in column order, the elevation columns last");

// The order must follow the bits: InFile = 1 is bit 0 and comes first, InPaste = 16 is bit 4 and
// comes fifth. SegmentColumnsFor finds a list by that bit number, so a new use goes at the end
// with the next free bit.
constexpr SegmentColumnUse kUses[] = {InFile, InWorkbook, InSheet, InCopy, InPaste};
} // namespace

QString SegmentColumnInfo::header(const QString &beforeUnit) const
{
    // The names are UTF-8 literals and need fromUtf8. Without a unit the separator is dropped as
    // well, so the runoff column gives "径流系数" with no trailing line break, while the return period
    // gives "重现期Y".
    const QString u = QString::fromUtf8(unit);
    return QString::fromUtf8(name) + (u.isEmpty() ? QString() : beforeUnit) + u;
}

const std::array<SegmentColumnInfo, SegmentColumn::AllCount> &SegmentColumns()
{
    return kColumns;
}

const SegmentColumnInfo &SegmentColumnOf(int column)
{
    // at() checks the range: a column of -1 becomes a huge size_t and throws std::out_of_range
    // instead of reading outside the table.
    return kColumns.at(size_t(column));
}

const QVector<int> &SegmentColumnsFor(SegmentColumnUse use, bool elevations)
{
    // Per use (by its bit) and with or without the elevation columns, made once.
    static const auto lists = [] {
        // The second index is 0 without and 1 with the elevation columns. For InPaste these lists
        // hold 6 and 7 columns. Appending in table order puts the elevation columns last, which
        // code that numbers paste fields by position relies on.
        std::array<std::array<QVector<int>, 2>, std::size(kUses)> l;
        for (size_t u = 0; u < std::size(kUses); ++u)
            for (const SegmentColumnInfo &c : kColumns)
                if (c.has(kUses[u])) {
                    l[u][1].append(c.column);
                    if (!c.elevation)
                        l[u][0].append(c.column);
                }
        return l;
    }();
    // The use must be a single flag. InCopy = 8 has three trailing zero bits and picks list 3, but
    // a combination such as kOut = 15 has none and would give the list of InFile.
    return lists[size_t(std::countr_zero(unsigned(use)))][elevations ? 1 : 0];
}

int SegmentColumnByHeader(const QString &header)
{
    static const QHash<QString, int> columns = [] {
        QHash<QString, int> h;
        // Keyed by the header without a separator, such as "管段长度m"; the other names and units are
        // not looked up here. insert replaces an equal key, so two columns with the same header
        // would leave just the later one to be found.
        for (const SegmentColumnInfo &c : kColumns)
            h.insert(c.header(), c.column);
        return h;
    }();
    return columns.value(header, -1);
}
