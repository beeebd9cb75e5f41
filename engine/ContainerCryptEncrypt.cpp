// Writing a container: header placeholder, name block, the compressed and enciphered body in
// chunks of 128000 bytes, then the real header over the placeholder. A slot that writes the
// strong format writes its header and sealed metadata first (nothing in them waits for the
// body) and seals the body chunk by chunk instead. A large file is deflated on several threads
// into the same kind of zlib stream; either way, pieces that would not shrink go into the stream
// as stored blocks (StoredBlocks). The body is enciphered and written on the calling thread, as
// one CBC chain in order (or sealed chunk by chunk). A body deflated on several threads is also
// checked while it is written, by a verifier that reads back each chunk once it is on disk.

#include "engine/BodyVerifier.h"
#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/EngineMessages.h"
#include "engine/FileTail.h"
#include "engine/ParallelDeflate.h"
#include "engine/PosixFile.h"
#include "engine/SealedBody.h"
#include "engine/StoredBlocks.h"
#include "engine/StrongFormat.h"
#include "util/BusyState.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Direction = CryptEngine::Direction;
constexpr int ChunkSize = ContainerCrypt::ChunkSize;
// Below this a file is deflated on the calling thread: starting workers would not pay.
constexpr qint64 ParallelThreshold = 4 * qint64(ParallelDeflate::BlockSize);

} // namespace

// The run of one stream: the three chunk buffers and the counters. As the sink of a parallel
// deflate it gathers the stream into whole chunks.
class EncryptStreamRun : private DeflateSink
{
public:
    EncryptStreamRun(ContainerCrypt& crypt, int source, int target)
        : m_crypt(crypt), m_engine(crypt.engine()), m_source(source), m_target(target),
          m_input(new unsigned char[ChunkSize]), m_output(new unsigned char[ChunkSize + 16]),
          m_enciphered(new unsigned char[ChunkSize + 16])
    {
    }
    ~EncryptStreamRun()
    {
        SecureWipe(m_input.get(), ChunkSize);
        SecureWipe(m_output.get(), ChunkSize + 16);
    }

    int run(const QString& plainName, const QString& slot, qint64* written);

private:
    struct Source
    {
        qint64 plainSize = 0;
        qint64 modified = 0;
        QByteArray tail;
    };
    int runStrong(const StrongKey::Params& params, const QString& hint, const QString& plainName,
                  const Source& source, qint64* written);
    int writeSealed(const unsigned char* sealed, std::size_t length);
    // `length` more bytes of the body are on disk.
    void bodyWritten(qint64 length);
    bool compressesInParallel(qint64 plainSize) const;
    // Hands the check that followed the writer to the verification after the write.
    void recordFollowedBody(bool matched, qint64 plainSize);
    int encipherField(QByteArray* field, const QString& slot, Msg failureMessage);
    int compressBody(qint64 plainSize);
    int compressSerially(qint64 plainSize);
    int chooseLevel(z_stream& z, qint64 length);
    int compressInParallel(qint64 plainSize, int workers);
    int finishBody(qint64 bytesRead, qint64 plainSize);
    int writeChunk(unsigned char* chunk, int length);
    void startVerifier();
    int put(const unsigned char* data, std::size_t length) override;
    int blockDone(qint64 consumed) override;

    ContainerCrypt& m_crypt;
    CryptEngine& m_engine;
    int m_source;
    int m_target;
    std::unique_ptr<unsigned char[]> m_input;
    std::unique_ptr<unsigned char[]> m_output;
    std::unique_ptr<unsigned char[]> m_enciphered;
    qint64 m_bodyBytes = 0;
    int m_fillCount = 0;
    qint64 m_plainSize = 0;
    int m_gathered = 0; // bytes of m_output not yet written (parallel deflate)
    QString m_slot;
    qint64 m_bodyOffset = 0;
    EarlyWriteBack m_writeBack{m_target};
    std::unique_ptr<BodyVerifier> m_verifier; // stopped and joined with the run
    std::unique_ptr<BodySealer> m_sealer;     // the strong format's body
};

int EncryptStreamRun::encipherField(QByteArray* field, const QString& slot, Msg failureMessage)
{
    if (m_engine.BeginChain(Direction::Encipher, slot) != 0 ||
        m_engine.ContinueChain(Direction::Encipher, field->data(), field->size()) != 0) {
        ShowEngineError(MsgA(failureMessage));
        return Result::Failed;
    }
    return 0;
}

int EncryptStreamRun::run(const QString& plainName, const QString& slot, qint64* written)
{
    QString hint;
    if (m_engine.SelectKey(Direction::Encipher, slot, nullptr, &hint) != 0) {
        return Result::Failed;
    }
    struct stat st;
    const qint64 modified =
        ::fstat(m_source, &st) == 0 ? qint64(st.st_mtime) : QDateTime::currentSecsSinceEpoch();

    const off_t end = ::lseek(m_source, 0, SEEK_END);
    if (end < 0) {
        ShowEngineError(MsgA(Msg::EncryptSeekEndFailed) + ErrnoText(errno));
        return Result::ReadError;
    }
    const qint64 plainSize = end;
    QByteArray tail;
    if (const int rc = ReadFileTail(m_source, plainSize, &tail)) {
        return rc;
    }

    m_slot = slot;
    if (const std::optional<StrongKey::Params> strong = m_engine.StrongWriting(slot)) {
        return runStrong(*strong, hint, plainName, {plainSize, modified, tail}, written);
    }

    QByteArray nameBlock = ContainerFormat::BuildNameBlock(plainName);
    if (nameBlock.isEmpty()) {
        ShowEngineError(MsgA(Msg::NameBlockNotEncrypted));
        return Result::Failed;
    }
    ContainerFormat::Header header;
    header.signature = ContainerFormat::SignatureOf(MsgB(FixedText::ContainerSignature));
    header.version = ContainerFormat::FormatVersion;
    header.hint = hint;
    header.plainSize = plainSize;
    header.nameBlockLength = qint16(nameBlock.size());
    header.tailCheck = ContainerFormat::TailCheckPlain(tail);
    header.times = ContainerFormat::TimesPlain(
        ContainerFormat::EncryptionTimeValue(QDateTime::currentDateTime()), modified);
    header.passwordCheck = ContainerFormat::PasswordCheckPlain(MsgB(FixedText::PasswordCheckText));
    if (encipherField(&header.tailCheck, slot, Msg::TailCheckNotEncrypted) ||
        encipherField(&header.times, slot, Msg::TimesNotEncrypted) ||
        encipherField(&header.passwordCheck, slot, Msg::PasswordCheckNotEncrypted) ||
        encipherField(&nameBlock, slot, Msg::NameBlockNotEncrypted)) {
        return Result::Failed;
    }

    const QByteArray placeholder(ContainerFormat::HeaderSize, '\0');
    if (!WriteAll(m_target, placeholder.constData(), placeholder.size()) ||
        !WriteAll(m_target, nameBlock.constData(), nameBlock.size())) {
        return Result::WriteError;
    }
    if (m_engine.BeginChain(Direction::Encipher, slot) != 0) {
        return Result::Failed;
    }
    if (::lseek(m_source, 0, SEEK_SET) < 0) {
        ShowEngineError(MsgA(Msg::EncryptSeekStartFailed) + ErrnoText(errno));
        return Result::ReadError;
    }
    m_bodyOffset = ContainerFormat::HeaderSize + nameBlock.size();
    if (const int rc = compressBody(plainSize)) {
        return rc;
    }

    header.fillCount = quint16(m_fillCount);
    QByteArray image = ContainerFormat::BuildHeaderImage(header);
    if (m_engine.BeginChain(Direction::Encipher, CryptEngine::IntrinsicSlotName) != 0 ||
        m_engine.ContinueChain(Direction::Encipher, image.data(), image.size()) != 0) {
        return Result::WriteError;
    }
    if (::lseek(m_target, 0, SEEK_SET) < 0) {
        ShowEngineError(MsgA(Msg::ContainerSeekStartFailed) + ErrnoText(errno));
        return Result::WriteError;
    }
    if (!WriteAll(m_target, image.constData(), image.size())) {
        ShowEngineError(MsgA(Msg::HeaderNotWritten) + ErrnoText(errno));
        return Result::WriteError;
    }
    *written = ContainerFormat::HeaderSize + nameBlock.size() + m_bodyBytes;
    return 0;
}

int EncryptStreamRun::runStrong(const StrongKey::Params& params, const QString& hint,
                                const QString& plainName, const Source& source, qint64* written)
{
    if (plainName.isEmpty() || plainName.size() > ContainerFormat::MaxFileNameLength) {
        ShowEngineError(MsgA(Msg::NameBlockNotEncrypted));
        return Result::Failed;
    }
    StrongKey::HeldKey held;
    StrongKey::Key& key = held.bytes;
    if (m_engine.StrongKeyFor(m_slot, params, &key) != 0) {
        return Result::Failed;
    }
    m_sealer = std::make_unique<BodySealer>(key, ChunkSize);
    StrongFormat::Header header;
    header.signature = ContainerFormat::SignatureOf(MsgB(FixedText::ContainerSignature));
    header.hint = hint;
    header.plainSize = source.plainSize;
    header.metadataLength = qint16(StrongFormat::MetadataLength(int(plainName.size())));
    header.chunkSize = ChunkSize;
    header.params = params;
    header.keyCheck = StrongFormat::KeyCheckOf(key);
    header.metaNonce = StrongFormat::NewNonce();
    header.streamHeader = m_sealer->streamHeader();
    QByteArray image = StrongFormat::BuildHeaderImage(header);
    QByteArray metadata =
        StrongFormat::MetadataPlain({ContainerFormat::EncryptionTimeValue(QDateTime::currentDateTime()),
                                     source.modified, source.tail, plainName});
    const QByteArray sealedMetadata = StrongFormat::SealMetadata(metadata, image, header.metaNonce, key);
    SecureWipe(metadata);

    if (m_engine.BeginChain(Direction::Encipher, CryptEngine::IntrinsicSlotName) != 0 ||
        m_engine.ContinueChain(Direction::Encipher, image.data(), image.size()) != 0) {
        return Result::WriteError;
    }
    if (!WriteAll(m_target, image.constData(), image.size()) ||
        !WriteAll(m_target, sealedMetadata.constData(), sealedMetadata.size())) {
        ShowEngineError(MsgA(Msg::HeaderNotWritten) + ErrnoText(errno));
        return Result::WriteError;
    }
    if (::lseek(m_source, 0, SEEK_SET) < 0) {
        ShowEngineError(MsgA(Msg::EncryptSeekStartFailed) + ErrnoText(errno));
        return Result::ReadError;
    }
    m_bodyOffset = ContainerFormat::HeaderSize + sealedMetadata.size();
    if (compressesInParallel(source.plainSize)) {
        m_verifier = std::make_unique<BodyVerifier>(m_target, m_bodyOffset, key, ChunkSize,
                                                    header.streamHeader, m_source);
    }
    if (const int rc = compressBody(source.plainSize)) {
        return rc;
    }
    if (const int rc = m_sealer->finish([this](const unsigned char* sealed, std::size_t length) {
            return writeSealed(sealed, length);
        })) {
        return rc;
    }
    if (m_verifier) {
        // Only now is the final chunk written.
        recordFollowedBody(m_verifier->finish(m_bodyBytes, 0, source.plainSize), source.plainSize);
    }
    *written = m_bodyOffset + m_bodyBytes;
    return 0;
}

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
    if (!m_sealer) {
        startVerifier();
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
    if (m_engine.ContinueChain(Direction::Encipher, chunk, m_enciphered.get(), padded) != 0) {
        ShowEngineError(MsgA(Msg::BodyNotEncrypted));
        return Result::Failed;
    }
    if (!WriteAll(m_target, m_enciphered.get(), padded)) {
        return Result::WriteError;
    }
    bodyWritten(padded);
    return 0;
}

int ContainerCrypt::compressionThreads() const
{
    return m_compressionThreads > 0 ? m_compressionThreads : QThread::idealThreadCount();
}

int ContainerCrypt::encryptStream(int source, int target, const QString& plainName, const QString& slot,
                                  qint64* written)
{
    EncryptStreamRun run(*this, source, target);
    return run.run(plainName, slot, written);
}
