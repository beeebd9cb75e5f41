// The tool format: the whole file, zero-filled to whole blocks, enciphered as one chain. No
// header, no name, no compression.

#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/EngineLock.h"
#include "engine/EngineMessages.h"
#include "engine/PosixFile.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/FileReplace.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFile>

#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

using Direction = CryptEngine::Direction;

// Runs the whole of `in` through one chain into `partial`; 0, -1, -7 or -8.
int runChain(CryptEngine& engine, Direction direction, PosixFile& in, PosixFile& out, const QString& slot)
{
    // The lock's busy message depends on the direction. If the lock cannot be taken or the chain
    // cannot begin, the run stops with Result::Failed before any buffer is allocated.
    EngineLock lock(engine, direction == Direction::Encipher ? Msg::EncipherBusy : Msg::DecipherBusy);
    if (!lock.acquired() || engine.BeginChain(direction, slot) != 0) {
        return Result::Failed;
    }
    const int chunk = ContainerCrypt::ChunkSize;
    // Each buffer is 16 bytes larger than a chunk. A read of n ≤ chunk pads to at most n + 15
    // bytes, so zero-filling the last short read never runs past the buffer.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[chunk + 16]);
    std::unique_ptr<unsigned char[]> result(new unsigned char[chunk + 16]);
    int rc = 0;
    for (;;) {
        // Messages are pumped before every chunk, so other events are handled while a long file
        // runs.
        PumpMessages();
        const qint64 n = in.readFull(buffer.get(), chunk);
        if (n < 0) {
            rc = Result::ReadError;
            break;
        }
        if (n == 0) {
            break;
        }
        // This rounds the read up to whole 16-byte blocks. For example, n = 37 gives (52 / 16) *
        // 16 = 48, and n = 48 stays 48.
        const qint64 padded = (n + 15) / 16 * 16;
        // Enciphered data is always whole blocks, so a deciphering read that is not a multiple of
        // 16 is refused rather than padded.
        if (padded != n && direction == Direction::Decipher) {
            ShowEngineError(MsgA(Msg::DecipherLengthWrong));
            rc = -1;
            break;
        }
        // When enciphering, the zero fill becomes part of the output. Nothing records the original
        // length, so deciphering gives back up to 15 trailing zero bytes.
        std::memset(buffer.get() + n, 0, size_t(padded - n));
        if (engine.ContinueChain(direction, buffer.get(), result.get(), padded) != 0) {
            rc = -1;
            break;
        }
        if (!out.writeFull(result.get(), padded)) {
            rc = Result::WriteError;
            break;
        }
        // A read shorter than a chunk is taken as the end of input, which saves one more read that
        // would return 0.
        if (n < chunk) {
            break;
        }
    }
    // Both buffers are wiped on every path after the chain began, errors included.
    SecureWipe(buffer.get(), size_t(chunk + 16));
    SecureWipe(result.get(), size_t(chunk + 16));
    return rc;
}

// The source is opened first and output goes to a partial file beside the target. The partial is
// renamed onto the target only when the chain and the sync both succeed, and it is unlinked on any
// failure, so the target never holds a half-written result.
int transformRaw(CryptEngine& engine, Direction direction, const QString& source, const QString& target,
                 const QString& slot, bool replace)
{
    PosixFile in;
    if (!in.openForReading(source)) {
        ShowEngineError(MsgA(Msg::SourceNotOpened) + ErrnoDetail(in.error(), source));
        return Result::Failed;
    }
    QString partial;
    PosixFile out;
    if (!ContainerCrypt::CreatePartialOutput(target, &partial, &out)) {
        return Result::Failed;
    }
    int rc = runChain(engine, direction, in, out, slot);
    // The sync runs only after a clean chain, so the data is on disk before the rename makes it
    // visible.
    if (rc == 0 && !out.sync()) {
        rc = Result::WriteError;
    }
    if (rc == Result::ReadError) {
        ShowEngineError(MsgA(Msg::ReadError) + ErrnoDetail(in.error(), source));
    } else if (rc == Result::WriteError) {
        ShowEngineError(MsgA(Msg::WriteError) + ErrnoDetail(out.error(), target));
    }
    out.close();
    if (rc == 0) {
        // RenameInto returns an error number, which is zero on success. The replace flag decides
        // whether an existing target may be overwritten.
        if (const int error = RenameInto(partial, target, replace)) {
            ShowEngineError(MsgA(Msg::WriteError) + ErrnoDetail(error, target));
            rc = Result::WriteError;
        }
    }
    if (rc != 0) {
        ::unlink(QFile::encodeName(partial).constData());
    }
    return rc;
}

} // namespace

int ContainerCrypt::RawEncryptFile(const QString& plain, const QString& slot, QString* written)
{
    // The enciphered file's name is the plain path with ToolExtension appended.
    const QString target = plain + ContainerFormat::ToolExtension;
    const int rc =
        transformRaw(m_engine, CryptEngine::Direction::Encipher, plain, target, slot, m_replaceTargets);
    // The written path is reported only on success and only when the caller asked for it.
    if (rc == 0 && written) {
        *written = target;
    }
    return rc;
}

int ContainerCrypt::RawDecryptFile(const QString& enciphered, const QString& target, const QString& slot)
{
    return transformRaw(m_engine, CryptEngine::Direction::Decipher, enciphered, target, slot,
                        m_replaceTargets);
}
