/*
 * Works as an event filter on the fields handed to attach: returning true swallows an event,
 * returning false lets the field handle it as usual. Key events are sorted by kind: editing and
 * navigation keys first, then clipboard and undo shortcuts, then the typed text. Key releases and
 * mouse presses are also reported as signals that carry the field concerned.
 */
#include "app/NumericFieldFilter.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>

NumericFieldFilter::NumericFieldFilter(QObject *parent) : QObject(parent) {}

void NumericFieldFilter::attach(QLineEdit *edit)
{
    edit->installEventFilter(this);
}

bool NumericFieldFilter::acceptsCharacter(QChar c)
{
    return c == QLatin1Char('\b') || c == QLatin1Char('.') ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool NumericFieldFilter::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    // Qt sends ShortcutOverride ahead of KeyPress. Accepting it for a blocked shortcut makes Qt
    // deliver the combination as an ordinary KeyPress, which then ends here too.
    case QEvent::ShortcutOverride: {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        // These keys can carry control characters as text, such as a carriage return, so they must
        // pass before the character test, which would discard them.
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
        if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) ||
            k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll) ||
            k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo)) {
            if (event->type() == QEvent::ShortcutOverride)
                event->accept(); // keep it from window shortcuts too
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        const QString text = k->text();
        if (text.isEmpty())
            return false; // arrows, Home, End, modifiers
        // One bad character discards the whole event: "5" passes, "-" does not.
        for (QChar c : text)
            if (!acceptsCharacter(c))
                return true;
        return false;
    }
    case QEvent::KeyRelease:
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
