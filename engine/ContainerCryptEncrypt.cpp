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
#include "engine/EncryptStreamRun.h"
#include "engine/EngineMessages.h"
#include "engine/FileTail.h"
#include "engine/ParallelDeflate.h"
#include "engine/PosixFile.h"
#include "engine/SealedBody.h"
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

} // namespace

// Each field is enciphered in place in a chain of its own under the slot, so it can be deciphered
// alone, as the inspection code does.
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
    // Also fetches the hint for the slot, which goes into the header of either format.
    if (m_engine.SelectKey(Direction::Encipher, slot, nullptr, &hint) != 0) {
        return Result::Failed;
    }
    struct stat st;
    // If the file status cannot be read, the current time is recorded as the modification time
    // instead of failing.
    const qint64 modified =
        ::fstat(m_source, &st) == 0 ? qint64(st.st_mtime) : QDateTime::currentSecsSinceEpoch();

    const off_t end = ::lseek(m_source, 0, SEEK_END);
    if (end < 0) {
        ShowEngineError(MsgA(Msg::EncryptSeekEndFailed) + ErrnoText(errno));
        return Result::ReadError;
    }
    // The size at this moment is the one recorded. The reader refuses any other output size.
    const qint64 plainSize = end;
    QByteArray tail;
    // The tail is read now, before the body, because both formats place it in front of the body:
    // in the header's tail check or in the metadata.
    if (const int rc = ReadFileTail(m_source, plainSize, &tail)) {
        return rc;
    }

    // Stored before the format is chosen, because runStrong() derives its key from m_slot.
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
    // The fields are enciphered in this order, and the first failure stops the rest since its
    // message has already been shown.
    if (encipherField(&header.tailCheck, slot, Msg::TailCheckNotEncrypted) ||
        encipherField(&header.times, slot, Msg::TimesNotEncrypted) ||
        encipherField(&header.passwordCheck, slot, Msg::PasswordCheckNotEncrypted) ||
        encipherField(&nameBlock, slot, Msg::NameBlockNotEncrypted)) {
        return Result::Failed;
    }

    // A header-sized placeholder puts the body at its final offset. The real header can only be
    // built once compressBody() has set the fill count.
    const QByteArray placeholder(ContainerFormat::HeaderSize, '\0');
    if (!WriteAll(m_target, placeholder.constData(), placeholder.size()) ||
        !WriteAll(m_target, nameBlock.constData(), nameBlock.size())) {
        return Result::WriteError;
    }
    // A fresh chain for the body, matching the one the reader starts after the name block.
    if (m_engine.BeginChain(Direction::Encipher, slot) != 0) {
        return Result::Failed;
    }
    if (::lseek(m_source, 0, SEEK_SET) < 0) {
        ShowEngineError(MsgA(Msg::EncryptSeekStartFailed) + ErrnoText(errno));
        return Result::ReadError;
    }
    // The body starts right after the header and the name block.
    m_bodyOffset = ContainerFormat::HeaderSize + nameBlock.size();
    if (const int rc = compressBody(plainSize)) {
        return rc;
    }

    header.fillCount = quint16(m_fillCount);
    QByteArray image = ContainerFormat::BuildHeaderImage(header);
    // The finished image is enciphered under the intrinsic slot, the same way the reader deciphers
    // it before parsing.
    if (m_engine.BeginChain(Direction::Encipher, CryptEngine::IntrinsicSlotName) != 0 ||
        m_engine.ContinueChain(Direction::Encipher, image.data(), image.size()) != 0) {
        return Result::WriteError;
    }
    // The header goes back over the placeholder at offset 0.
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
    // The name is checked here, since this path builds no name block to validate it.
    if (plainName.isEmpty() || plainName.size() > ContainerFormat::MaxFileNameLength) {
        ShowEngineError(MsgA(Msg::NameBlockNotEncrypted));
        return Result::Failed;
    }
    StrongKey::HeldKey held;
    StrongKey::Key& key = held.bytes;
    if (m_engine.StrongKeyFor(m_slot, params, &key) != 0) {
        return Result::Failed;
    }
    // The sealer creates the stream header stored below, so it must exist before the header is
    // built.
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
    // The metadata is sealed with the header image and nonce. It is written right after the
    // header, so nothing in either depends on the body.
    const QByteArray sealedMetadata = StrongFormat::SealMetadata(metadata, image, header.metaNonce, key);
    // The plain metadata holds the name and the tail, so it is wiped once sealed.
    SecureWipe(metadata);

    // The header image is enciphered under the intrinsic slot just as in the older format, after
    // the metadata was sealed over the image.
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
        // The verifier is created only when the body is deflated on several threads. It reads each
        // sealed chunk back from the body offset.
        m_verifier = std::make_unique<BodyVerifier>(m_target, m_bodyOffset, key, ChunkSize,
                                                    header.streamHeader, m_source);
    }
    if (const int rc = compressBody(source.plainSize)) {
        return rc;
    }
    // finish() seals and writes the last chunk through writeSealed(), so the body is complete on
    // disk only after this.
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

// A positive setting is used as it is; zero or below falls back to the count of threads the
// machine runs well.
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
