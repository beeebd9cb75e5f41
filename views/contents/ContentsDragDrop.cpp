// The contents list as a drop target (files from outside, rows onto folders) and as a drag
// source (the containers, or copies decrypted when the drop target asks).

#include "operations/contents/ContentsRows.h"
#include "operations/encrypt/DroppedFiles.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "views/common/RowColours.h"
#include "views/contents/ContentsMenus.h"
#include "views/contents/ContentsModel.h"
#include "views/contents/ContentsView.h"
#include "views/contents/LazyDragData.h"

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

void ContentsView::dragEnterEvent(QDragEnterEvent* event)
{
    // Each new drag starts with no highlighted row; only drags from this list itself or ones
    // carrying URLs are accepted.
    m_dropRow = -1;
    if (event->source() == this || event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ContentsView::dragMoveEvent(QDragMoveEvent* event)
{
    // While busy, every move is refused, so no drop can land; the source test is the same as on
    // entering.
    if (BusyState::instance().IsBusy() || (event->source() != this && !event->mimeData()->hasUrls())) {
        event->ignore();
        return;
    }
    const QModelIndex under = indexAt(event->position().toPoint());
    // Only folder rows become a highlighted target; -1 stands for the folder being shown.
    const int row = under.isValid() && m_model->isFolderRow(under.row()) ? under.row() : -1;
    // Repaints only when the highlighted row actually changes.
    if (row != m_dropRow) {
        m_dropRow = row;
        viewport()->update();
    }
    // Copy is always proposed, even for a drag started with the right button; copy or move is
    // chosen from the menu afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ContentsView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropRow = -1;
    viewport()->update();
    event->accept();
}

void ContentsView::dropEvent(QDropEvent* event)
{
    const QModelIndex under = indexAt(event->position().toPoint());
    // The row is worked out again from the drop point, because m_dropRow is cleared just below.
    const int row = under.isValid() && m_model->isFolderRow(under.row()) ? under.row() : -1;
    m_dropRow = -1;
    viewport()->update();
    if (BusyState::instance().IsBusy()) {
        event->ignore();
        return;
    }
    // With no root folder selected there is nowhere to put the files, so the user is warned.
    if (m_selectedRootPath.isEmpty()) {
        ShowMessage(MsgA(Msg::DropNoFolderSelected), MessageStyle::warning());
        event->ignore();
        return;
    }
    // Dropped on a folder row, the target is that folder's full path; anywhere else, it is the
    // folder being shown.
    const QString target = row >= 0 ? m_model->text(row, ContentsModel::FullPath) : m_shownFolderPath;
    if (event->source() == this) {
        dropRows(event, target);
        return;
    }
    // Files from outside need a store, and the shown folder, not the folder row under the cursor,
    // must not be read-only.
    if (!m_store || m_store->folders().IsReadOnlyFolder(m_shownFolderPath, 0)) {
        event->ignore();
        return;
    }
    DroppedFiles files;
    if (!ReadDroppedFiles(*event->mimeData(), &files)) {
        event->ignore();
        return;
    }
    // Accepted as a copy before the menu is asked, so the source program keeps its files whatever
    // is then chosen.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QString& destination = target;
    // Cancel, or dismissing the menu, gives Command::None, and nothing is emitted.
    const Command command = askDropCommand(event, &BuildDropMenu);
    if (command == Command::DropEncryptCopy || command == Command::DropEncryptMove) {
        // After the drag has finished: the source program is not kept waiting for the operation.
        QMetaObject::invokeMethod(
            this,
            [this, command, destination, paths = files.paths] {
                // Runs from the queue with the paths captured by value, because `files` has gone
                // out of scope by then.
                emit filesDropped(command, destination, paths);
            },
            Qt::QueuedConnection);
    }
}

Command ContentsView::askDropCommand(QDropEvent* event, QMenu* (*buildMenu)(QWidget*))
{
    const QPoint at = viewport()->mapToGlobal(event->position().toPoint());
    // When this callback is set it does the choosing, and `buildMenu` is never called.
    if (chooseDropCommand) {
        return chooseDropCommand(at);
    }
    // Deleted on return even though it is parented to the view, so repeated drops leave no menus
    // behind.
    std::unique_ptr<QMenu> menu(buildMenu(this));
    QAction* chosen = menu->exec(at);
    return chosen ? CommandOf(chosen->data()) : Command::None;
}

// Rows of this list dropped onto one of its folders or onto the list: menu 135 decides, and the
// transfer runs once the drag has ended.
void ContentsView::dropRows(QDropEvent* event, const QString& target)
{
    // The full paths that dragData stored on the mime data of this list's own drags.
    const QStringList items = event->mimeData()->property("items").toStringList();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // A drag with no paths is still accepted, but no menu appears.
    if (items.isEmpty()) {
        return;
    }
    const Command command = askDropCommand(event, &BuildRowDropMenu);
    // Only copy or move emits; queued so that the receivers run after the drag has returned.
    if (command == Command::DropCopyHere || command == Command::DropMoveHere) {
        QMetaObject::invokeMethod(
            this, [this, command, target, items] { emit rowsDropped(command, target, items); },
            Qt::QueuedConnection);
    }
}

QMimeData* ContentsView::dragData(bool decrypting) const
{
    QStringList items;
    // Full paths in selection order; the same list is set as "items" on both kinds of data.
    for (int row : selectedRowsInOrder()) {
        items.append(m_model->text(row, ContentsModel::FullPath));
    }
    if (decrypting) {
        // The callback runs only when LazyDragData asks for the copies; without prepareDragOut
        // there are none to offer.
        auto* data = new LazyDragData(
            [this, items] { return prepareDragOut ? prepareDragOut(items) : QStringList(); });
        data->setProperty("items", items);
        return data;
    }
    auto* data = new QMimeData;
    // Without decryption, the container files themselves go out as local-file URLs.
    QList<QUrl> urls;
    for (const QString& item : items) {
        urls.append(QUrl::fromLocalFile(item));
    }
    data->setUrls(urls);
    data->setProperty("items", items);
    return data;
}

void ContentsView::dragFinished(QMimeData* data)
{
    auto* lazy = qobject_cast<LazyDragData*>(data);
    // Only lazy, decrypting drags report back, handing on the dragged paths with what the data
    // reports through copies() and prepared().
    if (lazy && finishDragOut) {
        finishDragOut(data->property("items").toStringList(), lazy->copies(), lazy->prepared());
    }
}

void ContentsView::startDrag(Qt::DropActions)
{
    // No drag starts without a store, without a selection, or while an operation runs.
    if (!m_store || selectedRowCount() == 0 || BusyState::instance().IsBusy()) {
        return;
    }
    // The setting is read at the start of each drag, so a change takes effect on the next one.
    const bool decrypting = m_store->settings().dragOutDecrypted;
    auto* drag = new QDrag(this);
    QMimeData* data = dragData(decrypting);
    drag->setMimeData(data);
    Qt::DropActions actions = Qt::CopyAction;
    // Move is offered only while the right button is held and the shown folder is writable; the
    // default action stays Copy.
    if (QGuiApplication::mouseButtons() & Qt::RightButton &&
        !m_store->folders().IsReadOnlyFolder(m_shownFolderPath, 0)) {
        actions |= Qt::MoveAction;
    }
    // Blocks until the drop ends; `data` is owned by `drag`, which is deleted only later, so
    // dragFinished can still read it.
    drag->exec(actions, Qt::CopyAction);
    dragFinished(data);
    drag->deleteLater();
}
