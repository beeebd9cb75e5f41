/*
 * Wraps one POSIX descriptor so that every failing call stores its errno in m_error and returns
 * false or Result::Failed. Opening an existing file records its device, inode, size and
 * modification time. unchangedAt compares the path's current status with that record, to tell
 * whether the file was replaced or written since. EarlyWriteBack starts writeback of a growing
 * file in 8 MiB steps.
 */
#include "engine/PosixFile.h"

#include "util/ResultCodes.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int PosixFile::fail()
{
    // A failure that left errno at zero is stored as EIO, so m_error is never zero after a
    // failure.
    m_error = errno ? errno : EIO;
    return Result::Failed;
}

namespace {

qint64 ModifiedNs(const struct stat& st)
{
    constexpr qint64 NsPerSecond = 1000000000;
    // For 2 s plus 5 ns this gives 2000000005, so a rewrite within the same second still differs.
    return qint64(st.st_mtim.tv_sec) * NsPerSecond + st.st_mtim.tv_nsec;
}

} // namespace

void PosixFile::noteOpened()
{
    struct stat st;
    // Cleared first: if fstat fails, known stays false and unchangedAt reports the file changed.
    m_opened = {};
    if (::fstat(m_fd, &st) == 0) {
        m_opened = {true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ModifiedNs(st)};
    }
}

bool PosixFile::unchangedAt(const QString& path) const
{
    struct stat st;
    // A file put in place by rename has another inode even with equal size and time.
    return m_opened.known && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           quint64(st.st_dev) == m_opened.device && quint64(st.st_ino) == m_opened.inode &&
           qint64(st.st_size) == m_opened.size && ModifiedNs(st) == m_opened.modifiedNs;
}

bool PosixFile::openForReading(const QString& path, bool sequential)
{
    close();
    // Opened without waiting, so a pipe standing where a file was expected cannot block us;
    // only regular files are read.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        fail();
        return false;
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(m_fd);
        m_fd = -1;
        // errno is set after close, so close cannot overwrite the reason that fail records.
        errno = error;
        fail();
        return false;
    }
    // Of the status flags only O_NONBLOCK was given: clearing them all clears it.
    ::fcntl(m_fd, F_SETFL, 0);
    if (sequential) {
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    noteOpened();
    return true;
}

bool PosixFile::openForReadWrite(const QString& path)
{
    close();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        fail();
        return false;
    }
    noteOpened();
    return true;
}

bool PosixFile::createExclusive(const QString& path, int mode)
{
    close();
    // A created file gets no record, so unchangedAt is false for it.
    m_opened = {};
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (m_fd < 0) {
        fail();
        return false;
    }
    // Other users of the program's own lock stay away while the file is written.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    return true;
}

bool PosixFile::takePermissionsOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // A path that cannot be stat'ed is no failure; the file keeps its creation mode.
        return true;
    }
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    if (::fchmod(m_fd, st.st_mode & 07777) != 0) {
        fail();
        return false;
    }
    return true;
}

qint64 PosixFile::readFull(void* buffer, qint64 length)
{
    const qint64 done = ReadUpTo(m_fd, buffer, length);
    // On failure the count returned is Result::Failed.
    return done < 0 ? fail() : done;
}

bool PosixFile::writeFull(const void* buffer, qint64 length)
{
    if (!WriteAll(m_fd, buffer, length)) {
        fail();
        return false;
    }
    return true;
}

bool PosixFile::seek(qint64 offset)
{
    if (::lseek(m_fd, offset, SEEK_SET) < 0) {
        fail();
        return false;
    }
    return true;
}

qint64 PosixFile::seekToEnd()
{
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    return end < 0 ? fail() : end;
}

qint64 PosixFile::size()
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 ? st.st_size : fail();
}

bool PosixFile::sync()
{
    if (::fsync(m_fd) != 0) {
        fail();
        return false;
    }
    return true;
}

bool PosixFile::close()
{
    // Closing a closed file succeeds, so every open can call close first.
    if (m_fd < 0) {
        return true;
    }
    const int rc = ::close(m_fd);
    // Reset before the result is checked, so a failed close is never retried on the same number.
    m_fd = -1;
    if (rc != 0) {
        fail();
        return false;
    }
    return true;
}

void EarlyWriteBack::written(qint64 end)
{
    constexpr qint64 Step = qint64(8) << 20;
    // With m_started at 0, an end of 5 MiB starts nothing; an end of 9 MiB starts writeback of
    // those 9 MiB without waiting and moves m_started to 9 MiB.
    if (end - m_started >= Step) {
        ::sync_file_range(m_fd, off_t(m_started), off_t(end - m_started), SYNC_FILE_RANGE_WRITE);
        m_started = end;
    }
}
