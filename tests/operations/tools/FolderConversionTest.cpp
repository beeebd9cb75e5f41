#include "operations/tools/FolderConversion.h"

#include "operations/OperationsFixture.h"
#include "operations/folders/FolderLogin.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/ResultCodes.h"

#include <QDir>

// 新しい暗号形式に変換 on the logged-in folder: the folder and every container below it in the
// strong format, what they hold unchanged, what is not the folder's own left alone.

namespace {

class FolderConversionTest : public OperationsTest
{
protected:
    int formatOf(const QString& container)
    {
        ContainerInfo info;
        EXPECT_EQ(crypt.ReadContainerInfo(container, &info, root, true), 0);
        return info.formatVersion;
    }

    QByteArray decrypted(const QString& container)
    {
        const QString out = path(QStringLiteral("out/plain"));
        QDir().mkpath(path(QStringLiteral("out")));
        QFile::remove(out);
        EXPECT_EQ(crypt.DecryptToFile(container, out, root), 0) << shownMessages();
        return ReadTestFile(out);
    }

    FolderConversion conversion{store};
};

} // namespace

TEST_F(FolderConversionTest, EveryContainerOfTheFolderIsConvertedAndTheFolderWritesStrongFiles)
{
    const QString sub = root + QStringLiteral("/sub");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QStringList own = {encrypt(root, QStringLiteral("a.txt")), encrypt(sub, QStringLiteral("b.txt"))};
    ASSERT_FALSE(engine.SetTemporaryKey(QStringLiteral("Other-pass9"), QString()).isEmpty());
    const QString foreign = encrypt(root, QStringLiteral("f.txt"), CryptEngine::TemporarySlotName);
    const QByteArray foreignBytes = ReadTestFile(foreign);

    // "No" changes nothing.
    messages.script({MsgButton::No});
    EXPECT_EQ(conversion.Run(root), Result::Cancelled);
    EXPECT_FALSE(store.folders().StrongParamsOf(root).has_value());
    EXPECT_EQ(formatOf(own[0]), 1);

    messages.clear();
    messages.script({MsgButton::Yes});
    EXPECT_EQ(conversion.Run(root), Result::Failed) << "the foreign file is left and counted";
    EXPECT_EQ(conversion.converted(), 2);
    EXPECT_EQ(conversion.skipped(), 1);
    for (const QString& container : own) {
        EXPECT_EQ(formatOf(container), 2);
        EXPECT_EQ(decrypted(container), QByteArray("secret contents"));
    }
    EXPECT_EQ(ReadTestFile(foreign), foreignBytes);
    const std::optional<StrongKey::Params> params = store.folders().StrongParamsOf(root);
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(engine.StrongWriting(root), params);

    // Run again: nothing left to convert; the folder keeps its salt; a new login still opens it
    // and writes strong files.
    QFile::remove(foreign);
    messages.clear();
    messages.script({MsgButton::Yes});
    EXPECT_EQ(conversion.Run(root), Result::Ok) << shownMessages();
    EXPECT_EQ(conversion.converted(), 0);
    EXPECT_EQ(store.folders().StrongParamsOf(root), params);
    engine.ClearKeySlot(root);
    FolderLogin login(store);
    ASSERT_EQ(login.LoginFolder(root, QLatin1String(Password)), 0) << shownMessages();
    EXPECT_EQ(formatOf(encrypt(root, QStringLiteral("c.txt"))), 2);
}

// A folder in the documents folder: the table keeps such a root in its special-folder form on
// disk, and saving it must not turn the root the window works with into that form.
TEST_F(FolderConversionTest, FolderInTheDocumentsFolderIsConvertedWithItsRecordsSalt)
{
    platform.setSpecialFolder(SpecialFolder::Documents, path(QStringLiteral("vault")));
    const QString container = encrypt(root, QStringLiteral("a.txt"));
    messages.script({MsgButton::Yes});
    ASSERT_EQ(conversion.Run(root), Result::Ok) << shownMessages();
    EXPECT_EQ(conversion.converted(), 1);
    ASSERT_TRUE(store.folders().IsRegistered(root));
    const std::optional<StrongKey::Params> params = store.folders().StrongParamsOf(root);
    ASSERT_TRUE(params.has_value());
    ContainerInfo info;
    StrongFormat::Header header;
    ASSERT_EQ(crypt.ReadContainerInfo(container, &info, root, true), 0);
    ASSERT_TRUE(StrongFormat::ParseHeaderImage(info.header, &header));
    EXPECT_EQ(header.params, *params) << "one derivation opens the folder and its files";
    EXPECT_EQ(decrypted(container), QByteArray("secret contents"));

    // Log out and in again, as the window does after the conversion.
    engine.ClearKeySlot(root);
    FolderLogin login(store);
    ASSERT_EQ(login.LoginFolder(root, QLatin1String(Password)), 0) << shownMessages();
}
