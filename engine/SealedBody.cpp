/*
 * Derives a body key from the container key and drives libsodium's secretstream over it.
 * BodySealer pushes each held chunk with a tag. BodyOpener pulls chunks one at a time and checks
 * each tag against whether the caller says the body ends there. Each push or pull advances the
 * stream state, so chunks must be opened in exactly the order they were sealed.
 */
#include "engine/SealedBody.h"

#include "util/SecureWipe.h"

namespace {

// The body stream runs under a subkey for Use::Body, never under the container key itself. The
// caller wipes the returned copy once the stream state holds it.
StrongKey::Key bodyKey(const StrongKey::Key& key)
{
    StrongKey::Key body{};
    StrongKey::SubKey(key, StrongKey::Use::Body, body.data(), body.size());
    return body;
}

} // namespace

// m_sealed has room for one full chunk plus the 17 bytes secretstream adds to it.
BodySealer::BodySealer(const StrongKey::Key& key, std::uint32_t chunkSize)
    : m_chunkSize(chunkSize), m_held(new unsigned char[chunkSize]),
      m_sealed(new unsigned char[chunkSize + StrongFormat::ChunkOverhead])
{
    // These asserts tie the format's stored sizes to libsodium's, so a change on either side fails
    // to compile.
    static_assert(StrongFormat::StreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
    static_assert(StrongFormat::ChunkOverhead == crypto_secretstream_xchacha20poly1305_ABYTES);
    StrongKey::Key body = bodyKey(key);
    crypto_secretstream_xchacha20poly1305_init_push(&m_state, m_header.data(), body.data());
    SecureWipe(body.data(), body.size());
}

BodySealer::~BodySealer()
{
    SecureWipe(&m_state, sizeof m_state);
    SecureWipe(m_held.get(), m_chunkSize);
}

std::size_t BodySealer::sealHeld(unsigned char tag)
{
    unsigned long long sealed = 0;
    crypto_secretstream_xchacha20poly1305_push(&m_state, m_sealed.get(), &sealed, m_held.get(), m_heldLength,
                                               nullptr, 0, tag);
    // Emptying the hold lets the next add start a fresh chunk in the same buffer; the sealed
    // length is the held length plus 17.
    m_heldLength = 0;
    return std::size_t(sealed);
}

BodyOpener::BodyOpener(const StrongKey::Key& key, std::uint32_t chunkSize,
                       const std::array<std::uint8_t, StrongFormat::StreamHeaderSize>& streamHeader)
    : m_chunkSize(chunkSize)
{
    StrongKey::Key body = bodyKey(key);
    m_ready =
        crypto_secretstream_xchacha20poly1305_init_pull(&m_state, streamHeader.data(), body.data()) == 0;
    SecureWipe(body.data(), body.size());
}

BodyOpener::~BodyOpener()
{
    SecureWipe(&m_state, sizeof m_state);
}

std::size_t BodyOpener::nextChunkLength(qint64 remaining) const
{
    // Example with chunkSize 65536: full is 65553. For remaining 70000 this gives 65553, then 4447
    // for the rest. For remaining 10 it gives 0, since no chunk is smaller than its 17 bytes of
    // overhead.
    const qint64 full = qint64(m_chunkSize) + StrongFormat::ChunkOverhead;
    if (remaining < StrongFormat::ChunkOverhead) {
        return 0;
    }
    return std::size_t(qMin(remaining, full));
}

BodyOpener::Result BodyOpener::open(const unsigned char* sealed, std::size_t length, bool last,
                                    unsigned char* plain, std::size_t* plainLength)
{
    // m_ready is false when init_pull refused the stored stream header.
    if (!m_ready) {
        return Result::BadHeader;
    }
    unsigned long long opened = 0;
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(&m_state, plain, &opened, &tag, sealed, length, nullptr,
                                                   0) != 0) {
        return Result::Forged;
    }
    *plainLength = std::size_t(opened);
    const bool final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    // A final tag is accepted only on the chunk the body ends with, and that chunk must carry it.
    if (final && !last) {
        return Result::AfterFinal;
    }
    if (last && !final) {
        return Result::Truncated;
    }
    // Any tag besides message (0) and final is refused.
    return tag == 0 || final ? Result::Opened : Result::Forged;
}
