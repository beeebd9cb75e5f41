/*
 * Takes and releases a process's exclusive write lock on a folder, keyed by the directory's device
 * and inode in a function-local map that every FolderWriteLock object shares. Take opens the
 * directory, reads its identity with fstat and, if the process already holds that folder, only
 * adds a user to the entry. Otherwise it tries a non-blocking flock on the directory; a refusal
 * moves the lock to a file in the runtime or temp folder, and a busy lock is polled for. The map
 * entry owns the locked descriptor, and the destructor closes it when the last user goes, which
 * frees the lock.
 */
#include "cli/FolderWriteLock.h"

#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "util/ErrorText.h"
#include "util/MessageService.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using FolderKey = std::pair<dev_t, ino_t>;

// The descriptor that holds the flock, and how many FolderWriteLock objects of this process share
// it; the entry is erased when users falls back to zero.
struct HeldLock
{
    int fd = -1;
    int users = 0;
};

// The folders this process holds, by identity: flock refuses a second open file of a folder
// whose lock the process holds already, so a second lock shares the first.
std::map<FolderKey, HeldLock>& heldLocks()
{
    static std::map<FolderKey, HeldLock> locks;
    return locks;
}

enum class Attempt
{
    Taken,
    Busy,    // another open file holds the lock
    Refused, // the file system does not lock this file (errno tells why)
};

// A signal that interrupts flock is retried. On Refused, errno is left as flock set it, so Take
// can still read it.
Attempt tryLock(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return Attempt::Taken;
        }
        if (errno != EINTR) {
            return errno == EWOULDBLOCK ? Attempt::Busy : Attempt::Refused;
        }
    }
}

// The lock file that stands in for a folder whose file system refuses flock on a directory.
int openStandIn(const FolderKey& key)
{
    // When no runtime folder is known, the temp folder is used instead. The name uses the identity
    // in unpadded lowercase hex: device 2051 and inode 6699 give "kbx-folder-803-1a2b.lock".
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    const QString path = folder + QStringLiteral("/kbx-folder-%1-%2.lock")
                                      .arg(quint64(key.first), 0, 16)
                                      .arg(quint64(key.second), 0, 16);
    // O_NOFOLLOW makes the open fail when a symbolic link sits at that path. O_CREAT makes the
    // file with PrivateFileMode the first time.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                  PrivateFileMode);
}

// Polls the lock held elsewhere until it is free or the wait is over; Busy when it stayed held.
Attempt waitFor(int fd, const QString& folder)
{
    // One note before the whole wait, not one per poll.
    ShowMessage(
        Tr("waiting for another kbx that writes into %1", "%1 に書き込んでいる別の kbx を待っています")
            .arg(folder),
        MessageStyle::information());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(FolderWriteLock::MaxWaitSeconds);
    Attempt attempt = Attempt::Busy;
    // The sleep comes first because the caller's own try has just failed. With 60 seconds and 100
    // ms steps this is about 600 tries. The loop also stops on Taken, or on Refused if flock
    // starts failing for another reason.
    while (attempt == Attempt::Busy && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        attempt = tryLock(fd);
    }
    return attempt;
}

void reportUnlockable(const QString& folder, int error)
{
    ReportError(Tr("%1: the folder cannot be locked for writing: %2",
                   "%1: 書き込みのためにフォルダーをロックできません: %2")
                    .arg(folder, SystemErrorText(error)));
}

} // namespace

FolderWriteLock::~FolderWriteLock()
{
    if (!m_held) {
        return;
    }
    std::map<FolderKey, HeldLock>& locks = heldLocks();
    const auto found = locks.find({m_device, m_inode});
    // An object whose Take failed, or that never took a lock, has m_held false and returned above.
    if (found != locks.end() && --found->second.users == 0) {
        ::close(found->second.fd); // releases the lock
        locks.erase(found);
    }
}

int FolderWriteLock::Take(const QString& folder)
{
    // O_DIRECTORY makes a path that is not a directory fail here.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        reportUnlockable(folder, error);
        return Result::Failed;
    }
    const FolderKey key{st.st_dev, st.st_ino};
    std::map<FolderKey, HeldLock>& locks = heldLocks();
    // A second flock through a new descriptor would find our own lock Busy, so the new descriptor
    // is closed and the held one is shared.
    if (const auto found = locks.find(key); found != locks.end()) {
        ::close(fd);
        ++found->second.users;
    } else {
        int lockFd = fd;
        Attempt attempt = tryLock(lockFd);
        if (attempt == Attempt::Refused) {
            ::close(fd);
            lockFd = openStandIn(key);
            attempt = lockFd < 0 ? Attempt::Refused : tryLock(lockFd);
        }
        if (attempt == Attempt::Busy) {
            attempt = waitFor(lockFd, folder);
        }
        if (attempt != Attempt::Taken) {
            // errno comes from the last failed flock or open; it is used only in the Refused case.
            const int error = errno;
            if (lockFd >= 0) {
                ::close(lockFd);
            }
            if (attempt == Attempt::Busy) {
                ReportError(
                    Tr("%1: another kbx has been writing into the folder for %2 seconds; nothing was "
                       "written into it. Try again once the other command has ended",
                       "%1: 別の kbx が %2 秒間このフォルダーに書き込み続けています。このフォルダーには"
                       "何も書き込んでいません。そのコマンドが終わってからやり直してください")
                        .arg(folder)
                        .arg(MaxWaitSeconds));
            } else {
                reportUnlockable(folder, error);
            }
            return Result::Failed;
        }
        // The map now owns lockFd with one user; only the destructor closes it.
        locks.emplace(key, HeldLock{lockFd, 1});
    }
    // The identity is kept so that the destructor finds this entry in the map.
    m_held = true;
    m_device = key.first;
    m_inode = key.second;
    return 0;
}
