// A reader of containers written from docs/container-format.md alone, with OpenSSL and zlib and
// none of the engine's code: if the page and the engine ever part, this reader stops opening what
// the engine writes.

#include "engine/ContainerCrypt.h"
#include "engine/ParallelDeflate.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/DocumentedReading.h"
#include "support/RecordingMessageService.h"
#include "support/TestFiles.h"
#include "util/BusyState.h"
#include "util/ResultCodes.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace DocumentedReading;

constexpr qint64 Block = ParallelDeflate::BlockSize;
constexpr qint64 Chunk = ContainerCrypt::ChunkSize;

QByteArray text(qint64 size)
{
    QByteArray data;
    for (int i = 0; data.size() < size; ++i) {
        data += "line " + QByteArray::number(i * 7919 % 100003) + " of a text that compresses well\n";
    }
    return data.left(size);
}

class ContainerFormatDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BusyState::instance().reset();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(StartEngine(m_engine, m_catalogue), 0);
        ASSERT_EQ(m_engine.SetKeySlot(Password, Folder, QStringLiteral("いつもの")), 0);
    }

    // Format 002 with small key limits, or 001.
    void useFormat(int format)
    {
        std::optional<StrongKey::Params> strong;
        if (format == 2) {
            StrongKey::Params params;
            params.salt.fill(3);
            params.opsLimit = 1;
            params.memLimit = 1 << 20;
            strong = params;
        }
        ASSERT_EQ(m_engine.SetStrongWriting(Folder, strong), 0);
    }

    static constexpr const char* Password = "Doc-Pass-2468";
    const QString Folder = QStringLiteral("/home/u/secret");
    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    CryptEngine m_engine;
    MessageCatalogue m_catalogue{m_engine};
    ContainerCrypt m_crypt{m_engine};
};

} // namespace

TEST_F(ContainerFormatDocumentTest, ReaderWrittenFromThePageOpensWhatTheEngineWrites)
{
    QByteArray noise(700000, Qt::Uninitialized);
    QRandomGenerator generator(32);
    for (char& byte : noise) {
        byte = char(generator.bounded(256));
    }
    const struct
    {
        const char* name;
        QByteArray plain;
    } cases[] = {
        {"empty", QByteArray()},
        {"short", "a line of text"},
        {"several chunks of the body, deflated on workers", noise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString plain = m_dir.filePath(QStringLiteral("報告書 (1).txt"));
        WriteTestFile(plain, c.plain);
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(1600000000);
        {
            QFile file(plain);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        const QString container = m_dir.filePath(QStringLiteral("c.kbxf"));
        QFile::remove(container);
        ASSERT_EQ(m_crypt.EncryptIntoFolder(plain, container, Folder), 0);

        const Opened o = openDocumented(ReadTestFile(container), Password);
        EXPECT_EQ(o.signature, QStringLiteral("KuraboxKBXF1"));
        EXPECT_EQ(o.version, QStringLiteral("001"));
        EXPECT_EQ(o.hint, QStringLiteral("いつもの").leftJustified(48, QLatin1Char(' ')));
        EXPECT_EQ(o.passwordCheck, QStringLiteral("Kurabox-PassChk0"));
        EXPECT_EQ(o.name, QStringLiteral("報告書 (1).txt"));
        EXPECT_EQ(o.size, c.plain.size());
        EXPECT_EQ(o.modified, modified.toSecsSinceEpoch());
        const QDateTime encryptedAt =
            QDateTime::fromString(QString::number(o.encryptedAt), QStringLiteral("yyyyMMddhhmmss"));
        ASSERT_TRUE(encryptedAt.isValid()) << o.encryptedAt;
        EXPECT_LT(std::abs(encryptedAt.secsTo(QDateTime::currentDateTime())), 120)
            << "local time of a moment ago";
        EXPECT_TRUE(o.endedExactly);
        EXPECT_EQ(o.plain, c.plain);
        QByteArray tail = c.plain.right(16);
        tail += QByteArray(16 - tail.size(), '\0');
        EXPECT_EQ(o.tail, tail + QByteArray(48, ' '));
    }
}

TEST_F(ContainerFormatDocumentTest, AnotherPasswordFailsThePasswordCheckOnly)
{
    const QString plain = m_dir.filePath(QStringLiteral("a.txt"));
    WriteTestFile(plain, "x");
    const QString container = m_dir.filePath(QStringLiteral("c.kbxf"));
    ASSERT_EQ(m_crypt.EncryptIntoFolder(plain, container, Folder), 0);
    const Opened o = openDocumented(ReadTestFile(container), "Wrong-Pass-1357");
    EXPECT_EQ(o.signature, QStringLiteral("KuraboxKBXF1")) << "the header opens with the program key";
    EXPECT_NE(o.passwordCheck, QStringLiteral("Kurabox-PassChk0"));
}

// Pieces that would not shrink are stored blocks of the one zlib stream, in both formats: the
// engine and the page's readers give the file back, and zlib finds the stored blocks where the
// random bytes are and nowhere else.
TEST_F(ContainerFormatDocumentTest, IncompressiblePiecesAreStoredInOneStream)
{
    const QByteArray random = RandomTestBytes(8 * Block, 45);
    struct Case
    {
        const char* name;
        QByteArray plain;
        qint64 storedFrom, storedTo; // the plain bytes that go into stored blocks
    };
    const Case cases[] = {
        {"random, on the workers", random, 0, random.size()},
        {"zeros", QByteArray(6 * Block + 5, '\0'), 0, 0},
        {"text", text(6 * Block + 5), 0, 0},
        {"text with random pieces in the middle",
         text(3 * Block) + random.left(3 * Block) + text(2 * Block + 9), 3 * Block, 6 * Block},
        {"one chunk of random bytes, on the calling thread", random.left(Chunk), 0, Chunk},
        {"random bytes over text, on the calling thread", random.left(Chunk) + text(Chunk), 0, Chunk},
        {"empty", QByteArray(), 0, 0},
    };
    m_crypt.setCompressionThreads(2);
    const QString plain = m_dir.filePath(QStringLiteral("photo.jpg"));
    const QString container = m_dir.filePath(QStringLiteral("c.kbxf"));
    const QString back = m_dir.filePath(QStringLiteral("back.jpg"));
    for (int format : {1, 2}) {
        useFormat(format);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(format));
            WriteTestFile(plain, c.plain);
            QFile::remove(container);
            QFile::remove(back);
            ASSERT_EQ(m_crypt.EncryptIntoFolder(plain, container, Folder), Result::Ok)
                << m_messages.texts().join('|').toStdString();
            ASSERT_EQ(m_crypt.DecryptToFile(container, back, Folder), Result::Ok);
            EXPECT_EQ(ReadTestFile(back), c.plain);

            const QByteArray file = ReadTestFile(container);
            const QByteArray stream = format == 1 ? openDocumented(file, Password).stream
                                                  : openStrongDocumented(file, Password).stream;
            bool endedExactly = false;
            QList<DeflateBlock> blocks;
            EXPECT_EQ(inflateAll(stream, &endedExactly, &blocks), c.plain);
            EXPECT_TRUE(endedExactly);
            const qint64 stored = c.storedTo - c.storedFrom;
            EXPECT_EQ(storedWithin(blocks, c.storedFrom, c.storedTo), stored);
            EXPECT_EQ(storedWithin(blocks, 0, c.plain.size()), stored) << "nothing else is stored";
            if (stored == c.plain.size() && stored > 0) {
                EXPECT_LE(stream.size(), c.plain.size() + c.plain.size() / 5000 + 16)
                    << "at most 0.02 % more";
            }
        }
    }
    EXPECT_TRUE(m_messages.shown().isEmpty());
}
