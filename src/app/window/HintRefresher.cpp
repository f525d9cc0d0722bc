/*
 * Listens to the whole application for tooltip events and then keeps sending new ones to the
 * widget under the pointer while a tooltip is visible.
 */
#include "app/window/HintRefresher.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

HintRefresher::HintRefresher(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(100);
    // Each look re-arms the timer itself, so polling ends when look returns early.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HintRefresher::look);
    qApp->installEventFilter(this);
}

bool HintRefresher::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_looking)
        m_timer.start();
    return false;
}

void HintRefresher::look()
{
    if (!QToolTip::isVisible() || (!m_balloon.isEmpty() && QToolTip::text() == m_balloon))
        return;
    const QPoint global = QCursor::pos();
    if (QWidget *w = QApplication::widgetAt(global)) {
        QHelpEvent help(QEvent::ToolTip, w->mapFromGlobal(global), global);
        // sendEvent passes through eventFilter too; the flag keeps this event from restarting the
        // timer.
        m_looking = true;
        QApplication::sendEvent(w, &help);
        m_looking = false;
        if (!help.isAccepted())
            QToolTip::hideText();
    }
    m_timer.start();
}
