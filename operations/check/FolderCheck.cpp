/*
 * Decrypts a list of files to nowhere on several threads and records how each file was classified
 * and whether its container verified. Run first builds one Worker per job on the calling thread.
 * Each worker has its own CryptEngine holding the program's key and a temporary copy of the folder
 * key. Once every worker has its copy, Run wipes the shared key. Threads then take file indices
 * from one shared counter, write each outcome into its own slot and add to the file and byte
 * counters; the calling thread ticks until they end and returns the checked outcomes in list
 * order.
 */
#include "operations/check/FolderCheck.h"

#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFileInfo>
#include <QThread>

#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// Between ticks Run waits in 10 ms steps, so it notices within about 10 ms that the last worker
// has ended.
constexpr int TickMs = 250;

// The fault as one line: the messages the engine showed, each without its blank lines.
QString faultText(const QStringList& messages)
{
    // Example: the messages "Read failed\n\n  at block 3" and "Stopped" give "Read failed / at
    // block 3 / Stopped".
    QStringList lines;
    for (const QString& message : messages) {
        for (const QString& line : message.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) {
                lines.append(line.trimmed());
            }
        }
    }
    return lines.join(QLatin1String(" / "));
}

} // namespace

// Counts the CPUs in this process's affinity mask; when the mask cannot be read or is empty, it
// uses Qt's ideal thread count, at least 1.
int AvailableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
    return std::max(1, QThread::idealThreadCount());
}

// One worker: an engine of its own with the program's key and the folder's key, and the
// progress of the file it decrypts.
class FolderCheck::Worker : public ProgressObserver
{
public:
    // m_engine is declared before m_crypt, so it is constructed before m_crypt is built on it.
    explicit Worker(FolderCheck& check) : m_check(check), m_crypt(m_engine)
    {
        m_crypt.setProgressObserver(this);
    }
    ~Worker() override { m_engine.ClearKeySlot(CryptEngine::TemporarySlotName); }

    // The keys; false when the engine refused them (the messages are in `capture`).
    bool setUp()
    {
        if (m_engine.SetIntrinsicKey() != 0) {
            return false;
        }
        // The temporary key is made from the FolderCheck's shared key, so setUp must run before
        // Run wipes that key; an empty slot name means the engine refused it.
        m_slot = m_engine.SetTemporaryKeyFrom(m_check.m_key);
        return !m_slot.isEmpty();
    }

    FileResult checkOne(const QString& path, MessageCapture& capture)
    {
        capture.clear();
        FileResult result;
        result.entry = ClassifyFile(m_crypt, path, m_slot);
        if (result.entry.kind == ClassifiedEntry::Encrypted) {
            // m_counted holds the bytes progress() has already added for this file, so it restarts
            // at zero for each file.
            m_counted = 0;
            qint64 size = 0;
            result.whole = m_crypt.VerifyContainer(path, m_slot, &size) == 0;
            result.checkedBytes = QFileInfo(path).size();
            // Brings the file's share of bytesDone up to its on-disk size: with 1000 bytes and
            // progress reported up to 800, 200 more are added; progress past the size adds nothing
            // here.
            m_check.m_bytesDone += std::max<qint64>(0, result.checkedBytes - m_counted);
        }
        if (!result.whole && (result.entry.kind == ClassifiedEntry::Encrypted ||
                              result.entry.kind == ClassifiedEntry::Unreadable)) {
            // A header that shows damage is found without a message of the engine's.
            result.fault = faultText(result.entry.damaged && capture.texts().isEmpty()
                                         ? QStringList{MsgA(Msg::HeaderDamaged)}
                                         : capture.texts());
        }
        return result;
    }

    void progress(qint64 done, qint64 /*total*/) override
    {
        // Only growth since the last report is added, so a repeated or smaller value adds nothing.
        if (done > m_counted) {
            m_check.m_bytesDone += done - m_counted;
            m_counted = done;
        }
    }

private:
    FolderCheck& m_check;
    CryptEngine m_engine;
    ContainerCrypt m_crypt;
    QString m_slot;
    qint64 m_counted = 0;
};

namespace {

void wipeKey(KeySlot& key)
{
    SecureWipe(key.key.data(), key.key.size());
    SecureWipe(key.iv.data(), key.iv.size());
}

} // namespace

FolderCheck::FolderCheck(const KeySlot& key, int jobs) : m_key(key), m_jobs(std::max(1, jobs)) {}

FolderCheck::~FolderCheck()
{
    wipeKey(m_key);
}

int FolderCheck::Run(const QStringList& files, const std::function<bool()>& stop,
                     const std::function<void()>& tick, QList<FileResult>* results, QString* setUpFault)
{
    // There are never more workers than files and never fewer than one: 8 jobs and 3 files give 3
    // workers, and 0 files give 1.
    const int jobs = int(std::min<qsizetype>(m_jobs, std::max<qsizetype>(1, files.size())));
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < jobs; ++i) {
        workers.push_back(std::make_unique<Worker>(*this));
        MessageCapture capture;
        // Workers are set up one by one on this thread before any thread starts. The first refusal
        // ends Run with Failed and puts that engine's messages in setUpFault; the workers built so
        // far are destroyed with the vector.
        if (!workers.back()->setUp()) {
            if (setUpFault) {
                *setUpFault = faultText(capture.texts());
            }
            return Result::Failed;
        }
    }
    wipeKey(m_key); // every worker holds its key now

    std::vector<FileResult> outcomes(static_cast<std::size_t>(files.size()));
    std::vector<char> checked(static_cast<std::size_t>(files.size()), 0);
    std::atomic<qsizetype> next{0};
    std::atomic<int> running{jobs};
    std::vector<std::thread> threads;
    for (int i = 0; i < jobs; ++i) {
        threads.emplace_back([&, worker = workers[static_cast<std::size_t>(i)].get()] {
            MessageCapture capture;
            for (;;) {
                if (stop()) {
                    break;
                }
                // The atomic counter hands each index to one thread only, so each slot of outcomes
                // and checked has a single writer.
                const qsizetype index = next++;
                if (index >= files.size()) {
                    break;
                }
                outcomes[static_cast<std::size_t>(index)] = worker->checkOne(files.at(index), capture);
                checked[static_cast<std::size_t>(index)] = 1;
                ++m_filesDone;
            }
            --running;
        });
    }
    while (running.load() > 0) {
        tick();
        for (int waited = 0; waited < TickMs && running.load() > 0; waited += 10) {
            QThread::msleep(10);
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    results->clear();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        // Files that a stopped check never reached are left out, so there may be fewer results
        // than files; Run still returns 0.
        if (checked[i]) {
            results->append(std::move(outcomes[i]));
        }
    }
    return 0;
}
