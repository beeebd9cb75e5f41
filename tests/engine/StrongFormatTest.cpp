#include "engine/StrongFormat.h"

#include "engine/BodyVerifier.h"
#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/PosixFile.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/RecordingMessageService.h"
#include "support/TestFiles.h"
#include "support/ThreadCount.h"
#include "util/BusyState.h"
#include "util/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString Folder = QStringLiteral("/home/u/strong");
const QString Other = QStringLiteral("/other");
constexpr int Header = ContainerFormat::HeaderSize;
constexpr int SealedChunk = 128000 + StrongFormat::ChunkOverhead;

// Small limits keep the derivation fast in tests; the format stores whatever limits were used.
StrongKey::Params testParams(quint8 saltByte)
{
    StrongKey::Params params;
    params.salt.fill(saltByte);
    params.opsLimit = 1;
    params.memLimit = 1 << 20;
    return params;
}

class StrongFormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BusyState::instance().reset();
        ASSERT_EQ(StartEngine(m_engine, m_catalogue), 0);
        ASSERT_EQ(m_engine.SetKeySlot("folder-password", Folder, QStringLiteral("いつもの")), 0);
        ASSERT_EQ(m_engine.SetKeySlot("other-password", Other, QString()), 0);
        ASSERT_EQ(m_engine.SetStrongWriting(Folder, testParams(7)), 0);
        m_messages.clear();
    }

    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QString encrypt(const QByteArray& data, const QString& name, const QString& container)
    {
        QDir().mkpath(path(QStringLiteral("in")));
        const QString plain = path(QStringLiteral("in/") + name);
        WriteTestFile(plain, data);
        EXPECT_EQ(m_crypt.EncryptIntoFolder(plain, path(container), Folder), 0)
            << m_messages.texts().join('|').toStdString();
        return path(container);
    }

    QByteArray plainImage(const QByteArray& file)
    {
        QByteArray image = file.left(Header);
        EXPECT_EQ(m_engine.DecipherWithIntrinsicKey(image.data(), image.size()), 0);
        return image;
    }
    QByteArray withImage(QByteArray file, QByteArray image)
    {
        EXPECT_EQ(m_engine.EncipherWithIntrinsicKey(image.data(), image.size()), 0);
        return file.replace(0, Header, image);
    }

    QTemporaryDir m_dir;
    CryptEngine m_engine;
    MessageCatalogue m_catalogue{m_engine};
    RecordingMessageService m_messages;
    ContainerCrypt m_crypt{m_engine};
};

// Every size round-trips, on one thread and on several, and the header tells what the file is
// without its body: name, size, version, and whether the password is the right one.
TEST_F(StrongFormatTest, RoundTripsAndDescribesItself)
{
    const qsizetype sizes[] = {0, 1, 15, 16, 17, 127999, 128000, 128001, 3 * 128000 + 5, 1500000};
    for (int threads : {1, 2}) {
        m_crypt.setCompressionThreads(threads);
        for (qsizetype size : sizes) {
            SCOPED_TRACE(testing::Message() << size << " bytes, " << threads << " threads");
            const QByteArray data = RandomTestBytes(size, quint32(size));
            const QString container = encrypt(data, QStringLiteral("写真.jpg"), QStringLiteral("c.kbxf"));
            const QString out = path(QStringLiteral("out.jpg"));
            ASSERT_EQ(m_crypt.DecryptToFile(container, out, Folder), 0)
                << m_messages.texts().join('|').toStdString();
            EXPECT_EQ(ReadTestFile(out), data);
            ASSERT_TRUE(QFile::remove(out));
        }
    }
    const QString container = path(QStringLiteral("c.kbxf"));
    ContainerInfo info;
    int status = -1;
    QString text;
    ASSERT_EQ(m_crypt.GetContainerStatus(container, Folder, &info, true, &status, &text), 0);
    EXPECT_EQ(status, ContainerReadable);
    EXPECT_EQ(info.formatVersion, 2);
    EXPECT_TRUE(info.keyMatched);
    EXPECT_EQ(info.plainName, QStringLiteral("写真.jpg"));
    EXPECT_EQ(info.plainSize, 1500000);
    EXPECT_EQ(info.hint.trimmed(), QStringLiteral("いつもの"));
    EXPECT_EQ(m_crypt.VerifyContainer(container, Folder, &info.plainSize), 0);

    ASSERT_EQ(m_crypt.GetContainerStatus(container, Other, &info, true, &status, &text), 0);
    EXPECT_EQ(status, OtherKey);
    EXPECT_FALSE(info.keyMatched);
    EXPECT_TRUE(info.plainName.isEmpty());
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.texts().join('|').toStdString();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("c.kbxf")});
}

// The check that follows the writer of a large file opens every chunk as it lands on disk: it
// passes a body only with the right key, against its own source and size, and only when the body
// ends with the final chunk; dropped unfinished, it leaves no thread.
TEST_F(StrongFormatTest, BodyCheckWhileWritingFindsWhatDiffers)
{
    const QByteArray data = RandomTestBytes(700000, 11);
    m_crypt.setCompressionThreads(1); // written and verified the whole-read way
    const QString container = encrypt(data, QStringLiteral("p.bin"), QStringLiteral("c.kbxf"));
    const QByteArray file = ReadTestFile(container);
    StrongFormat::Header header;
    ASSERT_TRUE(StrongFormat::ParseHeaderImage(plainImage(file), &header));
    StrongKey::Key key{};
    ASSERT_EQ(m_engine.StrongKeyFor(Folder, header.params, &key), 0);
    StrongKey::Key otherKey = key;
    otherKey[0] ^= 1;
    const qint64 bodyOffset = Header + header.metadataLength;
    const qint64 body = file.size() - bodyOffset;
    ASSERT_GT(body, 5 * SealedChunk);
    const qint64 lastChunk = body % SealedChunk == 0 ? SealedChunk : body % SealedChunk;
    QByteArray changed = data;
    changed[600000] = char(changed[600000] ^ 1);
    WriteTestFile(path(QStringLiteral("changed.bin")), changed);

    const struct
    {
        const char* name;
        const char* source;
        const StrongKey::Key* key;
        qint64 body;
        qint64 plainSize;
        bool matches;
    } cases[] = {
        {"the source", "in/p.bin", &key, body, data.size(), true},
        {"a changed byte", "changed.bin", &key, body, data.size(), false},
        {"another size", "in/p.bin", &key, body, data.size() - 1, false},
        {"another key", "in/p.bin", &otherKey, body, data.size(), false},
        {"the final chunk missing", "in/p.bin", &key, body - lastChunk, data.size(), false},
        {"cut inside the final chunk", "in/p.bin", &key, body - 5, data.size(), false},
    };
    PosixFile in;
    ASSERT_TRUE(in.openForReading(container));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PosixFile source;
        ASSERT_TRUE(source.openForReading(path(QString::fromLatin1(c.source))));
        BodyVerifier verifier(in.fd(), bodyOffset, *c.key, header.chunkSize, header.streamHeader,
                              source.fd());
        for (qint64 written = SealedChunk; written < c.body; written += SealedChunk) {
            verifier.written(written); // as the writer reports each chunk
        }
        EXPECT_EQ(verifier.finish(c.body, 0, c.plainSize), c.matches);
    }
    {
        BodyVerifier dropped(in.fd(), bodyOffset, key, header.chunkSize, header.streamHeader, in.fd());
        dropped.written(2 * SealedChunk);
    }
    EXPECT_EQ(EngineThreadCount(), 0);
}

// Whatever is changed, moved, cut or brought in from another container is refused, nothing is
// written to the target and no partial file is left.
TEST_F(StrongFormatTest, TamperedContainersAreRefusedWithoutOutput)
{
    const QByteArray data = RandomTestBytes(3 * 128000 + 1000, 11); // four chunks
    const QByteArray file = ReadTestFile(encrypt(data, QStringLiteral("a.bin"), QStringLiteral("a.kbxf")));
    const QByteArray other = ReadTestFile(encrypt(data, QStringLiteral("a.bin"), QStringLiteral("b.kbxf")));
    const int metadata = StrongFormat::MetadataLength(5);
    const int body = Header + metadata;
    ASSERT_EQ(file.size(), other.size());
    ASSERT_EQ(file.size(), body + 3 * SealedChunk + (file.size() - body - 3 * SealedChunk));

    const auto chunk = [&](const QByteArray& f, int i) { return f.mid(body + i * SealedChunk, SealedChunk); };
    const auto flip = [](QByteArray f, qsizetype at) {
        f[at] = char(f[at] ^ 0x01);
        return f;
    };
    const auto editImage = [&](auto edit) {
        QByteArray image = plainImage(file);
        edit(image);
        return withImage(file, image);
    };
    QByteArray swapped = file;
    swapped.replace(body, SealedChunk, chunk(file, 1))
        .replace(body + SealedChunk, SealedChunk, chunk(file, 0));
    QByteArray removed = file;
    removed.remove(body + SealedChunk, SealedChunk);
    QByteArray foreign = file;
    foreign.replace(body + SealedChunk, SealedChunk, chunk(other, 1));
    QByteArray foreignMetadata = file;
    foreignMetadata.replace(Header, metadata, other.mid(Header, metadata));

    const struct
    {
        const char* what;
        QByteArray bytes;
        QString slot;
    } cases[] = {
        {"other password", file, Other},
        {"cut by a byte", file.left(file.size() - 1), Folder},
        {"last chunk missing", file.left(body + 3 * SealedChunk), Folder},
        {"a chunk removed", removed, Folder},
        {"two chunks swapped", swapped, Folder},
        {"a chunk of another container", foreign, Folder},
        {"metadata of another container", foreignMetadata, Folder},
        {"a byte of the body", flip(file, body + 2 * SealedChunk + 77), Folder},
        {"a byte of the metadata", flip(file, Header + 3), Folder},
        {"the hint", editImage([](QByteArray& image) { image[ContainerFormat::Offset::Hint] = 'X'; }),
         Folder},
        {"the recorded size",
         editImage([](QByteArray& image) { image[ContainerFormat::Offset::PlainSize] ^= 1; }), Folder},
        {"the stream header",
         editImage([](QByteArray& image) { image[StrongFormat::Offset::StreamHeader] ^= 1; }), Folder},
        {"bytes after the end", file + QByteArray(40, 'x'), Folder},
    };
    const QString out = path(QStringLiteral("out.bin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        const QString damaged = path(QStringLiteral("damaged.kbxf"));
        WriteTestFile(damaged, c.bytes);
        EXPECT_NE(m_crypt.DecryptToFile(damaged, out, c.slot), 0);
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_FALSE(m_messages.texts().isEmpty());
        qint64 size = 0;
        EXPECT_NE(m_crypt.VerifyContainer(damaged, c.slot, &size), 0);
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("a.kbxf"), QStringLiteral("b.kbxf"),
                                          QStringLiteral("damaged.kbxf")}));
        EXPECT_EQ(EngineThreadCount(), 0) << "the chunk reader stopped with the refusal";
    }
    // The untouched file still opens: the refusals above were about the changes.
    EXPECT_EQ(m_crypt.DecryptToFile(path(QStringLiteral("a.kbxf")), out, Folder), 0);
    EXPECT_EQ(ReadTestFile(out), data);
}

// A strong container opens with its password alone, whatever the reading slot writes, and the
// key is derived once for each salt.
TEST_F(StrongFormatTest, OpensWithThePasswordAloneAndDerivesOncePerSalt)
{
    const QString container = encrypt("one", QStringLiteral("one.txt"), QStringLiteral("one.kbxf"));
    ASSERT_EQ(m_engine.SetStrongWriting(Folder, testParams(8)), 0);
    encrypt("two", QStringLiteral("two.txt"), QStringLiteral("two.kbxf"));
    encrypt("three", QStringLiteral("three.txt"), QStringLiteral("three.kbxf"));
    EXPECT_EQ(m_engine.slot(m_engine.findSlot(Folder)).derived.size(), 2u) << "one derivation per salt";

    const QString reader = m_engine.SetTemporaryKey(QStringLiteral("folder-password"), QString());
    ASSERT_FALSE(reader.isEmpty());
    ASSERT_FALSE(m_engine.StrongWriting(reader).has_value());
    ASSERT_EQ(m_crypt.DecryptToFile(container, path(QStringLiteral("out.txt")), reader), 0);
    EXPECT_EQ(ReadTestFile(path(QStringLiteral("out.txt"))), QByteArray("one"));
}

// The stored vectors: containers written once, with their passwords, salts and limits in the
// file next to them. Whoever changes how "002" is written or read finds out here.
TEST_F(StrongFormatTest, StoredVectorsOpen)
{
    const QString folder = QStringLiteral(KURA_TEST_DATA "/strong-format");
    QFile list(folder + QStringLiteral("/vectors.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    int opened = 0;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // container plain password
        const QStringList fields = line.split(QLatin1Char(' '));
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const QString slot = m_engine.SetTemporaryKey(fields.at(2), QString());
        const QString out = path(QStringLiteral("vector.out"));
        ASSERT_EQ(m_crypt.DecryptToFile(folder + QLatin1Char('/') + fields.at(0), out, slot), 0)
            << line.toStdString() << m_messages.texts().join('|').toStdString();
        EXPECT_EQ(ReadTestFile(out), ReadTestFile(folder + QLatin1Char('/') + fields.at(1)))
            << line.toStdString();
        QFile::remove(out);
        ++opened;
    }
    EXPECT_EQ(opened, 3);
}

// A header no writer makes (values out of range, limits past what a reader spends) and metadata
// whose seal does not hold under a key whose check matched are damage: never "another password",
// never a readable file with an empty name, and nothing is derived for values out of range.
TEST_F(StrongFormatTest, DamagedHeadersAndBrokenSealsAreDamage)
{
    const QByteArray file =
        ReadTestFile(encrypt("memo", QStringLiteral("memo.txt"), QStringLiteral("a.kbxf")));
    const auto edited = [&](const std::function<void(char*)>& edit) {
        QByteArray image = plainImage(file);
        edit(image.data());
        return withImage(file, image);
    };
    const auto field = [&](int offset, auto value) {
        return edited([=](char* image) { qToLittleEndian(value, image + offset); });
    };
    namespace At = StrongFormat::Offset;
    namespace Common = ContainerFormat::Offset;
    QByteArray flippedMetadata = file;
    flippedMetadata[Header + 3] = char(flippedMetadata[Header + 3] ^ 0x01);
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool derives; // plausible values: the key is derived before the damage shows
    } cases[] = {
        {"passes 0", field(At::OpsLimit, quint64(0)), false},
        {"passes 17", field(At::OpsLimit, quint64(17)), false},
        {"memory under 8 KiB", field(At::MemLimit, quint64(8191)), false},
        {"memory over 1 GiB", field(At::MemLimit, (quint64(1) << 30) + 1024), false},
        {"16 passes over 1 GiB: each allowed, together too costly", edited([](char* image) {
             qToLittleEndian(quint64(16), image + At::OpsLimit);
             qToLittleEndian(quint64(1) << 30, image + At::MemLimit);
         }),
         false},
        {"chunk size 0", field(At::ChunkSize, quint32(0)), false},
        {"chunk size 15", field(At::ChunkSize, quint32(15)), false},
        {"chunk size 1,048,577", field(At::ChunkSize, quint32(1048577)), false},
        {"metadata length -1", field(Common::NameBlockLength, qint16(-1)), false},
        {"metadata length 0", field(Common::NameBlockLength, qint16(0)), false},
        {"metadata length 32767", field(Common::NameBlockLength, qint16(32767)), false},
        {"derivation 3", field(At::KdfAlgorithm, quint16(3)), false},
        {"size -1", field(Common::PlainSize, qint64(-1)), false},
        {"a letter of the hint", edited([](char* image) { image[Common::Hint] = 'X'; }), true},
        {"a byte of the sealed metadata", flippedMetadata, true},
        {"the metadata cut", file.left(Header + 10), true},
    };
    const QString damaged = path(QStringLiteral("damaged.kbxf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        WriteTestFile(damaged, c.bytes);
        ASSERT_EQ(m_engine.SetKeySlot("folder-password", Folder, QStringLiteral("いつもの")), 0);
        ContainerInfo info;
        int status = -1;
        QString text;
        ASSERT_EQ(m_crypt.GetContainerStatus(damaged, Folder, &info, true, &status, &text), 0);
        EXPECT_EQ(status, NotAContainer);
        EXPECT_TRUE(info.damaged);
        EXPECT_FALSE(info.keyMatched);
        EXPECT_TRUE(info.plainName.isEmpty());
        EXPECT_TRUE(text.startsWith(MsgA(373))) << text.toStdString();
        EXPECT_EQ(m_engine.slot(m_engine.findSlot(Folder)).derived.size(), c.derives ? 1u : 0u);
        if (!c.derives) {
            // Damage under any key, without a derivation.
            ASSERT_EQ(m_crypt.GetContainerStatus(damaged, Other, &info, true, &status, &text), 0);
            EXPECT_TRUE(info.damaged);
            EXPECT_EQ(m_engine.slot(m_engine.findSlot(Other)).derived.size(), 0u);
        }
        EXPECT_NE(m_crypt.DecryptToFile(damaged, path(QStringLiteral("out.txt")), Folder), 0);
        const QString said = m_messages.texts().join('|');
        EXPECT_FALSE(said.contains(MsgA(310)) || said.contains(MsgA(311))) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.txt"))));
    }
}

// A size no authenticated header holds is never taken for the room a decryption needs.
TEST_F(StrongFormatTest, AnUnauthenticatedSizeAsksNoRoom)
{
    const QByteArray file =
        ReadTestFile(encrypt("memo", QStringLiteral("memo.txt"), QStringLiteral("a.kbxf")));
    QByteArray image = plainImage(file);
    qToLittleEndian(qint64(1) << 62, image.data() + ContainerFormat::Offset::PlainSize);
    const QString damaged = path(QStringLiteral("huge.kbxf"));
    WriteTestFile(damaged, withImage(file, image));
    EXPECT_NE(m_crypt.DecryptToFile(damaged, path(QStringLiteral("out.txt")), Folder), 0);
    const QString said = m_messages.texts().join('|');
    EXPECT_FALSE(said.contains(MsgA(310)) || said.contains(MsgA(311))) << said.toStdString();
    EXPECT_TRUE(said.contains(MsgA(373))) << said.toStdString();
}

// One derivation at a time in the whole process, and one for each password and salt however
// many key tables ask at once (the workers of a check each hold a copy of the folder's slot).
TEST_F(StrongFormatTest, KeyTablesOfOneProcessDeriveOneAtATimeAndShareWhatTheyDerived)
{
    const StrongKey::Params shared = testParams(40);
    const StrongKey::DerivationCounts before = StrongKey::Counts();
    constexpr int Tables = 6;
    std::vector<std::unique_ptr<CryptEngine>> engines;
    for (int i = 0; i < Tables; ++i) {
        engines.push_back(std::make_unique<CryptEngine>());
        ASSERT_EQ(engines.back()->SetKeySlot("folder-password", Folder, QString()), 0);
    }
    std::vector<StrongKey::Key> keys(Tables);
    std::vector<std::thread> threads;
    for (int i = 0; i < Tables; ++i) {
        // Three tables ask for the same key, three others for keys of salts of their own.
        const StrongKey::Params params = i < 3 ? shared : testParams(quint8(50 + i));
        threads.emplace_back(
            [&, i, params] { engines[std::size_t(i)]->StrongKeyFor(Folder, params, &keys[std::size_t(i)]); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const StrongKey::DerivationCounts after = StrongKey::Counts();
    EXPECT_EQ(after.runs - before.runs, 4u) << "the shared key once, the three others once each";
    EXPECT_EQ(after.mostAtOnce, 1);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[1], keys[2]);
    EXPECT_NE(keys[0], keys[3]);

    // Freed slots take what was kept for their password with them: asked again, it is derived.
    engines.clear();
    m_engine.ClearKeySlot(Folder);
    ASSERT_EQ(m_engine.SetKeySlot("folder-password", Folder, QString()), 0);
    StrongKey::Key again{};
    ASSERT_EQ(m_engine.StrongKeyFor(Folder, shared, &again), 0);
    EXPECT_EQ(again, keys[0]);
    EXPECT_EQ(StrongKey::Counts().runs - after.runs, 1u);
}

// A key derived on the window's thread leaves the window's events going meanwhile: a folder
// whose files each carry a salt of their own does not freeze the window while it is shown.
TEST_F(StrongFormatTest, ADerivationOnTheWindowsThreadDispatchesItsEvents)
{
    StrongKey::Params params = testParams(60);
    params.memLimit = std::uint64_t(64) << 20; // long enough to be seen: tens of milliseconds
    bool dispatched = false;
    QTimer::singleShot(0, [&] { dispatched = true; });
    StrongKey::Key key{};
    ASSERT_EQ(m_engine.StrongKeyFor(Folder, params, &key), 0);
    EXPECT_TRUE(dispatched);
}

} // namespace

// New keys take at least 64 MiB and 3 passes and a fresh salt each time; only a test build,
// asked to, lowers the limits (the tests run with small ones), and never below what a reader
// accepts.
TEST(StrongKeyLimits, NewKeysTakeTheDefaultLimitsUnlessATestBuildIsAskedForLess)
{
    const QByteArray asked = qgetenv("KURABOX_TEST_KEY_LIMITS");
    const struct
    {
        const char* name;
        const char* limits; // nullptr: not set
        std::uint64_t ops;
        std::uint64_t mem;
    } cases[] = {
        {"not asked", nullptr, StrongKey::DefaultOpsLimit, StrongKey::DefaultMemLimit},
        {"asked for less", "1,8192", 1, std::uint64_t(8) << 20},
        {"asked for too little", "0,8", StrongKey::DefaultOpsLimit, StrongKey::DefaultMemLimit},
        {"not understood", "fast", StrongKey::DefaultOpsLimit, StrongKey::DefaultMemLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.limits) {
            qputenv("KURABOX_TEST_KEY_LIMITS", c.limits);
        } else {
            qunsetenv("KURABOX_TEST_KEY_LIMITS");
        }
        const StrongKey::Params a = StrongKey::NewParams();
        const StrongKey::Params b = StrongKey::NewParams();
        EXPECT_EQ(a.opsLimit, c.ops);
        EXPECT_EQ(a.memLimit, c.mem);
        EXPECT_NE(a.salt, b.salt);
        EXPECT_TRUE(StrongKey::Acceptable(a));
    }
    EXPECT_GE(StrongKey::DefaultOpsLimit, 3u);
    EXPECT_GE(StrongKey::DefaultMemLimit, std::uint64_t(64) << 20);
    if (asked.isNull()) {
        qunsetenv("KURABOX_TEST_KEY_LIMITS");
    } else {
        qputenv("KURABOX_TEST_KEY_LIMITS", asked);
    }
}
