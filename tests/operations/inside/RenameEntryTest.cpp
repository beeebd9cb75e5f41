/*
 * Tests RenameEntry on containers and on folders. Each test checks three things: the files on
 * disk, the display name read back through store.checks(), and the folder's entry records.
 * Renaming a container changes only its recorded plain name, not its file name. A conflict copy
 * gets a new generated file name instead. Each refused rename returns -1, shows a message, and
 * leaves the bytes as they were.
 */
#include "operations/inside/RenameEntry.h"

#include "engine/ContainerFormat.h"
#include "operations/OperationsFixture.h"
#include "operations/inside/UndoHistory.h"
#include "store/checks/ContainerChecks.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/MessageText.h"

#include <QFileInfo>

namespace {

class RenameEntryTest : public OperationsTest
{
protected:
    QString displayName(const QString& container)
    {
        QString name;
        // Reads the plain name recorded for a container under root's key, and fails the test if
        // the lookup does not return 0.
        EXPECT_EQ(store.checks().DisplayNameOf(container, root, &name), 0);
        return name;
    }
    QStringList recordedNames(const QString& folder)
    {
        QStringList lines;
        // Returns the raw record lines, so a test can search them for a name as plain text.
        EXPECT_EQ(store.metadata().LoadEntryRecords(folder, root, 1, &lines), 0) << shownMessages();
        return lines;
    }
};

} // namespace

TEST_F(RenameEntryTest, ContainerKeepsItsFileNameAndTakesTheNewOriginalName)
{
    const QString container = encrypt(root, QStringLiteral("report.txt"));
    const QString before = QFileInfo(container).fileName();

    ASSERT_EQ(RenameEntry(store).Run(container, QStringLiteral("報告書.txt")), 0) << shownMessages();

    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages();
    // Exactly the original file name remains, counting hidden entries too, so the rename leaves no
    // extra or temporary file.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{before});
    EXPECT_EQ(displayName(container), QStringLiteral("報告書.txt"));
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // After the rename, no write permission bit is set on the container.
    EXPECT_FALSE(QFileInfo(container).permissions() & writable); // containers stay read-only
    EXPECT_TRUE(recordedNames(root).join(QLatin1Char('\n')).contains(QStringLiteral("報告書.txt")));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// A sync tool's conflict copy would stay one under its own name: renamed, it is written under a
// fresh generated name, and the undo record leads to that file.
TEST_F(RenameEntryTest, ConflictCopyTakesAnOrdinaryNameAndLeavesItsOriginalAlone)
{
    const QString original = encrypt(root, QStringLiteral("memo.txt"));
    // The copy's name is the original's base name plus a conflict suffix and the container
    // extension.
    const QString copy = root + QLatin1Char('/') + QFileInfo(original).completeBaseName() +
                         QStringLiteral(" (Alice's conflicted copy 2026-12-13).kbxf");
    // A second container for the same plain name is moved to the conflict-copy name. The records
    // are then synced to include it.
    ASSERT_TRUE(QFile::rename(encrypt(root, QStringLiteral("memo.txt")), copy));
    ASSERT_EQ(store.metadata().SyncFolderMetadata(root, root), 0);

    UndoHistory history;
    ASSERT_EQ(RenameEntry(store).Run(copy, QStringLiteral("memo-alice.txt"), &history), 0) << shownMessages();

    // The file under the conflict-copy name is gone, and exactly two container-named files remain.
    EXPECT_FALSE(QFileInfo::exists(copy));
    const QStringList files = QDir(root).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files) {
        EXPECT_TRUE(ContainerFormat::IsContainerFileName(file)) << file.toStdString();
    }
    EXPECT_EQ(displayName(original), QStringLiteral("memo.txt"));
    ASSERT_NE(history.newest(), nullptr);
    // The record's newPath leads to the file that was actually written under the fresh name.
    const QString renamed = history.newest()->items.first().newPath;
    EXPECT_NE(renamed, original);
    EXPECT_EQ(displayName(renamed), QStringLiteral("memo-alice.txt"));
    const QString records = recordedNames(root).join(QLatin1Char('\n'));
    EXPECT_TRUE(records.contains(QFileInfo(renamed).fileName())) << records.toStdString();
    // The records no longer mention the conflict-copy name.
    EXPECT_FALSE(records.contains(QStringLiteral("conflicted copy"))) << records.toStdString();
}

TEST_F(RenameEntryTest, FolderIsRenamedOnDiskAndInItsParentsMetadata)
{
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/photos")));
    encrypt(root + QStringLiteral("/photos"), QStringLiteral("a.jpg"));
    // The sync lists photos in root's records before the rename, so the test can see the record
    // change.
    ASSERT_EQ(store.metadata().SyncFolderMetadata(root, root), 0);

    ASSERT_EQ(RenameEntry(store).Run(root + QStringLiteral("/photos"), QStringLiteral("写真")), 0)
        << shownMessages();

    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/photos")));
    EXPECT_EQ(QDir(root + QStringLiteral("/写真")).entryList(QDir::Files).size(), 1);
    const QString records = recordedNames(root).join(QLatin1Char('\n'));
    EXPECT_TRUE(records.contains(QStringLiteral("写真"))) << records.toStdString();
    // The old folder name is gone from the parent's records, not just from the disk.
    EXPECT_FALSE(records.contains(QStringLiteral("photos"))) << records.toStdString();
}

// Every refusal shows its message and leaves the item exactly as it was.
TEST_F(RenameEntryTest, RefusalsShowTheirMessageAndChangeNothing)
{
    const QString container = encrypt(root, QStringLiteral("report.txt"));
    // This path is shared by the cases: the first case writes it, and each pass of the loop
    // removes it again.
    const QString copy = store.copyPaths().WorkingCopyPathOf(container);
    struct Case
    {
        const char* name;
        std::function<QString()> prepare; // gives the path to rename
        QString newName;
        QString message;
    };
    const Case cases[] = {
        {"working copy exists",
         [&] {
             QDir().mkpath(QFileInfo(copy).path());
             WriteTestFile(copy, "plain");
             return container;
         },
         QStringLiteral("new.txt"), MsgA(39)},
        {"name with a slash", [&] { return container; }, QStringLiteral("a/b.txt"), MsgA(290)},
        {"item gone", [&] { return root + QStringLiteral("/gone.kbxf"); }, QStringLiteral("new.txt"),
         MsgA(34)},
        {"folder registered read-only",
         [&] {
             const QString readOnly = path(QStringLiteral("vault/readonly"));
             QDir().mkpath(readOnly);
             // Registers a further folder from the same password and encrypts into it under root's
             // slot. The rename is refused only because of how the folder is registered.
             store.folders().AddRegisteredFolder(readOnly, QString(), QLatin1String(Password),
                                                 QStringLiteral("1"), QStringLiteral("S00002"),
                                                 QStringLiteral("0"), DriveFixed);
             return encrypt(readOnly, QStringLiteral("kept.txt"), root);
         },
         QStringLiteral("new.txt"), MsgA(316)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = c.prepare();
        // The bytes are saved only when the target exists. The "item gone" case has none, so its
        // byte check is skipped.
        const QByteArray before = QFileInfo::exists(target) ? ReadTestFile(target) : QByteArray();
        messages.clear();
        EXPECT_EQ(RenameEntry(store).Run(target, c.newName), -1);
        ASSERT_FALSE(messages.shown().isEmpty());
        EXPECT_TRUE(messages.shown().first().text.startsWith(c.message)) << shownMessages();
        if (!before.isEmpty()) {
            EXPECT_EQ(ReadTestFile(target), before);
        }
        // Removing the working copy after each case means only the first case sees it. Every later
        // case reaches its own refusal.
        QFile::remove(copy);
    }
}

TEST_F(RenameEntryTest, ContainerOfAnotherPasswordIsRefused)
{
    // Adds a second key slot, "other", with a different password. A container encrypted under it
    // cannot be opened with root's key.
    ASSERT_EQ(engine.SetKeySlot(CryptEngine::PasswordToBytes(QStringLiteral("Other-pass2")),
                                QStringLiteral("other"), QString()),
              0);
    const QString container = encrypt(root, QStringLiteral("x.txt"), QStringLiteral("other"));
    const QByteArray original = ReadTestFile(container);
    messages.clear();

    EXPECT_EQ(RenameEntry(store).Run(container, QStringLiteral("y.txt")), -1);
    // The only message shown is MsgA(38), and the container's bytes stay unchanged.
    EXPECT_EQ(messages.texts(), QStringList{MsgA(38)});
    EXPECT_EQ(ReadTestFile(container), original);
}
