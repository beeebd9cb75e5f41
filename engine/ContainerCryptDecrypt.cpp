// Reading a container back: header, password check, the body deciphered chunk by chunk and
// inflated. A strong-format container is read the same way, its metadata and every chunk of its
// body opened (authenticated) before a byte of it is inflated, the next chunk opened on another
// thread meanwhile. In verify-only mode nothing is written; the
// last plain chunk is kept either way so that verification can compare it with the source.

#include "engine/ChunkReadAhead.h"
#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/EngineMessages.h"
#include "engine/PosixFile.h"
#include "engine/SealedBody.h"
#include "engine/StrongFormat.h"
#include "engine/ZlibInflater.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QtEndian>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

using Direction = CryptEngine::Direction;
constexpr int ChunkSize = ContainerCrypt::ChunkSize;

} // namespace

// One decryption pass, built per call: it holds both descriptors, two buffers of one chunk each,
// and the counts of plain bytes produced and expected and of body bytes read. run() reads the
// header and then goes to either runStrong() or inflateBody(). Both of those feed inflateStream(),
// which hands every full output buffer, and the last partial one, to emitOutput().
class DecryptStreamRun
{
public:
    // Each buffer holds exactly ChunkSize bytes, the most a single body read or a single inflate
    // output can fill.
    DecryptStreamRun(ContainerCrypt& crypt, int source, int target, bool verifyOnly)
        : m_crypt(crypt), m_engine(crypt.engine()), m_source(source), m_target(target),
          m_verifyOnly(verifyOnly), m_input(new unsigned char[ChunkSize]),
          m_output(new unsigned char[ChunkSize])
    {
    }
    // The output buffer held deciphered plain data, so it is wiped before the unique_ptr frees it.
    ~DecryptStreamRun() { SecureWipe(m_output.get(), ChunkSize); }

    // Returns 0 and sets *produced only on success. Otherwise it returns a Result code (or -1 from
    // the inflate path) after the message has been shown, and *produced is left untouched.
    int run(const QString& slot, qint64* produced);

private:
    // Hands out the next piece of the zlib stream (length 0: the body has no more), or a
    // failure code after showing its message.
    using PieceReader = std::function<int(unsigned char** piece, qint64* length)>;

    // Takes the already deciphered header image and the file size from run(). It authenticates the
    // key, the metadata and then each body chunk before any inflated byte reaches emitOutput().
    int runStrong(const QByteArray& image, qint64 end, const QString& slot, qint64* produced);
    // Reads the CBC body after the name block as one continuing decipher chain, and drops the fill
    // bytes from the final read.
    int inflateBody(qint64 bodySize, int fillCount);
    // Drives zlib over whatever pieces next() hands out, and checks at the end that the stream
    // ended exactly where the body did.
    int inflateStream(const PieceReader& next);
    // Accepts one inflated buffer of length bytes: it enforces the recorded size, writes unless
    // verify-only, and updates the last-chunk record.
    int emitOutput(qint64 length);

    // Gives access to m_lastChunk and the stream tap. Both are read or written throughout the run.
    ContainerCrypt& m_crypt;
    CryptEngine& m_engine;
    int m_source;
    int m_target;
    bool m_verifyOnly;
    // Declared after m_target so it is built from a descriptor that is already set; moving it
    // above m_target would hand it an uninitialised value.
    EarlyWriteBack m_writeBack{m_target};
    std::unique_ptr<unsigned char[]> m_input;
    std::unique_ptr<unsigned char[]> m_output;
    // Plain bytes emitted so far. It is also the offset in the output where the next buffer
    // starts.
    qint64 m_produced = 0;
    // The plain size the header records: the output never grows past it.
    qint64 m_expected = 0;
    // Set by inflateBody() or runStrong() before inflateStream() runs; the progress report and the
    // end-of-body checks read it.
    qint64 m_bodySize = 0;
    qint64 m_bodyRead = 0; // bytes of the body read so far
};

int DecryptStreamRun::run(const QString& slot, qint64* produced)
{
    // emitOutput() appends short buffers to this tail, so a tail left over from an earlier run
    // would otherwise mix with this one.
    m_crypt.m_lastChunk.tail.clear();
    if (m_engine.SelectKey(Direction::Decipher, slot) != 0) {
        return Result::Failed;
    }
    // The file size is needed later to work out the body size. The read position is moved back to
    // the start just after.
    const off_t end = ::lseek(m_source, 0, SEEK_END);
    if (end < 0) {
        ShowEngineError(MsgA(Msg::DecryptSeekEndFailed) + ErrnoText(errno));
        return Result::ReadError;
    }
    // Failures of the content rather than of a read are Failed, so that no error number left
    // over from an earlier call is shown as their cause.
    if (end == 0) {
        ShowEngineError(MsgA(Msg::ContainerEmpty));
        return Result::Failed;
    }
    if (::lseek(m_source, 0, SEEK_SET) < 0) {
        ShowEngineError(MsgA(Msg::DecryptSeekStartFailed) + ErrnoText(errno));
        return Result::ReadError;
    }
    QByteArray image(ContainerFormat::HeaderSize, '\0');
    const qint64 headerRead =
        ReadUpTo(m_source, reinterpret_cast<unsigned char*>(image.data()), image.size());
    // A short read means the file is too small to hold a header (Failed); only a negative result
    // is a read error.
    if (headerRead != image.size()) {
        ShowEngineError(MsgA(Msg::HeaderDamaged));
        return headerRead < 0 ? Result::ReadError : Result::Failed;
    }
    // The whole header image is deciphered in place under the intrinsic slot. Every field parsed
    // below comes from this deciphered image.
    if (m_engine.BeginChain(Direction::Decipher, CryptEngine::IntrinsicSlotName) != 0 ||
        m_engine.ContinueChain(Direction::Decipher, image.data(), image.size()) != 0) {
        return Result::Failed;
    }
    ContainerFormat::Header header;
    ContainerFormat::ParseHeaderImage(image, &header);
    // A strong-format container skips the password-check field; runStrong() checks its key another
    // way.
    if (header.version == StrongFormat::Version) {
        return runStrong(image, end, slot, produced);
    }
    // The check field is deciphered again under the slot's own key, in a fresh chain on a copy. It
    // must then equal the plain form of the fixed text.
    QByteArray check = header.passwordCheck;
    if (m_engine.BeginChain(Direction::Decipher, slot) != 0 ||
        m_engine.ContinueChain(Direction::Decipher, check.data(), check.size()) != 0) {
        ShowEngineError(MsgA(Msg::PasswordCheckNotDecrypted));
        return Result::Failed;
    }
    if (check != ContainerFormat::PasswordCheckPlain(MsgB(FixedText::PasswordCheckText))) {
        ShowMessage(MsgA(Msg::DecryptWrongPassword), MessageStyle::warning());
        return Result::Failed;
    }
    // This comes after the password check, so a wrong password is reported before a newer format
    // is.
    if (ContainerFormat::IsNewerFormat(header.version)) {
        ShowEngineError(MsgA(Msg::NewerFormatFile));
        return Result::Failed;
    }
    const int nameBlockLength = header.nameBlockLength;
    // The name block is read only to move the file position to the start of the body. Its bytes
    // land in m_input and are overwritten by the first body read.
    const qint64 blockRead = ContainerFormat::IsValidNameBlockLength(nameBlockLength)
                                 ? ReadUpTo(m_source, m_input.get(), nameBlockLength)
                                 : 0;
    if (blockRead != nameBlockLength) {
        ShowEngineError(MsgA(Msg::NameBlockUnreadable));
        return blockRead < 0 ? Result::ReadError : Result::Failed;
    }
    // The body is a new chain under the slot's key, started before its first block is read. This
    // matches the chain the writer starts before compressing the body.
    if (m_engine.BeginChain(Direction::Decipher, slot) != 0) {
        return Result::Failed;
    }
    // A negative recorded size would become a negative limit in emitOutput(), so it is refused
    // here.
    if (header.plainSize < 0) {
        ShowEngineError(MsgA(Msg::DecryptedSizeWrong) + Tr(" (%1)", "（%1）").arg(header.plainSize));
        return Result::Failed;
    }
    m_expected = header.plainSize;
    // For example, a 10000-byte file with a 64-byte name block has a body of 10000 − HeaderSize −
    // 64 bytes.
    const qint64 bodySize = qint64(end) - ContainerFormat::HeaderSize - nameBlockLength;
    if (const int rc = inflateBody(bodySize, header.fillCount)) {
        return rc;
    }
    // emitOutput() only stops the output from growing past the recorded size. A body that inflates
    // to fewer bytes is caught here.
    if (m_produced != header.plainSize) {
        ShowEngineError(MsgA(Msg::DecryptedSizeWrong) +
                        Tr(" (%1, %2)", "（%1,%2）").arg(header.plainSize).arg(m_produced));
        return Result::Failed;
    }
    *produced = m_produced;
    return 0;
}

int DecryptStreamRun::emitOutput(qint64 length)
{
    // A body that inflates past the recorded size is refused before the excess is written.
    if (length > m_expected - m_produced) {
        ShowEngineError(MsgA(Msg::DecryptedSizeWrong) +
                        Tr(" (%1, >%2)", "（%1,>%2）").arg(m_expected).arg(m_produced + length));
        return Result::Failed;
    }
    if (!m_verifyOnly) {
        if (!WriteAll(m_target, m_output.get(), length)) {
            return Result::WriteError;
        }
        // Given the total number of bytes written so far, not the length of this buffer.
        m_writeBack.written(m_produced + length);
    }
    // The record describes the last buffer emitted: its starting offset in the plain output and a
    // copy of its bytes. Verification compares it with the source even when nothing is written.
    LastChunkRecord& last = m_crypt.m_lastChunk;
    last.offset = m_produced;
    last.bytes.resize(length); // keeps its capacity from chunk to chunk
    std::memcpy(last.bytes.data(), m_output.get(), size_t(length));
    constexpr qint64 TailSize = 16;
    // The tail always ends up as the last 16 plain bytes of the whole output. For example, a full
    // buffer and then a 5-byte one give the full buffer's last 11 bytes followed by the 5 new ones
    // (5 appended to 16 makes 21, and right(16) keeps the last 16).
    if (length >= TailSize) {
        last.tail = QByteArray(reinterpret_cast<const char*>(m_output.get()) + length - TailSize, TailSize);
    } else {
        last.tail.append(reinterpret_cast<const char*>(m_output.get()), length);
        last.tail = last.tail.right(TailSize);
    }
    m_produced += length;
    return 0;
}

int DecryptStreamRun::runStrong(const QByteArray& image, qint64 end, const QString& slot, qint64* produced)
{
    // Every content failure in this function shows the damaged-header message with a detail line
    // and returns Failed.
    const auto damaged = [](const char* detail) {
        ShowEngineError(MsgA(Msg::HeaderDamaged) + Tr("\n(%1)", "\n（%1）").arg(QLatin1String(detail)));
        return Result::Failed;
    };
    StrongFormat::Header header;
    if (!StrongFormat::ParseHeaderImage(image, &header)) {
        return damaged("header values out of range");
    }
    StrongKey::Key key{};
    // The key is derived from the slot and the cost parameters stored in the header.
    if (m_engine.StrongKeyFor(slot, header.params, &key) != 0) {
        return Result::Failed;
    }
    // Destroyed on every return from here on, so the derived key is wiped whichever way the
    // function leaves.
    struct Wipe
    {
        StrongKey::Key& key;
        ~Wipe() { SecureWipe(key.data(), key.size()); }
    } wipe{key};
    // The key check is compared before anything after the header is read, so a wrong password
    // gives the same warning as in the older format.
    if (StrongFormat::KeyCheckOf(key) != header.keyCheck) {
        ShowMessage(MsgA(Msg::DecryptWrongPassword), MessageStyle::warning());
        return Result::Failed;
    }
    // The sealed metadata directly follows the header, and the header records its length.
    QByteArray sealed(header.metadataLength, '\0');
    const qint64 metaRead =
        ReadUpTo(m_source, reinterpret_cast<unsigned char*>(sealed.data()), sealed.size());
    if (metaRead != sealed.size()) {
        ShowEngineError(MsgA(Msg::NameBlockUnreadable));
        return metaRead < 0 ? Result::ReadError : Result::Failed;
    }
    QByteArray plain;
    StrongFormat::Metadata metadata;
    // The sealed metadata is opened with the key, the metadata nonce and the header image. It is
    // then parsed; a failure in either step is reported as failed authentication.
    if (!StrongFormat::OpenMetadata(sealed, image, header.metaNonce, key, &plain) ||
        !StrongFormat::ParseMetadataPlain(plain, &metadata)) {
        return damaged("authentication of the header failed");
    }
    m_expected = header.plainSize;
    // The body is everything after the header and the sealed metadata.
    m_bodySize = end - ContainerFormat::HeaderSize - header.metadataLength;
    m_bodyRead = 0;
    BodyOpener opener(key, header.chunkSize, header.streamHeader);
    if (!opener.ready()) {
        return damaged("authentication of the body failed");
    }
    // The next chunk is read and opened on a thread of its own while this one is inflated.
    ChunkReadAhead chunks(m_source, opener, m_bodySize, header.chunkSize);
    // Turns each chunk from the read-ahead into a piece for inflateStream(). Every failure status
    // is mapped to its own message and code.
    const PieceReader next = [&](unsigned char** piece, qint64* length) {
        *length = 0;
        const ChunkReadAhead::Chunk chunk = chunks.next();
        // Copied after every call, so the progress report and the end-of-body check in
        // inflateStream() see how far the other thread has read.
        m_bodyRead = chunks.bodyRead();
        switch (chunk.status) {
        case ChunkReadAhead::Status::Opened:
            // Only the inflater reads the buffer, and only until it asks for the next chunk.
            *piece = const_cast<unsigned char*>(chunk.plain);
            *length = qint64(chunk.length);
            return 0;
        // A length of 0 with a return of 0 tells inflateStream() that the body is done.
        case ChunkReadAhead::Status::End:
            return 0;
        case ChunkReadAhead::Status::CutInside:
            return damaged("the body ends inside a chunk");
        case ChunkReadAhead::Status::ReadFailed:
            ShowEngineError(MsgA(Msg::BodyLengthWrong));
            // The read failed on the read-ahead thread, so its error number is put back into errno
            // for whoever reports the ReadError.
            errno = chunk.error;
            return int(Result::ReadError);
        case ChunkReadAhead::Status::ShortRead:
            ShowEngineError(MsgA(Msg::BodyLengthWrong));
            return int(Result::Failed);
        case ChunkReadAhead::Status::Truncated:
            return damaged("the body was cut short: its final chunk is missing");
        case ChunkReadAhead::Status::AfterFinal:
            return damaged("data follows the final chunk");
        // Leaves the switch so that the message below can name the chunk that failed.
        case ChunkReadAhead::Status::Forged:
            break;
        }
        ShowEngineError(MsgA(Msg::HeaderDamaged) +
                        Tr("\n(authentication of chunk %1 failed)", "\n（authentication of chunk %1 failed）")
                            .arg(chunk.number));
        return int(Result::Failed);
    };
    if (const int rc = inflateStream(next)) {
        return rc;
    }
    if (m_produced != header.plainSize) {
        ShowEngineError(MsgA(Msg::DecryptedSizeWrong) +
                        Tr(" (%1, %2)", "（%1,%2）").arg(header.plainSize).arg(m_produced));
        return Result::Failed;
    }
    // The last plain bytes must agree with the tail sealed in the metadata, and there must be as
    // many of them as the output allows. For example, a 10-byte output needs a 10-byte tail equal
    // to the first 10 bytes of metadata.tail.
    if (m_crypt.m_lastChunk.tail != metadata.tail.left(m_crypt.m_lastChunk.tail.size()) ||
        m_crypt.m_lastChunk.tail.size() != qMin<qint64>(m_produced, StrongFormat::TailSize)) {
        ShowEngineError(MsgA(Msg::DecryptedSizeWrong));
        return Result::Failed;
    }
    *produced = m_produced;
    return 0;
}

int DecryptStreamRun::inflateBody(qint64 bodySize, int fillCount)
{
    // These are reset here, so a run can call this only once the chain for the body has been
    // started.
    m_bodySize = bodySize;
    m_bodyRead = 0;
    return inflateStream([&](unsigned char** piece, qint64* length) {
        *length = 0;
        // At the end of the body the reader hands out nothing. inflateStream() then treats an
        // unended stream as cut short.
        if (m_bodyRead == m_bodySize) {
            return 0;
        }
        qint64 got = ReadUpTo(m_source, m_input.get(), ChunkSize);
        if (got < 0) {
            return int(Result::ReadError);
        }
        // A read that is not a whole number of 16-byte units cannot be deciphered in the chain.
        if (got % 16 != 0) {
            ShowEngineError(MsgA(Msg::BodyLengthWrong));
            return -1;
        }
        m_bodyRead += got;
        // A read of 0 before the recorded end, or a read that goes past it, means the file does
        // not hold the body its header describes.
        if (got == 0 || m_bodyRead > m_bodySize) {
            // The stream has not ended but the body has.
            ShowEngineError(MsgA(Msg::InflateFailed) + QStringLiteral("unexpected end of data"));
            return -1;
        }
        // The bytes are deciphered in place, carrying on the chain started in run(), so the reads
        // must stay in file order.
        if (m_engine.ContinueChain(Direction::Decipher, m_input.get(), got) != 0) {
            ShowEngineError(MsgA(Msg::BodyNotDecrypted));
            return -1;
        }
        // For example, a final read of 48 bytes with a fillCount of 5 hands 43 bytes to the
        // inflater. A fillCount outside 0–15, or larger than the read, is refused.
        if (m_bodyRead == m_bodySize) {
            // The read that reached the end holds the filled last chunk.
            if (fillCount < 0 || fillCount > 15 || fillCount > got) {
                ShowEngineError(MsgA(Msg::BodyLengthWrong));
                return -1;
            }
            got -= fillCount;
        }
        *piece = m_input.get();
        *length = got;
        return 0;
    });
}

int DecryptStreamRun::inflateStream(const PieceReader& next)
{
    // ZlibInflater owns the z_stream, and the function works through the reference below.
    ZlibInflater inflater;
    z_stream& z = inflater.stream();
    if (!inflater.ready()) {
        ShowEngineError(MsgA(Msg::InflateNotStarted) + ZlibText(z.msg));
        return Result::Failed;
    }
    bool bodyLeft = true;
    z.next_out = m_output.get();
    z.avail_out = ChunkSize;
    for (;;) {
        // A new piece is fetched only once zlib has consumed the last one. A piece's buffer stays
        // valid until the next call to next().
        if (z.avail_in == 0) {
            // Queued events are handled once per piece, so the interface keeps responding during a
            // long body.
            PumpMessages();
            m_crypt.reportProgress(m_bodyRead, m_bodySize);
            unsigned char* piece = nullptr;
            qint64 length = 0;
            if (const int rc = next(&piece, &length)) {
                return rc;
            }
            // The tap sees every non-empty piece before it is inflated, and a nonzero return from
            // it ends the run with that code.
            if (m_crypt.m_streamTap && length > 0) {
                if (const int rc = m_crypt.m_streamTap(piece, length)) {
                    return rc;
                }
            }
            // The reader had nothing left to give, yet zlib had not reached the end of the stream.
            if (length == 0 && m_bodyRead == m_bodySize) {
                // The stream has not ended but the body has.
                ShowEngineError(MsgA(Msg::InflateFailed) + QStringLiteral("unexpected end of data"));
                return -1;
            }
            // Remembered so that, once the stream ends, a body with bytes still unread can be
            // refused.
            bodyLeft = m_bodyRead < m_bodySize;
            z.next_in = piece;
            z.avail_in = uInt(length);
        }
        const int rc = inflater.inflate();
        // Z_BUF_ERROR with no input left only means zlib needs more data, and the loop then
        // fetches the next piece.
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_in == 0)) {
            ShowEngineError(MsgA(Msg::InflateFailed) + ZlibText(inflater.message()));
            return -1;
        }
        // A full output buffer is emitted at once and then reused from its start.
        if (z.avail_out == 0) {
            if (const int w = emitOutput(ChunkSize)) {
                return w;
            }
            z.next_out = m_output.get();
            z.avail_out = ChunkSize;
        }
        if (rc == Z_STREAM_END) {
            break;
        }
    }
    // For example, 300 bytes inflated after the last full buffer leave avail_out at ChunkSize −
    // 300, and those 300 bytes are emitted here.
    const qint64 remaining = ChunkSize - qint64(z.avail_out);
    if (remaining > 0) {
        if (const int w = emitOutput(remaining)) {
            return w;
        }
    }
    // Whatever followed the end of the stream in the last piece was never inflated, and the body
    // must have been read to its end.
    const qint64 unread = qint64(z.avail_in);
    if (bodyLeft || unread > 0) {
        ShowEngineError(MsgA(Msg::RecordedSizeWrong) +
                        Tr(" (%1, %2)", "（%1,%2）").arg(m_bodySize).arg(m_bodyRead - unread));
        return Result::Failed;
    }
    return 0;
}

int ContainerCrypt::decryptStream(int source, int target, const QString& slot, bool verifyOnly,
                                  qint64* produced)
{
    // A fresh run on each call, so no counts or buffers are carried from one container to the
    // next.
    DecryptStreamRun run(*this, source, target, verifyOnly);
    return run.run(slot, produced);
}
