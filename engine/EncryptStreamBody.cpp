// The body of a container as EncryptStreamRun writes it: deflated on the calling thread or on
// several (ParallelDeflate), with the pieces that would not shrink stored (StoredBlocks); gathered
// into chunks of 128000 bytes that are enciphered as one CBC chain, or sealed chunk by chunk for
// the strong format, and written with the checks that follow the writer.

#include "engine/EncryptStreamRun.h"
#include "engine/EngineMessages.h"
#include "engine/StoredBlocks.h"
#include "util/BusyState.h"
#include "util/DescriptorIo.h"
#include "util/EventPump.h"
#include "util/LanguageText.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace {

using Direction = CryptEngine::Direction;
constexpr int ChunkSize = ContainerCrypt::ChunkSize;
// Below this a file is deflated on the calling thread: starting workers would not pay.
constexpr qint64 ParallelThreshold = 4 * qint64(ParallelDeflate::BlockSize);

} // namespace

int EncryptStreamRun::writeSealed(const unsigned char* sealed, std::size_t length)
{
    if (!WriteAll(m_target, sealed, qint64(length))) {
        return Result::WriteError;
    }
    bodyWritten(qint64(length));
    return 0;
}

void EncryptStreamRun::bodyWritten(qint64 length)
{
    m_bodyBytes += length;
    m_writeBack.written(m_bodyOffset + m_bodyBytes);
    if (m_verifier) {
        m_verifier->written(m_bodyBytes);
    }
}

int EncryptStreamRun::compressBody(qint64 plainSize)
{
    if (compressesInParallel(plainSize)) {
        return compressInParallel(plainSize, m_crypt.compressionThreads());
    }
    return compressSerially(plainSize);
}

bool EncryptStreamRun::compressesInParallel(qint64 plainSize) const
{
    return m_crypt.compressionThreads() > 1 && plainSize >= ParallelThreshold;
}

void EncryptStreamRun::recordFollowedBody(bool matched, qint64 plainSize)
{
    m_crypt.m_followedBody =
        matched ? ContainerCrypt::FollowedBody::Matched : ContainerCrypt::FollowedBody::Differed;
    m_crypt.m_followedPlainSize = plainSize;
    m_crypt.m_followedFillCount = m_fillCount;
}

int EncryptStreamRun::compressInParallel(qint64 plainSize, int workers)
{
    m_plainSize = plainSize;
    m_gathered = 0;
    // However the run ends, the writer's thread has stopped before the caller may close the file.
    struct WriterEnd
    {
        std::unique_ptr<ChunkWriter>& writer;
        ~WriterEnd() { writer.reset(); }
    } writerEnd{m_writer};
    if (!m_sealer) {
        startVerifier();
        m_writer =
            std::make_unique<ChunkWriter>(m_target, ChunkSize + 16, [this](qint64 n) { bodyWritten(n); });
    }
    ParallelDeflate deflate(workers);
    qint64 bytesRead = 0;
    if (const int rc = deflate.run(m_source, *this, &bytesRead)) {
        return rc;
    }
    if (m_gathered > 0) {
        if (const int w = writeChunk(m_output.get(), m_gathered)) {
            return w;
        }
    }
    if (m_writer) {
        if (const int w = m_writer->finish()) {
            return w;
        }
    }
    if (const int rc = finishBody(bytesRead, plainSize)) {
        return rc;
    }
    // The strong body's check ends after its final chunk, which runStrong writes.
    if (m_verifier && !m_sealer) {
        recordFollowedBody(m_verifier->finish(m_bodyBytes, m_fillCount, plainSize), plainSize);
    }
    return Result::Ok;
}

void EncryptStreamRun::startVerifier()
{
    const KeySlot& key = m_engine.slot(m_engine.findSlot(m_slot)); // selected already, so present
    m_verifier = std::make_unique<BodyVerifier>(m_target, m_bodyOffset, key.key, key.iv, m_source);
}

int EncryptStreamRun::put(const unsigned char* data, std::size_t length)
{
    while (length > 0) {
        const int take = int(std::min<std::size_t>(length, size_t(ChunkSize - m_gathered)));
        std::memcpy(m_output.get() + m_gathered, data, size_t(take));
        m_gathered += take;
        data += take;
        length -= size_t(take);
        if (m_gathered == ChunkSize) {
            m_gathered = 0;
            if (const int w = writeChunk(m_output.get(), ChunkSize)) {
                return w;
            }
        }
    }
    return Result::Ok;
}

int EncryptStreamRun::blockDone(qint64 consumed)
{
    PumpMessages();
    m_crypt.reportProgress(consumed, m_plainSize);
    return BusyState::instance().CancelRequested() ? Result::Cancelled : Result::Ok;
}

int EncryptStreamRun::compressSerially(qint64 plainSize)
{
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        ShowEngineError(MsgA(Msg::DeflateNotStarted) + ZlibText(z.msg));
        return Result::Failed;
    }
    auto fail = [&z](int rc) {
        deflateEnd(&z);
        return rc;
    };
    BusyState& services = BusyState::instance();
    qint64 bytesRead = 0;
    int flush = Z_NO_FLUSH;
    z.next_out = m_output.get();
    z.avail_out = ChunkSize;
    for (;;) {
        if (z.avail_in == 0 && flush != Z_FINISH) {
            PumpMessages();
            m_crypt.reportProgress(bytesRead, plainSize);
            const qint64 n = ReadUpTo(m_source, m_input.get(), ChunkSize);
            if (n < 0) {
                return fail(Result::ReadError);
            }
            bytesRead += n;
            if (const int rc = chooseLevel(z, n)) {
                return fail(rc);
            }
            z.next_in = m_input.get();
            z.avail_in = uInt(n);
            if (n < ChunkSize) {
                flush = Z_FINISH;
            }
        }
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_END) {
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            ShowEngineError(MsgA(Msg::DeflateFailed) + ZlibText(z.msg));
            return fail(Result::Failed);
        }
        if (services.CancelRequested()) {
            return fail(Result::Cancelled);
        }
        if (z.avail_out == 0) {
            if (const int w = writeChunk(m_output.get(), ChunkSize)) {
                return fail(w);
            }
            z.next_out = m_output.get();
            z.avail_out = ChunkSize;
        }
    }
    const int remaining = ChunkSize - int(z.avail_out);
    if (remaining > 0) {
        if (const int w = writeChunk(m_output.get(), remaining)) {
            return fail(w);
        }
    }
    if (deflateEnd(&z) != Z_OK) {
        ShowEngineError(MsgA(Msg::DeflateNotFinished) + ZlibText(z.msg));
        return Result::Failed;
    }
    return finishBody(bytesRead, plainSize);
}

// Deflates the `length` bytes just read at the default level, or stores them when they do not
// look worth it. A change of level ends the deflate block before it (the output may have to be
// written out first to make room), so the stream stays one stream.
int EncryptStreamRun::chooseLevel(z_stream& z, qint64 length)
{
    const int level = StoredBlocks::WorthDeflating(m_input.get(), size_t(length)) ? Z_DEFAULT_COMPRESSION
                                                                                  : Z_NO_COMPRESSION;
    for (;;) {
        const int rc = deflateParams(&z, level, Z_DEFAULT_STRATEGY);
        if (rc == Z_OK) {
            return 0;
        }
        if (rc != Z_BUF_ERROR || z.avail_out > 0) {
            ShowEngineError(MsgA(Msg::DeflateFailed) + ZlibText(z.msg));
            return Result::Failed;
        }
        if (const int w = writeChunk(m_output.get(), ChunkSize)) {
            return w;
        }
        z.next_out = m_output.get();
        z.avail_out = ChunkSize;
    }
}

// The whole file must have been read: a file that grew or shrank meanwhile is refused.
int EncryptStreamRun::finishBody(qint64 bytesRead, qint64 plainSize)
{
    m_crypt.reportProgress(bytesRead, plainSize);
    if (bytesRead != plainSize) {
        ShowEngineError(MsgA(Msg::SourceChangedWhileEncrypting) +
                        Tr(" (%1, %2)", "（%1,%2）").arg(plainSize).arg(bytesRead));
        return Result::Failed;
    }
    return 0;
}

int EncryptStreamRun::writeChunk(unsigned char* chunk, int length)
{
    if (m_sealer) {
        return m_sealer->add(
            chunk, std::size_t(length),
            [this](const unsigned char* sealed, std::size_t size) { return writeSealed(sealed, size); });
    }
    const int padded = (length + 15) / 16 * 16;
    m_fillCount = padded - length;
    std::memset(chunk + length, ContainerFormat::FillByte, size_t(m_fillCount));
    unsigned char* const enciphered = m_writer ? m_writer->buffer() : m_enciphered.get();
    if (m_engine.ContinueChain(Direction::Encipher, chunk, enciphered, padded) != 0) {
        ShowEngineError(MsgA(Msg::BodyNotEncrypted));
        return Result::Failed;
    }
    if (m_writer) {
        return m_writer->submit(padded);
    }
    if (!WriteAll(m_target, m_enciphered.get(), padded)) {
        return Result::WriteError;
    }
    bodyWritten(padded);
    return 0;
}
