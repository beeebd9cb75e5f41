#pragma once

#include <cstddef>

// Bytes that deflate would not shrink, such as photos, video, music and archives, cost deflate
// many times what the cipher costs and come out a little larger. The writers of a body look at
// each piece of a file first: a piece that does not look worth deflating goes into the zlib
// stream as stored blocks, which every inflater reads; the stream stays one zlib stream with one
// Adler-32 over the whole input.
namespace StoredBlocks {

// A piece is deflated only when it looks to shrink by more than this fraction of its size.
inline constexpr double Margin = 0.03;
// The largest output WriteStored gives for `length` input bytes.
constexpr std::size_t StoredSize(std::size_t length)
{
    return length + 5 * (length / 65535 + 1);
}

// Tells whether deflate looks to shrink `length` bytes at `data` by more than Margin. The guess
// is the order-0 entropy of slices spread over the piece (a quarter of its bytes), which is what
// deflate's Huffman codes reach when it finds no repeats; a piece below one slice is always
// worth deflating. Its blind spot: bytes whose byte values are even but which repeat themselves
// at a distance deflate reaches (a random pattern written again within 32 KiB) are stored.
bool WorthDeflating(const unsigned char* data, std::size_t length);

// Writes `length` bytes at `data` as stored deflate blocks of at most 65535 bytes each into
// `out` (room for StoredSize(length)) and returns the bytes written. The output must start on a
// byte boundary of the deflate data, and ends on one; the last block carries the final bit when
// `final` is set. `length` 0 writes one empty block.
std::size_t WriteStored(const unsigned char* data, std::size_t length, bool final, unsigned char* out);

} // namespace StoredBlocks
