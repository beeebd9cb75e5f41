/*
 * Builds and keeps the folder tree: one root item per registered folder, with subfolders read from
 * disk only when needed. A placeholder child marks a folder that has subfolders not yet read;
 * expanding such an item replaces the placeholder with the real subfolders. Selecting an item goes
 * through OpenFolderView, which may log the root in, prepares the working areas, shows the folder
 * in the contents list and emits folderShown and loggedIn. m_quiet is set around the tree's own
 * changes to items, selection and expansion, so onExpanded and onCurrentChanged ignore them.
 * attach must come before FillFolderTree or any command, because several methods use m_store
 * without checking it.
 */
#include "frame/tree/FolderTreeView.h"

#include "engine/CryptEngine.h"
#include "frame/tree/FolderTreeModel.h"
#include "operations/folders/FolderLogin.h"
#include "operations/folders/FolderRegistration.h"
#include "operations/folders/RegistrationChecks.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"
#include "util/ShellOperations.h"
#include "views/common/FileTypeIcons.h"
#include "views/common/FolderPictures.h"
#include "views/common/WindowText.h"
#include "views/contents/ContentsView.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// The subfolders of a folder as the tree shows them: no hidden ones, sorted by name.
QStringList SubfoldersOf(const QString& folder)
{
    // Names starting with a dot count as hidden; the sort is QStringList's default, case-sensitive
    // comparison.
    QStringList names;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.startsWith(QLatin1Char('.'))) {
            names.append(name);
        }
    }
    names.sort();
    return names;
}

// Lists the whole folder only to learn whether it is empty; the answer decides whether an item
// gets a placeholder and so an expand arrow.
bool HasSubfolders(const QString& folder)
{
    return !SubfoldersOf(folder).isEmpty();
}

} // namespace

FolderTreeView::FolderTreeView(QWidget* parent) : QTreeView(parent), m_model(new FolderTreeModel(this))
{
    setObjectName(QStringLiteral("CTreeV"));
    setModel(m_model);
    setHeaderHidden(true);
    setAccessibleName(WindowText("暗号フォルダー"));
    setAccessibleDescription(WindowText("登録した暗号フォルダーとそのサブフォルダー"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click does not expand, because mouseDoubleClickEvent uses it to log in a logged-out
    // root.
    setExpandsOnDoubleClick(false);
    // Changing the current item is what opens a folder in the contents list, through
    // onCurrentChanged.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    connect(this, &QTreeView::expanded, this, &FolderTreeView::onExpanded);
    setupDragAndDrop();
}

// Until this is called, the methods that check m_store do nothing, and updateRootIcons shows every
// root as logged out.
void FolderTreeView::attach(StoreContext& store, ContentsView* list)
{
    m_store = &store;
    m_list = list;
}

QModelIndex FolderTreeView::itemConcerned() const
{
    return currentIndex();
}

QString FolderTreeView::FolderItemPath(const QModelIndex& index) const
{
    return m_model->fullPath(index);
}

// Only top-level rows are compared, by exact string match, so a path with a trailing slash or a
// subfolder path finds nothing.
QModelIndex FolderTreeView::rootItemOf(const QString& root) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_model->fullPath(index) == root) {
            return index;
        }
    }
    return {};
}

QModelIndex FolderTreeView::addRootItem(const QString& root)
{
    // The display text comes from RegistrationChecks, while the tooltip and fullPath keep the
    // exact root path that other methods compare against.
    const QModelIndex index = m_model->addRoot(RegistrationChecks::RootDisplayText(root), root);
    m_model->setData(index, root, Qt::ToolTipRole);
    if (HasSubfolders(root)) {
        // The placeholder gives an unread root its expand arrow; onExpanded replaces it with the
        // real subfolders.
        m_model->addChild(index, QString(), FolderTreeModel::Placeholder);
    }
    return index;
}

void FolderTreeView::updateRootIcons()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        // A root counts as logged in while the engine has a key slot set for its path.
        const bool in = m_store && m_store->engine().IsKeySlotSet(m_model->fullPath(index));
        m_model->setData(index, in ? LoggedInFolderIcon() : LoggedOutFolderIcon(), Qt::DecorationRole);
        m_model->setData(index, in ? WindowText("ログイン中") : WindowText("ログアウト中"),
                         Qt::AccessibleDescriptionRole);
    }
}

void FolderTreeView::FillFolderTree()
{
    // The clear and the adds would move the current item; m_quiet keeps those moves from opening
    // folders.
    m_quiet = true;
    m_model->clear();
    const RegisteredFolderTable& table = m_store->folders();
    // Empty slots are skipped, so row numbers need not match slot numbers; the tree's order is the
    // table's order.
    for (int i = 0; i < RegisteredFolderTable::MaxFolders; ++i) {
        const QString root = table.slot(i).rootPath;
        if (!root.isEmpty()) {
            addRootItem(root);
        }
    }
    updateRootIcons();
    m_quiet = false;
    // This selection happens after m_quiet is cleared, so it opens the first root. Because that
    // root is logged out, the list shows the locked background.
    if (m_model->rowCount() > 0) {
        setCurrentIndex(m_model->index(0, 0));
    }
}

void FolderTreeView::ReadSubfolders(const QModelIndex& index)
{
    QStandardItem* item = m_model->itemFromIndex(index);
    if (!item) {
        return;
    }
    const QString folder = m_model->fullPath(index);
    // Every child is removed, the placeholder included, and one child is added per subfolder now
    // on disk. Callers set m_quiet because removing rows can move the current index.
    item->removeRows(0, item->rowCount());
    const QIcon icon = FolderIcon();
    for (const QString& name : SubfoldersOf(folder)) {
        const QModelIndex child = m_model->addChild(index, name);
        m_model->setData(child, icon, Qt::DecorationRole);
        if (HasSubfolders(folder + QLatin1Char('/') + name)) {
            m_model->addChild(child, QString(), FolderTreeModel::Placeholder);
        }
    }
}

void FolderTreeView::onExpanded(const QModelIndex& index)
{
    if (m_quiet) {
        return;
    }
    const QModelIndex first = m_model->index(0, 0, index);
    // Only the first child is checked, because a placeholder is always an item's only child. Items
    // already read are not read again on expansion.
    if (first.isValid() && FolderTreeModel::kindOf(first) == FolderTreeModel::Placeholder) {
        m_quiet = true;
        ReadSubfolders(index);
        m_quiet = false;
    }
}

// Brings expanded items back in line with the disk, for example after files were moved. Items
// whose folder no longer exists are left as they were.
void FolderTreeView::RebuildFolderItems()
{
    if (!m_store) {
        return;
    }
    // Collect what is expanded (by path), read every expanded item again, expand them again.
    QStringList expanded;
    // The walk goes down only through expanded items, so expanded children of a collapsed item are
    // not kept. Parents are listed before their children, so each parent is read again before its
    // children are looked up by path.
    std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (isExpanded(index)) {
                expanded.append(m_model->fullPath(index));
                collect(index);
            }
        }
    };
    collect(QModelIndex());
    const QString current = m_model->fullPath(currentIndex());
    m_quiet = true;
    for (const QString& path : std::as_const(expanded)) {
        const QModelIndex index = indexOfPath(path);
        if (index.isValid() && QFileInfo(path).isDir()) {
            ReadSubfolders(index);
            expand(index);
        }
    }
    // The current item is found again by path, because reading subfolders again replaced its item;
    // if that folder is gone, the selection is not restored.
    const QModelIndex again = indexOfPath(current);
    if (again.isValid()) {
        selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect);
    }
    m_quiet = false;
}

QModelIndex FolderTreeView::childNamed(const QModelIndex& parent, const QString& name) const
{
    for (int child = 0; child < m_model->rowCount(parent); ++child) {
        const QModelIndex candidate = m_model->index(child, 0, parent);
        // Placeholders are skipped, and the display text, which is the bare subfolder name, must
        // match exactly.
        if (FolderTreeModel::kindOf(candidate) == FolderTreeModel::Subfolder &&
            candidate.data(Qt::DisplayRole).toString() == name) {
            return candidate;
        }
    }
    return {};
}

// Looks only at items already in the model; nothing is read from disk, so a path below an unread
// folder gives an invalid index. Example: root "/d/box" and path "/d/box/a/b" split into "a" and
// "b", found child by child.
QModelIndex FolderTreeView::indexOfPath(const QString& path) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex root = m_model->index(row, 0);
        const QString rootPath = m_model->fullPath(root);
        if (path == rootPath) {
            return root;
        }
        // The slash keeps "/d/boxes" from matching the root "/d/box".
        if (!path.startsWith(rootPath + QLatin1Char('/'))) {
            continue;
        }
        QModelIndex index = root;
        const QStringList parts = path.mid(rootPath.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            index = childNamed(index, part);
            if (!index.isValid()) {
                return {};
            }
        }
        return index;
    }
    return {};
}

bool FolderTreeView::SelectFolder(const QString& path)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex root = m_model->index(row, 0);
        const QString rootPath = m_model->fullPath(root);
        if (path != rootPath && !path.startsWith(rootPath + QLatin1Char('/'))) {
            continue;
        }
        QModelIndex index = root;
        // Here the leading slash stays in the remainder, and SkipEmptyParts drops the empty part
        // it would make.
        const QStringList parts = path.mid(rootPath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        m_quiet = true;
        for (const QString& part : parts) {
            // Each level on the way is read from disk again and expanded, even when it was already
            // read, so the next name can be found.
            ReadSubfolders(index);
            expand(index);
            const QModelIndex next = childNamed(index, part);
            if (!next.isValid()) {
                // When a name is missing, the walk stops at the deepest folder found; that item is
                // still selected and the method returns false.
                break;
            }
            index = next;
        }
        m_quiet = false;
        // m_quiet is already off, so this selection opens the folder through onCurrentChanged.
        setCurrentIndex(index);
        scrollTo(index);
        return FolderItemPath(index) == path;
    }
    return false;
}

void FolderTreeView::onCurrentChanged(const QModelIndex& current)
{
    if (m_quiet || !m_store || !current.isValid()) {
        return;
    }
    const QString path = FolderItemPath(current);
    // No reopening when the item is the folder the list already shows, for example when the
    // selection is restored after a rebuild.
    if (path.isEmpty() || (m_list && path == m_list->shownFolderPath())) {
        return;
    }
    OpenFolderView(path, false);
}

void FolderTreeView::clearShown(bool locked)
{
    if (m_list) {
        // locked picks the background for a logged-out folder; otherwise the list shows the plain
        // one.
        m_list->StopWatchingContents(locked ? ListBackground::Locked : ListBackground::Plain);
    }
    // TreeCommands turns this empty root into stopping the watch on decrypted copies.
    emit folderShown(QString(), QString());
}

int FolderTreeView::OpenFolderView(const QString& path, bool login, const QString& password)
{
    RegisteredFolderTable& table = m_store->folders();
    const QString root = table.FindRegisteredRoot(path, 0);
    // A path outside every registered root clears the list and fails.
    if (root.isEmpty()) {
        clearShown(false);
        return Result::Failed;
    }
    bool loggedInNow = false;
    if (!m_store->engine().IsKeySlotSet(root)) {
        if (!login) {
            // A logged-out root that is only selected shows the locked background and counts as
            // success.
            clearShown(true);
            return Result::Ok;
        }
        FolderLogin logins(*m_store);
        // A failed login changes nothing in the tree or the list.
        if (logins.LoginFolder(root, password) != 0) {
            return Result::Failed;
        }
        loggedInNow = true;
        updateRootIcons();
        const QModelIndex rootItem = rootItemOf(root);
        if (rootItem.isValid()) {
            BusyState& services = BusyState::instance();
            // The scope marks the program busy only for this block, so input handlers that check
            // BusyState leave the tree alone while the root's subfolders are read.
            BusyScope busy;
            services.SetBusyText(MsgA(Msg::LoadingFolder));
            m_quiet = true;
            ReadSubfolders(rootItem);
            m_quiet = false;
            services.ClearBusyText();
        }
    }
    FolderLogin logins(*m_store);
    if (logins.PrepareWorkingAreas(root) != 0) {
        // Without working areas the program cannot go on, so the window is asked to close as well
        // as the call failing.
        emit closeRequested();
        return Result::Failed;
    }
    if (m_list) {
        m_list->ShowFolder(path, root);
    }
    emit folderShown(root, path);
    if (loggedInNow) {
        emit loggedIn(root);
    }
    // The read-only notice comes only on a fresh login, not on every showing of a logged-in root.
    if (loggedInNow && table.IsReadOnlyFolder(root, 0) && m_store->settings().noticeReadOnlyLogin) {
        ShowMessage(MsgA(Msg::FolderReadOnlyNotice), MessageStyle::information());
    }
    return Result::Ok;
}

int FolderTreeView::LoginSelectedFolder(const QString& password)
{
    const QModelIndex item = currentIndex();
    if (!item.isValid()) {
        return Result::Failed;
    }
    // The password may be empty; it is passed through to the login unchanged.
    return OpenFolderView(FolderItemPath(item), true, password);
}

int FolderTreeView::LogoutSelectedFolder()
{
    const QModelIndex item = currentIndex();
    if (!item.isValid()) {
        return Result::Failed;
    }
    const QString root = m_store->folders().FindRegisteredRoot(FolderItemPath(item), 0);
    if (root.isEmpty()) {
        return Result::Failed;
    }
    FolderLogin logins(*m_store);
    int result = Result::Failed;
    {
        BusyScope busy;
        // The tree's writeBackFolder goes to the logout, which can use it to write back decrypted
        // copies first. Any non-zero result is returned without touching the tree.
        result = logins.LogoutFolder(root, writeBackFolder);
    }
    if (result != 0) {
        return result;
    }
    const QModelIndex rootItem = rootItemOf(root);
    m_quiet = true;
    if (rootItem.isValid()) {
        collapse(rootItem);
        QStandardItem* owner = m_model->itemFromIndex(rootItem);
        // The root's children are replaced by a placeholder, so the next login reads them again
        // instead of showing folder names collected while logged in.
        owner->removeRows(0, owner->rowCount());
        if (HasSubfolders(root)) {
            m_model->addChild(rootItem, QString(), FolderTreeModel::Placeholder);
        }
        setCurrentIndex(rootItem);
    }
    m_quiet = false;
    updateRootIcons();
    clearShown(true);
    int index = 0;
    // Finds the root's slot by linear search; when none matches, index ends at MaxFolders and the
    // automatic release is skipped.
    for (; index < RegisteredFolderTable::MaxFolders; ++index) {
        if (m_store->folders().slot(index).rootPath == root) {
            break;
        }
    }
    if (index < RegisteredFolderTable::MaxFolders &&
        m_store->folders().slot(index).autoReleaseText == QLatin1String("1")) {
        FolderRegistration registration(*m_store);
        if (registration.ReleaseRoot(root, false) == 0) {
            removeRootItem(root);
        }
    }
    return Result::Ok;
}

void FolderTreeView::removeRootItem(const QString& root)
{
    const QModelIndex item = rootItemOf(root);
    if (!item.isValid()) {
        return;
    }
    // Checked before the row goes, while the list can still be compared with this root.
    const bool shown = m_list && m_list->selectedRootPath() == root;
    m_quiet = true;
    m_model->removeRow(item.row());
    m_quiet = false;
    // The list is cleared when it showed this root or when no roots remain.
    if (shown || m_model->rowCount() == 0) {
        clearShown(false);
    }
    if (m_model->rowCount() > 0 && !currentIndex().isValid()) {
        // m_quiet is off again, so choosing the first root here also opens it.
        setCurrentIndex(m_model->index(0, 0));
    }
}
