// Filling the contents list, following the shown folder's changes and sorting the rows.

#include "operations/contents/ContentsRefresh.h"
#include "operations/contents/ContentsRows.h"
#include "platform/FolderWatcher.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "views/common/RowColours.h"
#include "views/contents/ContentsMenus.h"
#include "views/contents/ContentsModel.h"
#include "views/contents/ContentsView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>

#include <utility>

namespace {

// During a merge, pending events are handled once every 64 steps so the window keeps responding.
constexpr int PumpEvery = 64;

// The header click order: ascending puts folders first, descending is the exact reverse.
bool SortsBefore(const QStringList& a, const QStringList& b, int column, bool ascending)
{
    // Rows always hold every column (TextRowModel fits them).
    const bool folderA = a.at(ContentsModel::FolderFlag) == QLatin1String("1");
    const bool folderB = b.at(ContentsModel::FolderFlag) == QLatin1String("1");
    // A folder and a file never compare by the column: ascending puts the folder first, descending
    // puts the file first.
    if (folderA != folderB) {
        return ascending ? folderA : folderB;
    }
    // Compares at most the first 1024 characters of each text, case-sensitively by UTF-16 code
    // units. Texts that agree that far count as equal.
    const int order = QStringView(a.at(column)).left(1024).compare(QStringView(b.at(column)).left(1024));
    return ascending ? order < 0 : order > 0;
}

// The four texts that identify a row to PlanContentsRefresh: key, raw time, path and plain flag.
RowState StateOfRow(const ContentsModel& model, int row)
{
    return {model.text(row, ContentsModel::OriginalName), model.text(row, ContentsModel::RawModified),
            model.text(row, ContentsModel::FullPath), model.text(row, ContentsModel::PlainFlag)};
}

} // namespace

int ContentsView::ShowFolder(const QString& folder, const QString& root)
{
    // A new generation makes any merge still running for the previous folder stop.
    ++m_generation;
    m_shownFolderPath = folder;
    m_selectedRootPath = root;
    SetContentsBackground(folder);
    const int result = FillContents(folder);
    m_watcher->watch(folder);
    // The view accepts refresh requests only after the fill and the watch are in place.
    m_suspended = false;
    return result;
}

int ContentsView::FillContents(const QString& folder)
{
    if (!m_rows) {
        return -1;
    }
    BusyScope busy;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->clear();
    m_snapshot.clear();
    QList<QStringList> rows;
    QList<ContentsEntry> snapshot;
    const int result = m_rows->Fill(folder, &rows, &snapshot);
    // The rows are set even when the fill fails, but the snapshot and sorting are kept only on
    // success.
    m_model->setRows(std::move(rows));
    if (result == 0) {
        m_snapshot = snapshot;
        // With every sort state cleared, sorting by Name comes out ascending.
        m_sortState.fill(0);
        SortContents(ContentsModel::Name);
    }
    QApplication::restoreOverrideCursor();
    return result;
}

void ContentsView::StopWatchingContents(ListBackground background)
{
    ++m_generation;
    m_suspended = true;
    m_refreshPending = false;
    m_retry.stop();
    m_watcher->watch(QString());
    m_model->clear();
    m_snapshot.clear();
    m_shownFolderPath.clear();
    m_selectedRootPath.clear();
    m_background = background;
    // LargeIcons is forced unless the background is plain and that mode is already set. Only
    // m_viewMode changes; the setting is restored by SetContentsBackground.
    if (background != ListBackground::Plain || m_viewMode != ContentsViewMode::LargeIcons) {
        SetContentsViewMode(ContentsViewMode::LargeIcons);
    }
    viewport()->update();
}

void ContentsView::StopContentsWatcher()
{
    // Unlike StopWatchingContents, the rows and paths stay as they are; only refreshing ends, for
    // good.
    m_stopped = true;
    m_suspended = true;
    m_retry.stop();
    m_watcher->watch(QString());
}

void ContentsView::scheduleRefresh()
{
    if (m_suspended || m_stopped) {
        return;
    }
    m_refreshPending = true;
    RefreshContents();
}

// Unlike scheduleRefresh, this waits for the retry timer, so several requests close together lead
// to one refresh.
void ContentsView::RequestContentsRefresh()
{
    if (m_suspended || m_stopped) {
        return;
    }
    m_refreshPending = true;
    if (!m_retry.isActive()) {
        m_retry.start();
    }
}

void ContentsView::RefreshContents()
{
    // A notice that arrives while applyRefresh handles events ends here and leaves
    // m_refreshPending set.
    if (m_refreshing) {
        return; // the retry comes back once the running refresh is done
    }
    if (m_suspended || m_stopped || !m_rows) {
        m_retry.stop(); // nothing is shown that a refresh could bring up to date
        return;
    }
    // m_refreshPending stays set and the timer stops; the busyChanged handler starts it again when
    // the window is no longer busy.
    if (BusyState::instance().IsBusy()) {
        // Refreshed once the operation that keeps the window busy has ended.
        m_refreshPending = true;
        m_retry.stop();
        return;
    }
    m_refreshPending = false;
    m_retry.stop();
    const QString folder = m_shownFolderPath;
    // A folder that no longer exists is not refreshed, and the request is dropped.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return;
    }
    m_refreshing = true;
    // Repaints are held back until the merge is done, so rows do not flicker as they are replaced
    // one by one.
    setUpdatesEnabled(false);
    {
        BusyScope busy;
        if (applyRefresh(folder, m_generation)) {
            emit subfoldersChanged();
        }
    }
    setUpdatesEnabled(true);
    m_refreshing = false;
}

// Returns true only when a merge ran to its end with at least one step. Failed scans, unchanged
// listings, failed index loads and abandoned merges all return false.
bool ContentsView::applyRefresh(const QString& folder, quint64 generation)
{
    FolderScan scan;
    if (ContentsRows::ScanFolder(folder, &scan) != 0) {
        return false;
    }
    // An unchanged listing leaves the rows alone without loading the index.
    if (ContentsRows::sameEntries(scan.entries, m_snapshot)) {
        return false;
    }
    EntryIndex index;
    if (m_rows->LoadIndex(folder, scan, &index) != 0) {
        return false;
    }
    // Entries whose path and time both stand in the old and the new listing keep their rows as
    // they are; only the others take part in the merge.
    const QList<ContentsEntry> before = std::exchange(m_snapshot, scan.entries);
    QList<RowState> rows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Checked against the new snapshot: a row whose path and time still appear there is left
        // out of the merge.
        if (!ContentsRows::holdsEntry(m_snapshot, m_model->text(row, ContentsModel::FullPath),
                                      m_model->text(row, ContentsModel::RawModified))) {
            rows.append(StateOfRow(*m_model, row));
        }
    }
    QList<RowState> fresh;
    // The positions, in the new listing, of entries that are not in the old one: new entries or
    // changed times.
    for (const qsizetype changed : ContentsRows::entriesNotIn(before, m_snapshot)) {
        const ContentsEntry& entry = m_snapshot.at(changed);
        FoundEntry found;
        // A folder has an empty plain flag. An indexed file is "0" when encrypted, otherwise "1".
        // A file missing from the index counts as plain.
        if (entry.isFolder) {
            fresh.append({entry.name, entry.rawTime, entry.fullPath, QString()});
        } else if (index.find(entry.name, &found)) {
            fresh.append({found.DisplayName, entry.rawTime, entry.fullPath,
                          found.isEncrypted ? QStringLiteral("0") : QStringLiteral("1")});
        } else {
            fresh.append({entry.name, entry.rawTime, entry.fullPath, QStringLiteral("1")});
        }
    }
    const QList<RefreshStep> steps = PlanContentsRefresh(std::move(rows), std::move(fresh));
    int done = 0;
    for (const RefreshStep& step : steps) {
        if (++done % PumpEvery == 0) {
            QCoreApplication::processEvents();
        }
        // A stop, or another folder shown meanwhile: what is left no longer applies.
        if (m_stopped || generation != m_generation || BusyState::instance().ShutdownRequested()) {
            return false;
        }
        // An existing row is found by the path and plain flag it had before. An Append step has no
        // earlier row.
        const int row = step.kind == RefreshStep::Append
                            ? -1
                            : m_model->findRow(ContentsModel::FullPath, step.old.path,
                                               ContentsModel::PlainFlag, step.old.plainFlag);
        QStringList texts;
        switch (step.kind) {
        case RefreshStep::Update:
            if (row >= 0) {
                // A row whose header can no longer be read is removed rather than left stale.
                if (m_rows->RowFromHeader(step.fresh.path, &texts) == 0) {
                    m_model->replaceRow(row, texts);
                } else {
                    m_model->removeRowAt(row);
                }
            }
            break;
        case RefreshStep::Remove:
            if (row >= 0) {
                m_model->removeRowAt(row);
            }
            break;
        case RefreshStep::Append:
            if (m_rows->RowFromHeader(step.fresh.path, &texts) == 0) {
                m_model->appendRow(texts);
            }
            break;
        }
    }
    return !steps.isEmpty();
}

void ContentsView::SortContents(int column)
{
    if (column < 0 || column >= ContentsModel::ColumnCount) {
        return;
    }
    // Clicking the column that is ascending (state 1) sorts it descending; any other state sorts
    // ascending. Name clicked three times therefore gives ascending, descending, ascending. A
    // click on another column always starts ascending, because the fill below clears the other
    // states.
    const int flag = m_sortState[std::size_t(column)] == 1 ? 0 : 1;
    m_sortState.fill(0);
    m_sortState[std::size_t(column)] = flag;
    m_sortColumn = column;
    const bool ascending = flag == 1;
    m_model->sortRows([column, ascending](const QStringList& a, const QStringList& b) {
        return SortsBefore(a, b, column, ascending);
    });
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
