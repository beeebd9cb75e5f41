#pragma once

#include <cstddef>
#include <cstdint>

// The Adler-32 checksum of a zlib stream, computed with AVX2 where the processor has it (about
// ten times zlib's own loop) and by zlib elsewhere. Both give the same value for every input.
namespace Adler32 {

// The checksum of `length` bytes at `data` continuing from `adler` (1 for a fresh one), as
// zlib's adler32() gives it.
std::uint32_t Update(std::uint32_t adler, const unsigned char* data, std::size_t length);

// The same, always by zlib's own loop: what Update is checked against.
std::uint32_t UpdateByZlib(std::uint32_t adler, const unsigned char* data, std::size_t length);

} // namespace Adler32
