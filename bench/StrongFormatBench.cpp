// The strong format beside the compatible one: encryption (with its verification) and decryption
// of one large file in each format, a login to a folder of 10,000 strong containers (its one
// derivation, then the listing of every header), and the time and peak memory of one derivation
// with the default limits. KURA_BENCH_MIB sets the large file's size (256 by default).
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "operations/check/ClassifiedFiles.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

const QString Slot = QStringLiteral("/bench");
constexpr int SmallFiles = 10000;

qint64 largeSize()
{
    const int mib = qEnvironmentVariableIntValue("KURA_BENCH_MIB");
    return qint64(mib > 0 ? mib : 256) << 20;
}

struct Fixture
{
    Fixture()
    {
        StartEngine(engine, catalogue);
        engine.SetKeySlot("benchmark-password", Slot, QString());
        strong = StrongKey::NewParams();
        // Half text, half random: what a user's mixed files compress like.
        QFile f(dir.filePath(QStringLiteral("large.bin")));
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < largeSize(); written += block.size()) {
            if ((written >> 20) % 2 == 0) {
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                                      block.size() / 4);
            } else {
                block.fill('a');
                for (int i = 0; i < block.size(); i += 64) {
                    block.replace(i, 8, QByteArray::number(i).leftJustified(8, ' '));
                }
            }
            f.write(block);
        }
    }

    void useFormat(int format)
    {
        engine.SetStrongWriting(Slot, format == 2 ? std::optional<StrongKey::Params>(strong) : std::nullopt);
        if (format == 2) {
            // A login derives the folder's key once, before any file is written or read: so
            // here, outside the timed loops.
            StrongKey::Key key{};
            engine.StrongKeyFor(Slot, strong, &key);
        }
    }

    // A folder of small strong containers, made once.
    QString smallFolder()
    {
        const QString folder = dir.filePath(QStringLiteral("small"));
        if (QDir(folder).exists()) {
            return folder;
        }
        QDir().mkpath(folder);
        useFormat(2);
        const QString plain = dir.filePath(QStringLiteral("note.txt"));
        for (int i = 0; i < SmallFiles; ++i) {
            QFile f(plain);
            f.open(QIODevice::WriteOnly);
            f.write("note " + QByteArray::number(i));
            f.close();
            crypt.EncryptIntoFolder(
                plain, folder + QStringLiteral("/%1.kbxf").arg(i, 5, 10, QLatin1Char('0')), Slot);
        }
        return folder;
    }

    QTemporaryDir dir;
    CryptEngine engine;
    MessageCatalogue catalogue{engine};
    ContainerCrypt crypt{engine};
    StrongKey::Params strong;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_Encrypt(benchmark::State& state)
{
    Fixture& f = fixture();
    f.useFormat(int(state.range(0)));
    const QString source = f.dir.filePath(QStringLiteral("large.bin"));
    const QString container = f.dir.filePath(QStringLiteral("out.kbxf"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.crypt.EncryptIntoFolder(source, container, Slot));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * largeSize());
    state.SetLabel(state.range(0) == 2 ? "format 002" : "format 001");
}

void BM_Decrypt(benchmark::State& state)
{
    Fixture& f = fixture();
    f.useFormat(int(state.range(0)));
    const QString container = f.dir.filePath(QStringLiteral("in.kbxf"));
    f.crypt.EncryptIntoFolder(f.dir.filePath(QStringLiteral("large.bin")), container, Slot);
    const QString plain = f.dir.filePath(QStringLiteral("plain.out"));
    for (auto _ : state) {
        QFile::remove(plain);
        benchmark::DoNotOptimize(f.crypt.DecryptToFile(container, plain, Slot));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * largeSize());
    state.SetLabel(state.range(0) == 2 ? "format 002" : "format 001");
}

// What a login to a strong folder costs before the list shows: a fresh key slot (nothing
// derived yet), then every header read with it.
void BM_LoginAndListStrongFolder(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString folder = f.smallFolder();
    const QString slot = QStringLiteral("/login");
    for (auto _ : state) {
        f.engine.SetKeySlot("benchmark-password", slot, QString());
        int readable = 0;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            readable += ClassifyFile(f.crypt, folder + QLatin1Char('/') + name, slot).kind ==
                        ClassifiedEntry::Encrypted;
        }
        if (readable != SmallFiles) {
            state.SkipWithError("not every container opened");
        }
        f.engine.ClearKeySlot(slot);
    }
    state.SetLabel(std::to_string(SmallFiles) + " containers");
}

// One derivation with the default limits; the counter is the process's peak memory so far.
void BM_Derivation(benchmark::State& state)
{
    const StrongKey::Params params = StrongKey::NewParams();
    const std::uint8_t password[] = "benchmark-password";
    StrongKey::Key key{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrongKey::Derive(password, sizeof password - 1, params, &key));
    }
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
    state.SetLabel(std::to_string(params.memLimit >> 20) + " MiB, " + std::to_string(params.opsLimit) +
                   " passes");
}

} // namespace

// The derivation first, so that its peak is not the large file's buffers.
BENCHMARK(BM_Derivation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Encrypt)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Decrypt)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LoginAndListStrongFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
