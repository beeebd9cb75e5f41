// A reader of containers written from docs/container-format.md alone, with OpenSSL and zlib and
// none of the engine's code: if the page and the engine ever part, this reader stops opening what
// the engine writes.

#include "engine/ContainerCrypt.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/DocumentedReading.h"
#include "support/RecordingMessageService.h"
#include "support/TestFiles.h"
#include "util/BusyState.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace DocumentedReading;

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
