#pragma once

#include "engine/ContainerFormat.h"
#include "engine/StrongKey.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The strong container format, version "002": the same 384-byte header enciphered with the
// program's key (so that a reader of "001" finds a newer version and refuses it), carrying the
// Argon2id salt and limits; then the metadata (times, the file's last bytes, the original name)
// sealed with XChaCha20-Poly1305 and the header as additional data; then the zlib stream cut into
// chunks, each sealed by libsodium's secretstream, the last one tagged final.
// docs/container-format.md describes it byte by byte.
namespace StrongFormat {

inline const QString Version = QStringLiteral("002");
inline constexpr std::uint16_t Argon2id13 = 2;
inline constexpr int NonceSize = 24;
inline constexpr int StreamHeaderSize = 24;
inline constexpr int KeyCheckSize = 16;
inline constexpr int MacSize = 16;       // of the metadata
inline constexpr int ChunkOverhead = 17; // of each body chunk
inline constexpr int TailSize = 16;
inline constexpr int MetadataFixedSize = 16 + TailSize + 2; // times, tail, name length
inline constexpr std::uint32_t MaxChunkSize = 1u << 20;

namespace Offset {
inline constexpr int KdfAlgorithm = 154; // uint16
inline constexpr int ChunkSize = 156;    // uint32: plain bytes of every body chunk but the last
inline constexpr int OpsLimit = 160;     // uint64
inline constexpr int MemLimit = 168;     // uint64, bytes
inline constexpr int Salt = 176;         // 16 bytes
inline constexpr int KeyCheck = 192;     // 16 bytes
inline constexpr int MetaNonce = 328;    // 24 bytes
inline constexpr int StreamHeader = 352; // 24 bytes
} // namespace Offset

struct Header
{
    QString
        signature; // the first 12 code units of catalogue entry FixedText::ContainerSignature, as in "001"
    QString hint;
    qint64 plainSize = 0;
    qint16 metadataLength = 0; // sealed, MAC included
    std::uint16_t kdfAlgorithm = Argon2id13;
    std::uint32_t chunkSize = 0;
    StrongKey::Params params;
    std::array<std::uint8_t, KeyCheckSize> keyCheck{};
    std::array<std::uint8_t, NonceSize> metaNonce{};
    std::array<std::uint8_t, StreamHeaderSize> streamHeader{};
};

struct Metadata
{
    qint64 encryptionTime = 0;   // digits YYYYMMDDhhmmss, local time
    qint64 modificationTime = 0; // seconds since 1970 UTC
    QByteArray tail;             // the last up to 16 bytes of the file
    QString name;
};

// The 384-byte plaintext image of a "002" header (before the program key enciphers it).
QByteArray BuildHeaderImage(const Header& header);
// The fields of a plaintext image whose version is "002"; false when the image is not one or
// its values cannot be (an unknown derivation, limits out of bounds, a chunk size out of range).
bool ParseHeaderImage(const QByteArray& image, Header* header);

// The sealed length of the metadata for a name of `units` code units.
int MetadataLength(int units);
QByteArray MetadataPlain(const Metadata& metadata);
bool ParseMetadataPlain(const QByteArray& plain, Metadata* metadata);

// The check value of a key, as the header stores it.
std::array<std::uint8_t, KeyCheckSize> KeyCheckOf(const StrongKey::Key& key);

// Seals the metadata with the key's metadata key; `headerImage` (plaintext, 384 bytes) is the
// additional data, so that no byte of the header can change unnoticed.
QByteArray SealMetadata(const QByteArray& plain, const QByteArray& headerImage,
                        const std::array<std::uint8_t, NonceSize>& nonce, const StrongKey::Key& key);
// The plaintext, or false when the seal does not hold.
bool OpenMetadata(const QByteArray& sealed, const QByteArray& headerImage,
                  const std::array<std::uint8_t, NonceSize>& nonce, const StrongKey::Key& key,
                  QByteArray* plain);

// A fresh random nonce.
std::array<std::uint8_t, NonceSize> NewNonce();

} // namespace StrongFormat
