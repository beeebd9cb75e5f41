// The contents list over a folder of 10,000 containers (KBX_BENCH_FILES=100000 in the
// environment for a larger one) whose metadata is already current: the first fill of the rows,
// a refresh that finds nothing changed, a refresh after one container was written again, and
// one file encrypted into the folder as a paste does, with the refresh that shows it. Runs the
// real list widget offscreen.
#include "bench/BenchFolder.h"
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "operations/encrypt/EncryptFilesIn.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "util/FileChanges.h"
#include "views/contents/ContentsModel.h"
#include "views/contents/ContentsView.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// With 10,000 containers over 100 names, each original name appears 100 times in the list.
constexpr int DefaultContainerCount = 10000;
constexpr int DistinctNames = 100;

int containerCount()
{
    // A missing, non-numeric or non-positive value gives the default; for example,
    // KBX_BENCH_FILES=abc or KBX_BENCH_FILES=0 both give 10000.
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("KBX_BENCH_FILES", &ok);
    return ok && count > 0 ? count : DefaultContainerCount;
}

// Read once during static initialisation, before any benchmark runs.
const int ContainerCount = containerCount();

struct Fixture
{
    Fixture()
    {
        // The data and config folders are redirected into the temporary folder before the store
        // starts, so everything the store writes stays there. This has to come before
        // StartBenchStore.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        StartBenchStore(store, engine, root);
        touched = FillBenchFolder(crypt, dir.path(), root, ContainerCount, DistinctNames);
        // The metadata is brought up to date before the first fill, so the fills and refreshes
        // measured later find it current.
        if (store.metadata().SyncFolderMetadata(root, root) != 0) {
            BenchSetupFailed("metadata");
        }
        list.attach(store);
        list.resize(800, 600);
        // Set-up stops unless the list shows exactly one row per container.
        if (list.ShowFolder(root, root) != 0 || list.contentsModel()->rowCount() != ContainerCount) {
            BenchSetupFailed("first fill");
        }
    }

    // Declaration order is construction order: dir comes first because root and the store's path
    // are derived from it, and engine before the crypt and store that take it.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("vault/secret"));
    CryptEngine engine;
    ContainerCrypt crypt{engine};
    StoreContext store{dir.filePath(QStringLiteral("config/kurasoft/KBXcl1")), engine, crypt};
    ContentsView list;
    QString touched;
};

Fixture& fixture()
{
    // One fixture is built on first use and shared by every benchmark in this file, so the large
    // folder is filled once.
    static Fixture f;
    return f;
}

void BM_FillContents(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Every iteration fills all the rows again from the current metadata.
        if (f.list.FillContents(f.root) != 0) {
            state.SkipWithError("fill failed");
        }
    }
    state.counters["rows"] = f.list.contentsModel()->rowCount();
}

void BM_UnchangedRefresh(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.list.RefreshContents();
    }
    state.counters["rows"] = f.list.contentsModel()->rowCount();
}

void BM_RefreshAfterOneFileChanged(benchmark::State& state)
{
    Fixture& f = fixture();
    // The touched container's time moves forward one second per iteration, outside the timed part,
    // so each timed refresh finds exactly one changed file.
    QDateTime time = QFileInfo(f.touched).lastModified();
    for (auto _ : state) {
        state.PauseTiming();
        time = time.addSecs(1);
        SetModifiedTime(f.touched, time);
        state.ResumeTiming();
        f.list.RefreshContents();
    }
    state.counters["rows"] = f.list.contentsModel()->rowCount();
}

void BM_PasteOneFileAndRefresh(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString source = f.dir.filePath(QStringLiteral("pasted.txt"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write("one more file\n") <= 0) {
        BenchSetupFailed("pasted file");
    }
    file.close();
    const QStringList names = QDir(f.root).entryList(QDir::Files);
    // The names present before the paste, used to find the one container each run adds.
    const QSet<QString> before(names.cbegin(), names.cend());
    for (auto _ : state) {
        EncryptFilesIn encryptIn(f.store);
        // The run fails unless the call succeeds and exactly one file was written.
        if (encryptIn.Run(EncryptFilesIn::Copy, f.root, {source}) != 0 || encryptIn.written() != 1) {
            state.SkipWithError("encrypting in failed");
        }
        f.list.RefreshContents();
        state.PauseTiming();
        // The pasted file is taken back so that every run adds the same name to the same folder.
        QString stored;
        // The stored container is the one name not present before; it gets a generated name, so it
        // is found by difference.
        for (const QString& name : QDir(f.root).entryList(QDir::Files)) {
            if (!before.contains(name)) {
                stored = f.root + QLatin1Char('/') + name;
            }
        }
        QFile::setPermissions(stored, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(stored);
        // This second refresh, outside the timed part, takes the row away again so every run
        // starts from the same list.
        f.list.RefreshContents();
        state.ResumeTiming();
    }
    state.counters["rows"] = f.list.contentsModel()->rowCount();
}

} // namespace

// The fill and the paste are slow enough to run a fixed 5 times; the refreshes repeat for at least
// 2 seconds.
BENCHMARK(BM_FillContents)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RefreshAfterOneFileChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PasteOneFileAndRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);
