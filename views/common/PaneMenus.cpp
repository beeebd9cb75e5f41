/*
 * Opens a pane's context menu under a name built from the pane's accessible name, and recognises
 * Shift+F10 as the context-menu key. While the menu runs, its action sits hidden in the window's
 * menu bar and is taken out again after exec returns.
 */
#include "views/common/PaneMenus.h"

#include "views/common/WindowText.h"

#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

bool IsContextMenuKey(const QKeyEvent* event)
{
    // Shift+F10 counts with or without the keypad bit; any other modifier held as well, such as
    // Ctrl, makes the masked value differ from Shift alone.
    return event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

QAction* ExecPaneMenu(QMenu& menu, QWidget* pane, const QPoint& at, QAction* active)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane);
    const QString paneName = face ? face->text(QAccessible::Name) : QString();
    // A pane with no accessible interface or an empty name gets the plain menu title; otherwise
    // the pane's name goes into %1.
    const QString menuName =
        paneName.isEmpty() ? WindowText("メニュー") : WindowText("%1のメニュー").arg(paneName);
    menu.setTitle(menuName);
    menu.setAccessibleName(menuName);
    // Only a menu bar that is a direct child of the pane's window; QPointer turns null if the bar
    // is destroyed during exec's nested event loop.
    QPointer<QMenuBar> bar = pane->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    QAction* entry = menu.menuAction();
    if (bar) {
        entry->setVisible(false);
        bar->addAction(entry);
    }
    if (active) {
        // Highlighted once the menu shows, so that Enter takes it at once.
        QTimer::singleShot(0, &menu, [&menu, active] { menu.setActiveAction(active); });
    }
    // Blocks until the menu closes; passing `active` also places the menu so that this action sits
    // at `at`.
    QAction* chosen = menu.exec(at, active);
    if (bar) {
        // Removed whatever the result, including null when the menu is dismissed.
        bar->removeAction(entry);
    }
    return chosen;
}
