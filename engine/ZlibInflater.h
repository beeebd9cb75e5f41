#pragma once

#include <zlib.h>

#include <cstdint>

// Inflates one zlib stream as zlib's inflate() does (header, deflate data, Adler-32 trailer
// checked), but with the checksum computed by Adler32::Update: zlib's own loop costs more than
// the cipher on stored blocks. The caller fills stream()'s next_in/avail_in and
// next_out/avail_out and calls inflate() as it would call zlib's.
class ZlibInflater
{
public:
    ZlibInflater();
    ~ZlibInflater();
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;

    // False when zlib could not start (no memory); inflate() then fails.
    bool ready() const { return m_ready; }
    z_stream& stream() { return m_z; }

    // One step with Z_NO_FLUSH. Returns what zlib's inflate() returns for the same input:
    // Z_STREAM_END once the trailer is read and matches, Z_OK after progress, Z_BUF_ERROR when no
    // progress was possible, Z_DATA_ERROR (with message()) for a bad header, bad deflate data or
    // a wrong checksum. Nothing past the trailer is consumed.
    int inflate();
    // zlib's text for the last error, or nullptr.
    const char* message() const { return m_message; }

private:
    enum class Stage
    {
        Header,
        Body,
        Trailer,
        Done
    };

    // Moves up to `want` - `have` bytes of input into `into`; true when it holds `want` bytes.
    bool gather(unsigned char* into, int want, int* have);
    int fail(const char* text);

    z_stream m_z{};
    bool m_ready = false;
    Stage m_stage = Stage::Header;
    unsigned char m_header[2] = {};
    unsigned char m_trailer[4] = {};
    int m_have = 0;
    std::uint32_t m_adler = 1;
    const char* m_message = nullptr;
};
