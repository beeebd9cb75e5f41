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

const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// "Keys of 002": sub-key `number` of the Argon2id key.
QByteArray subKey(const QByteArray& key, quint64 number, int length)
{
    QByteArray out(length, '\0');
    crypto_kdf_derive_from_key(reinterpret_cast<unsigned char*>(out.data()), size_t(length), number,
                               "KbxCont2", bytesOf(key));
    return out;
}

struct OpenedStrong
{
    QString signature, version, hint, name;
    quint16 derivation = 0;
    quint32 chunkSize = 0;
    quint64 passes = 0, memory = 0;
    qint64 size = -1, modified = -1;
    bool keyCheckMatches = false, metadataOpened = false, bodyOpened = false, endedExactly = false;
    QByteArray plain, tail;
};

// "Header of 002", "Metadata" and "Body of 002", step by step.
OpenedStrong openDocumented(const QByteArray& file, const QByteArray& password)
{
    OpenedStrong o;
    const QByteArray header = decipher(deriveKey("KbxIntrinsic#Kurabox@2026!key"), file.left(384));
    o.signature = utf16At(header, 0, 12);
    o.version = utf16At(header, 24, 3);
    o.hint = utf16At(header, 32, 48);
    o.size = numberAt<qint64>(header, 144);
    const int metadataLength = numberAt<qint16>(header, 152);
    o.derivation = numberAt<quint16>(header, 154);
    o.chunkSize = numberAt<quint32>(header, 156);
    o.passes = numberAt<quint64>(header, 160);
    o.memory = numberAt<quint64>(header, 168);
    const QByteArray salt = header.mid(176, 16);

    QByteArray key(32, '\0');
    if (sodium_init() < 0 || crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), 32,
                                           password.constData(), size_t(password.size()), bytesOf(salt),
                                           o.passes, size_t(o.memory), crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return o;
    }
    o.keyCheckMatches = subKey(key, 3, 16) == header.mid(192, 16);
    if (!o.keyCheckMatches) {
        return o;
    }

    const QByteArray sealed = file.mid(384, metadataLength);
    QByteArray metadata(sealed.size() - 16, '\0');
    o.metadataOpened = crypto_aead_xchacha20poly1305_ietf_decrypt(
                           reinterpret_cast<unsigned char*>(metadata.data()), nullptr, nullptr,
                           bytesOf(sealed), size_t(sealed.size()), bytesOf(header), 384,
                           bytesOf(header.mid(328, 24)), bytesOf(subKey(key, 1, 32))) == 0;
    if (!o.metadataOpened) {
        return o;
    }
    o.modified = numberAt<qint64>(metadata, 8);
    o.tail = metadata.mid(16, 16);
    o.name = utf16At(metadata, 34, numberAt<quint16>(metadata, 32));

    crypto_secretstream_xchacha20poly1305_state state;
    crypto_secretstream_xchacha20poly1305_init_pull(&state, bytesOf(header.mid(352, 24)),
                                                    bytesOf(subKey(key, 2, 32)));
    QByteArray stream;
    qsizetype at = 384 + metadataLength;
    unsigned char tag = 0;
    while (at < file.size() && tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
        const QByteArray message = file.mid(at, qsizetype(o.chunkSize) + 17);
        QByteArray piece(message.size(), '\0');
        unsigned long long length = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, reinterpret_cast<unsigned char*>(piece.data()),
                                                       &length, &tag, bytesOf(message),
                                                       size_t(message.size()), nullptr, 0) != 0) {
            return o;
        }
        stream += piece.left(qsizetype(length));
        at += message.size();
    }
    o.bodyOpened = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL && at == file.size();
    o.plain = inflateAll(stream, &o.endedExactly);
    return o;
}

void expectOpened(const OpenedStrong& o, const QByteArray& plain, const QString& hint)
{
    EXPECT_EQ(o.signature, QStringLiteral("KuraboxKBXF1"));
    EXPECT_EQ(o.version, QStringLiteral("002"));
    EXPECT_EQ(o.hint, hint.leftJustified(48, QLatin1Char(' ')));
    EXPECT_EQ(o.derivation, 2);
    EXPECT_TRUE(o.keyCheckMatches);
    EXPECT_TRUE(o.metadataOpened);
    EXPECT_TRUE(o.bodyOpened);
    EXPECT_TRUE(o.endedExactly);
    EXPECT_EQ(o.size, plain.size());
    EXPECT_EQ(o.plain, plain);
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
        QByteArray password; // in code page 932
        char saltByte;
    } vectors[] = {
        {"empty.kbxf", "empty.txt", "vector-password-1", 1},
        {"hello.kbxf", "hello.txt", "Vector#2\xA1\xA2\xA3", 2},
        {"random.kbxf", "random.bin", "vector-password-3", 3},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.container);
        const QByteArray file = ReadTestFile(data + QLatin1String(v.container));
        const OpenedStrong o = openDocumented(file, v.password);
        expectOpened(o, ReadTestFile(data + QLatin1String(v.plain)), QStringLiteral("vector hint"));
        EXPECT_EQ(o.name, QLatin1String(v.plain));
        EXPECT_EQ(o.passes, 2u);
        EXPECT_EQ(o.memory, 8u << 20);
        const QByteArray header = decipher(deriveKey("KbxIntrinsic#Kurabox@2026!key"), file.left(384));
        EXPECT_EQ(header.mid(176, 16), QByteArray(16, v.saltByte));
        EXPECT_FALSE(openDocumented(file, v.password + "x").keyCheckMatches);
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
    params.salt.fill(9);
    params.opsLimit = 1;
    params.memLimit = 1 << 20;
    ASSERT_EQ(engine.SetStrongWriting(folder, params), 0);

    QTemporaryDir dir;
    const QByteArray plain = RandomTestBytes(3 * 128000 + 77, 5); // four messages
    const QString source = dir.filePath(QStringLiteral("報告書 (1).txt"));
    WriteTestFile(source, plain);
    const QString container = dir.filePath(QStringLiteral("c.kbxf"));
    ASSERT_EQ(crypt.EncryptIntoFolder(source, container, folder), 0)
        << messages.texts().join('|').toStdString();

    const OpenedStrong o = openDocumented(ReadTestFile(container), "Doc-Pass-2468");
    expectOpened(o, plain, QStringLiteral("いつもの"));
    EXPECT_EQ(o.name, QStringLiteral("報告書 (1).txt"));
    EXPECT_EQ(o.chunkSize, 128000u);
    EXPECT_EQ(o.modified, QFileInfo(source).lastModified().toSecsSinceEpoch());
}
