// Adler-32 in 32-byte steps: s1 gains the sum of the step's bytes, s2 gains 32 times the s1
// before the step plus the bytes weighted 32 down to 1. The vector lanes are summed and the sums
// reduced modulo 65521 every 5536 bytes, before a lane of 32 bits could overflow.

#include "engine/Adler32.h"

#include <zlib.h>

#include <algorithm>
#include <immintrin.h>

namespace {

constexpr std::uint32_t Base = 65521;
// The most bytes between reductions for which s2 stays within 32 bits (zlib's NMAX), rounded
// down to whole 32-byte steps.
constexpr std::size_t StepBytes = 32;
constexpr std::size_t BytesBetweenReductions = 5552 / StepBytes * StepBytes;

__attribute__((target("avx2"))) std::uint32_t sumLanes(__m256i v)
{
    const __m128i sum128 = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    const __m128i sum64 = _mm_add_epi32(sum128, _mm_unpackhi_epi64(sum128, sum128));
    const __m128i sum32 = _mm_add_epi32(sum64, _mm_shuffle_epi32(sum64, 1));
    return std::uint32_t(_mm_cvtsi128_si32(sum32));
}

__attribute__((target("avx2"))) std::uint32_t updateAvx2(std::uint32_t adler, const unsigned char* data,
                                                         std::size_t length)
{
    std::uint64_t s1 = adler & 0xffff;
    std::uint64_t s2 = adler >> 16;
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                                             16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    while (length >= StepBytes) {
        const std::size_t run = std::min(length / StepBytes * StepBytes, BytesBetweenReductions);
        const std::size_t steps = run / StepBytes;
        // Lane sums: byteSums holds the bytes' sum, priorSums the byte sums before each step,
        // weighted the weighted bytes.
        __m256i byteSums = zero;
        __m256i priorSums = zero;
        __m256i weighted = zero;
        for (std::size_t i = 0; i < steps; ++i) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
            priorSums = _mm256_add_epi32(priorSums, byteSums);
            byteSums = _mm256_add_epi32(byteSums, _mm256_sad_epu8(bytes, zero));
            weighted =
                _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
            data += StepBytes;
        }
        s2 += steps * StepBytes * s1 + StepBytes * std::uint64_t(sumLanes(priorSums)) + sumLanes(weighted);
        s1 += sumLanes(byteSums);
        s1 %= Base;
        s2 %= Base;
        length -= run;
    }
    return Adler32::UpdateByZlib(std::uint32_t((s2 << 16) | s1), data, length);
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

namespace Adler32 {

std::uint32_t Update(std::uint32_t adler, const unsigned char* data, std::size_t length)
{
    return hasAvx2() ? updateAvx2(adler, data, length) : UpdateByZlib(adler, data, length);
}

std::uint32_t UpdateByZlib(std::uint32_t adler, const unsigned char* data, std::size_t length)
{
    return std::uint32_t(adler32_z(adler, data, length));
}

} // namespace Adler32
