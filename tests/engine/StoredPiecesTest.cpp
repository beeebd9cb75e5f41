// Pieces of a file that would not shrink go into the body as stored deflate blocks, in both
// formats; the body stays one zlib stream that a reader built from the format page and zlib alone
// opens, and the pieces that compress are deflated as before.

#include "engine/ContainerCrypt.h"
#include "engine/ParallelDeflate.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/DocumentedReading.h"
#include "support/RecordingMessageService.h"
#include "support/TestFiles.h"
#include "util/BusyState.h"
#include "util/ResultCodes.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace DocumentedReading;

constexpr qint64 Block = ParallelDeflate::BlockSize;
constexpr qint64 Chunk = ContainerCrypt::ChunkSize;
constexpr const char* Password = "Stored-Pass-2468";

// Multiplying by 7919 modulo 100003 varies the numbers from line to line; left(size) cuts the last
// line to the exact size.
QByteArray text(qint64 size)
{
    QByteArray data;
    for (int i = 0; data.size() < size; ++i) {
        data += "line " + QByteArray::number(i * 7919 % 100003) + " of a text that compresses well\n";
    }
    return data.left(size);
}

class StoredPiecesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BusyState::instance().reset();
        ASSERT_EQ(StartEngine(m_engine, m_catalogue), 0);
        ASSERT_EQ(m_engine.SetKeySlot(Password, Folder, QString()), 0);
        // Every case and format is written with two compression threads.
        m_crypt.setCompressionThreads(2);
    }

    void useFormat(int format)
    {
        // Format 1 passes an empty optional. Format 2 passes strong-key parameters with a fixed
        // salt of threes, an ops limit of 1 and a 1 MiB memory limit.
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

    const QString Folder = QStringLiteral("/home/u/photos");
    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    CryptEngine m_engine;
    MessageCatalogue m_catalogue{m_engine};
    ContainerCrypt m_crypt{m_engine};
};

} // namespace

TEST_F(StoredPiecesTest, IncompressiblePiecesAreStoredInOneStream)
{
    // Eight blocks of random bytes; the cases take whole blocks or one chunk of them.
    const QByteArray random = RandomTestBytes(8 * Block, 45);
    struct Case
    {
        const char* name;
        QByteArray plain;
        qint64 storedFrom, storedTo; // the plain bytes that go into stored blocks
    };
    // In the mixed case the random bytes sit from 3 * Block to 6 * Block, and exactly that range
    // is expected as stored.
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
    const QString plain = m_dir.filePath(QStringLiteral("photo.jpg"));
    const QString container = m_dir.filePath(QStringLiteral("c.kbxf"));
    const QString back = m_dir.filePath(QStringLiteral("back.jpg"));
    for (int format : {1, 2}) {
        useFormat(format);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(format));
            WriteTestFile(plain, c.plain);
            // Both outputs are removed first, so each case writes and reads only its own files.
            QFile::remove(container);
            QFile::remove(back);
            ASSERT_EQ(m_crypt.EncryptIntoFolder(plain, container, Folder), Result::Ok)
                << m_messages.texts().join('|').toStdString();
            ASSERT_EQ(m_crypt.DecryptToFile(container, back, Folder), Result::Ok);
            EXPECT_EQ(ReadTestFile(back), c.plain);

            const QByteArray file = ReadTestFile(container);
            // Each format's documented reader opens the container with the password and yields the
            // body's zlib stream.
            const QByteArray stream = format == 1 ? openDocumented(file, Password).stream
                                                  : openStrongDocumented(file, Password).stream;
            bool endedExactly = false;
            EXPECT_EQ(inflateAll(stream, &endedExactly), c.plain);
            // Inflation must end exactly where the stream ends, so no bytes trail the zlib stream.
            EXPECT_TRUE(endedExactly);
            const QList<DeflateBlock> blocks = deflateBlocks(stream);
            const qint64 stored = c.storedTo - c.storedFrom;
            EXPECT_EQ(storedWithin(blocks, c.storedFrom, c.storedTo), stored);
            // The whole file holds as many stored bytes as the range does, so nothing outside it
            // is stored.
            EXPECT_EQ(storedWithin(blocks, 0, c.plain.size()), stored) << "nothing else is stored";
            if (stored == c.plain.size() && stored > 0) {
                // plain.size() / 5000 is 0.02 %. A 1,000,000-byte random file may grow to at most
                // 1,000,216 bytes of stream.
                EXPECT_LE(stream.size(), c.plain.size() + c.plain.size() / 5000 + 16)
                    << "at most 0.02 % more";
            }
        }
    }
    // No case in either format may have shown a message.
    EXPECT_TRUE(m_messages.shown().isEmpty());
}
