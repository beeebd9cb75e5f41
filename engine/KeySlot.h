#pragma once

#include "engine/StrongKey.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

using AesKey = std::array<std::uint8_t, 32>;
using AesIv = std::array<std::uint8_t, 16>;

// One named entry of the key table. A free slot has an empty name and the program's fixed
// free-slot material.
struct KeySlot
{
    QString name;
    AesKey key{};
    AesIv iv{};
    QString hint; // at most KeySlot::HintLength code units

    // The strong format derives its keys from the password itself, once for each salt it meets:
    // the password bytes stay in the slot (wiped with it) and so do the keys derived from them.
    std::array<std::uint8_t, 32> password{};
    int passwordLength = 0;
    struct DerivedKey
    {
        StrongKey::Params params;
        StrongKey::Key key{};
    };
    std::vector<DerivedKey> derived;
    // When set, containers written with this slot are in the strong format, with these
    // parameters (one salt for all of them, so that a folder's files share one derivation).
    std::optional<StrongKey::Params> strongWriting;

    static constexpr int HintLength = 48;

    bool isFree() const { return name.isEmpty(); }
};
