/*
 * Keeps which segment flows into which, converts links from and to text, and builds a checked
 * network from them. In the plain line each row flows into the next and the last into the outlet;
 * an empty m_links means just that, and rows beyond the end of a short one count as Next.
 * Inserting, deleting and swapping rows renumber the links, and SegmentNetwork resolves them to
 * row numbers and throws on one that points to its own row, upward or past the table.
 */
#include "detail/SegmentLinks.h"

#include "common/Error.h"
#include "detail/SegmentTable.h"

#include <QRegularExpression>

QString SegmentLinkHeader()
{
    return QStringLiteral("汇入管段");
}

QString SegmentOutletText()
{
    return QStringLiteral("出口");
}

bool ParseSegmentLink(const QString &textIn, int &link)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty()) {
        link = SegmentLink::Next;
        return true;
    }
    if (text == SegmentOutletText()) {
        link = SegmentLink::Outlet;
        return true;
    }
    // Nine digits fit an int. "3" and "3-4" both give 3, "0" gives the outlet, "3-5" and "0-1" are
    // refused, and a refusal leaves link unchanged.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})(?:-(\\d{1,9}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const long long k = m.captured(1).toLongLong();
    if (m.hasCaptured(2) && (k == 0 || m.captured(2).toLongLong() != k + 1))
        return false;
    link = k == 0 ? SegmentLink::Outlet : int(k);
    return true;
}

QString SegmentLinkText(int link)
{
    if (link == SegmentLink::Next)
        return {};
    if (link == SegmentLink::Outlet)
        return SegmentOutletText();
    return QString::number(link);
}

int SegmentTable::downstream(int row) const
{
    return row >= 0 && size_t(row) < m_links.size() ? m_links[size_t(row)] : SegmentLink::Next;
}

void SegmentTable::setDownstream(int row, int link)
{
    if (row < 1 || row >= rowCount())
        return;
    if (m_links.size() <= size_t(row)) {
        // A missing element already means Next, so the vector is not grown for it.
        if (link == SegmentLink::Next)
            return;
        m_links.resize(size_t(rowCount()), SegmentLink::Next);
    }
    // Stored as Next, a link to the row below needs no renumbering when rows move.
    m_links[size_t(row)] = link == row + 1 ? SegmentLink::Next : link;
}

int SegmentTable::flowsInto(int row) const
{
    const int link = downstream(row);
    if (link != SegmentLink::Next)
        return link;
    return row + 1 < rowCount() ? row + 1 : SegmentLink::Outlet;
}

void SegmentTable::relinkInserted(int row)
{
    if (m_links.empty())
        return;
    // The new segment flows into the one now below it; links to the rows that moved follow them.
    if (size_t(row) < m_links.size())
        m_links.insert(m_links.begin() + row, SegmentLink::Next);
    // Inserting at 3 turns links to 3 and 5 into 4 and 6 and leaves a link to 2. Next and Outlet
    // must stay below the row numbers, or this would change them.
    for (size_t r = 1; r < m_links.size(); ++r)
        if (int(r) != row && m_links[r] >= row)
            ++m_links[r];
}

void SegmentTable::relinkDeleted(int row)
{
    if (m_links.empty())
        return;
    // rowCount must still include the row being deleted, and its own target is read before the
    // links are rebuilt.
    const int n = rowCount() - 1;
    const int into = flowsInto(row);
    std::vector<int> kept(size_t(n) + 1, SegmentLink::Next);
    // Next changes its meaning when rows move, so links are first resolved to rows. With 4 rows
    // and 1 flowing into 3, deleting 3 sends 1 and 2 to row 4, which then becomes 3; row 2's link
    // ends as Next again.
    for (int r = 1; r <= n; ++r)
        kept[size_t(r)] = flowsInto(r) == row ? into : flowsInto(r);
    kept.erase(kept.begin() + row);
    m_links.assign(kept.size(), SegmentLink::Next);
    for (int r = 1; r < int(kept.size()); ++r) {
        int link = kept[size_t(r)];
        if (link > row)
            --link;
        // The last row's outlet and a link to the next row are the plain line's.
        if (link == SegmentLink::Outlet && r == int(kept.size()) - 1)
            link = SegmentLink::Next;
        setDownstream(r, link == r + 1 ? SegmentLink::Next : link);
    }
    if (!hasLinks())
        m_links.clear();
}

void SegmentTable::relinkSwapped(int a, int b)
{
    if (m_links.empty())
        return;
    const int n = rowCount() - 1;
    std::vector<int> into(size_t(n) + 1, SegmentLink::Next);
    for (int r = 1; r <= n; ++r)
        into[size_t(r)] = flowsInto(r);
    // The targets move with their segments, then mentions of a and b are exchanged. With 1 into 4
    // and 2 into 3, swapping 1 and 2 gives 1 into 3 and 2 into 4.
    std::swap(into[size_t(a)], into[size_t(b)]);
    m_links.assign(size_t(n) + 1, SegmentLink::Next);
    for (int r = 1; r <= n; ++r) {
        int link = into[size_t(r)];
        if (link == a)
            link = b;
        else if (link == b)
            link = a;
        if (link == SegmentLink::Outlet && r == n)
            link = SegmentLink::Next;
        setDownstream(r, link);
    }
    if (!hasLinks())
        m_links.clear();
}

bool SegmentTable::hasLinks() const
{
    const int n = rowCount() - 1;
    for (size_t r = 1; r < m_links.size() && int(r) <= n; ++r) {
        const int link = m_links[r];
        // The plain line ends in the outlet anyway, so an outlet on the last row is no departure
        // from it.
        if (link == SegmentLink::Next || (int(r) == n && link == SegmentLink::Outlet))
            continue;
        return true;
    }
    return false;
}

SegmentNetwork::SegmentNetwork(const SegmentTable &table)
{
    const int n = table.rowCount() - 1;
    m_down.assign(size_t(n) + 1, 0);
    m_start.assign(size_t(n) + 2, 0);
    for (int r = 1; r <= n; ++r) {
        int link = table.downstream(r);
        if (link == SegmentLink::Next)
            link = r < n ? r + 1 : 0;
        else if (link == SegmentLink::Outlet)
            link = 0;
        // The segment's number is made only for a message.
        auto name = [&table, r] { return table.cell(r, SegmentColumn::Number).trimmed(); };
        if (link == r)
            throw RlError(QStringLiteral("第%1行管段\"%2\"汇入它自己，请检查汇入管段！").arg(r).arg(name()),
                          r);
        if (link > n || link < 0)
            throw RlError(QStringLiteral("第%1行管段\"%2\"汇入的第%3行管段不存在，请检查汇入管段！")
                              .arg(r)
                              .arg(name())
                              .arg(link),
                          r);
        // With links pointing only downward there can be no loop, and a pass from the top meets a
        // row after the rows that flow into it.
        if (link != 0 && link < r)
            throw RlError(
                QStringLiteral("第%1行管段\"%2\"汇入上方第%3行的管段\"%4\"：管段须排在它汇入的管段之上！")
                    .arg(r)
                    .arg(name())
                    .arg(link)
                    .arg(table.cell(link, SegmentColumn::Number).trimmed()),
                r);
        m_down[size_t(r)] = link;
        ++m_start[size_t(link) + 1];
    }
    // Counts to starts; the outlet's slot 0 is unused.
    m_start[1] = 0;
    for (size_t r = 1; r + 1 < m_start.size(); ++r)
        m_start[r + 1] += m_start[r];
    // The rows flowing into d stand in m_up from m_start[d] up to, not including, m_start[d + 1],
    // in ascending order. With 1 and 2 into 3, and 3 into 4, m_start is 0 0 0 0 2 3 and m_up is 1
    // 2 3.
    m_up.assign(size_t(m_start.back()), 0);
    // The copy advances as rows are placed, so m_start keeps the starts.
    std::vector<int> fill(m_start.begin(), m_start.end() - 1);
    for (int r = 1; r <= n; ++r)
        if (const int d = m_down[size_t(r)])
            m_up[size_t(fill[size_t(d)]++)] = r;
}

QStringList SegmentDownstreamNames(const SegmentTable &table)
{
    // Building the network throws on a bad link before any name is collected.
    const SegmentNetwork net(table);
    QStringList names;
    for (int r = 1; r < table.rowCount(); ++r) {
        const int d = net.downstream(r);
        names << (d ? table.cell(d, SegmentColumn::Number).trimmed() : SegmentOutletText());
    }
    return names;
}
