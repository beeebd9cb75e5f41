#pragma once

#include "engine/SealedBody.h"

#include <QtGlobal>

#include <memory>

// Reads and opens the sealed chunks of a strong-format body ahead of the reader (up to three):
// while the caller inflates and writes one chunk, a thread of its own reads the next ones from
// the container and checks their seals. A chunk is handed out only once it is opened, so nothing
// unauthenticated ever reaches the caller; the first failure ends the stream. A body of one chunk
// is read on the calling thread, with no thread started.
//
// The container is read with plain read() from its current position; nothing else may read it
// meanwhile. The plain buffers (four chunks) are wiped when the object goes; the destructor stops
// the thread and waits for it, so a reader that stops early leaves no thread behind.
class ChunkReadAhead
{
public:
    enum class Status
    {
        Opened,     // `plain` holds the chunk's `length` bytes
        End,        // the body is read whole
        ReadFailed, // reading failed; `error` is the errno
        ShortRead,  // the container ended before the chunk did
        CutInside,  // the body's length ends inside a chunk
        Truncated,  // the chunks end without the final one
        AfterFinal, // a final chunk that is not the last
        Forged,     // a seal does not hold (or the stream header was refused)
    };
    struct Chunk
    {
        Status status = Status::End;
        const unsigned char* plain = nullptr;
        std::size_t length = 0;
        int error = 0;
        int number = 0; // 1 for the first chunk
    };

    // `opener` must outlive this object; `bodySize` is the sealed length of the whole body.
    ChunkReadAhead(int container, BodyOpener& opener, qint64 bodySize, std::uint32_t chunkSize);
    ~ChunkReadAhead();
    ChunkReadAhead(const ChunkReadAhead&) = delete;
    ChunkReadAhead& operator=(const ChunkReadAhead&) = delete;

    // The next chunk; the one handed out before is given up. After a status other than Opened,
    // every further call returns that status again.
    Chunk next();
    // Sealed bytes read from the container so far, by the time of the chunk last handed out.
    qint64 bodyRead() const { return m_handedRead; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    int m_handed = 0; // chunks handed out so far
    qint64 m_handedRead = 0;
};
