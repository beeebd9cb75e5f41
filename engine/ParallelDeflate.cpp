// Parallel deflate into one zlib stream: a pool of workers reads and deflates the blocks, or
// stores those that would not shrink; the calling thread hands the output on in order.

#include "engine/ParallelDeflate.h"

#include "engine/Adler32.h"
#include "engine/EngineMessages.h"
#include "engine/NamedThread.h"
#include "engine/StoredBlocks.h"
#include "util/DescriptorIo.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int BlockSize = ParallelDeflate::BlockSize;
constexpr int DictionarySize = ParallelDeflate::DictionarySize;
// A deflated block is never larger than this: stored blocks cost 5 bytes per 16 KiB, the sync
// marker 5 more.
constexpr int OutputCapacity = BlockSize + BlockSize / 1024 + 256;
static_assert(StoredBlocks::StoredSize(BlockSize) <= std::size_t(OutputCapacity));
constexpr int InputCapacity = DictionarySize + BlockSize;
// The search of the default level (6) with half its chain of candidate matches: on text about a
// quarter faster for a stream under 1 % larger (0.4 % on licence texts, 0.7 % on source code).
constexpr int GoodMatchLength = 8;
constexpr int LazyMatchLength = 16;
constexpr int NiceMatchLength = 128;
constexpr int MatchChainLength = 64;
// The zlib header of a stream at the default level with a 32 KiB window.
constexpr unsigned char ZlibHeader[2] = {0x78, 0x9c};

// One block in flight: the dictionary and the block's bytes, and what its worker made of them.
struct Block
{
    Block() : input(new unsigned char[InputCapacity]), output(new unsigned char[OutputCapacity]) {}
    ~Block()
    {
        SecureWipe(input.get(), InputCapacity);
        SecureWipe(output.get(), OutputCapacity);
    }

    unsigned char* data() const { return input.get() + DictionarySize; }

    std::unique_ptr<unsigned char[]> input; // the dictionary in its last bytes of the first 32 KiB
    std::unique_ptr<unsigned char[]> output;
    // Where the block starts in the source, and the source when the worker reads the block itself
    // (-1 when the calling thread has read it, dictionary and all).
    qint64 offset = 0;
    qint64 start = 0; // where the stream starts in the source
    int source = -1;
    int dictionaryLength = 0;
    int inputLength = 0;
    int outputLength = 0;
    bool last = false;
    bool done = false;
    uLong adler = 1;
    const char* error = nullptr; // zlib's text when the block failed
    bool failed = false;
    bool readFailed = false;
    int readErrno = 0;
};

// The blocks waiting for a worker, and the signals between the reader and the workers. Every
// field of a queued block belongs to its worker until `done` is set under the lock.
class WorkQueue
{
public:
    void push(Block* block)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waiting.push_back(block);
        }
        m_work.notify_one();
    }

    // The next block to deflate, or nullptr once stopped.
    Block* take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_work.wait(lock, [this] { return m_stopped || !m_waiting.empty(); });
        if (m_stopped) {
            return nullptr;
        }
        Block* block = m_waiting.front();
        m_waiting.pop_front();
        return block;
    }

    void finish(Block* block)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            block->done = true;
        }
        m_done.notify_all();
    }

    void waitFor(const Block& block)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&block] { return block.done; });
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_work.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Block*> m_waiting;
    bool m_stopped = false;
};

// Reads a block the worker was given by its place in the source: its bytes, and a short read
// marks the last. The dictionary is read only for a block that will be deflated.
bool readBlock(Block& block)
{
    const qint64 n = ReadUpToAt(block.source, block.data(), BlockSize, block.offset);
    if (n < 0) {
        block.readFailed = true;
        block.readErrno = errno;
        return false;
    }
    block.inputLength = int(n);
    block.last = n < BlockSize;
    return true;
}

bool readDictionary(Block& block)
{
    block.dictionaryLength = int(std::min<qint64>(DictionarySize, block.offset - block.start));
    const qint64 n = ReadUpToAt(block.source, block.data() - block.dictionaryLength, block.dictionaryLength,
                                block.offset - block.dictionaryLength);
    if (n != block.dictionaryLength) {
        block.readFailed = true;
        block.readErrno = n < 0 ? errno : EIO; // the file shrank under the reader
        return false;
    }
    return true;
}

// Deflates one block as raw deflate data that ends on a byte boundary (sync flush), or with the
// final block of the stream; a block not worth deflating is copied into stored blocks instead.
// Every block starts on a byte boundary, so the two kinds mix freely.
void deflateBlock(z_stream& z, Block& block)
{
    if (block.source >= 0 && !readBlock(block)) {
        return;
    }
    block.adler = Adler32::Update(1, block.data(), std::size_t(block.inputLength));
    if (block.inputLength > 0 && !StoredBlocks::WorthDeflating(block.data(), size_t(block.inputLength))) {
        block.failed = false;
        block.outputLength = int(StoredBlocks::WriteStored(block.data(), size_t(block.inputLength),
                                                           block.last, block.output.get()));
        return;
    }
    if (block.source >= 0 && block.offset > block.start && !readDictionary(block)) {
        return;
    }
    // A reset takes the level's search back, so the shorter one is set after it.
    if (deflateReset(&z) != Z_OK ||
        deflateTune(&z, GoodMatchLength, LazyMatchLength, NiceMatchLength, MatchChainLength) != Z_OK ||
        (block.dictionaryLength > 0 && deflateSetDictionary(&z, block.data() - block.dictionaryLength,
                                                            uInt(block.dictionaryLength)) != Z_OK)) {
        block.failed = true;
        block.error = z.msg;
        return;
    }
    z.next_in = block.data();
    z.avail_in = uInt(block.inputLength);
    z.next_out = block.output.get();
    z.avail_out = OutputCapacity;
    const int rc = deflate(&z, block.last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = block.last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    block.failed = !complete;
    block.error = z.msg;
    block.outputLength = OutputCapacity - int(z.avail_out);
}

void workerLoop(WorkQueue& queue)
{
    z_stream z{};
    const bool ready =
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    while (Block* block = queue.take()) {
        if (ready) {
            deflateBlock(z, *block);
        } else {
            block->failed = true;
        }
        queue.finish(block);
    }
    if (ready) {
        deflateEnd(&z);
    }
}

// The workers of one run; stopped and joined when it ends, whichever way it ends.
class WorkerPool
{
public:
    explicit WorkerPool(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_threads.push_back(StartNamedThread("kbx-deflate", [this] { workerLoop(m_queue); }));
        }
    }
    ~WorkerPool()
    {
        m_queue.stop();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

    WorkQueue& queue() { return m_queue; }

private:
    WorkQueue m_queue;
    std::vector<std::thread> m_threads;
};

void putBigEndian32(unsigned char* out, uLong value)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    }
}

// Reads the next block on the calling thread, with the end of the block before as its dictionary.
bool readHere(Block& block, const Block* before, int source)
{
    const qint64 n = ReadUpTo(source, block.data(), BlockSize);
    if (n < 0) {
        return false;
    }
    block.source = -1;
    if (before) {
        // The block before is full (it was not the last) and unchanged until refilled.
        std::memcpy(block.data() - DictionarySize, before->data() + BlockSize - DictionarySize,
                    DictionarySize);
        block.dictionaryLength = DictionarySize;
    }
    block.inputLength = int(n);
    block.last = n < BlockSize;
    return true;
}

} // namespace

ParallelDeflate::ParallelDeflate(int workers) : m_workers(std::max(1, workers)) {}

int ParallelDeflate::run(int source, DeflateSink& sink, qint64* consumed)
{
    *consumed = 0;
    if (const int rc = sink.put(ZlibHeader, sizeof ZlibHeader)) {
        return rc;
    }
    // Two blocks a worker keep every worker busy while the calling thread writes.
    std::vector<std::unique_ptr<Block>> blocks(size_t(2 * m_workers));
    for (auto& block : blocks) {
        block = std::make_unique<Block>();
    }
    const qint64 inFlight = qint64(blocks.size());
    auto at = [&blocks, inFlight](qint64 sequence) -> Block& { return *blocks[size_t(sequence % inFlight)]; };

    // A source that can be read at a place (a file) is read by the workers, each its own block;
    // any other is read here.
    const qint64 start = ::lseek(source, 0, SEEK_CUR);
    const bool workersRead = start >= 0;
    WorkerPool pool(m_workers);
    qint64 queued = 0;
    qint64 written = 0;
    bool endRead = false;
    uLong adler = 1;
    for (;;) {
        while (!endRead && queued - written < inFlight) {
            Block& block = at(queued);
            block.dictionaryLength = 0;
            block.done = false;
            block.readFailed = false;
            block.failed = false;
            if (workersRead) {
                block.source = source;
                block.start = start;
                block.offset = start + queued * BlockSize;
            } else if (!readHere(block, queued > 0 ? &at(queued - 1) : nullptr, source)) {
                return Result::ReadError;
            } else {
                endRead = block.last;
            }
            pool.queue().push(&block);
            ++queued;
        }
        Block& block = at(written);
        pool.queue().waitFor(block);
        if (block.readFailed) {
            errno = block.readErrno;
            return Result::ReadError;
        }
        if (block.failed) {
            ShowEngineError(MsgA(Msg::DeflateFailed) + ZlibText(block.error));
            return Result::Failed;
        }
        adler = adler32_combine(adler, block.adler, block.inputLength);
        *consumed += block.inputLength;
        ++written;
        if (const int rc = sink.put(block.output.get(), size_t(block.outputLength))) {
            return rc;
        }
        if (block.last) {
            break;
        }
        if (const int rc = sink.blockDone(*consumed)) {
            return rc;
        }
    }
    unsigned char trailer[4];
    putBigEndian32(trailer, adler);
    if (const int rc = sink.put(trailer, sizeof trailer)) {
        return rc;
    }
    if (workersRead) {
        ::lseek(source, start + *consumed, SEEK_SET);
    }
    return sink.blockDone(*consumed);
}
