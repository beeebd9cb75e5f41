#include "engine/StrongKey.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <sodium.h>
#include <vector>

namespace StrongKey {

namespace {

bool ready()
{
    // sodium_init is safe to call again and from any thread; it fails only without a source of
    // randomness.
    return sodium_init() >= 0;
}

std::mutex& derivationLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<int> running{0};
std::atomic<int> mostAtOnce{0};
std::atomic<std::uint64_t> runs{0};

using Digest = std::array<std::uint8_t, 32>;

// A keyed hash of the password under a key of this process alone: what the kept keys are found
// by, without keeping the password a second time.
Digest digestOf(const std::uint8_t* password, std::size_t length)
{
    static const std::array<std::uint8_t, crypto_generichash_KEYBYTES> processKey = [] {
        std::array<std::uint8_t, crypto_generichash_KEYBYTES> key{};
        randombytes_buf(key.data(), key.size());
        return key;
    }();
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), password, length, processKey.data(), processKey.size());
    return digest;
}

// The keys DeriveShared keeps: enough for a folder's salt and the odd container from elsewhere,
// for the one or two passwords in use at once; the oldest goes first.
struct SharedKeys
{
    static constexpr std::size_t Kept = 8;
    struct Entry
    {
        Digest digest{};
        Params params;
        Key key{};
    };

    bool find(const Digest& digest, const Params& params, Key* key) const
    {
        for (const Entry& entry : entries) {
            if (entry.digest == digest && entry.params == params) {
                *key = entry.key;
                return true;
            }
        }
        return false;
    }

    void keep(const Digest& digest, const Params& params, const Key& key)
    {
        if (entries.size() >= Kept) {
            wipe(entries.front());
            entries.erase(entries.begin());
        }
        entries.push_back({digest, params, key});
    }

    void forget(const Digest& digest)
    {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->digest == digest) {
                wipe(*it);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void wipe(Entry& entry) { sodium_memzero(entry.key.data(), entry.key.size()); }

    ~SharedKeys()
    {
        for (Entry& entry : entries) {
            wipe(entry);
        }
    }

    std::mutex lock;     // guards the entries
    std::mutex deriving; // held by the caller that derives a key the others wait for
    std::vector<Entry> entries;
};

SharedKeys& sharedKeys()
{
    static SharedKeys keys;
    return keys;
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
    // Each limit is at most 2^30, so the product cannot overflow.
    return params.opsLimit >= MinOpsLimit && params.opsLimit <= MaxOpsLimit &&
           params.memLimit >= MinMemLimit && params.memLimit <= MaxMemLimit &&
           params.opsLimit * params.memLimit <= MaxCostFactor * DefaultOpsLimit * DefaultMemLimit;
}

bool Derive(const std::uint8_t* password, std::size_t length, const Params& params, Key* key)
{
    if (!ready() || !Acceptable(params)) {
        return false;
    }
    const std::lock_guard<std::mutex> one(derivationLock());
    const int atOnce = ++running;
    int most = mostAtOnce.load();
    while (atOnce > most && !mostAtOnce.compare_exchange_weak(most, atOnce)) {
    }
    const bool derived = crypto_pwhash(key->data(), key->size(), reinterpret_cast<const char*>(password),
                                       length, params.salt.data(), params.opsLimit,
                                       std::size_t(params.memLimit), crypto_pwhash_ALG_ARGON2ID13) == 0;
    --running;
    ++runs;
    return derived;
}

DerivationCounts Counts()
{
    return {runs.load(), mostAtOnce.load()};
}

bool DeriveShared(const std::uint8_t* password, std::size_t length, const Params& params, Key* key)
{
    if (!ready() || !Acceptable(params)) {
        return false;
    }
    SharedKeys& shared = sharedKeys();
    const Digest digest = digestOf(password, length);
    {
        const std::lock_guard<std::mutex> guard(shared.lock);
        if (shared.find(digest, params, key)) {
            return true;
        }
    }
    // A second caller for the same key waits here for the first and then finds its result.
    const std::lock_guard<std::mutex> one(shared.deriving);
    {
        const std::lock_guard<std::mutex> guard(shared.lock);
        if (shared.find(digest, params, key)) {
            return true;
        }
    }
    if (!Derive(password, length, params, key)) {
        return false;
    }
    const std::lock_guard<std::mutex> guard(shared.lock);
    shared.keep(digest, params, *key);
    return true;
}

void ForgetShared(const std::uint8_t* password, std::size_t length)
{
    if (length == 0 || !ready()) {
        return;
    }
    SharedKeys& shared = sharedKeys();
    const Digest digest = digestOf(password, length);
    const std::lock_guard<std::mutex> guard(shared.lock);
    shared.forget(digest);
}

void SubKey(const Key& key, Use use, std::uint8_t* out, std::size_t length)
{
    static_assert(sizeof(Context) - 1 == crypto_kdf_CONTEXTBYTES);
    static_assert(std::tuple_size_v<Key> == crypto_kdf_KEYBYTES);
    crypto_kdf_derive_from_key(out, length, std::uint64_t(use), Context, key.data());
}

} // namespace StrongKey
