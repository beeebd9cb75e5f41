/*
 * These tests check CryptEngine against references built here with OpenSSL alone, covering key
 * derivation, code page 932 password bytes, slot layout and limits, CBC enciphering, temporary
 * keys and the busy flag. referenceDerive recomputes key and IV from the FormatConstants texts
 * with SHA-256. referenceCbc chains single AES-256 blocks by hand, so the engine's results can be
 * compared byte for byte. Each test gets a fresh engine and RecordingMessageService from the
 * fixture, and the tests read messages.texts() and shown() to see which message, if any, the
 * engine raised and with which icon.
 */
#include "engine/CryptEngine.h"

#include "engine/FormatConstants.h"
#include "support/RecordingMessageService.h"
#include "util/MessageText.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>

namespace {

// Comparing hex text rather than raw bytes makes a failing EXPECT_EQ print readable digits.
QByteArray hex(const QByteArray& bytes)
{
    return bytes.toHex();
}

// Copies a fixed-size key or IV array into a QByteArray so it can be compared with the reference
// values, which are QByteArrays.
template <std::size_t N>
QByteArray bytesOf(const std::array<std::uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), N);
}

// One-shot SHA-256 through EVP_Digest, always 32 bytes out; the return value of EVP_Digest is not
// checked.
QByteArray sha256(const QByteArray& data)
{
    unsigned char out[32];
    unsigned int length = 0;
    EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<char*>(out), 32);
}

// The derivation written out from its definition, independently of the engine.
void referenceDerive(const QByteArray& password, QByteArray* key, QByteArray* iv)
{
    using namespace FormatConstants;
    const QString a = QString::fromUtf16(kConstantTextFirst);
    const QString b = QString::fromUtf16(kConstantTextSecond);
    const QString c = QString::fromUtf16(kConstantTextThird);
    // The three constant texts are joined in the order a b c b a c and then narrowed to Latin-1
    // bytes.
    const QByteArray text = (a + b + c + b + a + c).toLatin1();
    // The password is padded with spaces to 32 bytes: an empty password becomes 32 spaces, and a
    // 32-byte one is left as it is. The key is SHA-256 of padded password plus text. The IV is the
    // first 16 bytes of SHA-256 over the first 29 key bytes, the 3 bytes of kIvSaltText and the
    // text.
    QByteArray p = password + QByteArray(32 - password.size(), ' ');
    *key = sha256(p + text);
    *iv = sha256(key->left(29) + QByteArray(kIvSaltText, 3) + text).left(16);
}

// CBC by hand from single AES blocks: the reference for the engine's chained cipher.
QByteArray referenceCbc(const QByteArray& key, const QByteArray& iv, const QByteArray& data, bool encipher)
{
    // ECB with padding off makes each EVP_CipherUpdate on 16 bytes give exactly 16 bytes. The loop
    // then adds the chaining, and it assumes data is whole 16-byte blocks.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr,
                      reinterpret_cast<const unsigned char*>(key.constData()), nullptr, encipher ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray out(data.size(), '\0');
    QByteArray chain = iv;
    for (qsizetype off = 0; off < data.size(); off += 16) {
        unsigned char in[16], res[16];
        int len = 0;
        std::memcpy(in, data.constData() + off, 16);
        // Enciphering XORs the plain block with the previous cipher block (the IV at first) before
        // AES, and the result becomes the next chain value.
        if (encipher) {
            for (int i = 0; i < 16; ++i) {
                in[i] ^= static_cast<unsigned char>(chain[i]);
            }
        }
        EVP_CipherUpdate(ctx, res, &len, in, 16);
        // Deciphering runs AES first and then XORs with the previous cipher block. The chain is
        // taken from the input, because that input block is the ciphertext.
        if (!encipher) {
            for (int i = 0; i < 16; ++i) {
                res[i] ^= static_cast<unsigned char>(chain[i]);
            }
            chain = data.mid(off, 16);
        } else {
            chain = QByteArray(reinterpret_cast<char*>(res), 16);
        }
        std::memcpy(out.data() + off, res, 16);
    }
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// Byte i is (i*131+7) & 0xff, for example 7, 138, 13 for i = 0, 1, 2. Since 131 is odd, every run
// of 256 bytes holds each value once.
QByteArray patternBytes(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 131 + 7) & 0xff);
    }
    return data;
}

// gtest builds a new fixture for each test, so slots and recorded messages never carry over
// between tests.
class CryptEngineTest : public ::testing::Test
{
protected:
    CryptEngine engine;
    RecordingMessageService messages;
};

} // namespace

TEST_F(CryptEngineTest, DerivesKeyAndIvAsDefined)
{
    // The cases cover an empty password, a short ASCII one, exactly 32 bytes, and 16 hiragana that
    // PasswordToBytes turns into 32 double-byte bytes.
    const QList<QByteArray> passwords = {QByteArray(), QByteArray("Secret-pass1"), QByteArray(32, 'x'),
                                         CryptEngine::PasswordToBytes(QString(16, QChar(0x3042)))};
    for (const QByteArray& password : passwords) {
        AesKey key{};
        AesIv iv{};
        ASSERT_EQ(engine.DeriveKeyAndIv(password, key, iv), 0) << password.toHex().constData();
        QByteArray expectedKey, expectedIv;
        referenceDerive(password, &expectedKey, &expectedIv);
        EXPECT_EQ(hex(bytesOf(key)), hex(expectedKey));
        EXPECT_EQ(hex(bytesOf(iv)), hex(expectedIv));
    }
    EXPECT_TRUE(messages.shown().isEmpty());
}

// Keys from these values are in every container ever written: they must never change.
TEST_F(CryptEngineTest, DerivationIsPinned)
{
    AesKey key{};
    AesIv iv{};
    ASSERT_EQ(engine.DeriveKeyAndIv(QByteArray("password"), key, iv), 0);
    EXPECT_EQ(hex(bytesOf(key)),
              QByteArray("1d5b96059cb8cf8fb5ec2479a2d1dab1cd9db6c36d50a80cda2b645ac20a4a97"));
    EXPECT_EQ(hex(bytesOf(iv)), QByteArray("3c7099e9e0f293e88261223ca7c4772c"));
}

TEST_F(CryptEngineTest, PasswordLengthLimits)
{
    // Here bytes is the length PasswordToBytes gives, and result is what SetKeySlot returns. The
    // limit is 32 bytes, not 32 characters, so 16 × U+3042 (32 bytes) passes and 17 (34 bytes) is
    // refused.
    struct Case
    {
        QString password;
        int bytes;
        int result;
    };
    const QList<Case> cases = {
        {QString(), 0, 0},
        {QString(32, QLatin1Char('a')), 32, 0},
        {QString(33, QLatin1Char('a')), 33, -1},
        {QString(16, QChar(0x3042)), 32, 0}, // 16 double-byte characters
        {QString(17, QChar(0x3042)), 34, -1},
    };
    for (const Case& c : cases) {
        // The row index is the element's offset within cases, found by subtracting pointers.
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        messages.clear();
        const QByteArray bytes = CryptEngine::PasswordToBytes(c.password);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(engine.SetKeySlot(bytes, QStringLiteral("/data/f"), QString()), c.result) << c.bytes;
        if (c.result == 0) {
            EXPECT_TRUE(messages.shown().isEmpty());
            // Clearing the slot lets the next row find /data/f unset again.
            engine.ClearKeySlot(QStringLiteral("/data/f"));
        } else {
            // A refused password raises only message 409, with a warning icon, and leaves no slot
            // behind.
            ASSERT_EQ(messages.texts(), QStringList{MsgA(409)});
            EXPECT_EQ(messages.shown().first().style.icon, MsgIcon::Warning);
            EXPECT_FALSE(engine.IsKeySlotSet(QStringLiteral("/data/f")));
        }
    }
}

TEST_F(CryptEngineTest, PasswordBytesUseCodePage932)
{
    // ASCII passes through unchanged. あ becomes the double byte 82 A0, half-width ｱ a single byte,
    // and ～ 81 60. A character outside the code page, such as the emoji, becomes '?'.
    EXPECT_EQ(CryptEngine::PasswordToBytes(QStringLiteral("Ab1!")), QByteArray("Ab1!"));
    EXPECT_EQ(CryptEngine::PasswordToBytes(QString::fromUtf8("あ")), QByteArray("\x82\xa0"));
    EXPECT_EQ(CryptEngine::PasswordToBytes(QString::fromUtf8("ｱ")), QByteArray("\xb1")); // half-width kana
    EXPECT_EQ(CryptEngine::PasswordToBytes(QString::fromUtf8("～")), QByteArray("\x81\x60"));
    EXPECT_EQ(CryptEngine::PasswordToBytes(QString::fromUtf8("a😀b")), QByteArray("a?b"));
}

TEST_F(CryptEngineTest, SlotsAreChosenByName)
{
    // SetTemporaryKey returns the slot name it filled, so an empty name would mean failure.
    ASSERT_EQ(engine.SetIntrinsicKey(QStringLiteral("intrinsic")), 0);
    ASSERT_FALSE(engine.SetTemporaryKey(QStringLiteral("temp"), QStringLiteral("h")).isEmpty());
    ASSERT_EQ(engine.SetKeySlot("pw", QStringLiteral("/a"), QStringLiteral("hint a")), 0);
    ASSERT_EQ(engine.SetKeySlot("pw", QStringLiteral("/b"), QStringLiteral("hint b")), 0);

    // Slot 0 holds the intrinsic key and slot 1 the temporary key, slots 2 to 4 stay free, and
    // folder slots fill from 5 in the order they are set.
    EXPECT_EQ(engine.slot(0).name, CryptEngine::IntrinsicSlotName);
    EXPECT_EQ(engine.slot(1).name, CryptEngine::TemporarySlotName);
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(engine.slot(i).isFree());
    }
    EXPECT_EQ(engine.slot(5).name, QStringLiteral("/a"));
    EXPECT_EQ(engine.slot(6).name, QStringLiteral("/b"));
    // The same password gives the same key and IV; the slots differ by name and hint only.
    EXPECT_EQ(engine.slot(5).key, engine.slot(6).key);
    EXPECT_EQ(engine.slot(5).iv, engine.slot(6).iv);
    EXPECT_EQ(engine.slot(6).hint, QStringLiteral("hint b"));

    // Names are compared exactly.
    EXPECT_FALSE(engine.IsKeySlotSet(QStringLiteral("/A")));
    EXPECT_TRUE(engine.IsKeySlotSet(QStringLiteral("/a")));

    // After reset, all SlotCount slots are free and each holds kFreeSlotKey.
    engine.ResetKeySlots();
    for (int i = 0; i < CryptEngine::SlotCount; ++i) {
        EXPECT_TRUE(engine.slot(i).isFree());
        EXPECT_EQ(engine.slot(i).key, FormatConstants::kFreeSlotKey);
    }
}

TEST_F(CryptEngineTest, HundredFolderSlotsThenRefused)
{
    // One hundred folder slots are accepted. The 101st is refused with message 412 and is not set.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(engine.SetKeySlot("pw", QStringLiteral("/f%1").arg(i), QString()), 0);
    }
    EXPECT_EQ(engine.SetKeySlot("pw", QStringLiteral("/f100"), QString()), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(412)});
    EXPECT_FALSE(engine.IsKeySlotSet(QStringLiteral("/f100")));
    // The program's own slots stay available when the folder slots are full.
    EXPECT_EQ(engine.SetKeySlot("pw", CryptEngine::TemporarySlotName, QString()), 0);
}

TEST_F(CryptEngineTest, LogoutForgetsTheKeyEvenAfterASecondLogin)
{
    const QString folder = QStringLiteral("/home/u/secret");
    // Setting the same folder twice replaces its key rather than taking a second slot.
    ASSERT_EQ(engine.SetKeySlot("first", folder, QString()), 0);
    ASSERT_EQ(engine.SetKeySlot("second", folder, QString()), 0);

    // The newer password is the one in use.
    AesKey expected{};
    AesIv iv{};
    ASSERT_EQ(engine.DeriveKeyAndIv("second", expected, iv), 0);
    EXPECT_EQ(engine.slot(engine.findSlot(folder)).key, expected);

    // After clearing, no slot may still hold the derived key bytes. A cipher call for the folder
    // then fails with message 337 and leaves the buffer untouched.
    engine.ClearKeySlot(folder);
    EXPECT_FALSE(engine.IsKeySlotSet(folder));
    for (int i = 0; i < CryptEngine::SlotCount; ++i) {
        EXPECT_NE(engine.slot(i).key, expected) << "key still in slot " << i;
    }

    QByteArray buffer(16, 'x');
    EXPECT_EQ(engine.EncipherBuffer(buffer.data(), buffer.size(), folder), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(337)});
    EXPECT_EQ(buffer, QByteArray(16, 'x'));
}

TEST_F(CryptEngineTest, LongHintIsRefused)
{
    // Hints may be up to 48 characters. The refusal text puts the limit "48" between messages 515
    // and 516.
    EXPECT_EQ(engine.SetKeySlot("pw", QStringLiteral("/a"), QString(48, QLatin1Char('h'))), 0);
    EXPECT_EQ(engine.SetKeySlot("pw", QStringLiteral("/b"), QString(49, QLatin1Char('h'))), -1);
    EXPECT_FALSE(engine.IsKeySlotSet(QStringLiteral("/b")));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().first().text, MsgA(515) + QStringLiteral("48") + MsgA(516));
}

TEST_F(CryptEngineTest, ChainedCipherEqualsBlockByBlockCbc)
{
    ASSERT_EQ(engine.SetKeySlot("Kurabox-test-1", QStringLiteral("/f"), QString()), 0);
    // Slot 5 is the first folder slot, as SlotsAreChosenByName shows.
    const KeySlot& s = engine.slot(5);
    const QByteArray key = bytesOf(s.key);
    const QByteArray iv = bytesOf(s.iv);

    // The sizes run from one block (16) to 128000 bytes, which is 8000 blocks. Each must match the
    // reference both ways and decipher back to the plain bytes.
    for (int size : {16, 48, 4096, 128000}) {
        const QByteArray plain = patternBytes(size);
        QByteArray buffer = plain;
        ASSERT_EQ(engine.EncipherBuffer(buffer.data(), buffer.size(), QStringLiteral("/f")), 0);
        EXPECT_EQ(buffer, referenceCbc(key, iv, plain, true)) << size;
        EXPECT_EQ(referenceCbc(key, iv, buffer, false), plain) << size;
        ASSERT_EQ(engine.DecipherBuffer(buffer.data(), buffer.size(), QStringLiteral("/f")), 0);
        EXPECT_EQ(buffer, plain) << size;
    }

    // A chain carried over several calls equals one chain over the whole buffer.
    const QByteArray plain = patternBytes(160);
    // Pieces of 64 and 96 bytes are both whole blocks. The second call goes on chaining from the
    // last cipher block of the first, so the result equals one pass over 160 bytes.
    QByteArray pieces = plain;
    ASSERT_EQ(engine.BeginChain(CryptEngine::Direction::Encipher, QStringLiteral("/f")), 0);
    ASSERT_EQ(engine.ContinueChain(CryptEngine::Direction::Encipher, pieces.data(), 64), 0);
    ASSERT_EQ(engine.ContinueChain(CryptEngine::Direction::Encipher, pieces.data() + 64, 96), 0);
    EXPECT_EQ(pieces, referenceCbc(key, iv, plain, true));

    // Deciphering from a given IV.
    AesIv other{};
    // An IV passed by pointer takes the place of the slot's own IV, here sixteen 0x11 bytes.
    other.fill(0x11);
    QByteArray buffer = referenceCbc(key, bytesOf(other), plain, true);
    ASSERT_EQ(engine.DecipherBuffer(buffer.data(), buffer.size(), QStringLiteral("/f"), &other), 0);
    EXPECT_EQ(buffer, plain);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(CryptEngineTest, IntrinsicKeyRoundTrip)
{
    ASSERT_EQ(engine.SetIntrinsicKey(QStringLiteral("program key")), 0);
    const QByteArray plain = patternBytes(384);
    QByteArray buffer = plain;
    ASSERT_EQ(engine.EncipherWithIntrinsicKey(buffer.data(), buffer.size()), 0);
    // The bytes must differ after enciphering, which shows the intrinsic key did work before the
    // round trip is checked.
    EXPECT_NE(buffer, plain);
    ASSERT_EQ(engine.DecipherWithIntrinsicKey(buffer.data(), buffer.size()), 0);
    EXPECT_EQ(buffer, plain);
}

TEST_F(CryptEngineTest, RefusesLengthsThatAreNotWholeBlocks)
{
    ASSERT_EQ(engine.SetKeySlot("pw", QStringLiteral("/f"), QString()), 0);
    // 17 is not a multiple of 16. Both directions are refused, with messages 404 and then 407, the
    // buffer stays unchanged, and the busy flag is released.
    QByteArray buffer = patternBytes(17);
    const QByteArray before = buffer;
    EXPECT_EQ(engine.EncipherBuffer(buffer.data(), 17, QStringLiteral("/f")), -1);
    EXPECT_EQ(engine.DecipherBuffer(buffer.data(), 17, QStringLiteral("/f")), -1);
    EXPECT_EQ(buffer, before);
    EXPECT_EQ(messages.texts(), (QStringList{MsgA(404), MsgA(407)}));
    EXPECT_EQ(messages.shown().first().style.icon, MsgIcon::Error);
    EXPECT_FALSE(engine.isEngineBusy());

    messages.clear();
    // A zero length is accepted as doing nothing: the result is 0, no message is raised and the
    // buffer is unchanged.
    EXPECT_EQ(engine.EncipherBuffer(buffer.data(), 0, QStringLiteral("/f")), 0);
    EXPECT_EQ(buffer, before);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(CryptEngineTest, SecondTemporaryKeyReplacesTheFirst)
{
    // The temporary slot always reports the same name, so a second SetTemporaryKey replaces the
    // first key in place.
    const QString name = engine.SetTemporaryKey(QStringLiteral("first-password"), QString());
    ASSERT_EQ(name, CryptEngine::TemporarySlotName);
    QByteArray buffer = patternBytes(32);
    ASSERT_EQ(engine.EncipherBuffer(buffer.data(), buffer.size(), name), 0);

    ASSERT_EQ(engine.SetTemporaryKey(QStringLiteral("second-password"), QString()), name);
    QByteArray other = patternBytes(32);
    ASSERT_EQ(engine.EncipherBuffer(other.data(), other.size(), name), 0);
    EXPECT_NE(buffer, other);

    // SetTemporaryKeyRaw takes the password bytes directly. Putting back the first password lets
    // the first buffer be deciphered again.
    ASSERT_EQ(engine.SetTemporaryKeyRaw(QByteArray("first-password")), name);
    ASSERT_EQ(engine.DecipherBuffer(buffer.data(), buffer.size(), name), 0);
    EXPECT_EQ(buffer, patternBytes(32));
}

TEST_F(CryptEngineTest, KeyCopiedFromAnotherEngineDeciphersItsWork)
{
    ASSERT_EQ(engine.SetKeySlot("folder-password", QStringLiteral("/f"), QStringLiteral("hint")), 0);
    QByteArray buffer = patternBytes(48);
    ASSERT_EQ(engine.EncipherBuffer(buffer.data(), buffer.size(), QStringLiteral("/f")), 0);

    CryptEngine worker;
    // Copying from a free slot yields an empty name. Copying a set slot into the worker's
    // temporary slot carries both key and hint, and SelectKey returns that hint.
    EXPECT_TRUE(worker.SetTemporaryKeyFrom(worker.slot(CryptEngine::FirstFolderSlot)).isEmpty());
    const QString name = worker.SetTemporaryKeyFrom(engine.slot(engine.findSlot(QStringLiteral("/f"))));
    ASSERT_EQ(name, CryptEngine::TemporarySlotName);
    ASSERT_EQ(worker.DecipherBuffer(buffer.data(), buffer.size(), name), 0);
    EXPECT_EQ(buffer, patternBytes(48));
    QString hint;
    ASSERT_EQ(worker.SelectKey(CryptEngine::Direction::Decipher, name, nullptr, &hint), 0);
    EXPECT_EQ(hint, QStringLiteral("hint"));
}

TEST_F(CryptEngineTest, BusyEngineGivesUpAfterHundredWaits)
{
    ASSERT_EQ(engine.SetKeySlot("pw", QStringLiteral("/f"), QString()), 0);
    // The test sets the flag itself, so nothing frees the engine. The call fails with warning 406
    // and leaves the buffer as it was.
    engine.setEngineBusy(true);
    QByteArray buffer = patternBytes(32);
    EXPECT_EQ(engine.DecipherBuffer(buffer.data(), buffer.size(), QStringLiteral("/f")), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(406)});
    EXPECT_EQ(messages.shown().first().style.icon, MsgIcon::Warning);
    EXPECT_EQ(buffer, patternBytes(32));
    // The flag belongs to the operation that holds it.
    EXPECT_TRUE(engine.isEngineBusy());
}

TEST_F(CryptEngineTest, WaitingCallRunsOnceTheEngineIsFree)
{
    ASSERT_EQ(engine.SetKeySlot("pw", QStringLiteral("/f"), QString()), 0);
    engine.setEngineBusy(true);
    // Events are dispatched while the call waits, so the holder can finish meanwhile.
    QTimer::singleShot(100, [this] { engine.setEngineBusy(false); });
    QByteArray buffer = patternBytes(32);
    EXPECT_EQ(engine.EncipherBuffer(buffer.data(), buffer.size(), QStringLiteral("/f")), 0);
    EXPECT_NE(buffer, patternBytes(32));
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_FALSE(engine.isEngineBusy());
}
