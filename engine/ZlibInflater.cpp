// The zlib wrapper around raw inflate: two header bytes (method 8, a window of at most 32 KiB,
// no preset dictionary, the check bits), the deflate data, and the Adler-32 of the output in
// four bytes, most significant first.

#include "engine/ZlibInflater.h"

#include "engine/Adler32.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int HeaderSize = 2;
constexpr int TrailerSize = 4;
constexpr int MethodDeflate = 8;
constexpr int LargestWindowBits = 15;
constexpr int PresetDictionaryFlag = 0x20;

} // namespace

ZlibInflater::ZlibInflater()
{
    m_ready = inflateInit2(&m_z, -MAX_WBITS) == Z_OK;
}

ZlibInflater::~ZlibInflater()
{
    if (m_ready) {
        inflateEnd(&m_z);
    }
}

bool ZlibInflater::gather(unsigned char* into, int want, int* have)
{
    const int take = std::min(want - *have, int(m_z.avail_in));
    std::copy(m_z.next_in, m_z.next_in + take, into + *have);
    m_z.next_in += take;
    m_z.avail_in -= uInt(take);
    m_z.total_in += uLong(take);
    *have += take;
    return *have == want;
}

int ZlibInflater::fail(const char* text)
{
    m_message = text;
    return Z_DATA_ERROR;
}

int ZlibInflater::inflate()
{
    if (!m_ready) {
        return fail("inflate not started");
    }
    const uInt inBefore = m_z.avail_in;
    const uInt outBefore = m_z.avail_out;
    if (m_stage == Stage::Header) {
        if (!gather(m_header, HeaderSize, &m_have)) {
            return m_z.avail_in < inBefore ? Z_OK : Z_BUF_ERROR;
        }
        const int method = m_header[0] & 0x0f;
        const int windowBits = (m_header[0] >> 4) + 8;
        if ((m_header[0] * 256 + m_header[1]) % 31 != 0) {
            return fail("incorrect header check");
        }
        if (method != MethodDeflate) {
            return fail("unknown compression method");
        }
        if (windowBits > LargestWindowBits) {
            return fail("invalid window size");
        }
        if (m_header[1] & PresetDictionaryFlag) {
            return fail("need dictionary");
        }
        // A smaller window named in the header is not held against the distances: zlib's inflate
        // keeps its 32 KiB window too.
        m_stage = Stage::Body;
        m_have = 0;
    }
    if (m_stage == Stage::Body) {
        unsigned char* const out = m_z.next_out;
        const int rc = ::inflate(&m_z, Z_NO_FLUSH);
        m_adler = Adler32::Update(m_adler, out, std::size_t(m_z.next_out - out));
        if (rc != Z_STREAM_END) {
            m_message = m_z.msg;
            return rc;
        }
        m_stage = Stage::Trailer;
    }
    if (m_stage == Stage::Trailer) {
        if (!gather(m_trailer, TrailerSize, &m_have)) {
            return m_z.avail_in < inBefore || m_z.avail_out < outBefore ? Z_OK : Z_BUF_ERROR;
        }
        const std::uint32_t recorded = std::uint32_t(m_trailer[0]) << 24 | std::uint32_t(m_trailer[1]) << 16 |
                                       std::uint32_t(m_trailer[2]) << 8 | std::uint32_t(m_trailer[3]);
        if (recorded != m_adler) {
            return fail("incorrect data check");
        }
        m_stage = Stage::Done;
    }
    return Z_STREAM_END;
}
