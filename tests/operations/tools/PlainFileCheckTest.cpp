/*
 * Tests CheckFolderForPlainFiles on a logged-in folder. The fixture marks the scratch tree as a
 * fixed ext4 volume, makes a subfolder and one encrypted file, and each check answers the first
 * question with Yes. Each test asserts the result code, the duplicates flag, the messages shown
 * and that the busy state ends cleared. Cases cover findings, an unreadable file, the optical-disc
 * exception, a No answer and a logged-out folder.
 */
#include "operations/tools/PlainFileCheck.h"

#include "operations/OperationsFixture.h"
#include "support/UnprivilegedScope.h"
#include "util/ResultCodes.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlainFileCheckTest : public OperationsTest
{
protected:
    // The base setup runs first so the store, root and platform exist; the volume entry covers the
    // whole test tree until the optical-disc case adds one for root.
    void SetUp() override
    {
        OperationsTest::SetUp();
        platform.addVolume(path(QString()), QStringLiteral("ext4"), DriveFixed);
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub")));
        encrypt(root, QStringLiteral("report.txt"));
    }

    // A single Yes is scripted for the confirmation question, and the duplicates flag is handed to
    // the check to be filled in.
    int check(bool* duplicates)
    {
        messages.script({MsgButton::Yes});
        return CheckFolderForPlainFiles(store, root, duplicates);
    }
};

} // namespace

TEST_F(PlainFileCheckTest, FindingsAreShownAndEndTheCheck)
{
    // Which change a case makes to the shared folder before its check runs.
    enum Arrange
    {
        Nothing,
        PlainFile,
        SameNames,
    };
    // message is the catalogue number whose text must begin the second message shown; the code
    // below takes 200 as the only successful outcome.
    const struct
    {
        const char* name;
        Arrange arrange;
        int message; // after the question
        bool duplicates;
    } cases[] = {
        {"clean folder", Nothing, 200, false},
        {"plain file in a subfolder", PlainFile, 185, false},
        {"two files showing the same name", SameNames, 188, true},
    };
    const QString sub = root + QStringLiteral("/sub");
    // The cases run in order on one folder: the plain-file case leaves left.txt behind, and the
    // same-names case removes it first, so each case has only its own finding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange == PlainFile) {
            WriteTestFile(sub + QStringLiteral("/left.txt"), "plain");
            // The metadata of sub is synced after the plain file is written, so the check runs on
            // the folder as its records stand with that file present.
            ASSERT_EQ(store.metadata().SyncFolderMetadata(sub, root), 0) << shownMessages();
        } else if (c.arrange == SameNames) {
            QFile::remove(sub + QStringLiteral("/left.txt"));
            // Encrypting one name twice gives two containers that show the same name, the finding
            // that must set duplicates.
            encrypt(sub, QStringLiteral("同じ.txt"));
            encrypt(sub, QStringLiteral("同じ.txt"));
        }
        // Messages are cleared per case so exactly two texts are counted: the question naming
        // root, then the finding.
        messages.clear();
        bool duplicates = false;
        // An expected message of 200 maps to Ok; every other expected message maps to Failed.
        EXPECT_EQ(check(&duplicates), c.message == 200 ? Result::Ok : Result::Failed);
        EXPECT_EQ(duplicates, c.duplicates);
        ASSERT_EQ(messages.texts().size(), 2) << shownMessages();
        EXPECT_EQ(messages.texts().first(), MsgA(195) + root);
        EXPECT_TRUE(messages.texts().at(1).startsWith(MsgA(c.message))) << shownMessages();
        // The busy state must be reset when the check ends, whether it passed or failed.
        EXPECT_FALSE(BusyState::instance().IsBusy());
    }
}

TEST_F(PlainFileCheckTest, AFileThatCannotBeOpenedIsReportedInsteadOfTheAllClear)
{
    // If permission bits cannot be made to bind the process, a mode-0 file would still open, so
    // the test is skipped rather than passing without meaning.
    const UnprivilegedScope user(path(QString()));
    if (!user.binds()) {
        GTEST_SKIP() << "permissions cannot be made to bind this process";
    }
    const QString locked = encrypt(root + QStringLiteral("/sub"), QStringLiteral("locked.txt"));
    // Mode 0 leaves the container unopenable; the mode goes back to 0600 right after each check so
    // the file is readable for the steps after it.
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    bool duplicates = false;
    EXPECT_EQ(check(&duplicates), Result::Failed);
    chmod(QFile::encodeName(locked).constData(), 0600);
    ASSERT_EQ(messages.texts().size(), 2) << shownMessages();
    // The finding is message 621 followed by the path of the locked file.
    EXPECT_TRUE(messages.texts().at(1).startsWith(MsgA(621)));
    EXPECT_TRUE(messages.texts().at(1).endsWith(locked));

    // On an optical disc the access check is left out.
    platform.addVolume(root, QStringLiteral("iso9660"), DriveOptical);
    // Once root lies on an optical volume, the same unreadable file is not checked, and only the
    // question and message 200 are shown.
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    messages.clear();
    EXPECT_EQ(check(&duplicates), Result::Ok);
    chmod(QFile::encodeName(locked).constData(), 0600);
    EXPECT_EQ(messages.texts(), (QStringList{MsgA(195) + root, MsgA(200)}));
}

TEST_F(PlainFileCheckTest, NothingHappensForALoggedOutFolderOrWhenTheUserSaysNo)
{
    WriteTestFile(root + QStringLiteral("/left.txt"), "plain");
    bool duplicates = false;
    // A No to the question returns Cancelled and shows nothing after the question, although a
    // plain file is present.
    messages.script({MsgButton::No});
    EXPECT_EQ(CheckFolderForPlainFiles(store, root, &duplicates), Result::Cancelled);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(195) + root});

    // With its key slot cleared, the folder is logged out: the check fails without asking and
    // shows no message at all.
    engine.ClearKeySlot(root);
    messages.clear();
    EXPECT_EQ(CheckFolderForPlainFiles(store, root, &duplicates), Result::Failed);
    EXPECT_TRUE(messages.texts().isEmpty());
}
