#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Writes enciphered chunks to a file on a thread of its own, in order, so that the thread that
// enciphers (the one part of writing format 001 that cannot be shared: every cipher block
// depends on the one before) never waits for the file system. Two buffers take turns: one is
// filled while the other is written.
class ChunkWriter
{
public:
    // Writes to `fd` at its position; `written` is called on the writer's thread after each chunk
    // is written whole, with its length.
    ChunkWriter(int fd, int capacity, std::function<void(qint64)> written);
    ~ChunkWriter(); // stops the thread; chunks not yet written are dropped
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // The buffer (`capacity` bytes) to fill next; waits while it is still being written.
    unsigned char* buffer();
    // Hands the buffer that buffer() gave, holding `length` bytes, on to be written. Returns 0, or
    // Result::WriteError with errno set once an earlier write failed (nothing more is written).
    int submit(qint64 length);
    // Waits until every chunk handed on is written. 0, or Result::WriteError with errno set.
    int finish();

private:
    void run();
    int failure(); // with the lock held

    int m_fd;
    std::function<void(qint64)> m_written;
    std::unique_ptr<unsigned char[]> m_buffers[2];
    qint64 m_lengths[2] = {0, 0};
    bool m_full[2] = {false, false}; // handed on and not yet written
    int m_fill = 0;                  // the buffer the caller fills next
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    int m_errno = 0; // of the failed write; 0 while none failed
    std::thread m_thread;
};
