#include "engine/StrongKey.h"

#include <QByteArray>
#include <QList>

#include <sodium.h>

namespace StrongKey {

namespace {

bool ready()
{
    // sodium_init is safe to call again and from any thread; it fails only without a source of
    // randomness.
    return sodium_init() >= 0;
}

} // namespace

HeldKey::~HeldKey()
{
    sodium_memzero(bytes.data(), bytes.size());
}

Params NewParams()
{
    Params params;
    if (ready()) {
        randombytes_buf(params.salt.data(), params.salt.size());
    }
    params.opsLimit = DefaultOpsLimit;
    params.memLimit = DefaultMemLimit;
#ifdef KURABOX_TEST_BUILD
    // Test builds only: KURABOX_TEST_KEY_LIMITS="passes,KiB" gives new keys small limits, so that
    // the many folders and containers the tests make cost little. What is stored and checked does
    // not depend on the limits' size; the benchmarks measure the real ones.
    const QList<QByteArray> test = qgetenv("KURABOX_TEST_KEY_LIMITS").split(',');
    if (test.size() == 2) {
        Params lowered = params;
        lowered.opsLimit = test.at(0).toULongLong();
        lowered.memLimit = test.at(1).toULongLong() << 10;
        if (Acceptable(lowered)) {
            params = lowered;
        }
    }
#endif
    return params;
}

bool Acceptable(const Params& params)
{
    return params.opsLimit >= MinOpsLimit && params.opsLimit <= MaxOpsLimit &&
           params.memLimit >= MinMemLimit && params.memLimit <= MaxMemLimit;
}

bool Derive(const std::uint8_t* password, std::size_t length, const Params& params, Key* key)
{
    if (!ready() || !Acceptable(params)) {
        return false;
    }
    return crypto_pwhash(key->data(), key->size(), reinterpret_cast<const char*>(password), length,
                         params.salt.data(), params.opsLimit, std::size_t(params.memLimit),
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void SubKey(const Key& key, Use use, std::uint8_t* out, std::size_t length)
{
    static_assert(sizeof(Context) - 1 == crypto_kdf_CONTEXTBYTES);
    static_assert(std::tuple_size_v<Key> == crypto_kdf_KEYBYTES);
    crypto_kdf_derive_from_key(out, length, std::uint64_t(use), Context, key.data());
}

} // namespace StrongKey
