// A ring of slots taken in turn: the thread fills the slots ahead while the caller reads one. A
// slot is free again when the caller asks for the chunk after it. More than two slots let the
// thread run ahead while the caller inflates chunks that grow large (text), so that the caller
// finds chunks already opened where they inflate quickly (random bytes).

#include "engine/ChunkReadAhead.h"

#include "engine/NamedThread.h"
#include "util/DescriptorIo.h"
#include "util/SecureWipe.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Slot
{
    std::vector<unsigned char> plain;
    ChunkReadAhead::Chunk chunk;
    qint64 bodyRead = 0; // sealed bytes read up to and including this chunk
    bool filled = false;
};

} // namespace

struct ChunkReadAhead::State
{
    int container;
    BodyOpener& opener;
    qint64 bodySize;
    qint64 bodyRead = 0;
    int number = 0;
    std::vector<unsigned char> sealed;
    static constexpr int Slots = 4;
    Slot ring[Slots];

    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    std::thread thread;

    // Reads and opens the next chunk into `slot`; false when the stream ends with it.
    bool fill(Slot& slot);
    void run();
};

bool ChunkReadAhead::State::fill(Slot& slot)
{
    Chunk& chunk = slot.chunk;
    chunk = Chunk();
    chunk.number = ++number;
    if (bodyRead == bodySize) {
        chunk.status = Status::End;
        slot.bodyRead = bodyRead;
        return false;
    }
    const std::size_t size = opener.nextChunkLength(bodySize - bodyRead);
    if (size == 0 || size > sealed.size()) {
        chunk.status = Status::CutInside;
        return false;
    }
    const qint64 got = ReadUpTo(container, sealed.data(), qint64(size));
    if (got != qint64(size)) {
        chunk.status = got < 0 ? Status::ReadFailed : Status::ShortRead;
        chunk.error = got < 0 ? errno : 0;
        return false;
    }
    bodyRead += got;
    slot.bodyRead = bodyRead;
    switch (opener.open(sealed.data(), size, bodyRead == bodySize, slot.plain.data(), &chunk.length)) {
    case BodyOpener::Result::Opened:
        chunk.status = Status::Opened;
        chunk.plain = slot.plain.data();
        return true;
    case BodyOpener::Result::Truncated:
        chunk.status = Status::Truncated;
        break;
    case BodyOpener::Result::AfterFinal:
        chunk.status = Status::AfterFinal;
        break;
    case BodyOpener::Result::BadHeader:
    case BodyOpener::Result::Forged:
        chunk.status = Status::Forged;
        break;
    }
    chunk.length = 0;
    return false;
}

void ChunkReadAhead::State::run()
{
    for (int turn = 0;; turn = (turn + 1) % Slots) {
        Slot& slot = ring[turn];
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return stopped || !slot.filled; });
            if (stopped) {
                return;
            }
        }
        // The slot is the thread's alone until it is marked filled.
        const bool more = fill(slot);
        {
            std::lock_guard<std::mutex> lock(mutex);
            slot.filled = true;
        }
        changed.notify_all();
        if (!more) {
            return;
        }
    }
}

ChunkReadAhead::ChunkReadAhead(int container, BodyOpener& opener, qint64 bodySize, std::uint32_t chunkSize)
    : m_state(new State{container, opener, bodySize})
{
    const std::size_t sealedChunk = std::size_t(chunkSize) + StrongFormat::ChunkOverhead;
    m_state->sealed.resize(sealedChunk);
    for (Slot& slot : m_state->ring) {
        slot.plain.resize(chunkSize);
    }
    if (bodySize > qint64(sealedChunk)) {
        m_state->thread = StartNamedThread("kbx-open", [state = m_state.get()] { state->run(); });
    }
}

ChunkReadAhead::~ChunkReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopped = true;
    }
    m_state->changed.notify_all();
    if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
    for (Slot& slot : m_state->ring) {
        SecureWipe(slot.plain.data(), slot.plain.size());
    }
    SecureWipe(m_state->sealed.data(), m_state->sealed.size());
}

ChunkReadAhead::Chunk ChunkReadAhead::next()
{
    State& state = *m_state;
    // The chunks go out in turn: 1 from slot 0, 2 from slot 1, and so on round the ring.
    Slot& slot = state.ring[m_handed % State::Slots];
    Slot& previous = state.ring[(m_handed + State::Slots - 1) % State::Slots];
    if (m_handed > 0 && previous.chunk.status != Status::Opened) {
        return previous.chunk; // the stream ended there
    }
    if (!state.thread.joinable() && !slot.filled) {
        // Read on the calling thread: a body of one chunk.
        state.fill(slot);
        slot.filled = true;
    }
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (m_handed > 0) {
            previous.filled = false; // given up: the thread may fill it again
        }
        state.changed.notify_all();
        state.changed.wait(lock, [&] { return slot.filled; });
    }
    ++m_handed;
    m_handedRead = slot.bodyRead;
    return slot.chunk;
}
