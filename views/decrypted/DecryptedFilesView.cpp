/*
 * Keeps the list of decrypted copies in step with a watched folder. Change notices and requests
 * only mark a scan as pending and start a 100 ms timer; RefreshDecrypted then scans the tree,
 * updates or appends rows, and drops rows whose copy was not seen. A scan is held off while no
 * store is attached or the window is busy, and attach or the end of the busy state requests it
 * again. StopDecryptedWatcher halts for good, as nothing here clears m_stopped. The context menu
 * reports the chosen action through commandRequested.
 */
#include "views/decrypted/DecryptedFilesView.h"

#include "engine/ContainerCrypt.h"
#include "operations/open/WriteBackCopies.h"
#include "platform/FolderWatcher.h"
#include "store/StoreContext.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/BusyState.h"
#include "util/WipeDelete.h"
#include "views/common/PaneMenus.h"
#include "views/common/RowColours.h"
#include "views/common/WindowText.h"
#include "views/decrypted/DecryptedFilesModel.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

constexpr int RetryMs = 100;

} // namespace

DecryptedFilesView::DecryptedFilesView(QWidget* parent)
    : QTreeView(parent), m_model(new DecryptedFilesModel(this)), m_watcher(new FolderWatcher(this))
{
    setObjectName(QStringLiteral("CListV2"));
    setAccessibleName(WindowText("復号中ファイル"));
    setAccessibleDescription(WindowText("いま復号して使っているファイル"));
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Columns after Title serve lookups and tooltips only, so all of them are hidden.
    for (int column = DecryptedFilesModel::Title + 1; column < DecryptedFilesModel::ColumnCount; ++column) {
        setColumnHidden(column, true);
    }
    // Changed copies in blue on light grey, or colours that read on a dark palette.
    FollowRowColours(this, [model = m_model](const RowColours& colours) {
        model->setMarkedRows(DecryptedFilesModel::Changed, QStringLiteral("1"), colours.changedText,
                             colours.changedBackground);
    });
    // A burst of notices starts the timer once and so leads to a single scan.
    connect(m_watcher, &FolderWatcher::changed, this, &DecryptedFilesView::RequestDecryptedRefresh);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &DecryptedFilesView::RefreshDecrypted);
    // A refresh put off while the window was busy follows once it is free again.
    connect(&BusyState::instance(), &BusyState::busyChanged, this, [this](bool busy) {
        if (!busy && m_pending) {
            RequestDecryptedRefresh();
        }
    });
}

void DecryptedFilesView::attach(StoreContext& store)
{
    m_store = &store;
    if (m_pending) {
        RequestDecryptedRefresh();
    }
}

int DecryptedFilesView::rowCount() const
{
    return m_model->rowCount();
}

int DecryptedFilesView::selectedRowCount() const
{
    return int(selectionModel()->selectedRows().size());
}

QStringList DecryptedFilesView::selectedCopies() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    // Selected rows arrive in selection order; sorting gives list order.
    std::sort(rows.begin(), rows.end());
    QStringList copies;
    for (int row : rows) {
        copies.append(m_model->text(row, DecryptedFilesModel::CopyPath));
    }
    return copies;
}

int DecryptedFilesView::WatchDecryptedFolder(const QString& area)
{
    // A missing folder also clears the rows and any pending scan, so a stale area is never
    // rescanned.
    if (area.isEmpty() || !QFileInfo(area).isDir()) {
        StopWatchingDecrypted();
        return -1;
    }
    // The same area again keeps rows and watcher and asks for no rescan.
    if (area == m_area) {
        return 0;
    }
    // Rows of the previous area go now rather than lingering until the first scan of the new one.
    m_model->clear();
    m_area = area;
    m_watcher->watch(area, true);
    RequestDecryptedRefresh();
    return 0;
}

void DecryptedFilesView::StopWatchingDecrypted()
{
    m_watcher->watch(QString());
    m_retry.stop();
    m_pending = false;
    m_area.clear();
    m_model->clear();
}

void DecryptedFilesView::StopDecryptedWatcher()
{
    // Unlike StopWatchingDecrypted it keeps rows, area and pending flag; m_stopped makes every
    // later request and scan return at once.
    m_stopped = true;
    m_retry.stop();
    m_watcher->watch(QString());
}

void DecryptedFilesView::RequestDecryptedRefresh()
{
    if (m_stopped) {
        return;
    }
    m_pending = true;
    // A running timer is not restarted, so repeated requests within 100 ms do not push the scan
    // further out.
    if (!m_retry.isActive()) {
        m_retry.start();
    }
}

void DecryptedFilesView::RefreshDecrypted()
{
    if (m_stopped || !m_store || BusyState::instance().IsBusy()) {
        // The scan stays owed: attaching a store or the end of the busy state asks again.
        m_retry.stop();
        return;
    }
    m_pending = false;
    m_retry.stop();
    if (m_area.isEmpty() || !QFileInfo(m_area).isDir()) {
        return;
    }
    // Updates stay off for the whole scan so the many row changes repaint once.
    setUpdatesEnabled(false);
    QStringList seen;
    scan(m_area, &seen);
    // Walking backwards keeps the indices of rows not yet visited valid while rows are removed;
    // dropping row 1 of three leaves row 0 where it was.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        if (!seen.contains(m_model->text(row, DecryptedFilesModel::CopyPath))) {
            m_model->removeRowAt(row);
        }
    }
    setUpdatesEnabled(true);
}

void DecryptedFilesView::scan(const QString& folder, QStringList* seen)
{
    // Hidden and system entries count too, and name order makes new rows append alphabetically
    // within each folder.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A link to a folder is not followed; it falls through and becomes a row itself.
        if (entry.isDir() && !entry.isSymLink()) {
            scan(entry.filePath(), seen);
            continue;
        }
        // What an interrupted wipe or decryption left is no copy; writing back all removes it.
        if (IsWipeLeftover(entry.fileName()) || ContainerCrypt::IsPartialFileName(entry.fileName())) {
            continue;
        }
        const QString copy = entry.filePath();
        seen->append(copy);
        const int row =
            m_model->findRow(DecryptedFilesModel::CopyPath, copy, DecryptedFilesModel::CopyPath, copy);
        // A known row keeps the container found when it was added; only new copies are looked up
        // in the store.
        QString container = row >= 0 ? m_model->text(row, DecryptedFilesModel::ContainerPath) : QString();
        if (row < 0) {
            QString proposal;
            container = m_store->copyPaths().ContainerPathOf(copy, true, &proposal);
            // A no-location answer is stored as empty, which the tooltip treats as a copy without
            // container.
            if (MetadataLocation::IsNoLocation(container)) {
                container.clear();
            }
        }
        // The changed flag is recomputed for every copy on every scan, so edits made since the
        // last scan show.
        const QString changed =
            WriteBackCopies::IsChanged(copy, container) ? QStringLiteral("1") : QStringLiteral("0");
        if (row >= 0) {
            m_model->setText(row, DecryptedFilesModel::Changed, changed);
            continue;
        }
        const QString name = entry.fileName();
        // With extensions hidden the title drops only the last suffix: "report.tar.gz" shows
        // "report.tar", while "README" keeps its name.
        const QString title = !m_store->settings().showAllExtensions && !entry.completeSuffix().isEmpty()
                                  ? entry.completeBaseName()
                                  : name;
        m_model->appendRow({title, changed, name, copy, QStringLiteral("1"), container});
    }
}

void DecryptedFilesView::keyPressEvent(QKeyEvent* event)
{
    // The menu key goes through the same menu code with a Keyboard reason, so both paths build one
    // menu.
    if (IsContextMenuKey(event)) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&request);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void DecryptedFilesView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_model->rowCount() == 0) {
        return;
    }
    QPoint at = event->pos();
    bool overRow = false;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard the menu acts on rows only when the current row is selected; otherwise
        // it opens at (10, 10) with the all-copies item.
        overRow = currentIndex().isValid() && selectionModel()->isSelected(currentIndex());
        at = overRow ? visualRect(currentIndex()).center() : QPoint(10, 10);
    } else {
        at = viewport()->mapFrom(this, at);
        const QModelIndex under = indexAt(at);
        overRow = under.isValid();
        // Right-clicking an unselected row makes it the sole selection so the commands act on it;
        // clicking inside a selection keeps it whole.
        if (overRow && !selectionModel()->isSelected(under)) {
            selectionModel()->select(under, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            setCurrentIndex(under);
        }
    }
    QMenu menu(this);
    auto add = [&](Command id, const QString& text) {
        QAction* action = menu.addAction(text);
        action->setData(CommandData(id));
        // Without a commandAvailable callback every item is enabled.
        action->setEnabled(!commandAvailable || commandAvailable(id));
        return action;
    };
    if (overRow) {
        add(Command::CopiesWriteBackSelected, WindowText("選択した復号中のファイルを暗号化する(&S)"));
        QAction* go = add(Command::CopiesGoToLocation, WindowText("このファイルの場所に移動する(&M)"));
        // Going to a location needs exactly one row.
        if (selectedRowCount() > 1) {
            go->setEnabled(false);
        }
    } else {
        add(Command::CopiesWriteBackAll, WindowText("すべての復号中のファイルを暗号化する(&A)"));
    }
    // Both branches leave at in viewport coordinates, hence the mapping from the viewport.
    QAction* chosen = ExecPaneMenu(menu, this, viewport()->mapToGlobal(at));
    if (chosen) {
        // The view only reports the command; whoever connects to commandRequested runs it.
        emit commandRequested(CommandOf(chosen->data()));
    }
}
