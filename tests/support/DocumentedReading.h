#pragma once

// The pieces a reader written from docs/container-format.md needs, with OpenSSL and zlib and none
// of the engine's code: the "001" key derivation, AES-256-CBC chains, inflation, and fields.

#include <QByteArray>
#include <QString>

#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>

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
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

// "Keys": the password padded with spaces to 32 bytes, the derivation text, SHA-256 twice.
inline DocumentedKey deriveKey(const QByteArray& password)
{
    const QByteArray derivation = "Kr7qZUmi3580214Umi3Kr7qZ580214";
    const QByteArray padded = password + QByteArray(32 - password.size(), ' ');
    DocumentedKey k;
    k.key = sha256(padded + derivation);
    k.iv = sha256(k.key.left(29) + "kbV" + derivation).left(16);
    return k;
}

// One CBC chain from the key's IV, no padding.
inline QByteArray decipher(const DocumentedKey& k, const QByteArray& data)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray out(data.size() + 16, '\0');
    int length = 0;
    int final = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(k.key.constData()),
                       reinterpret_cast<const unsigned char*>(k.iv.constData()));
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                      reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + length, &final);
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(length + final);
    return out;
}

inline QString utf16At(const QByteArray& bytes, int offset, int units)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + offset), units);
}

template <typename T>
T numberAt(const QByteArray& bytes, int offset)
{
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof value); // little-endian machine
    return value;
}

inline QByteArray inflateAll(const QByteArray& stream, bool* endedExactly)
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
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, int(sizeof buffer - z.avail_out));
    }
    *endedExactly = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

} // namespace DocumentedReading
