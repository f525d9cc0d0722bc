#pragma once
// List and drop-down rows drawn by the program as plain text: the background filled (in the
// selection colours when selected) and the text on one line at the given alignment, inset from
// the left; "&" shows as itself.
#include <QPainter>
#include <QStyledItemDelegate>

class TextRowDelegate : public QStyledItemDelegate
{
  public:
    TextRowDelegate(Qt::Alignment alignment, int leftInset, QObject *parent)
        : QStyledItemDelegate(parent), m_alignment(alignment), m_leftInset(leftInset)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(option.font);
        p->drawText(option.rect.adjusted(m_leftInset, 0, 0, 0), m_alignment | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
    }

  private:
    Qt::Alignment m_alignment;
    int m_leftInset;
};
