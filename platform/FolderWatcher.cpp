/*
 * Keeps one non-blocking inotify descriptor; a socket notifier calls readEvents when it has data.
 * watch() drops every watch and adds the new folder, and addWatch descends through its subfolders.
 * m_watches maps each kernel watch descriptor to its folder, and readEvents both reads and updates
 * it. Each batch of events for a known watch restarts a single-shot timer, so changed fires once
 * after 20 ms without events, while fileWritten fires at once for each write.
 */
#include "platform/FolderWatcher.h"

#include <QDirIterator>
#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The timer restarts on each batch: batches at 0, 10 and 25 ms give one changed at 45 ms.
constexpr int QuietMs = 20;
constexpr uint32_t FileWrites = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO;
// IN_ONLYDIR makes a watch on anything but a folder fail; the SELF events report the folder itself
// removed or moved.
constexpr uint32_t Events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                            IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderWatcher::FolderWatcher(QObject* parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &FolderWatcher::changed);
    // When this fails, m_fd stays negative, no notifier exists and watch() returns false.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
    }
}

FolderWatcher::~FolderWatcher()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void FolderWatcher::removeWatches()
{
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
        ::inotify_rm_watch(m_fd, it.key());
    }
    m_watches.clear();
}

void FolderWatcher::addWatch(const QString& folder)
{
    // A folder that cannot be watched is skipped silently, together with its subfolders.
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), Events);
    if (wd < 0) {
        return;
    }
    m_watches.insert(wd, folder);
    if (m_withSubfolders) {
        // This lists direct children only, and the recursion descends from there; symlinked
        // folders are left out.
        QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        while (it.hasNext()) {
            addWatch(it.next());
        }
    }
}

bool FolderWatcher::watch(const QString& folder, bool withSubfolders)
{
    m_folder = folder;
    m_withSubfolders = withSubfolders;
    // A pending changed for the previous folder is dropped.
    m_quiet.stop();
    if (m_fd < 0) {
        return false;
    }
    removeWatches();
    if (folder.isEmpty()) {
        return true;
    }
    addWatch(folder);
    return !m_watches.isEmpty();
}

void FolderWatcher::readEvents()
{
    alignas(inotify_event) char buffer[8192];
    bool relevant = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            // Events of a watch replaced meanwhile are old news.
            const auto it = m_watches.constFind(event->wd);
            if (it == m_watches.cend()) {
                continue;
            }
            relevant = true;
            // The kernel has ended this watch, for example because the folder was removed;
            // forgetting it lets isWatching turn false.
            if (event->mask & IN_IGNORED) {
                m_watches.remove(event->wd);
            } else if (m_withSubfolders && (event->mask & IN_ISDIR) &&
                       (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0) {
                addWatch(it.value() + QLatin1Char('/') + QFile::decodeName(event->name));
            } else if (!(event->mask & IN_ISDIR) && (event->mask & FileWrites) && event->len > 0) {
                emit fileWritten(it.value() + QLatin1Char('/') + QFile::decodeName(event->name));
            }
        }
    }
    if (relevant) {
        m_quiet.start();
    }
}
