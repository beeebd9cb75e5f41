// Opening a large file: from the open command to the moment the program would start (the copy
// decrypted, its time set, its origin recorded), with the working folder on a disk (as earlier
// versions kept it, and where a session has no runtime folder in memory) and in memory (the
// default). Each place has a store of its own; the copy is erased between the rounds untimed.
//
//   kura_bench_open [--benchmark_filter=...]
//
// The disk place is a folder below TMPDIR (give it a disk with TMPDIR=...); the memory place a
// private folder in /dev/shm.
#include "bench/BenchFolder.h"
#include "engine/CryptEngine.h"
#include "operations/open/OpenFiles.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/WorkingCopyPaths.h"
#include "store/working/WorkingFolderLocation.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {

enum Place
{
    OnDisk = 0,
    InMemory = 1,
};

struct Fixture
{
    explicit Fixture(Place place)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        if (place == InMemory) {
            if (!memory.isValid() || ::chmod(QFile::encodeName(memory.path()).constData(), 0700) != 0) {
                BenchSetupFailed("memory folder");
            }
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(memory.path()));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        StartBenchStore(store, engine, root);
        if (KeepsCopiesInMemory(store.workingFolder()) != (place == InMemory)) {
            BenchSetupFailed("working folder in the wrong place");
        }
    }

    // A container of `size` bytes of text-like data in the folder, made once per size.
    QString containerOf(qint64 size)
    {
        if (const auto found = containers.find(size); found != containers.end()) {
            return found->second;
        }
        const QString plain = memory.isValid() ? memory.filePath(QStringLiteral("document.txt"))
                                               : dir.filePath(QStringLiteral("document.txt"));
        QFile file(plain);
        QByteArray block(1 << 20, 'a');
        for (char& c : block) {
            c = char('a' + QRandomGenerator::global()->bounded(16));
        }
        if (!file.open(QIODevice::WriteOnly)) {
            BenchSetupFailed("plain file");
        }
        for (qint64 written = 0; written < size; written += block.size()) {
            file.write(block);
        }
        file.close();
        const QString container = root + QStringLiteral("/document-%1.kbxf").arg(size);
        if (crypt.EncryptIntoFolder(plain, container, root) != 0) {
            BenchSetupFailed("encryption");
        }
        QFile::remove(plain);
        containers[size] = container;
        return container;
    }

    QTemporaryDir dir;
    QTemporaryDir memory{QStringLiteral("/dev/shm/kura-bench-XXXXXX")};
    const QString root = dir.filePath(QStringLiteral("vault/secret"));
    CryptEngine engine;
    ContainerCrypt crypt{engine};
    StoreContext store{dir.filePath(QStringLiteral("config/kurasoft/KBXcl1")), engine, crypt};
    std::map<qint64, QString> containers;
};

Fixture& fixture(Place place)
{
    // Made in turn, each with its own environment at its start.
    static Fixture* fixtures[2] = {nullptr, nullptr};
    if (!fixtures[place]) {
        fixtures[place] = new Fixture(place);
    }
    return *fixtures[place];
}

void BM_OpenLargeFile(benchmark::State& state)
{
    Fixture& f = fixture(Place(state.range(0)));
    const qint64 size = state.range(1) << 20;
    const QString container = f.containerOf(size);
    OpenFiles open(f.store);
    OpenFiles::Request request;
    request.path = container;
    request.launch = false;
    request.refresh = false;
    for (auto _ : state) {
        if (open.OpenEncryptedFile(request) != 0) {
            state.SkipWithError("opening failed");
            break;
        }
        state.PauseTiming();
        f.store.copies().ClearDecryptedFiles(f.root, DecryptedCopies::Silent);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == InMemory ? "working folder in memory" : "working folder on a disk");
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

BENCHMARK(BM_OpenLargeFile)
    ->ArgNames({"memory", "MiB"})
    ->Args({OnDisk, 100})
    ->Args({InMemory, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
