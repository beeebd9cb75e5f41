#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class FolderWatcher;
class StoreContext;

// Keeps an encrypted snapshot of every edited working copy, so that an edit survives the
// working folder's loss (a memory-backed folder is empty after a power cut, a crash of the
// session or a restart). The "Ac" areas of the logged-in folders are watched; once a copy has
// settled (SettleMs after the last write, close after writing or rename onto it: editors often
// save a new file and rename it over the old one) its content is encrypted under the folder's
// key into its snapshot (SnapshotPaths), with the copy's origin record encrypted beside it.
//
// Only a copy that has an origin record and a container needs a snapshot, and only while its
// content differs from what was decrypted: a copy edited back to that loses its snapshot. The
// work runs on the window thread, one copy per tick, in the busy state, and never while another
// operation runs or the engine is busy (it is tried again later). Its messages are not shown: a
// snapshot that cannot be written is tried again after the next quiet spell. The tick runs only
// while a copy waits: a window at rest wakes up for nothing.
class CopySnapshots : public QObject
{
public:
    static constexpr int SettleMs = 2000;
    static constexpr int TickMs = 500;

    explicit CopySnapshots(StoreContext& store, QObject* parent = nullptr);
    ~CopySnapshots() override;

    // Starts watching the areas there are now.
    void start();
    void stop();
    // Takes up the areas of folders logged in since, and areas made again (an area goes with its
    // last copy); the window calls it after each command and login. The copies already in an area
    // newly watched are looked at once, for a save made before the watch began.
    void refreshAreas();

    // Writes the snapshot of one copy now when it needs one (see the class comment) and drops
    // it when the copy is what was decrypted. 0, or -1 when a snapshot could not be written.
    int snapshotCopy(const QString& copy);

    // Told of every copy whose snapshot was written.
    std::function<void(const QString& copy)> snapshotWritten;

private:
    void watchAreas();
    void tick();
    // Notes a write to the copy and makes sure the tick runs.
    void noteWrite(const QString& copy);

    StoreContext& m_store;
    QHash<QString, FolderWatcher*> m_watchers; // "Ac" area -> its watcher
    QHash<QString, qint64> m_pending;          // copy -> time of its last write (m_clock)
    QHash<QString, QByteArray> m_written;      // copy -> its state when its snapshot was written
    QElapsedTimer m_clock;
    QTimer m_tick;
    bool m_running = false;
    bool m_started = false;
};
