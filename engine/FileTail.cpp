/*
 * Reads up to the last 16 bytes of a file into a 16-byte buffer that stays zero past them.
 */
#include "engine/FileTail.h"

#include "engine/EngineMessages.h"
#include "util/DescriptorIo.h"
#include "util/ErrorText.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <cerrno>
#include <unistd.h>

int ReadFileTail(int fd, qint64 size, QByteArray* tail)
{
    // For a 5-byte file want is 5, so reading starts at offset 0 and bytes 5 to 15 stay zero.
    const qint64 want = size >= 16 ? 16 : size;
    if (::lseek(fd, size - want, SEEK_SET) < 0) {
        ShowEngineError(MsgA(Msg::TailSeekFailed) + ErrnoText(errno));
        return Result::ReadError;
    }
    QByteArray bytes(16, '\0');
    // A short read also fails, as when the file shrank after size was taken.
    if (ReadUpTo(fd, bytes.data(), want) != want) {
        ShowEngineError(MsgA(Msg::TailNotRead));
        return Result::ReadError;
    }
    *tail = bytes;
    return 0;
}
