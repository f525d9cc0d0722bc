#pragma once
// The links of a segment network. Each segment flows into the segment it names (汇入管段), by
// default the next row, so a table without links is one line. Rows stay in flow order: a segment
// is listed above the segment it flows into; a junction receives several segments, and a segment
// marked 出口 flows nowhere (several outlets are independent trees in one table).
#include <QString>
#include <QStringList>

#include <vector>

class SegmentTable;

namespace SegmentLink
{
inline constexpr int Next = 0;    // the next row; the last row flows nowhere
inline constexpr int Outlet = -1; // 出口: flows nowhere
} // namespace SegmentLink

// The name of the links: the CSV column, the file's line, the workbook's column.
QString SegmentLinkHeader(); // "汇入管段"
QString SegmentOutletText(); // "出口"

// Reads a link as a CSV, a paste or the segment data file gives it: empty is Next, "出口" or "0"
// Outlet, "k" or the number "k-(k+1)" that row k has in a plain line is row k. False when the
// text is none of these.
bool ParseSegmentLink(const QString &text, int &link);
// The link as the file and the workbook write it: empty (Next), "出口", or the row number.
QString SegmentLinkText(int link);

// For each segment row (row r at index r - 1) the number of the segment it flows into, or
// "出口"; as SegmentNetwork, throws RlError for a link that leads nowhere it may.
QStringList SegmentDownstreamNames(const SegmentTable &table);

// The network of a table: for each segment row the row it flows into and the rows flowing into it
// (in row order).
class SegmentNetwork
{
  public:
    // Throws RlError naming the row of a segment linked to itself, to a row above it or to a
    // segment that does not exist.
    explicit SegmentNetwork(const SegmentTable &table);
    int downstream(int row) const { return m_down[size_t(row)]; } // 0: none
    int upstreamCount(int row) const { return m_start[size_t(row) + 1] - m_start[size_t(row)]; }
    int upstream(int row, int k) const { return m_up[size_t(m_start[size_t(row)] + k)]; }

  private:
    std::vector<int> m_down;  // by row, 0 for the header row and for an outlet
    std::vector<int> m_start; // rows flowing into r: m_up[m_start[r] .. m_start[r + 1])
    std::vector<int> m_up;
};
