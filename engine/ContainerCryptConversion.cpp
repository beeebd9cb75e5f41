// Converting a "001" container to the strong format in place. The zlib stream is not
// recompressed: each piece is deciphered, inflated on the way to prove it whole, and sealed into
// the new body as it is. The new container is written beside the old one under the partial name,
// read back whole and renamed over the old one only then.

#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/EngineLock.h"
#include "engine/EngineMessages.h"
#include "engine/PosixFile.h"
#include "engine/SealedBody.h"
#include "engine/StrongFormat.h"
#include "util/ErrorText.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

// The tap is cleared however the conversion leaves.
struct TapGuard
{
    // Held by reference, so the guard clears the ContainerCrypt's own m_streamTap and not a copy
    // of it.
    std::function<int(const unsigned char*, qint64)>& tap;
    // The tap's lambda captures the sealer, the sink and the output file by reference, so leaving
    // it set after they go out of scope would let a later decryption call into dead objects.
    ~TapGuard() { tap = nullptr; }
};

} // namespace

// Returns Result::Ok, either after the old container has been replaced or when it was already
// strong. Any other result means the old container is still in place, and a partial output created
// on the way is removed at the end.
int ContainerCrypt::ConvertToStrong(const QString& container, const QString& slot, bool* converted)
{
    if (converted) {
        *converted = false;
    }
    // Without the limits set by SetStrongWriting, no key can be derived for the new format, so the
    // conversion stops before any file is opened.
    const std::optional<StrongKey::Params> params = m_engine.StrongWriting(slot);
    if (!params) {
        ShowEngineError(MsgA(Msg::OutputNotCreated) +
                        QStringLiteral("no limits for the new format were set\n\n") + container);
        return Result::Failed;
    }
    ContainerInfo info;
    if (ReadContainerInfo(container, &info, slot, true) != 0) {
        return Result::Failed;
    }
    if (info.formatVersion == 2) {
        return Result::Ok;
    }
    // An unreadable file (version 0) and a newer format are both refused. Only a "001" body has
    // the zlib stream that is carried over.
    if (info.formatVersion != 1) {
        ShowEngineError(
            (info.formatVersion > 2 ? MsgA(Msg::NewerFormatFile) : MsgA(Msg::NotAnEncryptedFile)) +
            QStringLiteral("\n\n") + container);
        return Result::Failed;
    }
    if (!info.keyMatched) {
        ShowMessage(MsgA(Msg::DecryptWrongPassword) + QStringLiteral("\n\n") + container,
                    MessageStyle::warning());
        return Result::Failed;
    }
    // The metadata length is derived from the name length and stored as a qint16, so an empty or
    // overlong name is refused here rather than written.
    if (info.plainName.isEmpty() || info.plainName.size() > ContainerFormat::MaxFileNameLength) {
        ShowEngineError(MsgA(Msg::NameBlockNotEncrypted) + QStringLiteral("\n\n") + container);
        return Result::Failed;
    }

    PosixFile in;
    if (!in.openForReading(container)) {
        ShowEngineError(MsgA(Msg::SourceNotOpened) + ErrnoDetail(in.error(), container));
        return Result::Failed;
    }
    QString partial;
    PosixFile out;
    if (!CreatePartialOutput(container, &partial, &out)) {
        return Result::Failed;
    }

    StrongKey::HeldKey key;
    int rc = m_engine.StrongKeyFor(slot, *params, &key.bytes);
    BodySealer sealer(key.bytes, ChunkSize);
    const qint64 metadataLength = StrongFormat::MetadataLength(int(info.plainName.size()));
    auto sink = [&out](const unsigned char* sealed, std::size_t length) {
        return out.writeFull(sealed, qint64(length)) ? 0 : int(Result::WriteError);
    };
    qint64 produced = 0;
    // Room is left for the header and the sealed metadata, and the body is written first. The
    // header needs the sealer's stream header and the final plain size, which are known only after
    // the whole body has passed through.
    if (rc == 0 && !out.seek(ContainerFormat::HeaderSize + metadataLength)) {
        rc = Result::WriteError;
    }
    if (rc == 0) {
        m_lastChunk = LastChunkRecord{};
        // With verifyOnly and target -1, decryptStream writes no plain file. Each deciphered zlib
        // piece reaches the sealer here before it is inflated, so the new body holds the old
        // compressed stream unchanged.
        m_streamTap = [&](const unsigned char* piece, qint64 length) {
            return sealer.add(piece, std::size_t(length), sink);
        };
        TapGuard guard{m_streamTap};
        EngineLock lock(m_engine, Msg::DecryptEngineBusy);
        rc = lock.acquired() ? decryptStream(in.fd(), -1, slot, true, &produced) : int(Result::Failed);
    }
    // errno is saved straight after the stream, so the read or write message below names the cause
    // of that failure and not a later call's.
    const int streamError = errno;
    // What the old header promised must be what its body held.
    if (rc == 0 &&
        (produced != info.plainSize || ContainerFormat::TailCheckPlain(m_lastChunk.tail).left(16) !=
                                           info.header.mid(ContainerFormat::Offset::TailCheck, 16))) {
        // For example, a header that promised 1000 plain bytes over a body that inflates to 999,
        // or a recorded tail that differs from the last 16 bytes produced, stops the conversion
        // before anything is sealed.
        ShowEngineError(MsgA(Msg::VerifyPlainContentsDiffer) + container);
        rc = Result::Failed;
    }
    if (rc == 0) {
        // Seals whatever plain data is still buffered, so the body is complete before the header
        // that describes it is built.
        rc = sealer.finish(sink);
    }
    if (rc == 0) {
        StrongFormat::Header header;
        header.signature = ContainerFormat::SignatureOf(MsgB(FixedText::ContainerSignature));
        header.hint = info.hint;
        header.plainSize = produced;
        header.metadataLength = qint16(metadataLength);
        header.chunkSize = ChunkSize;
        header.params = *params;
        header.keyCheck = StrongFormat::KeyCheckOf(key.bytes);
        header.metaNonce = StrongFormat::NewNonce();
        header.streamHeader = sealer.streamHeader();
        QByteArray image = StrongFormat::BuildHeaderImage(header);
        QByteArray metadata = StrongFormat::MetadataPlain(
            {info.encryptionTimeValue, info.modificationTime, m_lastChunk.tail, info.plainName});
        // The metadata is sealed against the plain header image. Only after that is the image
        // enciphered with the intrinsic key and written at offset 0.
        const QByteArray sealed = StrongFormat::SealMetadata(metadata, image, header.metaNonce, key.bytes);
        // The plain metadata holds the name and times, so it is wiped as soon as it has been
        // sealed.
        SecureWipe(metadata);
        if (m_engine.EncipherWithIntrinsicKey(image.data(), image.size()) != 0 || !out.seek(0) ||
            !out.writeFull(image.constData(), image.size()) ||
            !out.writeFull(sealed.constData(), sealed.size())) {
            rc = Result::WriteError;
        }
    }
    if (rc == Result::ReadError) {
        ShowEngineError(MsgA(Msg::ReadError) + ErrnoDetail(streamError, container));
    } else if (rc == Result::WriteError) {
        ShowEngineError(MsgA(Msg::WriteError) +
                        ErrnoDetail(out.error() ? out.error() : streamError, container));
    }
    // The new container keeps the permissions the user gave the old one.
    if (rc == 0 && (!out.takePermissionsOf(container) || !out.sync())) {
        ShowEngineError(MsgA(Msg::WriteError) + ErrnoDetail(out.error(), container));
        rc = Result::WriteError;
    }
    in.close();
    // A failed close can reveal a deferred write error. It becomes the result only when nothing
    // failed earlier, because an earlier failure has already been reported.
    if (!out.close() && rc == 0) {
        ShowEngineError(MsgA(Msg::WriteError) + ErrnoDetail(out.error(), container));
        rc = Result::WriteError;
    }
    qint64 checked = 0;
    // The partial output is read back whole with the new key, and the plain size it yields must
    // again match the old header.
    if (rc == 0 && (VerifyContainer(partial, slot, &checked) != 0 || checked != info.plainSize)) {
        ShowEngineError(MsgA(Msg::VerifyContainerNotDecrypted) + QStringLiteral("\n\n") + container);
        rc = Result::Failed;
    }
    // If the old container changed on disk while it was being converted, replacing it would lose
    // that change, so the conversion fails instead.
    if (rc == 0 && !in.unchangedAt(container)) {
        ShowEngineError(ChangedMeanwhileText(container));
        rc = Result::Failed;
    }
    if (rc == 0) {
        // The rename is the only step that touches the old container. Until it happens, a failure
        // leaves the old container exactly as it was.
        if (const int error = placeOutput(partial, container, true)) {
            ShowEngineError(MsgA(Msg::OutputNotCreated) + ErrnoDetail(error, container));
            rc = Result::Failed;
        }
    }
    if (rc != 0) {
        if (FileExists(partial) == 0 && ::unlink(QFile::encodeName(partial).constData()) != 0) {
            ShowEngineError(MsgA(Msg::FailedOutputNotDeleted) + ErrnoText(errno) + QLatin1Char('\n') +
                            partial);
        }
        return rc;
    }
    if (converted) {
        *converted = true;
    }
    return Result::Ok;
}
