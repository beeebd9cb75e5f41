/*
 * Passes filled buffers from the caller to a thread of its own, which writes them to the file. The
 * caller takes a buffer from buffer() and hands it back with submit(), which turns m_fill over to
 * the other buffer. run() takes the buffers in the same 0, 1, 0 order, so chunks reach the file in
 * the order they were submitted. One mutex guards m_full, m_lengths and m_errno, and one condition
 * variable wakes both sides. After a failed write the thread ends and every later call returns at
 * once.
 */
#include "engine/ChunkWriter.h"

#include "engine/NamedThread.h"
#include "util/DescriptorIo.h"
#include "util/ResultCodes.h"

#include <cerrno>

ChunkWriter::ChunkWriter(int fd, int capacity, std::function<void(qint64)> written)
    : m_fd(fd), m_written(std::move(written))
{
    for (auto& buffer : m_buffers) {
        buffer.reset(new unsigned char[size_t(capacity)]);
    }
    // The thread starts only after both buffers exist, because run() may use them at once.
    m_thread = StartNamedThread("kbx-write", [this] { run(); });
}

ChunkWriter::~ChunkWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

unsigned char* ChunkWriter::buffer()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // This also returns once a write has failed, since the thread has ended by then and would
    // never free the buffer; submit() then refuses it.
    m_changed.wait(lock, [this] { return !m_full[m_fill] || m_errno != 0; });
    return m_buffers[m_fill].get();
}

int ChunkWriter::submit(qint64 length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_errno != 0) {
            return failure();
        }
        m_lengths[m_fill] = length;
        m_full[m_fill] = true;
        m_fill = 1 - m_fill;
    }
    m_changed.notify_all();
    return 0;
}

int ChunkWriter::finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return (!m_full[0] && !m_full[1]) || m_errno != 0; });
    return m_errno != 0 ? failure() : 0;
}

int ChunkWriter::failure()
{
    errno = m_errno;
    return Result::WriteError;
}

void ChunkWriter::run()
{
    int next = 0; // chunks are written in the order they were handed on
    for (;;) {
        qint64 length = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopped || m_full[next]; });
            if (m_stopped) {
                return;
            }
            length = m_lengths[next];
        }
        const bool ok = WriteAll(m_fd, m_buffers[next].get(), length);
        // errno is taken before the callback runs, because the callback could change it.
        const int error = errno;
        if (ok) {
            m_written(length);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_full[next] = false;
            if (!ok) {
                // A failed write that left errno at 0 still needs a nonzero m_errno, since 0 means
                // that no write failed.
                m_errno = error != 0 ? error : EIO;
            }
        }
        m_changed.notify_all();
        if (!ok) {
            return;
        }
        next = 1 - next;
    }
}
