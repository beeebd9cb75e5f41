// The slots' keys of the strong format: derived from the password kept in the slot, once for
// each set of derivation parameters, and kept there until the slot is freed.

#include "engine/CryptEngine.h"
#include "engine/EngineMessages.h"
#include "util/EventPump.h"
#include "util/LanguageText.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <algorithm>

namespace {

// Enough for a folder's own salt and the odd container brought in from elsewhere; the oldest
// goes first.
constexpr std::size_t KeptDerivations = 4;

} // namespace

int CryptEngine::StrongKeyFor(const QString& name, const StrongKey::Params& params, StrongKey::Key* key)
{
    const int index = findSlot(name);
    if (index < 0) {
        ShowEngineError(MsgA(Msg::KeyNotDerived));
        return Result::Failed;
    }
    KeySlot& s = m_slots[static_cast<std::size_t>(index)];
    const auto found = std::find_if(s.derived.begin(), s.derived.end(),
                                    [&](const KeySlot::DerivedKey& d) { return d.params == params; });
    if (found != s.derived.end()) {
        *key = found->key;
        return 0;
    }
    // A derivation takes about a second: on the window's thread the window goes on answering
    // meanwhile. The slot is read into a copy first, as the events dispatched meanwhile may free it.
    KeySlot::DerivedKey derived{params, {}};
    std::array<std::uint8_t, 32> password = s.password;
    const std::size_t passwordLength = std::size_t(s.passwordLength);
    bool made = false;
    RunPumping(
        [&] { made = StrongKey::DeriveShared(password.data(), passwordLength, params, &derived.key); });
    if (!made) {
        SecureWipe(password.data(), password.size());
        ShowEngineError(MsgA(Msg::KeyNotDerived) +
                        Tr("\n(Argon2id: %1 MiB, %2)", "\n（Argon2id: %1 MiB, %2）")
                            .arg(params.memLimit >> 20)
                            .arg(params.opsLimit));
        return Result::Failed;
    }
    *key = derived.key;
    // Kept in the slot only while it holds the password the key came from.
    const int now = findSlot(name);
    if (now >= 0 && m_slots[std::size_t(now)].password == password) {
        KeepStrongKey(name, params, derived.key);
    }
    SecureWipe(password.data(), password.size());
    SecureWipe(derived.key.data(), derived.key.size());
    return 0;
}

int CryptEngine::KeepStrongKey(const QString& name, const StrongKey::Params& params,
                               const StrongKey::Key& key)
{
    const int index = findSlot(name);
    if (index < 0) {
        return Result::Failed;
    }
    KeySlot& s = m_slots[static_cast<std::size_t>(index)];
    const bool known = std::any_of(s.derived.begin(), s.derived.end(),
                                   [&](const KeySlot::DerivedKey& d) { return d.params == params; });
    if (!known) {
        if (s.derived.size() >= KeptDerivations) {
            SecureWipe(s.derived.front().key.data(), s.derived.front().key.size());
            s.derived.erase(s.derived.begin());
        }
        s.derived.push_back({params, key});
    }
    return 0;
}

int CryptEngine::SetStrongWriting(const QString& name, const std::optional<StrongKey::Params>& params)
{
    const int index = findSlot(name);
    if (index < 0) {
        return Result::Failed;
    }
    m_slots[static_cast<std::size_t>(index)].strongWriting = params;
    return 0;
}

std::optional<StrongKey::Params> CryptEngine::StrongWriting(const QString& name) const
{
    const int index = findSlot(name);
    return index < 0 ? std::nullopt : m_slots[static_cast<std::size_t>(index)].strongWriting;
}
