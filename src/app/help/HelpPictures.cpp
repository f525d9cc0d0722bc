#include "app/help/HelpPictures.h"

#include "app/window/UiFonts.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace
{

HelpBlock heading(const QString &t)
{
    return {HelpBlock::Heading, t, {}, {}};
}
HelpBlock para(const QString &t)
{
    return {HelpBlock::Paragraph, t, {}, {}};
}
HelpBlock bullet(const QString &t)
{
    return {HelpBlock::Bullet, t, {}, {}};
}
HelpBlock table(QList<QStringList> rows, QList<int> weights)
{
    return {HelpBlock::Table, QString(), std::move(rows), std::move(weights)};
}

// Pages 1 to 4: return period, duration, correction coefficient and catchment area.
void appendRainPages(QList<HelpPage> &pages)
{
    pages.append(
        {1,
         QSize(426, 309),
         {
             bullet(QStringLiteral("屋面雨水排水管道工程的设计重现期按建筑物重要程度、气象特征等确定，不宜小"
                                   "于 GB 50015-2019 表 5.2.4 的规定值（第 5.2.4 条）。")),
             bullet(QStringLiteral("屋面雨水排水系统必须能及时排除设计重现期的雨水量；雨量超过设计重现期时，"
                                   "溢流设施应能安全可靠地工作（GB 55020-2021 第 4.5.2 条）。")),
             bullet(QStringLiteral("小区雨水排水管道的设计重现期按汇水区域性质、地形特点、气象特征等确定，不"
                                   "宜小于 GB 50015-2019 表 5.3.12 的规定值（第 5.3.12 条）。")),
             heading(QStringLiteral("城镇雨水管渠设计重现期（年）  GB 50014-2021 表 4.1.3")),
             table({{QStringLiteral("城镇类型"), QStringLiteral("中心城区"), QStringLiteral("非中心城区"),
                     QStringLiteral("中心城区的重要地区"), QStringLiteral("中心城区地下通道和下沉式广场等")},
                    {QStringLiteral("超大城市和特大城市"), QStringLiteral("3～5"), QStringLiteral("2～3"),
                     QStringLiteral("5～10"), QStringLiteral("30～50")},
                    {QStringLiteral("大城市"), QStringLiteral("2～5"), QStringLiteral("2～3"),
                     QStringLiteral("5～10"), QStringLiteral("20～30")},
                    {QStringLiteral("中等城市和小城市"), QStringLiteral("2～3"), QStringLiteral("2～3"),
                     QStringLiteral("3～5"), QStringLiteral("10～20")}},
                   {30, 16, 17, 18, 26}),
             para(QStringLiteral(
                 "城区常住人口：超大城市 ≥1000 万；特大城市 500 万～1000 万；大城市 100 万～500 万；中等城市 "
                 "50 万～100 万；小城市 <50 万。人口密集、内涝易发且经济条件较好的城镇应取上限。")),
         }});

    pages.append(
        {2,
         QSize(385, 231),
         {
             heading(QStringLiteral("室外雨水管渠：t = t1 + t2（GB 50014-2021 第 4.1.11 条）")),
             bullet(QStringLiteral(
                 "t1：地面集水时间，按汇水距离、地形坡度和地面种类计算确定，宜取 5～15 min。")),
             bullet(QStringLiteral("t2：雨水在管渠内的流行时间，t2 = ΣL/(60v)；L 为各管段长度（m），v "
                                   "为各管段满流流速（m/s）。")),
             bullet(QStringLiteral("经验取值：地形较陡、建筑密度大、铺装多、雨水口较密的地区 t1 取 5～8 "
                                   "min；地势平坦、建筑稀疏、汇水面积较大、雨水口较疏的地区取 10～15 min。")),
             bullet(QStringLiteral(
                 "GB 50014-2021 已不含旧版 t = t1 + m·t2 中的折减系数 m；本程序详算按 t = t1 + Σt2 计算。")),
         }});

    pages.append(
        {3,
         QSize(409, 55),
         {
             para(QStringLiteral("一般平屋面取 k = 1；坡度 ≥2.5% "
                                 "的坡屋面，或采用内天沟（内檐沟）集水且溢水可能进入室内时取 k = 1.5。")),
         }});

    pages.append(
        {4,
         QSize(370, 141),
         {
             para(QStringLiteral(
                 "屋面汇水面积按屋面水平投影面积计（坡屋面不按斜面积）；高出屋面的侧墙折算后计入：")),
             bullet(QStringLiteral("一面侧墙按其面积的 50% 计；两面相邻侧墙按 √(a²+b²) 的 50% 计；")),
             bullet(QStringLiteral("两面相对等高侧墙不计；不等高时按高出低墙部分面积的 50% 计；")),
             bullet(QStringLiteral(
                 "三面侧墙：最低墙顶以下中间墙面积的 "
                 "50%，加最低墙顶以上部分的折算面积；四面侧墙：最低墙顶以下不计，以上部分按上述规则折算。")),
             para(QStringLiteral("本程序 F 以 m² 输入，Q = k·ψ·q·F/10000。")),
         }});
}

// Pages 5 to 8: runoff coefficients, pipe count, pipe design rules and materials.
void appendPipePages(QList<HelpPage> &pages)
{
    pages.append(
        {5,
         QSize(395, 272),
         {
             heading(QStringLiteral("径流系数  GB 50014-2021 表 4.1.8-1")),
             table({{QStringLiteral("地面种类"), QStringLiteral("径流系数")},
                    {QStringLiteral("各种屋面、混凝土或沥青路面"), QStringLiteral("0.85～0.95")},
                    {QStringLiteral("大块石铺砌路面或沥青表面各种的碎石路面"), QStringLiteral("0.55～0.65")},
                    {QStringLiteral("级配碎石路面"), QStringLiteral("0.40～0.50")},
                    {QStringLiteral("干砌砖石或碎石路面"), QStringLiteral("0.35～0.40")},
                    {QStringLiteral("非铺砌土路面"), QStringLiteral("0.25～0.35")},
                    {QStringLiteral("公园或绿地"), QStringLiteral("0.10～0.20")}},
                   {72, 28}),
             heading(QStringLiteral("综合径流系数  GB 50014-2021 表 4.1.8-2")),
             table({{QStringLiteral("区域情况"), QStringLiteral("综合径流系数")},
                    {QStringLiteral("城镇建筑密集区"), QStringLiteral("0.60～0.70")},
                    {QStringLiteral("城镇建筑较密集区"), QStringLiteral("0.45～0.60")},
                    {QStringLiteral("城镇建筑稀疏区"), QStringLiteral("0.20～0.45")}},
                   {72, 28}),
             para(QStringLiteral("综合径流系数高于 0.7 的地区应采取渗透、调蓄等措施（第 4.1.8 条）。")),
         }});

    pages.append(
        {6,
         QSize(362, 39),
         {
             para(QStringLiteral(
                 "本汇水面积的雨水由几根相同的管道分担，程序按 Q/n 计算单根管流量；单根管排除时 n = 1。")),
         }});

    pages.append(
        {7,
         QSize(446, 517),
         {
             heading(QStringLiteral("最小管径和相应最小设计坡度  GB 50014-2021 表 5.2.10")),
             table({{QStringLiteral("管道类别"), QStringLiteral("最小管径（mm）"),
                     QStringLiteral("相应最小设计坡度")},
                    {QStringLiteral("污水管、合流管"), QStringLiteral("300"),
                     QStringLiteral("塑料管 0.002，其他管 0.003")},
                    {QStringLiteral("压力输泥管"), QStringLiteral("150"), QStringLiteral("—")},
                    {QStringLiteral("重力输泥管"), QStringLiteral("200"), QStringLiteral("0.01")}},
                   {34, 26, 40}),
             bullet(QStringLiteral("雨水管最小设计坡度：塑料管 0.002，其他管 0.003；雨水口连接管 0.01。")),
             bullet(QStringLiteral("雨水管道和合流管道按满流计算（第 5.2.4 条）。")),
             bullet(QStringLiteral(
                 "满流时最小设计流速 0.75 m/s，明渠 0.4 m/s；达不到时应采取防淤、清淤措施（第 5.2.7 条）。")),
             bullet(QStringLiteral(
                 "最大设计流速：金属管道宜为 10.0 m/s，非金属管道宜为 5.0 m/s（第 5.2.5 条）。")),
             bullet(QStringLiteral(
                 "坡度变陡处管径可按计算由大变小，但不得超过 2 级，且不得小于最小管径（第 5.2.11 条）。")),
             bullet(QStringLiteral(
                 "雨水口及其连接管的设计流量取雨水管渠设计重现期流量的 1.5～3.0 倍；雨水口间距宜 25～50 "
                 "m；连接管串联雨水口不宜超过 3 个，连接管长度不宜超过 25 m（第 5.7.2、5.7.3 条）。")),
             heading(QStringLiteral("屋面雨水（重力流）")),
             bullet(QStringLiteral("悬吊管按非满流设计，充满度不宜大于 0.8，管内流速不宜小于 0.75 m/s（GB "
                                   "50015 旧版第 4.9.20 条）；本程序悬吊管按充满度 0.8 计算。")),
             bullet(QStringLiteral("天沟坡度不应小于 0.003（GB 50015 旧版第 4.9.18 条）。")),
             bullet(QStringLiteral("传统设计做法：悬吊管管径不小于连接管、不大于 300 mm，坡度不小于 "
                                   "0.005；埋地管管径 DN200～DN600，坡度不小于 0.003。")),
         }});

    pages.append(
        {8,
         QSize(409, 192),
         {
             para(QStringLiteral("管材按排水水质、水温、冰冻情况、断面尺寸、管内外压力、土质、地下水位及其侵"
                                 "蚀性、施工条件、养护工具适应性等因素选择（GB 50014-2021 第 5.1.4 条）。")),
             table({{QStringLiteral("管渠类别（GB 50014-2021 表 5.2.3）"), QStringLiteral("粗糙系数 n")},
                    {QStringLiteral("UPVC 管、PE 管、玻璃钢管"), QStringLiteral("0.009～0.010")},
                    {QStringLiteral("水泥砂浆内衬球墨铸铁管"), QStringLiteral("0.011～0.012")},
                    {QStringLiteral("石棉水泥管、钢管"), QStringLiteral("0.012")},
                    {QStringLiteral("混凝土管、钢筋混凝土管、水泥砂浆抹面渠道"),
                     QStringLiteral("0.013～0.014")},
                    {QStringLiteral("浆砌砖渠道"), QStringLiteral("0.015")},
                    {QStringLiteral("浆砌块石渠道"), QStringLiteral("0.017")},
                    {QStringLiteral("干砌块石渠道"), QStringLiteral("0.020～0.025")},
                    {QStringLiteral("土明渠（包括带草皮）"), QStringLiteral("0.025～0.030")}},
                   {74, 26}),
         }});
}

QList<HelpPage> buildPages()
{
    QList<HelpPage> pages;
    appendRainPages(pages);
    appendPipePages(pages);
    return pages;
}

constexpr int kMargin = 6;
constexpr int kCellPad = 3;
const QColor kHeadingColor(0x1F, 0x3A, 0x6E);
const QColor kRuleColor(0x80, 0x80, 0x80);
const QColor kHeaderFill(0xE8, 0xEE, 0xF6);

// Lays out (and, with a painter, draws) a page at one body font size; returns the height used.
int layoutPage(const HelpPage &page, int px, QPainter *p)
{
    const int width = page.size.width() - 2 * kMargin;
    const bool tiny = page.size.height() < 60;
    int y = tiny ? 2 : kMargin - 2;
    const QFont body = YaHeiFont(px);
    QFont bold = YaHeiFont(px);
    bold.setBold(true);
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

    auto textBlock = [&](const QFont &f, int indent, const QString &text, const QColor &color) {
        const QFontMetrics fm(f);
        const QRect r = fm.boundingRect(QRect(kMargin + indent, y, width - indent, 10000), flags, text);
        if (p) {
            p->setFont(f);
            p->setPen(color);
            p->drawText(QRect(kMargin + indent, y, width - indent, r.height()), flags, text);
        }
        y += r.height();
    };

    for (int i = 0; i < page.blocks.size(); ++i) {
        const HelpBlock &b = page.blocks[i];
        if (i > 0)
            y += b.kind == HelpBlock::Heading ? 4 : 2;
        switch (b.kind) {
        case HelpBlock::Heading:
            textBlock(bold, 0, b.text, kHeadingColor);
            break;
        case HelpBlock::Paragraph:
            textBlock(body, 0, b.text, Qt::black);
            break;
        case HelpBlock::Bullet: {
            const int indent = QFontMetrics(body).horizontalAdvance(QStringLiteral("● "));
            if (p) {
                p->setFont(body);
                p->setPen(kHeadingColor);
                p->drawText(QRect(kMargin, y, indent, 100), Qt::AlignLeft | Qt::AlignTop,
                            QStringLiteral("•"));
            }
            textBlock(body, indent, b.text, Qt::black);
            break;
        }
        case HelpBlock::Table: {
            int total = 0;
            for (int w : b.columnWeights)
                total += w;
            QList<int> colX{kMargin};
            for (int c = 0; c < b.columnWeights.size(); ++c)
                colX.append(c + 1 == b.columnWeights.size()
                                ? kMargin + width
                                : colX.last() + width * b.columnWeights[c] / total);
            const int top = y;
            for (int r = 0; r < b.rows.size(); ++r) {
                const QFont &f = r == 0 ? bold : body;
                const QFontMetrics fm(f);
                int rowH = 0;
                for (int c = 0; c < b.rows[r].size(); ++c) {
                    const QRect cell(colX[c] + kCellPad, y + 1, colX[c + 1] - colX[c] - 2 * kCellPad, 10000);
                    rowH = std::max(
                        rowH,
                        fm.boundingRect(cell, flags | (c > 0 ? Qt::AlignHCenter : 0), b.rows[r][c]).height());
                }
                if (p) {
                    if (r == 0)
                        p->fillRect(QRect(kMargin, y, width, rowH), kHeaderFill);
                    p->setFont(f);
                    p->setPen(Qt::black);
                    for (int c = 0; c < b.rows[r].size(); ++c) {
                        const QRect cell(colX[c] + kCellPad, y + 1, colX[c + 1] - colX[c] - 2 * kCellPad,
                                         rowH - 2);
                        const int align = c > 0 || r == 0 ? Qt::AlignHCenter : Qt::AlignLeft;
                        p->drawText(cell, Qt::TextWordWrap | Qt::AlignVCenter | align, b.rows[r][c]);
                    }
                    p->setPen(kRuleColor);
                    p->drawLine(kMargin, y, kMargin + width, y);
                }
                y += rowH;
            }
            if (p) {
                p->setPen(kRuleColor);
                p->drawLine(kMargin, y, kMargin + width, y);
                for (int x : colX)
                    p->drawLine(x, top, x, y);
            }
            y += 1;
            break;
        }
        }
    }
    return y + (tiny ? 1 : kMargin - 2);
}

} // namespace

const QList<HelpPage> &HelpPages()
{
    static const QList<HelpPage> pages = buildPages();
    return pages;
}

const HelpPage *HelpPageForTag(int tag)
{
    for (const HelpPage &p : HelpPages())
        if (p.tag == tag)
            return &p;
    return nullptr;
}

HelpRender RenderHelpPicture(const HelpPage &page, qreal devicePixelRatio)
{
    HelpRender out;
    int px = 13;
    for (; px > 11; --px)
        if (layoutPage(page, px, nullptr) <= page.size.height())
            break;
    out.fontPixels = px;
    out.fits = layoutPage(page, px, nullptr) <= page.size.height();

    out.image = QImage((QSizeF(page.size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.image.setDevicePixelRatio(devicePixelRatio);
    out.image.fill(Qt::white);
    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    layoutPage(page, px, &p);
    return out;
}
