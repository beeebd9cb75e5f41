/*
 * Wraps read, pread and write in loops that go on until the whole length is done, retrying
 * whenever a signal interrupts a call. Reads stop early at end of file and return the count that
 * arrived. A write that makes no progress counts as running out of space. ReadUpTo and ReadUpToAt
 * share one loop, which picks read or pread by the sign of the offset.
 */
#include "util/DescriptorIo.h"

#include "util/ResultCodes.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Reads until `length` bytes or the end, each read from `offset` on (pread) or, with offset -1,
// from the file's position.
qint64 readUntil(int fd, void* buffer, qint64 length, qint64 offset)
{
    auto* out = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < length) {
        const auto want = static_cast<size_t>(length - done);
        // With pread the offset moves on by what is already done, so after 300 of 1000 bytes the
        // next call reads 700 bytes from offset + 300.
        const ssize_t n =
            offset < 0 ? ::read(fd, out + done, want) : ::pread(fd, out + done, want, off_t(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Result::Failed;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

} // namespace

qint64 ReadUpTo(int fd, void* buffer, qint64 length)
{
    return readUntil(fd, buffer, length, -1);
}

qint64 ReadUpToAt(int fd, void* buffer, qint64 length, qint64 offset)
{
    return readUntil(fd, buffer, length, offset);
}

bool WriteAll(int fd, const void* buffer, qint64 length)
{
    const auto* in = static_cast<const char*>(buffer);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, in + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A zero-byte write has no errno of its own, so ENOSPC is set to give callers a
                // cause rather than a stale value.
                errno = ENOSPC;
            }
            return false;
        }
        done += n;
    }
    return true;
}
