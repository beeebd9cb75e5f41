/*
 * Stamps files by their status and keeps the record lines of up to four metadata files in a list
 * ordered by last use. find answers lines only when file, key slot and stamp all match and the
 * slot is still set; any mismatch drops that entry. forget and forgetSlot wipe the lines they
 * drop.
 */
#include "store/metadata/MetadataCache.h"

#include "engine/CryptEngine.h"
#include "util/SecureWipe.h"

#include <QFile>

#include <sys/stat.h>

namespace {

constexpr qint64 NsPerSecond = 1000000000;

qint64 NsOf(const timespec& time)
{
    // For example 2 seconds and 5 nanoseconds give 2000000005.
    return qint64(time.tv_sec) * NsPerSecond + qint64(time.tv_nsec);
}

} // namespace

bool StampOfFile(const QString& path, FileStamp* stamp)
{
    struct stat st;
    // lstat does not follow links, so a link or anything but a regular file gets the default stamp
    // with size -1, which keep and find refuse.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *stamp = FileStamp();
        return false;
    }
    *stamp = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), NsOf(st.st_mtim), NsOf(st.st_ctim)};
    return true;
}

bool MetadataCache::find(const QString& file, const QString& slot, const FileStamp& stamp, QStringList* lines)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->file != file) {
            continue;
        }
        // A stale entry is erased rather than left, so a file never holds two entries.
        if (it->slot != slot || it->stamp != stamp || stamp.size < 0 || !m_engine.IsKeySlotSet(slot)) {
            m_kept.erase(it);
            return false;
        }
        // Moving the entry to the front without copying it keeps the most recently used first.
        m_kept.splice(m_kept.begin(), m_kept, it);
        *lines = m_kept.front().lines;
        return true;
    }
    return false;
}

void MetadataCache::keep(const QString& file, const QString& slot, const FileStamp& stamp,
                         const QStringList& lines)
{
    // Forgetting first keeps at most one entry per file, even when the stamp turns out invalid.
    forget(file);
    if (stamp.size < 0) {
        return;
    }
    m_kept.push_front({file, slot, stamp, lines});
    // Entries beyond four leave from the back, the least recently used.
    while (m_kept.size() > KeptFiles) {
        m_kept.pop_back();
    }
}

namespace {

// The names in the lines are the folder's plain names.
bool wipedWhen(bool leaves, QStringList& lines)
{
    // Answers the test itself, so remove_if drops exactly the entries whose lines were just wiped.
    if (leaves) {
        for (QString& line : lines) {
            SecureWipe(line);
        }
    }
    return leaves;
}

} // namespace

void MetadataCache::forget(const QString& file)
{
    m_kept.remove_if([&file](Kept& kept) { return wipedWhen(kept.file == file, kept.lines); });
}

void MetadataCache::forgetSlot(const QString& slot)
{
    m_kept.remove_if([&slot](Kept& kept) { return wipedWhen(kept.slot == slot, kept.lines); });
}
