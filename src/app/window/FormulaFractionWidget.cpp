/*
 * Builds the fraction from nested labels and frames that are placed by hand, without a Qt layout.
 * New texts and each resize both end in layoutParts, which places the side labels, then the middle
 * panel, then the denominator, since later steps read sizes set by earlier ones. The plain text is
 * no child widget: paintEvent draws it on the frame itself. A non-empty m_plain marks that state
 * for painting and for the minimum width.
 */
#include "app/window/FormulaFractionWidget.h"

#include "app/window/UiFonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace
{
QLabel *makeLabel(QWidget *parent, const char *name, Qt::Alignment align, int pixelSize)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align);
    l->setFont(YaHeiFont(pixelSize));
    // Shows formula text literally; the default AutoText could take markup-like characters for
    // rich text.
    l->setTextFormat(Qt::PlainText);
    // Leaves context menu requests to the parent widget.
    l->setContextMenuPolicy(Qt::NoContextMenu);
    return l;
}
} // namespace

FormulaFractionWidget::FormulaFractionWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelFormula"));
    setFont(SongFont(14));
    setFrameShape(QFrame::NoFrame);

    m_left = makeLabel(this, "LabelFormulaLeft", Qt::AlignRight | Qt::AlignVCenter, 14);
    m_right = makeLabel(this, "LabelFormulaRight", Qt::AlignLeft | Qt::AlignVCenter, 14);
    m_mid = new QFrame(this);
    m_mid->setObjectName(QStringLiteral("PanelMid"));
    m_top = makeLabel(m_mid, "LabelFormulaTop", Qt::AlignCenter, 14);
    m_bar = new QFrame(m_mid);
    m_bar->setObjectName(QStringLiteral("Bevel1"));
    m_bar->setFrameShape(QFrame::HLine);
    m_bar->setFrameShadow(QFrame::Sunken);
    m_bottom = new QFrame(m_mid);
    m_bottom->setObjectName(QStringLiteral("PanelBottom"));
    m_base = makeLabel(m_bottom, "LabelFormulaBottom1", Qt::AlignRight | Qt::AlignVCenter, 14);
    // Both denominator labels fill the frame's height, so top alignment and the smaller font are
    // what raise the exponent.
    m_exponent = makeLabel(m_bottom, "LabelFormulaBottom2", Qt::AlignLeft | Qt::AlignTop, 11);
    layoutParts();
}

// Parts hidden by setPlainText stay hidden here until showFractionParts is called.
void FormulaFractionWidget::setFraction(const FractionTexts &texts)
{
    m_texts = texts;
    m_left->setText(texts.symbol);
    m_top->setText(texts.numerator);
    m_base->setText(texts.base);
    m_exponent->setText(texts.exponent);
    m_right->setText(texts.unit);
    layoutParts();
    // The minimum width depends on the texts, so the surrounding layout has to ask again.
    updateGeometry();
}

void FormulaFractionWidget::setPlainText(const QString &text)
{
    m_plain = text;
    updateGeometry();
    m_left->hide();
    m_right->hide();
    m_mid->hide();
    update();
}

void FormulaFractionWidget::showFractionParts()
{
    m_plain.clear();
    m_left->show();
    m_right->show();
    m_mid->show();
    update();
}

void FormulaFractionWidget::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    layoutParts();
}

void FormulaFractionWidget::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    if (m_plain.isEmpty())
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_plain);
}

// Side labels take the width of their text (plus a 2-pixel gap toward the fraction); the middle
// panel takes the rest. The numerator is the upper half less one pixel, the bar two pixels, the
// denominator the rest.
void FormulaFractionWidget::layoutParts()
{
    const int w = width();
    const int h = height();
    const int leftW = sideWidth(m_left);
    const int rightW = sideWidth(m_right);
    // sideWidth includes the gap, taken off again here. With w = 200 and side widths 22 and 52,
    // the left label covers 0 to 20, the middle panel 22 to 148 and the right label 150 to 200.
    m_left->setGeometry(0, 0, std::max(0, leftW - 2), h);
    m_right->setGeometry(std::max(0, w - rightW + 2), 0, std::max(0, rightW - 2), h);
    const int midW = std::max(0, w - leftW - rightW);
    m_mid->setGeometry(leftW, 0, midW, h);

    // For h = 41 the numerator gets 19 pixels, the bar 2 and the denominator 20.
    const int topH = std::max(0, h / 2 - 1);
    m_top->setGeometry(1, 0, std::max(0, midW - 2), topH);
    m_bar->setGeometry(0, topH, midW, 2);
    m_bottom->setGeometry(0, topH + 2, midW, std::max(0, h - topH - 2));
    centreDenominator();
}

int FormulaFractionWidget::sideWidth(const QLabel *side) const
{
    // An empty side label gives up its gap too, leaving that width to the fraction.
    return side->text().isEmpty() ? 0 : side->sizeHint().width() + 2;
}

QSize FormulaFractionWidget::minimumSizeHint() const
{
    if (!m_plain.isEmpty())
        return {fontMetrics().horizontalAdvance(m_plain) + 4, 0};
    const int numerator = m_top->sizeHint().width() + 2;
    const int denominator = m_base->sizeHint().width() + m_exponent->sizeHint().width() + 3;
    return {sideWidth(m_left) + sideWidth(m_right) + std::max(numerator, denominator), 0};
}

// The base label is right-aligned and as wide as half the free space plus the base text, so that
// base and exponent (which starts right after it) stand together centred under the numerator.
void FormulaFractionWidget::centreDenominator()
{
    const int w1 = QFontMetrics(m_base->font()).horizontalAdvance(m_texts.base);
    const int w2 = QFontMetrics(m_exponent->font()).horizontalAdvance(m_texts.exponent);
    const int topW = m_top->width();
    // With topW = 120, w1 = 40 and w2 = 20 this gives 70: 30 pixels stay free on either side of
    // the pair.
    int baseW = (topW - (w1 + w2)) / 2 + w1;
    // The inner max keeps the upper bound from falling below 0 in a panel without width, which
    // std::clamp does not allow.
    baseW = std::clamp(baseW, 0, std::max(0, m_bottom->width() - 1));
    const int bh = m_bottom->height();
    m_base->setGeometry(1, 0, baseW, bh);
    m_exponent->setGeometry(1 + baseW, 0, std::max(0, m_bottom->width() - 2 - baseW), bh);
}
