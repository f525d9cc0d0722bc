#include "app/window/NumericFieldFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

NumericFieldFilter::NumericFieldFilter(QObject *parent) : QObject(parent) {}

void NumericFieldFilter::attach(QLineEdit *edit)
{
    edit->installEventFilter(this);
}

bool NumericFieldFilter::acceptsCharacter(QChar c)
{
    c = normalised(c);
    return c == QLatin1Char('\b') || c == QLatin1Char('.') ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QChar NumericFieldFilter::normalised(QChar c)
{
    switch (c.unicode()) {
    case u'\u3002': // 。
    case u'\uFF0E': // ．
        return QLatin1Char('.');
    default:
        break;
    }
    if (c.unicode() >= u'\uFF10' && c.unicode() <= u'\uFF19') // ０ … ９
        return QChar(u'0' + (c.unicode() - u'\uFF10'));
    return c;
}

QString NumericFieldFilter::normalisedPaste(const QString &text)
{
    QString out;
    for (QChar c : text.trimmed()) {
        c = normalised(c);
        if (c == QChar(u'\uFF0C')) // ，
            c = QLatin1Char(',');
        if (c != QLatin1Char('.') && c != QLatin1Char(',') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return {};
        out += c;
    }
    if (out.contains(QLatin1Char(','))) {
        // "," groups thousands ("12,345.6"); a comma anywhere else may be meant as a decimal
        // point ("1,5"), and reading it either way could be a factor of 1,000: refused.
        static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
        if (!grouped.match(out).hasMatch())
            return {};
        out.remove(QLatin1Char(','));
    }
    return out.isEmpty() ? QString() : out;
}

void NumericFieldFilter::paste(QLineEdit *edit)
{
    if (edit->isReadOnly())
        return;
    const QString text = normalisedPaste(QApplication::clipboard()->text());
    if (text.isNull()) {
        Q_EMIT pasteRefused(edit);
        return;
    }
    edit->insert(text);
    Q_EMIT keyReleased(edit);
}

bool NumericFieldFilter::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress && k->key() != Qt::Key_Control && k->key() != Qt::Key_Shift)
            m_pasteKeyHandled = false;
        switch (k->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return false;
        default:
            break;
        }
        if (k->matches(QKeySequence::Paste)) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
            } else {
                paste(edit);
                m_pasteKeyHandled = true; // its release recalculates nothing more
            }
            return true;
        }
        if (k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Copy) ||
            k->matches(QKeySequence::SelectAll) || k->matches(QKeySequence::Undo) ||
            k->matches(QKeySequence::Redo)) {
            if (event->type() == QEvent::ShortcutOverride)
                event->accept(); // keep it from window shortcuts too
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        const QString text = k->text();
        if (text.isEmpty())
            return false; // arrows, Home, End, modifiers
        QString typed;
        for (QChar c : text) {
            if (!acceptsCharacter(c))
                return true;
            typed += normalised(c);
        }
        if (typed == text)
            return false;
        edit->insert(typed); // a full-width digit or full stop, typed as what it stands for
        return true;
    }
    case QEvent::ContextMenu: {
        // The field's menu offers paste only, through the same rules as Ctrl+V.
        QMenu menu(edit);
        QAction *pasteAction = menu.addAction(QStringLiteral("粘贴(&P)"));
        pasteAction->setEnabled(!edit->isReadOnly() && !QApplication::clipboard()->text().isEmpty());
        if (menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos()) == pasteAction)
            paste(edit);
        return true;
    }
    case QEvent::KeyRelease:
        // The keys of a paste (V or Insert and the modifiers held with it) recalculate nothing
        // more: the paste itself did, or it was refused and its balloon stays.
        if (m_pasteKeyHandled) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_V:
            case Qt::Key_Insert:
            case Qt::Key_Control:
            case Qt::Key_Shift:
            case Qt::Key_Meta:
            case Qt::Key_Alt:
                return false;
            default:
                m_pasteKeyHandled = false;
                break;
            }
        }
        Q_EMIT keyReleased(edit);
        return false;
    case QEvent::MouseButtonPress:
        Q_EMIT mousePressed(edit);
        // The middle button pastes the selection on X11: text that is not typed, and no recalculation.
        return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
    default:
        return false;
    }
}
