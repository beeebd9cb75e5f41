#pragma once

#include "engine/StrongFormat.h"
#include "engine/StrongKey.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sodium.h>

// The body of a "002" container: the zlib stream cut into chunks of a fixed plain size, each
// sealed with libsodium's secretstream (XChaCha20-Poly1305) under the key's body key, the last
// chunk (and only it) tagged final. The fixed buffers do not grow with the file.

// Seals chunks as they come. The last chunk is known only when the stream ends, so each chunk
// is held until the next arrives or `finish` is called.
class BodySealer
{
public:
    // Starts a stream; the stream header to store is ready at once.
    BodySealer(const StrongKey::Key& key, std::uint32_t chunkSize);
    ~BodySealer();

    const std::array<std::uint8_t, StrongFormat::StreamHeaderSize>& streamHeader() const { return m_header; }

    // Adds plain stream bytes; `sink` is called with each sealed chunk ready to be written and
    // returns 0 or a failure code, which `add` hands back.
    template <typename Emit>
    int add(const unsigned char* data, std::size_t length, Emit&& sink);
    // Seals what is held as the final chunk.
    template <typename Emit>
    int finish(Emit&& sink);

private:
    // Seals the held chunk with `tag`; the sealed bytes are in m_sealed.
    std::size_t sealHeld(unsigned char tag);

    crypto_secretstream_xchacha20poly1305_state m_state{};
    std::array<std::uint8_t, StrongFormat::StreamHeaderSize> m_header{};
    std::uint32_t m_chunkSize;
    std::unique_ptr<unsigned char[]> m_held;
    std::unique_ptr<unsigned char[]> m_sealed;
    std::size_t m_heldLength = 0;
};

template <typename Emit>
int BodySealer::add(const unsigned char* data, std::size_t length, Emit&& sink)
{
    while (length > 0) {
        if (m_heldLength == m_chunkSize) {
            const std::size_t sealed = sealHeld(0);
            if (const int rc = sink(m_sealed.get(), sealed)) {
                return rc;
            }
        }
        const std::size_t take = std::min<std::size_t>(length, m_chunkSize - m_heldLength);
        std::memcpy(m_held.get() + m_heldLength, data, take);
        m_heldLength += take;
        data += take;
        length -= take;
    }
    return 0;
}

template <typename Emit>
int BodySealer::finish(Emit&& sink)
{
    const std::size_t sealed = sealHeld(crypto_secretstream_xchacha20poly1305_TAG_FINAL);
    return sink(m_sealed.get(), sealed);
}

// Opens the chunks of a body in order. The body's length decides where the chunks end: every
// chunk but the last is chunkSize + 17 bytes.
class BodyOpener
{
public:
    enum class Result
    {
        Opened,
        BadHeader,  // the stream header was refused
        Forged,     // a chunk's seal does not hold: changed, moved, or from another container
        Truncated,  // the chunks end without the final one
        AfterFinal, // a final chunk that is not the last
    };

    BodyOpener(const StrongKey::Key& key, std::uint32_t chunkSize,
               const std::array<std::uint8_t, StrongFormat::StreamHeaderSize>& streamHeader);
    ~BodyOpener();
    bool ready() const { return m_ready; }

    // The sealed size of the next chunk of a body with `remaining` sealed bytes left; 0 when
    // `remaining` cannot end a body.
    std::size_t nextChunkLength(qint64 remaining) const;
    // Opens one sealed chunk into `plain` (room for chunkSize bytes); `last` says whether the
    // body ends with it.
    Result open(const unsigned char* sealed, std::size_t length, bool last, unsigned char* plain,
                std::size_t* plainLength);

private:
    crypto_secretstream_xchacha20poly1305_state m_state{};
    std::uint32_t m_chunkSize;
    bool m_ready = false;
};
