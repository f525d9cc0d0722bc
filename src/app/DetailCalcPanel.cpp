#include "app/DetailCalcPanel.h"

#include "app/UiFonts.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

const QStringList &SegmentTableHeaders()
{
    static const QStringList headers{
        QStringLiteral("管段编号"), QStringLiteral("管段长度m"), QStringLiteral("本段面积ha"), QStringLiteral("转输面积ha"),
        QStringLiteral("重现期Y"), QStringLiteral("汇流时间min"), QStringLiteral("管内时间min"), QStringLiteral("暴雨强度L/s.ha"),
        QStringLiteral("径流系数"), QStringLiteral("平均径流系数"), QStringLiteral("单位流量L/s.ha"), QStringLiteral("设计流量L/s"),
        QStringLiteral("管道材质"), QStringLiteral("设计管径"), QStringLiteral("计算内径mm"), QStringLiteral("管道坡度‰"),
        QStringLiteral("流速m/s"), QStringLiteral("排水能力L/s"), QStringLiteral("管道坡降m")};
    return headers;
}

namespace {
constexpr int kButtonHeight = 25;
constexpr int kTotalsHeight = 25;
constexpr int kGap = 4;

QLabel *makeLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return l;
}

QLineEdit *makeTotal(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    pal.setColor(QPalette::Text, QColor(0x40, 0x40, 0x40));
    e->setPalette(pal);
    return e;
}
} // namespace

DetailCalcPanel::DetailCalcPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel_CalcDetail"));
    static const char *const captions[5] = {"输入数据", "保存数据", "载入数据", "计  算", "输出结果"};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_buttons[i]->setObjectName(QStringLiteral("btn_XiangSuan%1").arg(i + 1));
        m_buttons[i]->setProperty("tag", i + 1);
        m_buttons[i]->setFlat(true);
        m_buttons[i]->setEnabled(false);
    }

    m_table = new QTableWidget(1, SegmentTableHeaders().size(), this);
    m_table->setObjectName(QStringLiteral("SG_DetailCalc"));
    m_table->setHorizontalHeaderLabels(SegmentTableHeaders());
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionsMovable(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setHighlightSections(false);
    // Each column as wide as its header in the window font plus 10; the material column 120.
    const QFontMetrics fm(YaHeiPointFont(9));
    for (int c = 0; c < SegmentTableHeaders().size(); ++c)
        m_table->setColumnWidth(c, fm.horizontalAdvance(SegmentTableHeaders()[c]) + 10);
    m_table->setColumnWidth(12, 120);

    m_lengthLabel = makeLabel(this, QStringLiteral("管段总长度："));
    m_lengthUnit = makeLabel(this, QStringLiteral("m"));
    m_areaLabel = makeLabel(this, QStringLiteral("区域总面积："));
    m_areaUnit = makeLabel(this, QStringLiteral("ha"));
    m_totalLength = makeTotal(this, "edt_TotalPipeLength");
    m_totalArea = makeTotal(this, "edt_TotalAreaNum");
    layoutChildren();
}

QPushButton *DetailCalcPanel::button(int tag) const
{
    return tag >= 1 && tag <= 5 ? m_buttons[tag - 1] : nullptr;
}

void DetailCalcPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    layoutChildren();
}

void DetailCalcPanel::layoutChildren()
{
    const int w = contentsRect().width();
    const int h = contentsRect().height();
    // Five equal buttons: (client width - 20) div 5 each, 4 pixels apart.
    const int bw = std::max(0, (w - 20) / 5);
    for (int i = 0; i < 5; ++i)
        m_buttons[i]->setGeometry(2 + i * (bw + 4), 2, bw, kButtonHeight);
    const int tableTop = 2 + kButtonHeight + kGap;
    const int totalsTop = h - kTotalsHeight - 2;
    m_table->setGeometry(2, tableTop, std::max(0, w - 4), std::max(0, totalsTop - kGap - tableTop));

    const QFontMetrics fm(font());
    const int labelW = fm.horizontalAdvance(m_lengthLabel->text()) + 4;
    const int unitW = fm.horizontalAdvance(QStringLiteral("ha")) + 8;
    const int half = std::max(0, (w - 4) / 2);
    const int editW = std::max(0, half - labelW - unitW - 8);
    int x = 4;
    m_lengthLabel->setGeometry(x, totalsTop, labelW, kTotalsHeight);
    m_totalLength->setGeometry(x + labelW, totalsTop, editW, kTotalsHeight);
    m_lengthUnit->setGeometry(x + labelW + editW + 3, totalsTop, unitW, kTotalsHeight);
    x = 2 + half + 4;
    m_areaLabel->setGeometry(x, totalsTop, labelW, kTotalsHeight);
    m_totalArea->setGeometry(x + labelW, totalsTop, editW, kTotalsHeight);
    m_areaUnit->setGeometry(x + labelW + editW + 3, totalsTop, unitW, kTotalsHeight);
}
