#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Keys of the strong container format: a memory-hard derivation (Argon2id, version 1.3) of the
// password with a random salt, and the keys each use takes from the result.
//
// The password is the same byte string the compatible format starts from (the password in code
// page 932, at most 32 bytes), without its padding. The derivation's salt and limits are stored
// with every container, so one container opens with its password alone.
namespace StrongKey {

using Salt = std::array<std::uint8_t, 16>;
using Key = std::array<std::uint8_t, 32>;

struct Params
{
    Salt salt{};
    std::uint64_t opsLimit = 0; // passes over the memory
    std::uint64_t memLimit = 0; // bytes of memory

    bool operator==(const Params&) const = default;
};

// The limits new keys are derived with: 256 MiB and 4 passes, a little over half a second on one
// core of these machines (the derivation uses one).
inline constexpr std::uint64_t DefaultOpsLimit = 4;
inline constexpr std::uint64_t DefaultMemLimit = std::uint64_t(256) << 20;
// What a reader accepts: anything less is no protection, anything more could be a stored
// header meant to exhaust the reader's memory or time. Passes and memory may each be up to four
// times what the program writes, and so may their product (the derivation's time): a crafted
// header costs a reader at most four derivations' worth, about 3 s and 1 GiB here.
inline constexpr std::uint64_t MinOpsLimit = 1;
inline constexpr std::uint64_t MaxOpsLimit = 16;
inline constexpr std::uint64_t MinMemLimit = std::uint64_t(8) << 10;
inline constexpr std::uint64_t MaxMemLimit = std::uint64_t(1) << 30;
inline constexpr std::uint64_t MaxCostFactor = 4;

// The uses of the derived key; each takes its own key from it (libsodium's key derivation,
// BLAKE2b, context "KbxCont2"), so no key serves two purposes.
enum class Use : std::uint64_t
{
    Metadata = 1,      // seals the container's metadata (name, times, tail)
    Body = 2,          // seals the body's chunks
    KeyCheck = 3,      // 16 bytes stored in the header: tells a wrong password from damage
    PasswordCheck = 4, // the check of a registered folder's password
};
inline constexpr char Context[] = "KbxCont2"; // 8 bytes, no terminator used

// A key that wipes itself when it goes.
struct HeldKey
{
    Key bytes{};
    HeldKey() = default;
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
    ~HeldKey();
};

// Fresh parameters: a random salt and the default limits.
Params NewParams();
bool Acceptable(const Params& params);

// Argon2id of the password; false (nothing shown) when the limits are not acceptable or the
// memory cannot be had. Derivations run one at a time in the whole process, whatever thread
// asks: a caller waits for the one under way, so that memory holds one derivation at most.
bool Derive(const std::uint8_t* password, std::size_t length, const Params& params, Key* key);

// Derive for the key tables of one process (the window's, and the workers' of a check, which
// each hold a copy of a slot): the last few results are kept by password and parameters, so that
// a key any of them derived is derived once. ForgetShared wipes what was kept for a password;
// the key tables call it when they free a slot.
bool DeriveShared(const std::uint8_t* password, std::size_t length, const Params& params, Key* key);
void ForgetShared(const std::uint8_t* password, std::size_t length);

// What the process derived so far: derivations run, and the most that ran at once.
struct DerivationCounts
{
    std::uint64_t runs = 0;
    int mostAtOnce = 0;
};
DerivationCounts Counts();

// The key for one use, `length` bytes (16 to 64).
void SubKey(const Key& key, Use use, std::uint8_t* out, std::size_t length);

} // namespace StrongKey
