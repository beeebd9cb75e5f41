// A reader of "002" containers written from docs/container-format.md alone, with OpenSSL, zlib and
// libsodium and none of the engine's code. It opens the stored test vectors and what the engine
// writes now; if the page and the engine ever part, it stops opening one or the other.

#include "engine/ContainerCrypt.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/DocumentedReading.h"
#include "support/RecordingMessageService.h"
#include "support/TestFiles.h"
#include "util/BusyState.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sodium.h>

namespace {

using namespace DocumentedReading;

// Checks every field the documented reader reports against the plaintext and hint; nothing here
// depends on the engine's own reading code.
void expectOpened(const OpenedStrong& o, const QByteArray& plain, const QString& hint)
{
    EXPECT_EQ(o.signature, QStringLiteral("KuraboxKBXF1"));
    EXPECT_EQ(o.version, QStringLiteral("002"));
    // The stored hint is padded with spaces to 48 characters, so "vector hint" (11 characters)
    // must come back followed by 37 spaces.
    EXPECT_EQ(o.hint, hint.leftJustified(48, QLatin1Char(' ')));
    EXPECT_EQ(o.derivation, 2);
    EXPECT_TRUE(o.keyCheckMatches);
    EXPECT_TRUE(o.metadataOpened);
    EXPECT_TRUE(o.bodyOpened);
    EXPECT_TRUE(o.endedExactly);
    EXPECT_EQ(o.size, plain.size());
    EXPECT_EQ(o.plain, plain);
    // The tail is the last 16 plaintext bytes, zero-filled when the file is shorter: an empty file
    // gives 16 zero bytes, a 5-byte file its 5 bytes then 11 zeros.
    QByteArray tail = plain.right(16);
    EXPECT_EQ(o.tail, tail + QByteArray(16 - tail.size(), '\0'));
}

} // namespace

TEST(StrongFormatDocumentTest, ReaderWrittenFromThePageOpensTheStoredVectors)
{
    const QString data = QStringLiteral(KURA_TEST_DATA "/strong-format/");
    const struct
    {
        const char* container;
        const char* plain;
        // Passed to the reader as raw bytes with no text conversion, so the bytes above 0x7F reach
        // the derivation unchanged.
        QByteArray password; // in code page 932
        // Each vector's 16-byte salt is this byte repeated, which the header check below confirms.
        char saltByte;
    } vectors[] = {
        {"empty.kbxf", "empty.txt", "vector-password-1", 1},
        {"hello.kbxf", "hello.txt", "Vector#2\xA1\xA2\xA3", 2},
        {"random.kbxf", "random.bin", "vector-password-3", 3},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.container);
        const QByteArray file = ReadTestFile(data + QLatin1String(v.container));
        const OpenedStrong o = openStrongDocumented(file, v.password);
        expectOpened(o, ReadTestFile(data + QLatin1String(v.plain)), QStringLiteral("vector hint"));
        EXPECT_EQ(o.name, QLatin1String(v.plain));
        EXPECT_EQ(o.passes, 2u);
        // The vectors were written with 2 passes and 8u << 20 = 8,388,608 bytes of memory.
        EXPECT_EQ(o.memory, 8u << 20);
        // The header occupies the first 384 bytes; deciphered with the intrinsic key, its salt
        // sits at offsets 176 to 191.
        const QByteArray header = decipher(deriveKey("KbxIntrinsic#Kurabox@2026!key"), file.left(384));
        EXPECT_EQ(header.mid(176, 16), QByteArray(16, v.saltByte));
        // A password one byte longer must fail the key check, so the check depends on the
        // password.
        EXPECT_FALSE(openStrongDocumented(file, v.password + "x").keyCheckMatches);
    }
}

TEST(StrongFormatDocumentTest, ReaderWrittenFromThePageOpensWhatTheEngineWritesNow)
{
    BusyState::instance().reset();
    RecordingMessageService messages;
    CryptEngine engine;
    MessageCatalogue catalogue{engine};
    ContainerCrypt crypt{engine};
    ASSERT_EQ(StartEngine(engine, catalogue), 0);
    const QString folder = QStringLiteral("/home/u/strong");
    ASSERT_EQ(engine.SetKeySlot("Doc-Pass-2468", folder, QStringLiteral("いつもの")), 0);
    StrongKey::Params params;
    // Small limits keep the derivation quick; the salt is nine repeated.
    params.salt.fill(9);
    params.opsLimit = 1;
    params.memLimit = 1 << 20;
    ASSERT_EQ(engine.SetStrongWriting(folder, params), 0);

    QTemporaryDir dir;
    // 3 × 128000 + 77 = 384,077 bytes fill three 128,000-byte messages and a fourth of 77 bytes.
    const QByteArray plain = RandomTestBytes(3 * 128000 + 77, 5); // four messages
    const QString source = dir.filePath(QStringLiteral("報告書 (1).txt"));
    WriteTestFile(source, plain);
    const QString container = dir.filePath(QStringLiteral("c.kbxf"));
    ASSERT_EQ(crypt.EncryptIntoFolder(source, container, folder), 0)
        << messages.texts().join('|').toStdString();

    const OpenedStrong o = openStrongDocumented(ReadTestFile(container), "Doc-Pass-2468");
    expectOpened(o, plain, QStringLiteral("いつもの"));
    EXPECT_EQ(o.name, QStringLiteral("報告書 (1).txt"));
    EXPECT_EQ(o.chunkSize, 128000u);
    // The recorded modification time is compared in whole seconds since the epoch.
    EXPECT_EQ(o.modified, QFileInfo(source).lastModified().toSecsSinceEpoch());
}
