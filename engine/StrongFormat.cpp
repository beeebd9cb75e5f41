/*
 * Converts a "002" Header to and from its 384-byte plaintext image: ContainerFormat lays out the
 * common fields, and the strong fields go little-endian at fixed offsets. Metadata becomes a fixed
 * 34-byte part plus a UTF-16LE name, sealed with XChaCha20-Poly1305 under a metadata subkey. The
 * header image is the additional data, so the image must be built before SealMetadata. On reading,
 * the same image must be parsed and passed to OpenMetadata.
 */
#include "engine/StrongFormat.h"

#include "util/SecureWipe.h"

#include <QtEndian>

#include <cstring>
#include <sodium.h>

namespace StrongFormat {

namespace {

// Copies N bytes at `offset` without a bounds check; every offset used here ends within the
// 384-byte image.
template <std::size_t N>
void putArray(QByteArray& image, int offset, const std::array<std::uint8_t, N>& bytes)
{
    std::memcpy(image.data() + offset, bytes.data(), N);
}

template <std::size_t N>
void getArray(const QByteArray& image, int offset, std::array<std::uint8_t, N>* bytes)
{
    std::memcpy(bytes->data(), image.constData() + offset, N);
}

} // namespace

// The common image is built first, and the strong fields are then written into it at their
// offsets.
QByteArray BuildHeaderImage(const Header& header)
{
    ContainerFormat::Header common;
    common.signature = header.signature;
    // The version is always "002", whatever the caller's header says.
    common.version = Version;
    common.hint = header.hint;
    common.plainSize = header.plainSize;
    // The common name-block length slot carries the sealed metadata length, MAC included.
    common.nameBlockLength = header.metadataLength;
    QByteArray image = ContainerFormat::BuildHeaderImage(common);
    qToLittleEndian<quint16>(header.kdfAlgorithm, image.data() + Offset::KdfAlgorithm);
    qToLittleEndian<quint32>(header.chunkSize, image.data() + Offset::ChunkSize);
    qToLittleEndian<quint64>(header.params.opsLimit, image.data() + Offset::OpsLimit);
    qToLittleEndian<quint64>(header.params.memLimit, image.data() + Offset::MemLimit);
    putArray(image, Offset::Salt, header.params.salt);
    putArray(image, Offset::KeyCheck, header.keyCheck);
    putArray(image, Offset::MetaNonce, header.metaNonce);
    putArray(image, Offset::StreamHeader, header.streamHeader);
    return image;
}

bool ParseHeaderImage(const QByteArray& image, Header* header)
{
    ContainerFormat::Header common;
    // Images of any other version, such as "001", are refused here before any strong field is
    // read.
    if (!ContainerFormat::ParseHeaderImage(image, &common) || common.version != Version) {
        return false;
    }
    header->signature = common.signature;
    header->hint = common.hint;
    header->plainSize = common.plainSize;
    header->metadataLength = common.nameBlockLength;
    header->kdfAlgorithm = qFromLittleEndian<quint16>(image.constData() + Offset::KdfAlgorithm);
    header->chunkSize = qFromLittleEndian<quint32>(image.constData() + Offset::ChunkSize);
    header->params.opsLimit = qFromLittleEndian<quint64>(image.constData() + Offset::OpsLimit);
    header->params.memLimit = qFromLittleEndian<quint64>(image.constData() + Offset::MemLimit);
    getArray(image, Offset::Salt, &header->params.salt);
    getArray(image, Offset::KeyCheck, &header->keyCheck);
    getArray(image, Offset::MetaNonce, &header->metaNonce);
    getArray(image, Offset::StreamHeader, &header->streamHeader);
    // A chunk size must be 16 to 1 MiB. The metadata length must fit a name of 1 to
    // MaxFileNameLength units; for a 1-unit name the least is 34 + 2 + 16 = 52.
    return header->kdfAlgorithm == Argon2id13 && StrongKey::Acceptable(header->params) &&
           header->chunkSize >= 16 && header->chunkSize <= MaxChunkSize && header->plainSize >= 0 &&
           header->metadataLength >= MetadataLength(1) &&
           header->metadataLength <= MetadataLength(ContainerFormat::MaxFileNameLength);
}

// Example: the 5-unit name "a.txt" gives 34 + 10 + 16 = 60.
int MetadataLength(int units)
{
    return MetadataFixedSize + 2 * units + MacSize;
}

QByteArray MetadataPlain(const Metadata& metadata)
{
    // The layout is: encryption time at 0, modification time at 8, tail at 16, name length at 32,
    // then the name's units from 34.
    QByteArray plain(MetadataFixedSize + 2 * metadata.name.size(), '\0');
    char* at = plain.data();
    qToLittleEndian<qint64>(metadata.encryptionTime, at);
    qToLittleEndian<qint64>(metadata.modificationTime, at + 8);
    // A tail shorter than 16 bytes leaves zeros after it; a longer tail is cut to 16 bytes.
    std::memcpy(at + 16, metadata.tail.constData(),
                std::size_t(qMin<qsizetype>(metadata.tail.size(), TailSize)));
    qToLittleEndian<quint16>(quint16(metadata.name.size()), at + 32);
    for (qsizetype i = 0; i < metadata.name.size(); ++i) {
        qToLittleEndian<quint16>(metadata.name.at(i).unicode(), at + MetadataFixedSize + 2 * i);
    }
    return plain;
}

bool ParseMetadataPlain(const QByteArray& plain, Metadata* metadata)
{
    if (plain.size() < MetadataFixedSize) {
        return false;
    }
    const char* at = plain.constData();
    const int units = qFromLittleEndian<quint16>(at + 32);
    // The size must match the stored count exactly: for 5 units, 34 + 10 = 44 bytes.
    if (plain.size() != MetadataFixedSize + 2 * units) {
        return false;
    }
    metadata->encryptionTime = qFromLittleEndian<qint64>(at);
    metadata->modificationTime = qFromLittleEndian<qint64>(at + 8);
    // The tail always comes back as 16 bytes, so a tail sealed shorter returns with its zero
    // padding.
    metadata->tail = plain.mid(16, TailSize);
    metadata->name = QString(units, Qt::Uninitialized);
    for (int i = 0; i < units; ++i) {
        metadata->name[i] = QChar(qFromLittleEndian<quint16>(at + MetadataFixedSize + 2 * i));
    }
    return true;
}

std::array<std::uint8_t, KeyCheckSize> KeyCheckOf(const StrongKey::Key& key)
{
    std::array<std::uint8_t, KeyCheckSize> check{};
    // The header stores this subkey-derived value, so a wrong password shows without opening
    // anything and without storing the key.
    StrongKey::SubKey(key, StrongKey::Use::KeyCheck, check.data(), check.size());
    return check;
}

QByteArray SealMetadata(const QByteArray& plain, const QByteArray& headerImage,
                        const std::array<std::uint8_t, NonceSize>& nonce, const StrongKey::Key& key)
{
    static_assert(NonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    static_assert(MacSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);
    StrongKey::Key metaKey{};
    StrongKey::SubKey(key, StrongKey::Use::Metadata, metaKey.data(), metaKey.size());
    // The sealed form is the plaintext followed by its 16-byte MAC.
    QByteArray sealed(plain.size() + MacSize, '\0');
    unsigned long long length = 0;
    // The header image as additional data makes decryption fail if any header byte changed.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(sealed.data()), &length,
        reinterpret_cast<const unsigned char*>(plain.constData()), std::size_t(plain.size()),
        reinterpret_cast<const unsigned char*>(headerImage.constData()), std::size_t(headerImage.size()),
        nullptr, nonce.data(), metaKey.data());
    SecureWipe(metaKey.data(), metaKey.size());
    return sealed;
}

bool OpenMetadata(const QByteArray& sealed, const QByteArray& headerImage,
                  const std::array<std::uint8_t, NonceSize>& nonce, const StrongKey::Key& key,
                  QByteArray* plain)
{
    // Anything shorter than a MAC cannot be a sealed block.
    if (sealed.size() < MacSize) {
        return false;
    }
    StrongKey::Key metaKey{};
    StrongKey::SubKey(key, StrongKey::Use::Metadata, metaKey.data(), metaKey.size());
    plain->resize(sealed.size() - MacSize);
    unsigned long long length = 0;
    const bool opened =
        crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain->data()), &length, nullptr,
            reinterpret_cast<const unsigned char*>(sealed.constData()), std::size_t(sealed.size()),
            reinterpret_cast<const unsigned char*>(headerImage.constData()), std::size_t(headerImage.size()),
            nonce.data(), metaKey.data()) == 0;
    SecureWipe(metaKey.data(), metaKey.size());
    // On failure nothing decrypted is left in the output.
    if (!opened) {
        plain->clear();
    }
    return opened;
}

std::array<std::uint8_t, NonceSize> NewNonce()
{
    std::array<std::uint8_t, NonceSize> nonce{};
    if (sodium_init() >= 0) {
        randombytes_buf(nonce.data(), nonce.size());
    }
    return nonce;
}

} // namespace StrongFormat
