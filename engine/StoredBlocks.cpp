// The guess whether a piece is worth deflating, and stored deflate blocks.

#include "engine/StoredBlocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Slices of 4 KiB, one at the start of every 16 KiB: small enough to see where a file changes
// from text to pictures, large enough that the entropy of random bytes is not underestimated
// by more than about 0.6 % (the bias of counting 256 values in 4096 bytes).
constexpr std::size_t SliceSize = 4096;
constexpr std::size_t SliceStride = 16384;
constexpr std::size_t LargestStored = 65535;

// n * log2(n) for every count a slice can give.
const std::array<double, SliceSize + 1>& countBits()
{
    static const std::array<double, SliceSize + 1> table = [] {
        std::array<double, SliceSize + 1> t{};
        for (std::size_t n = 1; n <= SliceSize; ++n) {
            t[n] = double(n) * std::log2(double(n));
        }
        return t;
    }();
    return table;
}

// The bits an order-0 code of one slice needs.
double sliceBits(const unsigned char* data)
{
    std::array<std::uint32_t, 256> counts{};
    for (std::size_t i = 0; i < SliceSize; ++i) {
        ++counts[data[i]];
    }
    const std::array<double, SliceSize + 1>& bits = countBits();
    double sum = 0;
    for (std::uint32_t count : counts) {
        sum += bits[count];
    }
    return bits[SliceSize] - sum;
}

} // namespace

namespace StoredBlocks {

bool WorthDeflating(const unsigned char* data, std::size_t length)
{
    double bits = 0;
    std::size_t looked = 0;
    for (std::size_t at = 0; at + SliceSize <= length; at += SliceStride) {
        bits += sliceBits(data + at);
        looked += SliceSize;
    }
    return looked == 0 || bits < (1.0 - Margin) * 8.0 * double(looked);
}

std::size_t WriteStored(const unsigned char* data, std::size_t length, bool final, unsigned char* out)
{
    unsigned char* const start = out;
    do {
        const std::size_t take = std::min(length, LargestStored);
        length -= take;
        // Three header bits (final, type 00) padded to the byte, then the length and its complement.
        *out++ = final && length == 0 ? 1 : 0;
        *out++ = static_cast<unsigned char>(take);
        *out++ = static_cast<unsigned char>(take >> 8);
        *out++ = static_cast<unsigned char>(~take);
        *out++ = static_cast<unsigned char>(~take >> 8);
        out = std::copy(data, data + take, out);
        data += take;
    } while (length > 0);
    return std::size_t(out - start);
}

} // namespace StoredBlocks
