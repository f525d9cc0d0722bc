/*
 * Adds two window-owned actions, one calling the given copy function and one closing the window.
 */
#include "app/tools/ToolWindowKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

void AddCopyAndCloseKeys(QWidget *window, std::function<void()> copyTable)
{
    auto *copyShortcut = new QAction(window);
    copyShortcut->setObjectName(QStringLiteral("act_CopyTable"));
    copyShortcut->setShortcut(QKeySequence::Copy);
    copyShortcut->setShortcutContext(Qt::WindowShortcut);
    // The window is the connection's context object, so copyTable, which may capture the window's
    // members, is not called once the window is destroyed.
    QObject::connect(copyShortcut, &QAction::triggered, window, std::move(copyTable));
    window->addAction(copyShortcut);
    auto *closeShortcut = new QAction(window);
    closeShortcut->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(closeShortcut, &QAction::triggered, window, [window] { window->close(); });
    window->addAction(closeShortcut);
}
