/*
 * Reads and writes the strong password check that sits in a record's reserved bytes: a tag, the
 * Argon2id parameters, the salt and a 16-byte check value. ParamsOf is the only parser, and
 * Tagged, Damaged and Matches all build on it. Put derives the key and stores the parameters, the
 * check and random bytes over the record's own check block. Matches derives again with the stored
 * parameters and compares the result against the stored check. Both derivations go through derive,
 * so the window keeps dispatching its events while they run.
 */
#include "store/datafiles/StrongFolderCheck.h"

#include "util/EventPump.h"
#include "util/SecureWipe.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <sodium.h>

namespace {

constexpr char Tag[] = "KBX2";
constexpr qsizetype TagSize = 4;
constexpr std::uint16_t Argon2id13 = 2;
constexpr qsizetype CheckSize = 16;

// Byte offsets inside the 54-byte check. Each field begins where the one before it ends: 0+4=4,
// 4+2=6, 6+8=14, 14+8=22, 22+16=38, and 38+16=54, which is Size.
struct Fields
{
    static constexpr qsizetype Algorithm = 4;
    static constexpr qsizetype OpsLimit = 6;
    static constexpr qsizetype MemLimit = 14;
    static constexpr qsizetype Salt = 22;
    static constexpr qsizetype Check = 38;
};

// The record stores a subkey taken for the password-check use, never the derived key itself, so
// the stored value does not hand out the key that opens the folder's files.
std::array<std::uint8_t, CheckSize> checkOf(const StrongKey::Key& key)
{
    std::array<std::uint8_t, CheckSize> check{};
    StrongKey::SubKey(key, StrongKey::Use::PasswordCheck, check.data(), check.size());
    return check;
}

// A derivation takes about half a second with the default limits: it runs aside while the
// window goes on dispatching its events.
bool derive(const QByteArray& password, const StrongKey::Params& params, StrongKey::Key* key)
{
    bool derived = false;
    RunPumping([&] {
        derived = StrongKey::Derive(reinterpret_cast<const std::uint8_t*>(password.constData()),
                                    std::size_t(password.size()), params, key);
    });
    return derived;
}

} // namespace

namespace StrongFolderCheck {

bool Tagged(const QByteArray& record, qsizetype offset)
{
    // Requiring Size bytes from offset lets later readers take every field without further bounds
    // checks. For example, at offset 384 in a 1024-byte record the check ends at 438.
    return offset >= 0 && record.size() >= offset + Size &&
           std::memcmp(record.constData() + offset, Tag, TagSize) == 0;
}

bool Damaged(const QByteArray& record, qsizetype offset)
{
    return Tagged(record, offset) && !ParamsOf(record, offset).has_value();
}

std::optional<StrongKey::Params> ParamsOf(const QByteArray& record, qsizetype offset)
{
    if (!Tagged(record, offset)) {
        return std::nullopt;
    }
    const char* base = record.constData() + offset;
    if (qFromLittleEndian<quint16>(base + Fields::Algorithm) != Argon2id13) {
        return std::nullopt;
    }
    StrongKey::Params params;
    params.opsLimit = qFromLittleEndian<quint64>(base + Fields::OpsLimit);
    params.memLimit = qFromLittleEndian<quint64>(base + Fields::MemLimit);
    std::memcpy(params.salt.data(), base + Fields::Salt, params.salt.size());
    // Acceptable decides which limits are refused; a refused value makes the record Damaged rather
    // than compatible.
    if (!StrongKey::Acceptable(params)) {
        return std::nullopt;
    }
    return params;
}

bool Put(QByteArray& record, qsizetype offset, qsizetype blockOffset, qsizetype blockSize,
         const QByteArray& password, const StrongKey::Params& params)
{
    StrongKey::HeldKey key;
    // The sizes are tested before the derivation, so a failure leaves the record exactly as it
    // was.
    if (record.size() < offset + Size || record.size() < blockOffset + blockSize ||
        !derive(password, params, &key.bytes)) {
        return false;
    }
    char* base = record.data() + offset;
    std::memcpy(base, Tag, TagSize);
    qToLittleEndian<quint16>(Argon2id13, base + Fields::Algorithm);
    qToLittleEndian<quint64>(params.opsLimit, base + Fields::OpsLimit);
    qToLittleEndian<quint64>(params.memLimit, base + Fields::MemLimit);
    std::memcpy(base + Fields::Salt, params.salt.data(), params.salt.size());
    const std::array<std::uint8_t, CheckSize> check = checkOf(key.bytes);
    std::memcpy(base + Fields::Check, check.data(), check.size());
    // Overwriting the check block with random bytes leaves the derivation as the only way to test
    // a password.
    randombytes_buf(record.data() + blockOffset, std::size_t(blockSize));
    return true;
}

bool Matches(const QByteArray& record, qsizetype offset, const QByteArray& password, StrongKey::Key* key,
             bool* notDerived)
{
    if (notDerived) {
        *notDerived = false;
    }
    const std::optional<StrongKey::Params> params = ParamsOf(record, offset);
    if (!params) {
        return false;
    }
    StrongKey::HeldKey derived;
    // A failed derivation here is told apart from a mismatch through notDerived, so a caller can
    // report a lack of memory instead of a wrong password.
    if (!derive(password, *params, &derived.bytes)) {
        if (notDerived) {
            *notDerived = true;
        }
        return false;
    }
    const std::array<std::uint8_t, CheckSize> check = checkOf(derived.bytes);
    // sodium_memcmp takes the same time wherever the bytes differ.
    if (sodium_memcmp(check.data(), record.constData() + offset + Fields::Check, CheckSize) != 0) {
        return false;
    }
    if (key) {
        *key = derived.bytes;
    }
    return true;
}

} // namespace StrongFolderCheck
