/*
 * Lists a folder with readdir, skipping "." and "..", then fills each entry's status with fstatat
 * relative to the open directory's descriptor. For a large folder the entries are split by stride
 * between the calling thread and helper threads. Each thread writes only its own indices, so no
 * lock is needed, and every helper is joined before the directory is closed.
 */
#include "cli/StatusListing.h"

#include "util/ResultCodes.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The threads that read the status of a large folder's entries: most of a listing's time is
// spent in the kernel, one call per entry.
constexpr int StatusThreads = 2;
// Below this many entries one thread does it all.
constexpr size_t EntriesPerThread = 2048;

qint64 nanoseconds(const timespec& time)
{
    // For example tv_sec 2 and tv_nsec 5 give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

void readStatus(int folder, std::vector<ListedStatus>* entries, size_t first, size_t step)
{
    // With step 2, the thread with first 0 takes the even indices and the one with first 1 takes
    // the odd ones.
    for (size_t i = first; i < entries->size(); i += step) {
        ListedStatus& entry = (*entries)[i];
        struct stat st;
        // Flags 0 follow links. On failure the fields other than read keep their defaults.
        entry.read = ::fstatat(folder, entry.name.constData(), &st, 0) == 0;
        if (entry.read) {
            entry.mode = st.st_mode;
            entry.modifiedSeconds = st.st_mtim.tv_sec;
            entry.modifiedNs = nanoseconds(st.st_mtim);
            entry.changedNs = nanoseconds(st.st_ctim);
            entry.size = st.st_size;
            entry.inode = st.st_ino;
        }
    }
}

} // namespace

int ListWithStatus(const QString& folder, std::vector<ListedStatus>* entries)
{
    entries->clear();
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        // On failure entries is left empty, having been cleared above.
        return Result::Failed;
    }
    while (const dirent* item = ::readdir(dir)) {
        const char* raw = item->d_name;
        // Only the exact names "." and ".." are skipped; ".x" and "..x" are kept.
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) {
            continue;
        }
        ListedStatus entry;
        entry.name = QByteArray(raw);
        entries->push_back(std::move(entry));
    }
    const int fd = ::dirfd(dir);
    // The threshold is 2048 × 2 = 4096: a folder of 4095 entries uses one thread, and one of 4096
    // uses two.
    const size_t threads = entries->size() >= EntriesPerThread * StatusThreads ? StatusThreads : 1;
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        helpers.emplace_back(readStatus, fd, entries, t, threads);
    }
    readStatus(fd, entries, 0, threads);
    for (std::thread& helper : helpers) {
        // The helpers read through fd, so they must finish before closedir releases it.
        helper.join();
    }
    ::closedir(dir);
    return 0;
}
