// The tree's answers to the mouse and the keyboard: the double click, the keys and the context
// menu.

#include "engine/CryptEngine.h"
#include "frame/commands/CommandTable.h"
#include "frame/tree/FolderTreeModel.h"
#include "frame/tree/FolderTreeView.h"
#include "operations/folders/FolderLogin.h"
#include "operations/folders/FolderRegistration.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "util/PromptService.h"
#include "util/SecureWipe.h"
#include "util/ShellOperations.h"
#include "views/common/PaneMenus.h"
#include "views/common/WindowText.h"
#include "views/contents/ContentsView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

void FolderTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double-click on a logged-out root selects it and asks the window to log in; every other
    // double-click gets the default handling.
    if (index.isValid() && FolderTreeModel::isRoot(index) && m_store &&
        !m_store->engine().IsKeySlotSet(FolderItemPath(index))) {
        setCurrentIndex(index);
        emit commandRequested(Command::Login);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void FolderTreeView::keyPressEvent(QKeyEvent* event)
{
    if (IsContextMenuKey(event)) {
        // The context menu key opens the same menu as a right click, marked as a keyboard request
        // so the menu opens at the current item.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&request);
        return;
    }
    const QModelIndex item = currentIndex();
    // Delete and Enter are handled only with a current item, an attached store and nothing busy;
    // otherwise the keys get the default handling.
    if (item.isValid() && m_store && !BusyState::instance().IsBusy()) {
        if (event->key() == Qt::Key_Delete && !FolderTreeModel::isRoot(item)) {
            // Delete moves the subfolder to the Trash; Shift+Delete removes it for good.
            DeleteSelectedSubfolder(event->modifiers() & Qt::ShiftModifier);
            return;
        }
        // Enter logs in only a logged-out root; on other items it gets the default handling.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            FolderTreeModel::isRoot(item) && !m_store->engine().IsKeySlotSet(FolderItemPath(item))) {
            emit commandRequested(Command::Login);
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void FolderTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_store) {
        return;
    }
    QModelIndex item;
    QPoint at = event->pos();
    // From the keyboard the menu concerns the current item and opens at its centre; from the mouse
    // it concerns the item under the pointer.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        item = currentIndex();
        at = visualRect(item).center();
    } else {
        // The event position is in the widget's coordinates, while indexAt and the menu position
        // use the viewport's.
        at = viewport()->mapFrom(this, at);
        item = indexAt(at);
        if (item.isValid()) {
            // The clicked item becomes current, so the commands of the menu concern it and it is
            // shown in the list.
            setCurrentIndex(item);
        }
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("treeMenu"));
    auto add = [&menu](Command id, const QString& text) {
        QAction* action = menu.addAction(text);
        action->setData(CommandData(id));
        return action;
    };
    if (!item.isValid()) {
        // Over blank space, registering is the only entry.
        add(Command::TreeRegister, WindowText("暗号フォルダーの登録(&A)"));
    } else {
        const bool root = FolderTreeModel::isRoot(item);
        if (!root) {
            add(Command::TreeCut, WindowText("切り取り （inside） (&T)"));
            add(Command::TreeCopy, WindowText("コピー （inside） (&C)"));
        }
        QAction* paste = add(Command::TreePaste, WindowText("貼り付け(&P)"));
        // Paste is enabled only when the canPaste hook is set and says yes.
        paste->setEnabled(canPaste && canPaste());
        menu.addSeparator();
        if (!root) {
            add(Command::TreeDelete, WindowText("削除(&D)"));
        } else {
            add(Command::TreeUnregister, WindowText("この暗号フォルダーを解除(&K)"));
        }
        add(Command::TreeBackup, WindowText("バックアップ(&B)..."));
        menu.addSeparator();
        add(Command::TreeProperties, WindowText("プロパティ(&R)"));
        menu.addSeparator();
        add(Command::TreeRegister, WindowText("暗号フォルダーの登録(&A)"));
    }
    for (QAction* action : menu.actions()) {
        const Command id = CommandOf(action->data());
        // availableCommand can only disable entries that are still enabled; with the hook unset,
        // every entry stays as it was added.
        if (id != Command::None && action->isEnabled() && availableCommand) {
            action->setEnabled(availableCommand(id));
        }
    }
    QAction* chosen = ExecPaneMenu(menu, this, viewport()->mapToGlobal(at));
    if (!chosen) {
        return;
    }
    const Command id = CommandOf(chosen->data());
    switch (id) {
    // Register, unregister and delete are carried out by the tree; every other entry goes to the
    // window through commandRequested.
    case Command::TreeRegister:
        StartRegistration();
        break;
    case Command::TreeUnregister:
        UnregisterConcerned();
        break;
    case Command::TreeDelete:
        // Shift is read when the entry is chosen, so holding it while choosing makes the delete
        // permanent.
        DeleteSelectedSubfolder(QApplication::keyboardModifiers() & Qt::ShiftModifier);
        break;
    default:
        emit commandRequested(id);
        break;
    }
}
