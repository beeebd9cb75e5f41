#include "operations/open/CopySnapshots.h"

#include "operations/OperationsFixture.h"
#include "operations/folders/FolderLogin.h"
#include "operations/open/OpenFiles.h"
#include "operations/open/WriteBackCopies.h"
#include "store/working/CopyOrigins.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/SnapshotPaths.h"
#include "store/working/WorkingCopyPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file of the folder is opened (without a program, as the window does before it starts one)
// and its copy edited; the snapshot kept of it in the data folder, and what a start after the
// working folder was lost makes of it.
class CopySnapshotsTest : public OperationsTest
{
protected:
    // Opens a new file of that name in the folder (the registered folder when empty).
    void openFile(const QString& name, const QString& folder = QString())
    {
        ASSERT_TRUE(QDir().mkpath(folder.isEmpty() ? root : folder));
        container = encrypt(folder.isEmpty() ? root : folder, name);
        original = plainOf(container);
        copy = openWithoutProgram(container);
        snapshot = SnapshotPaths(store.dataFolder()).snapshotOf(storeFolder(), root, container);
        ASSERT_FALSE(snapshot.isEmpty());
        messages.clear();
    }

    QString storeFolder() { return store.folders().StoreFolderOf(root, 0); }

    // Saves as many editors do: a new file beside the copy, renamed over it.
    void saveByRename(const QByteArray& content)
    {
        const QString saved = QFileInfo(copy).path() + QStringLiteral("/.editor-save.tmp");
        WriteTestFile(saved, content);
        ASSERT_EQ(std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(copy).constData()), 0);
    }

    // The program is killed once the snapshot of an edit is written, and the working folder is
    // lost with everything in it, as a memory-backed one is at a power cut; another device may
    // change the container meanwhile. At the next start the folder is named among those with
    // leftover copies; its login brings the copy back, and writing it back puts the edit into the
    // container, or beside it as a conflict copy when the container changed.
    void powerLossThenRestart(bool otherDeviceEdited, const QString& folder)
    {
        openFile(QStringLiteral("memo.txt"), folder);
        const QByteArray edit = original + "\nedit before the power cut";
        const QString ready = path(QStringLiteral("snapshot-written"));
        QFile::remove(ready);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteTestFile(copy, edit);
            CopySnapshots snapshots(store);
            if (snapshots.snapshotCopy(copy) != 0) {
                ::_exit(1);
            }
            WriteTestFile(ready, "yes");
            for (;;) {
                ::pause();
            }
        }
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(ready); }, 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(QDir(storeFolder()).removeRecursively());
        const QByteArray remote = original + "\nother device's edit";
        if (otherDeviceEdited) {
            QDir().mkpath(path(QStringLiteral("elsewhere")));
            const QString other =
                EncryptTestFile(crypt, path(QStringLiteral("plain")), path(QStringLiteral("elsewhere")),
                                QStringLiteral("memo.txt"), root, remote);
            ASSERT_EQ(
                std::rename(QFile::encodeName(other).constData(), QFile::encodeName(container).constData()),
                0);
        }

        // What a write cut short left beside the snapshot goes at the login.
        const QString partial = ContainerCrypt::PartialPathFor(snapshot);
        WriteTestFile(partial, "a snapshot half written");
        // A fresh start over the same data folder.
        CryptEngine freshEngine;
        ContainerCrypt freshCrypt{freshEngine};
        StoreContext fresh{store.dataFolder(), freshEngine, freshCrypt};
        ASSERT_EQ(fresh.Start(), 0) << shownMessages();
        QString list;
        EXPECT_EQ(fresh.copies().ListFoldersWithDecryptedFiles(&list), 0) << "no copy is left";
        EXPECT_NE(fresh.copies().ListFoldersWithDecryptedFiles(&list, nullptr, true), 0);
        EXPECT_TRUE(list.contains(root)) << list.toStdString();
        FolderLogin login(fresh);
        ASSERT_EQ(login.LoginFolder(root, QLatin1String(Password)), 0) << shownMessages();
        ASSERT_EQ(login.PrepareWorkingAreas(root), 0) << shownMessages();
        ASSERT_TRUE(QFileInfo(copy).isFile()) << "the copy is back";
        EXPECT_EQ(ReadTestFile(copy), edit);
        EXPECT_TRUE(fresh.copies().HasDecryptedFiles(root));
        EXPECT_TRUE(QFileInfo::exists(snapshot)) << "kept until the copy is written back";
        EXPECT_FALSE(QFileInfo::exists(partial));

        messages.clear();
        ASSERT_EQ(WriteBackCopies(fresh).WriteBackSelected({copy}), 0) << shownMessages();
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(snapshot));
        QStringList others;
        for (const QFileInfo& entry : QDir(folder).entryInfoList({QStringLiteral("*.kbxf")}, QDir::Files)) {
            if (entry.filePath() != container) {
                others.append(entry.filePath());
            }
        }
        if (otherDeviceEdited) {
            EXPECT_EQ(plainOf(container), remote);
            ASSERT_EQ(others.size(), 1) << shownMessages();
            EXPECT_EQ(plainOf(others.first()), edit) << "the edit is the conflict copy";
        } else {
            EXPECT_EQ(plainOf(container), edit);
            EXPECT_TRUE(others.isEmpty());
        }
    }

    // Longer than a copy takes to settle and be seen by a tick.
    static constexpr int SettleWait = CopySnapshots::SettleMs + 3 * CopySnapshots::TickMs;

    WriteBackCopies writeBack{store};
    QString container;
    QString copy;
    QString snapshot;
    QByteArray original;
};

TEST_F(CopySnapshotsTest, EditedCopyIsKeptEncryptedOnceItSettlesAndAnUneditedOneIsNot)
{
    openFile(QStringLiteral("memo.txt"));
    CopySnapshots snapshots(store);
    int written = 0;
    snapshots.snapshotWritten = [&](const QString&) { ++written; };
    snapshots.start();
    // The decryption itself is no edit.
    waitFor([] { return false; }, SettleWait);
    EXPECT_EQ(written, 0);
    EXPECT_FALSE(QFileInfo::exists(snapshot));

    const QByteArray edit = original + "\nfirst edit, saved by a rename";
    saveByRename(edit);
    ASSERT_TRUE(waitFor([&] { return written == 1; }, 3 * SettleWait)) << shownMessages();
    EXPECT_EQ(plainOf(snapshot), edit);
    const QString record = SnapshotPaths::recordOf(snapshot);
    ASSERT_TRUE(QFileInfo::exists(record));
    CopyOrigins::Record origin;
    ASSERT_TRUE(CopyOrigins(storeFolder()).recall(copy, &origin));
    EXPECT_EQ(plainOf(record), ReadTestFile(CopyOrigins(storeFolder()).recordPathOf(copy)));
    for (const QString& file : {snapshot, record}) {
        const QByteArray bytes = ReadTestFile(file);
        EXPECT_FALSE(bytes.contains("first edit") || bytes.contains("secret contents") ||
                     bytes.contains("memo"))
            << file.toStdString();
        EXPECT_FALSE(file.contains(QStringLiteral("memo"))) << file.toStdString();
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << shownMessages();

    // Written in place: the snapshot follows. Edited back to what was decrypted: none is needed.
    QFile appended(copy);
    ASSERT_TRUE(appended.open(QIODevice::Append));
    appended.write("\nsecond edit");
    appended.close();
    ASSERT_TRUE(waitFor([&] { return written == 2; }, 3 * SettleWait));
    EXPECT_EQ(plainOf(snapshot), edit + "\nsecond edit");
    saveByRename(original);
    EXPECT_TRUE(
        waitFor([&] { return !QFileInfo::exists(snapshot) && !QFileInfo::exists(record); }, 3 * SettleWait));
}

TEST_F(CopySnapshotsTest, SnapshotGoesWithItsCopy)
{
    const struct
    {
        const char* name;
        std::function<int()> end;
    } cases[] = {
        {"written back", [this] { return writeBack.WriteBackSelected({copy}); }},
        {"discarded", [this] { return writeBack.EraseSelected({copy}); }},
        {"every copy of the folder erased",
         [this] { return store.copies().ClearDecryptedFiles(root, DecryptedCopies::Silent); }},
        {"every copy of the folder written back", [this] { return writeBack.WriteBackAll(root, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFile(QStringLiteral("memo.txt"));
        WriteTestFile(copy, original + "\nedited");
        CopySnapshots snapshots(store);
        ASSERT_EQ(snapshots.snapshotCopy(copy), 0) << shownMessages();
        ASSERT_TRUE(QFileInfo::exists(snapshot));
        ASSERT_EQ(c.end(), 0) << shownMessages();
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(snapshot));
        EXPECT_FALSE(QFileInfo::exists(SnapshotPaths::recordOf(snapshot)));
        EXPECT_TRUE(SnapshotPaths(store.dataFolder()).snapshotsOf(storeFolder()).isEmpty());
        QFile::remove(container);
    }
}

TEST_F(CopySnapshotsTest, PowerLossLosesNoSavedEdit)
{
    powerLossThenRestart(false, root);
}

TEST_F(CopySnapshotsTest, PowerLossWhileAnotherDeviceEditedKeepsBothEdits)
{
    powerLossThenRestart(true, root + QStringLiteral("/reports/2026"));
}

} // namespace
