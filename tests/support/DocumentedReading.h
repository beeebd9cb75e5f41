/*
 * Reads containers independently of the engine, so tests can check its output against the
 * documented layout. openDocumented deciphers the first 384 bytes with a key derived from a fixed
 * text and reads the header fields. It then deciphers separate header ranges, the name block and
 * the body with the password's key, and inflates the body. openStrongDocumented reads the same 384
 * bytes with the same fixed key, derives an Argon2id key from the header's salt and limits, and
 * uses libsodium sub-keys for a key check, the sealed metadata and a secret-stream body. Both stop
 * at the first failed check and leave later fields at their defaults.
 */
#pragma once

// The pieces a reader written from docs/container-format.md needs, with OpenSSL, zlib and
// libsodium and none of the engine's code: the "001" key derivation, AES-256-CBC chains,
// inflation and fields, and the two readers of whole containers built from them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <sodium.h>

namespace DocumentedReading {

struct DocumentedKey
{
    QByteArray key; // 32 bytes
    QByteArray iv;  // 16 bytes
};

inline QByteArray sha256(const QByteArray& data)
{
    unsigned char digest[32];
    unsigned int length = 0;
    // One-shot digest; length comes back as 32 for SHA-256 and sizes the returned array.
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

// "Keys": the password padded with spaces to 32 bytes, the derivation text, SHA-256 twice.
inline DocumentedKey deriveKey(const QByteArray& password)
{
    const QByteArray derivation = "Kr7qZUmi3580214Umi3Kr7qZ580214";
    // Pads with spaces up to 32 bytes, e.g. a 5-byte password gets 27 spaces, before the
    // derivation text is appended.
    const QByteArray padded = password + QByteArray(32 - password.size(), ' ');
    DocumentedKey k;
    k.key = sha256(padded + derivation);
    // The IV is the first 16 bytes of a second digest over the key's first 29 bytes, "kbV" and the
    // derivation text, so it depends on the password only through the key.
    k.iv = sha256(k.key.left(29) + "kbV" + derivation).left(16);
    return k;
}

// One CBC chain from the key's IV, no padding.
inline QByteArray decipher(const DocumentedKey& k, const QByteArray& data)
{
    // Every call starts a fresh chain from k.iv. That is why each header field range below is
    // deciphered on its own rather than as one run.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray out(data.size() + 16, '\0');
    int length = 0;
    int final = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(k.key.constData()),
                       reinterpret_cast<const unsigned char*>(k.iv.constData()));
    // With padding off, the input must be whole 16-byte blocks, and every deciphered byte is kept,
    // including any fill the caller strips itself.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                      reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + length, &final);
    EVP_CIPHER_CTX_free(ctx);
    // The output was sized with 16 spare bytes; truncating to what Update and Final wrote gives
    // exactly the plain length.
    out.truncate(length + final);
    return out;
}

inline QString utf16At(const QByteArray& bytes, int offset, int units)
{
    // units counts UTF-16 code units, not bytes: 12 units at offset 0 cover bytes 0 to 23.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + offset), units);
}

template <typename T>
T numberAt(const QByteArray& bytes, int offset)
{
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof value); // little-endian machine
    return value;
}

// One deflate block of a zlib stream: whether it is stored, and the plain bytes it gives.
struct DeflateBlock
{
    bool stored = false;
    qint64 start = 0;
    qint64 length = 0;
};

// Inflates a zlib stream; *endedExactly tells whether the stream ended with its last byte. With
// `blocks`, lists its deflate blocks too: inflate stops before each block's header, whose three
// bits follow the `unused` high bits of the last byte it took.
inline QByteArray inflateAll(const QByteArray& stream, bool* endedExactly,
                             QList<DeflateBlock>* blocks = nullptr)
{
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    QByteArray out;
    int rc = Z_OK;
    while (rc == Z_OK) {
        char buffer[65536];
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        // Z_BLOCK makes inflate return at each block boundary as well as when output fills, so the
        // loop sees every block start.
        rc = inflate(&z, blocks ? Z_BLOCK : Z_NO_FLUSH);
        out.append(buffer, int(sizeof buffer - z.avail_out));
        if (!blocks) {
            continue;
        }
        if (!blocks->isEmpty()) {
            // The current last block's length is updated after every return. A block spanning
            // several 64 KiB buffers thus ends with its full plain length.
            blocks->last().length = qint64(z.total_out) - blocks->last().start;
        }
        // Bit 128 means inflate stopped at a boundary: after the zlib header or after a block's
        // end. Bit 64 clear means the block just finished was not the final one, so another block
        // header follows in the next input byte.
        if (rc == Z_OK && (z.data_type & 128) != 0 && (z.data_type & 64) == 0 && z.avail_in > 0) {
            const int unused = z.data_type & 7;
            // The header starts in the unused high bits of the last consumed byte. With 3 unused
            // bits, those become the low 3 bits of `bits` and the next byte follows above them.
            // Bit 0 is the final flag and bits 1 and 2 the type, where 0 means stored.
            const unsigned bits = (unused > 0 ? unsigned(z.next_in[-1]) >> (8 - unused) : 0u) |
                                  unsigned(z.next_in[0]) << unused;
            blocks->append({((bits >> 1) & 3) == 0, qint64(z.total_out), 0});
        }
    }
    *endedExactly = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

// The plain bytes of [from, to) that stored blocks give.
inline qint64 storedWithin(const QList<DeflateBlock>& blocks, qint64 from, qint64 to)
{
    qint64 stored = 0;
    for (const DeflateBlock& b : blocks) {
        if (b.stored) {
            // Adds each stored block's overlap with [from, to). E.g. a stored block starting at
            // 100 with length 50 and the range [120, 200) give min(200, 150) - max(120, 100) = 30.
            stored += std::max<qint64>(0, std::min(to, b.start + b.length) - std::max(from, b.start));
        }
    }
    return stored;
}

struct Opened
{
    QString signature, version, hint, name, passwordCheck;
    qint64 size = -1, modified = -1, encryptedAt = -1;
    QByteArray plain, tail;
    QByteArray stream; // the deciphered zlib stream, without its fill
    bool endedExactly = false;
};

// "Layout", "Header", "Name block" and "Body", step by step.
inline Opened openDocumented(const QByteArray& file, const QByteArray& password)
{
    const DocumentedKey program = deriveKey("KbxIntrinsic#Kurabox@2026!key");
    const DocumentedKey folder = deriveKey(password);
    Opened o;
    const QByteArray header = decipher(program, file.left(384));
    o.signature = utf16At(header, 0, 12);
    o.version = utf16At(header, 24, 3);
    // The count of fill bytes added to the body to make it whole cipher blocks, chopped off after
    // deciphering.
    const int fill = numberAt<quint16>(header, 30);
    o.hint = utf16At(header, 32, 48);
    o.size = numberAt<qint64>(header, 144);
    const int nameLength = numberAt<qint16>(header, 152);
    // The tail, the times and the password check are byte ranges of the already deciphered header.
    // Each is deciphered again with the password's key, each as its own chain.
    o.tail = decipher(folder, header.mid(214, 64));
    const QByteArray times = decipher(folder, header.mid(280, 16));
    o.encryptedAt = numberAt<qint64>(times, 0);
    o.modified = numberAt<qint64>(times, 8);
    o.passwordCheck = utf16At(decipher(folder, header.mid(296, 32)), 0, 16);
    // On a mismatch the header fields and passwordCheck are filled, but name, stream and plain
    // stay empty.
    if (o.passwordCheck != QStringLiteral("Kurabox-PassChk0")) {
        return o; // another password: nothing further deciphers to sense
    }
    const QByteArray nameBlock = decipher(folder, file.mid(384, nameLength));
    // The name block begins with a 16-bit count of UTF-16 units, followed by the name itself from
    // byte 2.
    o.name = utf16At(nameBlock, 2, numberAt<qint16>(nameBlock, 0));
    // Everything after the header and name block is the body, deciphered as one chain.
    QByteArray body = decipher(folder, file.mid(384 + nameLength));
    body.chop(fill);
    o.stream = body;
    o.plain = inflateAll(body, &o.endedExactly);
    return o;
}

inline const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// "Keys of 002": sub-key `number` of the Argon2id key.
inline QByteArray subKey(const QByteArray& key, quint64 number, int length)
{
    QByteArray out(length, '\0');
    // Sub-key numbers 1 to 3 select the metadata key, the body key and the key check; the same key
    // and number always give the same bytes.
    crypto_kdf_derive_from_key(reinterpret_cast<unsigned char*>(out.data()), size_t(length), number,
                               "KbxCont2", bytesOf(key));
    return out;
}

struct OpenedStrong
{
    QString signature, version, hint, name;
    quint16 derivation = 0;
    quint32 chunkSize = 0;
    quint64 passes = 0, memory = 0;
    qint64 size = -1, modified = -1;
    bool keyCheckMatches = false, metadataOpened = false, bodyOpened = false, endedExactly = false;
    QByteArray plain, tail;
    QByteArray stream; // the zlib stream the messages give
};

// "Header of 002", "Metadata" and "Body of 002", step by step.
inline OpenedStrong openStrongDocumented(const QByteArray& file, const QByteArray& password)
{
    OpenedStrong o;
    const QByteArray header = decipher(deriveKey("KbxIntrinsic#Kurabox@2026!key"), file.left(384));
    o.signature = utf16At(header, 0, 12);
    o.version = utf16At(header, 24, 3);
    o.hint = utf16At(header, 32, 48);
    o.size = numberAt<qint64>(header, 144);
    const int metadataLength = numberAt<qint16>(header, 152);
    o.derivation = numberAt<quint16>(header, 154);
    o.chunkSize = numberAt<quint32>(header, 156);
    o.passes = numberAt<quint64>(header, 160);
    o.memory = numberAt<quint64>(header, 168);
    const QByteArray salt = header.mid(176, 16);

    QByteArray key(32, '\0');
    // Passes and memory come from the header itself, so the reader derives the key with whatever
    // limits the writer recorded.
    if (sodium_init() < 0 || crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), 32,
                                           password.constData(), size_t(password.size()), bytesOf(salt),
                                           o.passes, size_t(o.memory), crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return o;
    }
    // Sub-key 3 must equal the 16 header bytes at 192 before anything is decrypted. A wrong
    // password stops here with only the header fields set.
    o.keyCheckMatches = subKey(key, 3, 16) == header.mid(192, 16);
    if (!o.keyCheckMatches) {
        return o;
    }

    const QByteArray sealed = file.mid(384, metadataLength);
    // The sealed metadata carries a 16-byte authentication tag, so its plain form is 16 bytes
    // shorter.
    QByteArray metadata(sealed.size() - 16, '\0');
    o.metadataOpened = crypto_aead_xchacha20poly1305_ietf_decrypt(
                           reinterpret_cast<unsigned char*>(metadata.data()), nullptr, nullptr,
                           bytesOf(sealed), size_t(sealed.size()), bytesOf(header), 384,
                           bytesOf(header.mid(328, 24)), bytesOf(subKey(key, 1, 32))) == 0;
    if (!o.metadataOpened) {
        return o;
    }
    o.modified = numberAt<qint64>(metadata, 8);
    o.tail = metadata.mid(16, 16);
    o.name = utf16At(metadata, 34, numberAt<quint16>(metadata, 32));

    crypto_secretstream_xchacha20poly1305_state state;
    crypto_secretstream_xchacha20poly1305_init_pull(&state, bytesOf(header.mid(352, 24)),
                                                    bytesOf(subKey(key, 2, 32)));
    QByteArray stream;
    qsizetype at = 384 + metadataLength;
    unsigned char tag = 0;
    while (at < file.size() && tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
        // Each message is chunkSize plain bytes plus 17 bytes of secret-stream overhead. mid()
        // gives a shorter last message where the file ends first.
        const QByteArray message = file.mid(at, qsizetype(o.chunkSize) + 17);
        QByteArray piece(message.size(), '\0');
        unsigned long long length = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, reinterpret_cast<unsigned char*>(piece.data()),
                                                       &length, &tag, bytesOf(message),
                                                       size_t(message.size()), nullptr, 0) != 0) {
            return o;
        }
        stream += piece.left(qsizetype(length));
        at += message.size();
    }
    // Opened only if the FINAL tag came and it ended exactly at the file's end; a message left
    // over after FINAL leaves this false.
    o.bodyOpened = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL && at == file.size();
    o.stream = stream;
    o.plain = inflateAll(stream, &o.endedExactly);
    return o;
}

} // namespace DocumentedReading
