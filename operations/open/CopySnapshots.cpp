/*
 * Keeps encrypted snapshots of edited working copies current by watching each logged-in folder's
 * working-copy area. A FolderWatcher signal, or the first look at a newly watched area, records
 * the copy in m_pending with its write time and starts the tick timer. Each tick takes at most one
 * copy that has been quiet for SettleMs and passes it to snapshotCopy, which encrypts the origin
 * record and the content. m_written keeps the file state that was last snapshotted, so unchanged
 * content is not encrypted again. start must come before refreshAreas does anything, and stop
 * drops the watchers and the pending writes but keeps m_written.
 */
#include "operations/open/CopySnapshots.h"

#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "platform/FolderWatcher.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/AreaFolders.h"
#include "store/working/CopyOrigins.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/SnapshotPaths.h"
#include "store/working/WorkingAreaNames.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace {

// What tells a file's content apart cheaply: size, last-write time and inode. Empty when the
// path is no regular file.
QByteArray StateOf(const QString& path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link gives an empty state, as does a missing
    // file.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return {};
    }
    // Nanoseconds and the inode are included so that two saves within one second, or a rename of a
    // new file over the copy, still give a different state.
    return QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(quint64(st.st_ino));
}

} // namespace

CopySnapshots::CopySnapshots(StoreContext& store, QObject* parent) : QObject(parent), m_store(store)
{
    // Every time in m_pending is measured on this one clock, which is never restarted.
    m_clock.start();
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
}

CopySnapshots::~CopySnapshots() = default;

void CopySnapshots::start()
{
    m_started = true;
    watchAreas();
}

void CopySnapshots::stop()
{
    m_started = false;
    m_tick.stop();
    qDeleteAll(m_watchers);
    m_watchers.clear();
    // m_written is kept, so after a restart a copy whose state is unchanged and whose snapshot
    // file exists is skipped.
    m_pending.clear();
}

void CopySnapshots::refreshAreas()
{
    if (m_started) {
        watchAreas();
    }
}

void CopySnapshots::noteWrite(const QString& copy)
{
    // A later write replaces the earlier time, so the settle wait always counts from the last
    // write.
    m_pending.insert(copy, m_clock.elapsed());
    if (!m_tick.isActive()) {
        m_tick.start();
    }
}

void CopySnapshots::watchAreas()
{
    const RegisteredFolderTable& table = m_store.folders();
    QSet<QString> areas;
    for (int i = 0; i < RegisteredFolderTable::MaxFolders; ++i) {
        const QString& root = table.slot(i).rootPath;
        // Only folders whose key is set are watched, because the snapshot is encrypted under that
        // key.
        if (root.isEmpty() || !m_store.engine().IsKeySlotSet(root)) {
            continue;
        }
        const QString area = m_store.copies().WorkingCopyArea(root, 0);
        if (!area.isEmpty() && QFileInfo(area).isDir()) {
            areas.insert(area);
        }
    }
    for (auto it = m_watchers.begin(); it != m_watchers.end();) {
        if (areas.contains(it.key())) {
            ++it;
            continue;
        }
        // deleteLater puts off the destruction until control returns to the event loop.
        it.value()->deleteLater();
        it = m_watchers.erase(it);
    }
    for (const QString& area : std::as_const(areas)) {
        // operator[] inserts a null pointer for a new area, which is then filled here.
        FolderWatcher*& watcher = m_watchers[area];
        if (!watcher) {
            watcher = new FolderWatcher(this);
            connect(watcher, &FolderWatcher::fileWritten, this,
                    [this](const QString& path) { noteWrite(path); });
        }
        // A watch ends when its area is removed (the last copy erased); the area made again is
        // watched anew.
        if (!watcher->isWatching()) {
            watcher->watch(area, true);
            // Files already in the area count as fresh writes and wait SettleMs like any other
            // write.
            QDirIterator copies(area, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (copies.hasNext()) {
                noteWrite(copies.next());
            }
        }
    }
}

void CopySnapshots::tick()
{
    // A tick that re-enters while snapshotCopy runs does nothing.
    if (m_running) {
        return;
    }
    if (m_pending.isEmpty()) {
        // With nothing waiting, the timer stops until noteWrite starts it again.
        m_tick.stop();
        return;
    }
    BusyState& services = BusyState::instance();
    if (m_pending.isEmpty() || services.IsBusy() || services.ShutdownRequested() ||
        m_store.engine().isEngineBusy()) {
        // While busy, the timer keeps running and the same copy is tried on a later tick.
        return;
    }
    const qint64 now = m_clock.elapsed();
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // For example, a write at 1000 ms is skipped by the tick at 2500 (1500 < 2000) and handled
        // by the tick at 3000.
        if (now - it.value() < SettleMs) {
            continue;
        }
        const QString copy = it.key();
        m_running = true;
        int result = Result::Ok;
        {
            BusyScope busy;
            result = snapshotCopy(copy);
        }
        m_running = false;
        // A failure is tried again after another quiet spell; a write meanwhile starts it anew.
        if (result == Result::Ok && m_pending.value(copy) <= now) {
            m_pending.remove(copy);
        } else if (result != Result::Ok) {
            // The time is reset after the attempt, so the retry waits a full SettleMs again.
            m_pending.insert(copy, m_clock.elapsed());
        }
        return; // one copy a tick: the window stays responsive
    }
}

int CopySnapshots::snapshotCopy(const QString& copy)
{
    RegisteredFolderTable& table = m_store.folders();
    const QString root = table.RootOfStorePath(copy, 0);
    // Copies outside any logged-in, writable registered folder return Ok and so leave the pending
    // list.
    if (root.isEmpty() || MetadataLocation::IsNoLocation(root) || !m_store.engine().IsKeySlotSet(root) ||
        table.IsReadOnlyFolder(root, 0)) {
        return Result::Ok; // a read-only folder's copies are never written back
    }
    const QString store = table.StoreFolderOf(root, 0);
    const QString area = store + QLatin1Char('/') + WorkingArea::WorkingCopies;
    const CopyOrigins origins(store);
    CopyOrigins::Record origin;
    // A copy outside this folder's own area, the area itself, or a copy without an origin record
    // needs no snapshot, and its remembered state is dropped.
    if (!IsStoreFolderIn(m_store.workingFolder(), store) || !PathIsInside(copy, area) ||
        SamePath(copy, area) || !origins.recall(copy, &origin)) {
        m_written.remove(copy);
        return Result::Ok;
    }
    MessageCapture quiet;
    // The relative path keeps its leading slash: "/docs/a.txt" gives slash 5, folder root +
    // "/docs" and name "a.txt"; a top-level "/a.txt" gives slash 0 and the root itself.
    const QString relative = copy.mid(area.size());
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    QString container;
    int kind = 0;
    if (m_store.metadata().ResolveDisplayName(root + relative.left(slash), relative.mid(slash + 1), root,
                                              &container, &kind) != 0 ||
        kind != 1) {
        return Result::Ok; // a copy without a container has nothing to be restored into
    }
    const SnapshotPaths paths(m_store.dataFolder());
    const QString snapshot = paths.snapshotOf(store, root, container);
    if (snapshot.isEmpty()) {
        return Result::Ok;
    }
    const QByteArray state = StateOf(copy);
    // An empty state means the copy is gone or is no regular file; in that case the snapshot is
    // removed as well.
    if (state.isEmpty() || origin.copy.sameContentAs(copy)) {
        // Unedited, or edited back to what was decrypted: nothing to keep.
        paths.remove(store, root, container);
        m_written.remove(copy);
        return Result::Ok;
    }
    // The same state with the snapshot still present means the last encryption is current.
    if (m_written.value(copy) == state && QFileInfo::exists(snapshot)) {
        return Result::Ok;
    }
    // The record first: a snapshot never stands without what its write-back compares with.
    const QString record = SnapshotPaths::recordOf(snapshot);
    ContainerCrypt& crypt = m_store.crypt();
    // The steps run in order: the folder, then the record, then the content. The record is
    // encrypted only for the first snapshot of this copy in this run or when its file is missing,
    // so later saves re-encrypt only the content.
    if (CreatePrivateFolderTree(QFileInfo(snapshot).path()) != 0 ||
        ((!m_written.contains(copy) || !QFileInfo::exists(record)) &&
         crypt.EncryptIntoFolder(origins.recordPathOf(copy), record, root) != 0) ||
        crypt.EncryptIntoFolder(copy, snapshot, root) != 0) {
        return Result::Failed;
    }
    // The state is stored only after both encryptions succeed, so a failure is redone in full.
    m_written.insert(copy, state);
    if (snapshotWritten) {
        snapshotWritten(copy);
    }
    return Result::Ok;
}
