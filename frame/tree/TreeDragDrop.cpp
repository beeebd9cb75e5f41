// The folder tree as a drag source and a drop target.

#include "engine/CryptEngine.h"
#include "frame/tree/FolderTreeModel.h"
#include "frame/tree/FolderTreeView.h"
#include "operations/encrypt/DroppedFiles.h"
#include "store/StoreContext.h"
#include "store/checks/PathChecks.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "views/common/WindowText.h"
#include "views/contents/ContentsView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <memory>

namespace {

// The time, in milliseconds, that a drag must hover over one item before the timer expands it.
constexpr int ExpandDelayMs = 700;
// A drag of the window's own items carries only this type: no other program can take them.
const QString ItemsType = QStringLiteral("application/x-kurabox-items");

// Items dragged from the window itself: the tree or the contents list.
bool IsInsideDrag(const QDropEvent* event)
{
    // source() is set only for drags started inside this application; a drag from either pane
    // counts as the window's own, and every other drag is treated as files from outside.
    return qobject_cast<FolderTreeView*>(event->source()) || qobject_cast<ContentsView*>(event->source());
}

bool CarriesFiles(const QDropEvent* event)
{
    // The window's own drags are taken without a URL check, because they carry their items in the
    // "items" property instead.
    return IsInsideDrag(event) || event->mimeData()->hasUrls();
}

} // namespace

void FolderTreeView::setupDragAndDrop()
{
    setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    m_expandTimer = new QTimer(this);
    // The timer is single-shot and restarted by setDropItem on every change of hover target, so
    // only a hover that stays on one item expands it.
    m_expandTimer->setSingleShot(true);
    m_expandTimer->setInterval(ExpandDelayMs);
    connect(m_expandTimer, &QTimer::timeout, this, [this] {
        if (m_dropItem.isValid()) {
            expand(m_dropItem);
        }
    });
}

QModelIndex FolderTreeView::dropItemAt(const QPoint& point) const
{
    const QModelIndex item = indexAt(point);
    // Only the icon and the label count, not the empty width of the row.
    return item.isValid() && visualRect(item).contains(point) ? item : QModelIndex();
}

void FolderTreeView::setDropItem(const QModelIndex& item)
{
    // Moving within the same item must not restart the timer, or hovering would never expand it.
    if (item == m_dropItem) {
        return;
    }
    m_dropItem = item;
    if (item.isValid()) {
        m_expandTimer->start();
    } else {
        m_expandTimer->stop();
    }
    // Repaints so drawRow adds or removes the highlight.
    viewport()->update();
}

void FolderTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    // The drop target is drawn as selected without changing the selection model, so the current
    // item and the shown folder stay as they are.
    if (index == m_dropItem) {
        QStyleOptionViewItem highlighted(option);
        highlighted.state |= QStyle::State_Selected;
        QTreeView::drawRow(painter, highlighted, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
}

void FolderTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Every drag may enter; dragMoveEvent decides on each move whether it can be dropped.
    event->acceptProposedAction();
}

void FolderTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (BusyState::instance().IsBusy() || !CarriesFiles(event)) {
        setDropItem(QModelIndex());
        event->ignore();
        return;
    }
    setDropItem(dropItemAt(event->position().toPoint()));
    // The drop is always reported as a copy; whether items move is decided by the command chosen
    // from the drop menu.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FolderTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropItem(QModelIndex());
    event->accept();
}

int FolderTreeView::checkDropTarget(const QString& folder) const
{
    // Checked in this order: reachable, inside a registered root, root logged in, then the folder
    // itself not read-only.
    if (!m_store || CheckFolderReachable(folder, &m_store->folders()) != 0) {
        return Result::Failed;
    }
    const QString root = m_store->folders().FindRegisteredRoot(folder, 0);
    if (root.isEmpty()) {
        ShowMessage(MsgA(Msg::TreeDropOutsideStore), MessageStyle::warning());
        return Result::Failed;
    }
    if (!m_store->engine().IsKeySlotSet(root)) {
        ShowMessage(MsgA(Msg::TreeDropNotLoggedIn) + MsgA(Msg::TreeDropLogInFirst), MessageStyle::warning());
        return Result::Failed;
    }
    return m_store->folders().IsReadOnlyFolder(folder, 1) ? Result::Failed : Result::Ok;
}

Command FolderTreeView::askDropCommand(const QPoint& globalPosition, const QList<Command>& commands,
                                       const QStringList& texts)
{
    // When the hook is set, it answers instead of the menu.
    if (chooseDropCommand) {
        return chooseDropCommand(globalPosition, commands);
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("treeDropMenu"));
    for (int i = 0; i < commands.size(); ++i) {
        // texts must match commands one to one by index.
        menu.addAction(texts.at(i))->setData(CommandData(commands.at(i)));
    }
    menu.addSeparator();
    menu.addAction(WindowText("キャンセル"))->setData(CommandData(Command::None));
    QAction* chosen = menu.exec(globalPosition);
    // Choosing Cancel and closing the menu both give Command::None.
    return chosen ? CommandOf(chosen->data()) : Command::None;
}

void FolderTreeView::dropEvent(QDropEvent* event)
{
    // The target is taken before the highlight is cleared.
    const QModelIndex item = dropItemAt(event->position().toPoint());
    setDropItem(QModelIndex());
    if (BusyState::instance().IsBusy() || !CarriesFiles(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QPoint at = viewport()->mapToGlobal(event->position().toPoint());
    const QString target = item.isValid() ? FolderItemPath(item) : QString();
    // The operation runs once the drag has ended: the source is not kept waiting for it.
    auto later = [this](std::function<void()> work) {
        // The queued call runs the work from the event loop after dropEvent returns.
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    };
    if (IsInsideDrag(event)) {
        // The items come from a property of the QMimeData object itself, which only a drag started
        // in this process carries.
        const QStringList items = event->mimeData()->property("items").toStringList();
        // A drop on blank space, with no items or onto an unfit target, is accepted and does
        // nothing.
        if (!item.isValid() || items.isEmpty() || checkDropTarget(target) != 0) {
            return;
        }
        const Command command =
            askDropCommand(at, {Command::DropCopyHere, Command::DropMoveHere},
                           {WindowText("ここにコピー(&C)"), WindowText("ここに移動(&M)")});
        if (command == Command::DropCopyHere || command == Command::DropMoveHere) {
            later([this, command, target, items] { emit itemsDropped(command, target, items); });
        }
        return;
    }
    DroppedFiles files;
    if (!ReadDroppedFiles(*event->mimeData(), &files)) {
        return;
    }
    // A drop on blank space means registering: only one path, and it must be a folder.
    if (!item.isValid()) {
        if (files.paths.size() > 1) {
            ShowMessage(MsgA(Msg::TreeDropOneFolderOnly), MessageStyle::warning());
            return;
        }
        if (!QFileInfo(files.paths.first()).isDir()) {
            ShowMessage(MsgA(Msg::TreeDropFileNotRegistrable), MessageStyle::warning());
            return;
        }
        if (askDropCommand(at, {Command::TreeRegisterDropped},
                           {WindowText("暗号フォルダーとして登録(&R)")}) == Command::TreeRegisterDropped) {
            later([this, folder = files.paths.first()] { RegisterFolder(folder); });
        }
        return;
    }
    if (checkDropTarget(target) != 0) {
        return;
    }
    const Command command =
        askDropCommand(at, {Command::DropEncryptCopy, Command::DropEncryptMove},
                       {WindowText("暗号化してコピーする(&C)"), WindowText("暗号化して移動する(&M)")});
    if (command == Command::DropEncryptCopy || command == Command::DropEncryptMove) {
        later([this, command, target, paths = files.paths] { emit filesDropped(command, target, paths); });
    }
}

void FolderTreeView::startDrag(Qt::DropActions)
{
    const QModelIndex item = currentIndex();
    // Roots stay where they are; only subfolders are dragged.
    if (!item.isValid() || FolderTreeModel::isRoot(item) || BusyState::instance().IsBusy()) {
        return;
    }
    auto* data = new QMimeData;
    const QString path = FolderItemPath(item);
    // The path goes both under the custom type, as UTF-8, and as the "items" property that
    // dropEvent reads.
    data->setData(ItemsType, path.toUtf8());
    data->setProperty("items", QStringList{path});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(model()->data(item, Qt::DecorationRole).value<QIcon>().pixmap(16));
    // exec blocks until the drag ends; the drag object is deleted from the event loop afterwards.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    drag->deleteLater();
}
