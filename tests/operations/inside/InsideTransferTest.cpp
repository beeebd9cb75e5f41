/*
 * Exercises the operations that act inside the encrypted store: pasting, dragging and transferring
 * items, deleting, and creating new entries, together with undoing them through UndoHistory and
 * UndoRevert. The tests run against two registered folders that use different passwords. Each test
 * builds containers with make, runs one operation, and then judges the result three ways: by
 * decrypting every file with a chosen key (contents), by reading the folder's metadata records
 * (shownNames), and by looking for files left in the working folder's scratch area. One
 * UndoHistory member collects the records of every operation in a test, so later UndoRevert calls
 * in the same test act on exactly those records. Message and prompt answers are scripted before
 * any operation that asks.
 */
#include "operations/inside/InsideTransfer.h"

#include "operations/OperationsFixture.h"
#include "operations/inside/DeleteEntries.h"
#include "operations/inside/NewEntries.h"
#include "operations/inside/RenameEntry.h"
#include "operations/inside/UndoHistory.h"
#include "operations/inside/UndoRevert.h"
#include "store/checks/ContainerChecks.h"
#include "store/metadata/EntryRecord.h"
#include "store/working/StoreAreas.h"
#include "store/working/WorkingCopyPaths.h"
#include "support/FixedLanguage.h"
#include "util/MessageText.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>

namespace {

// Two registered folders of different passwords: "vault/secret" (the fixture's) and
// "vault/other".
class InsideTransferTest : public OperationsTest
{
protected:
    // Password of the second folder. It differs from the fixture's password, so a container
    // written for one folder fails to open under the other folder's slot.
    static constexpr const char* OtherPassword = "Other-pass2";

    void SetUp() override
    {
        // The base setup must run first: it creates the store and the root folder that the rest of
        // this setup builds on.
        OperationsTest::SetUp();
        // The Trash of these tests lives in the temporary home, on the vault's volume.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("xdg"))));
        // The directory is created up front so that deleting to the Trash finds its data home
        // already in place.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("xdg"))));
        // Registers and logs in the second folder under its own password, so a move from root to
        // other must encrypt every file again.
        addLoggedInFolder(other, OtherPassword, QStringLiteral("S00002"));
        // Clears any messages shown during setup, because several tests compare messages.texts()
        // against an exact list.
        messages.clear();
    }

    // A container in a folder of either registered folder, under its folder's key.
    QString make(const QString& folder, const QString& name, const QByteArray& bytes = "secret contents")
    {
        // The key slot is chosen by path prefix: anything under other uses other's slot, and every
        // other folder uses root's.
        const QString slot = folder.startsWith(other) ? other : root;
        QDir().mkpath(folder);
        const QString container =
            EncryptTestFile(crypt, path(QStringLiteral("plain")), folder, name, slot, bytes);
        // Syncing after each encryption lists the new container in the folder's records, which
        // shownNames and later operations read.
        EXPECT_EQ(store.metadata().SyncFolderMetadata(folder, slot), 0) << shownMessages();
        return container;
    }

    // Shown name -> plain bytes of every file below the folder, read with the key given; a file
    // the key does not open shows as "?" + its file name.
    QMap<QString, QByteArray> contents(const QString& folder, const QString& slot)
    {
        QMap<QString, QByteArray> found;
        // Hidden files are included and subdirectories are walked, so every file below the folder
        // is checked, however deep.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = QDir(folder).relativeFilePath(QFileInfo(file).path());
            // The map key is the directory relative to the folder plus the name. A file directly
            // in the folder gets relative ".", which becomes no prefix. A file in docs/sub, walked
            // from docs, gets the prefix "sub/".
            const QString prefix = relative == QLatin1String(".") ? QString() : relative + QLatin1Char('/');
            ContainerInfo info;
            // A file the given slot cannot read is listed as "?" plus its name on disk, with empty
            // bytes. This is how a test proves that files do not open under the wrong key.
            if (!store.checks().IsReadableContainer(file, slot) ||
                crypt.ReadContainerInfo(file, &info, slot, false) != 0) {
                found.insert(prefix + QStringLiteral("?") + it.fileName(), QByteArray());
                continue;
            }
            // Each decryption goes into its own fresh, uuid-named directory, so outputs never
            // overwrite each other even though every one is named x.
            const QString plain = path(QStringLiteral("check/")) + QUuid::createUuid().toString(QUuid::Id128);
            QDir().mkpath(plain);
            EXPECT_EQ(crypt.DecryptToFile(file, plain + QStringLiteral("/x"), slot), 0);
            found.insert(prefix + info.plainName, ReadTestFile(plain + QStringLiteral("/x")));
        }
        return found;
    }

    QStringList shownNames(const QString& folder)
    {
        // Uses the same prefix rule as make, so the records are read under the key their folder
        // uses.
        const QString slot = folder.startsWith(other) ? other : root;
        EXPECT_EQ(store.metadata().SyncFolderMetadata(folder, slot), 0);
        QStringList lines;
        EXPECT_EQ(store.metadata().LoadEntryRecords(folder, slot, 0, &lines), 0);
        QStringList names;
        for (const QString& line : lines) {
            EntryRecord record;
            ParseEntryRecord(line, &record);
            names.append(record.DisplayName);
        }
        // Sorted, so a comparison does not depend on the order in which the records are stored.
        names.sort();
        return names;
    }

    // Whether any plain file is left in a scratch area of the working folder.
    bool scratchHoldsFiles()
    {
        QDirIterator it(store.workingFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Any file whose path holds a "/Ce/" directory segment, at any depth below the working
            // folder, counts as a leftover scratch file.
            if (it.next().contains(QStringLiteral("/Ce/"))) {
                return true;
            }
        }
        return false;
    }

    // Shared by every operation and revert in a test. Counts on it show which operations left a
    // record.
    UndoHistory history;
    const QString other = path(QStringLiteral("vault/other"));
};

} // namespace

// A folder cut in one encrypted folder and pasted into another: every file is encrypted again
// with the other password, nothing stays behind, and no plain copy is left anywhere.
TEST_F(InsideTransferTest, FolderMovedAcrossFoldersIsReadableOnlyWithTheTargetPassword)
{
    make(root + QStringLiteral("/docs"), QStringLiteral("a.txt"), "alpha");
    make(root + QStringLiteral("/docs/sub"), QStringLiteral("b.txt"), "beta");
    // The fields are the items, the cut flag (true here), and the folder the items came from.
    InsideClipboard clipboard{{root + QStringLiteral("/docs")}, true, root};

    InsideTransfer transfer(store, history);
    // The target belongs to the other folder, so every file crosses keys and must be encrypted
    // again.
    ASSERT_EQ(transfer.InsidePaste(clipboard, other), 0) << shownMessages();

    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/docs")));
    const QMap<QString, QByteArray> expected{{QStringLiteral("a.txt"), "alpha"},
                                             {QStringLiteral("sub/b.txt"), "beta"}};
    EXPECT_EQ(contents(other + QStringLiteral("/docs"), other), expected);
    // The keys come back in QMap order, and '?' sorts before 's'. That is why the top-level file
    // is expected first and the "sub/" one second. The expected names are taken from disk because
    // container file names are generated.
    const QStringList underFirstKey = contents(other + QStringLiteral("/docs"), root).keys();
    EXPECT_EQ(underFirstKey,
              (QStringList{QStringLiteral("?") +
                               QDir(other + QStringLiteral("/docs")).entryList(QDir::Files).value(0),
                           QStringLiteral("sub/?") +
                               QDir(other + QStringLiteral("/docs/sub")).entryList(QDir::Files).value(0)}));
    // The records of docs list its file a.txt but not the subfolder sub.
    EXPECT_EQ(shownNames(other + QStringLiteral("/docs")), QStringList{QStringLiteral("a.txt")});
    EXPECT_FALSE(scratchHoldsFiles());
    EXPECT_TRUE(transfer.foldersInvolved());

    // Undo moves it back, encrypted with the first folder's password again.
    UndoRevert revert(store, history);
    // The paste left a record; checking newest() first guards the dereference on the next line.
    ASSERT_NE(history.newest(), nullptr);
    EXPECT_TRUE(revert.CanRevert(*history.newest()));
    ASSERT_EQ(revert.RevertNewest(), 0) << shownMessages();
    EXPECT_EQ(contents(root + QStringLiteral("/docs"), root), expected);
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/docs")));
    // A successful revert takes its record out of the history.
    EXPECT_EQ(history.count(), 0);
    EXPECT_FALSE(scratchHoldsFiles());
}

// Inside one encrypted folder a container is copied or moved as it is, byte for byte.
TEST_F(InsideTransferTest, InsideOneFolderContainersKeepTheirBytes)
{
    const QString source = make(root, QStringLiteral("report.txt"), "report");
    const QByteArray bytes = ReadTestFile(source);
    QDir().mkpath(root + QStringLiteral("/copies"));
    QDir().mkpath(root + QStringLiteral("/moved"));
    InsideTransfer transfer(store, history);

    // The copy runs before the move, because the move removes the source that the copy reads.
    ASSERT_EQ(transfer.TransferItems(false, {source}, root + QStringLiteral("/copies"), true), 0)
        << shownMessages();
    ASSERT_EQ(transfer.TransferItems(true, {source}, root + QStringLiteral("/moved"), true), 0)
        << shownMessages();

    EXPECT_FALSE(QFileInfo::exists(source));
    for (const char* folder : {"/copies", "/moved"}) {
        const QStringList files = QDir(root + QLatin1String(folder)).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << folder;
        EXPECT_EQ(ReadTestFile(root + QLatin1String(folder) + QLatin1Char('/') + files.first()), bytes)
            << folder;
        // Each target lists the plain name report.txt, even though the file on disk keeps its
        // container name.
        EXPECT_EQ(shownNames(root + QLatin1String(folder)), QStringList{QStringLiteral("report.txt")});
    }
    EXPECT_EQ(shownNames(root), QStringList());
    // One record for the copy and one for the move.
    EXPECT_EQ(history.count(), 2);
}

// A copy pasted where it came from is named as a copy; a folder as well.
TEST_F(InsideTransferTest, CopyIntoItsOwnFolderMakesNamedCopies)
{
    const QString report = make(root, QStringLiteral("report.txt"), "report");
    make(root + QStringLiteral("/Docs"), QStringLiteral("in.txt"), "inside");
    InsideTransfer transfer(store, history);

    // Pasting the same copy twice gives the first copy name, then the second with " (2)" added, as
    // the expected list below shows.
    ASSERT_EQ(transfer.InsidePaste({{report}, false, root}, root), 0) << shownMessages();
    ASSERT_EQ(transfer.InsidePaste({{report}, false, root}, root), 0) << shownMessages();
    ASSERT_EQ(transfer.InsidePaste({{root + QStringLiteral("/Docs")}, false, root}, root), 0)
        << shownMessages();
    // A cut into the same folder changes nothing.
    ASSERT_EQ(transfer.InsidePaste({{report}, true, root}, root), 0) << shownMessages();

    EXPECT_EQ(shownNames(root),
              (QStringList{QStringLiteral("report - コピー (2).txt"), QStringLiteral("report - コピー.txt"),
                           QStringLiteral("report.txt")}));
    EXPECT_EQ(contents(root + QStringLiteral("/Docs - コピー"), root),
              (QMap<QString, QByteArray>{{QStringLiteral("in.txt"), "inside"}}));
    // Three records: two copies of the file and one of the folder. The cut into its own folder
    // adds none.
    EXPECT_EQ(history.count(), 3);
}

// Collisions are asked; the answers decide what is replaced and what is left alone.
TEST_F(InsideTransferTest, CollisionAnswersDecideWhatIsReplaced)
{
    struct Case
    {
        const char* name;
        QList<OverwriteAnswer> answers;
        QByteArray expectedA;
        QByteArray expectedB;
        // How many overwrite questions the case expects to be asked.
        int questions;
    };
    const Case cases[] = {
        {"replace all", {OverwriteYesToAll}, "new a", "new b", 1},
        {"skip the first", {OverwriteNo, OverwriteYes}, "old a", "new b", 2},
        {"cancel", {OverwriteCancel}, "old a", "old b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name with its spaces removed names fresh folders. For example, "skip the first"
        // gives root + "/fromskipthefirst", so no case sees another case's files.
        const QString from =
            root + QStringLiteral("/from") + QString::fromLatin1(c.name).remove(QLatin1Char(' '));
        const QString to =
            other + QStringLiteral("/to") + QString::fromLatin1(c.name).remove(QLatin1Char(' '));
        const QStringList items{make(from, QStringLiteral("a.txt"), "new a"),
                                make(from, QStringLiteral("b.txt"), "new b")};
        make(to, QStringLiteral("a.txt"), "old a");
        make(to, QStringLiteral("b.txt"), "old b");
        prompts.scriptOverwrites(c.answers);
        // The prompts accumulate across cases, so only the questions asked after this point are
        // counted.
        const int askedBefore = int(prompts.asked().size());

        EXPECT_EQ(InsideTransfer(store, history).TransferItems(false, items, to, true), 0) << shownMessages();

        EXPECT_EQ(int(prompts.asked().size()) - askedBefore, c.questions);
        const QMap<QString, QByteArray> expected{{QStringLiteral("a.txt"), c.expectedA},
                                                 {QStringLiteral("b.txt"), c.expectedB}};
        // The targets are under other, so they are read with other's key.
        EXPECT_EQ(contents(to, other), expected);
        EXPECT_EQ(QDir(from).entryList(QDir::Files).size(), 2); // a copy leaves the sources
    }
}

// The checks of a paste or drag run over every item before anything changes.
TEST_F(InsideTransferTest, RefusalsChangeNothing)
{
    const QString report = make(root, QStringLiteral("report.txt"));
    const QString mixed = root + QStringLiteral("/mixed");
    make(mixed, QStringLiteral("kept.txt"));
    WriteTestFile(mixed + QStringLiteral("/plain.txt"), "not encrypted");
    InsideTransfer transfer(store, history);

    // The plain file inside mixed makes the whole paste fail. Because the checks run first, report
    // is not moved either, and other stays empty.
    EXPECT_EQ(transfer.InsidePaste({{report, mixed}, true, root}, other), -1);
    EXPECT_TRUE(messages.texts().value(0).startsWith(MsgA(104) + mixed + QStringLiteral("/plain.txt")))
        << shownMessages();
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_TRUE(QDir(other).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    messages.clear();
    // Dragging a copy onto the folder it already lies in is refused. The message joins the file
    // name, a copy word and MsgA(315).
    EXPECT_EQ(transfer.DragTransfer(false, {report}, root), -1);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("report.txt を") + QStringLiteral("コピー") + MsgA(315)});

    // A file whose decrypted copy is out stays where it is.
    const QString copy = store.copyPaths().WorkingCopyPathOf(report);
    QDir().mkpath(QFileInfo(copy).path());
    WriteTestFile(copy, "being edited");
    messages.clear();
    // The move is refused because the decrypted copy exists. The container stays in place and no
    // record is made.
    EXPECT_EQ(transfer.DragTransfer(true, {report}, other), -1);
    EXPECT_TRUE(messages.texts().value(0).startsWith(MsgA(55))) << shownMessages();
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_EQ(history.count(), 0);
}

// A stop request ends the transfer before the next file; everything is at its source or
// complete at its target.
TEST_F(InsideTransferTest, StopLeavesEveryItemWhole)
{
    const QStringList items{make(root, QStringLiteral("a.txt"), "a"),
                            make(root, QStringLiteral("b.txt"), "b")};
    BusyScope busy(true);
    // The stop is requested before the transfer starts, so the check made before the first file
    // already ends it.
    BusyState::instance().RequestCancel();

    // A stopped transfer still returns 0. What is reported is only the message MsgA(107).
    EXPECT_EQ(InsideTransfer(store, history).TransferItems(true, items, other, true), 0);

    EXPECT_EQ(messages.texts(), QStringList{MsgA(107)});
    EXPECT_TRUE(QFileInfo::exists(items.at(0)) && QFileInfo::exists(items.at(1)));
    EXPECT_TRUE(contents(other, other).isEmpty());
    EXPECT_EQ(history.count(), 0);
}

// Delete to the Trash and undo: the very container comes back to its place and is listed.
TEST_F(InsideTransferTest, DeleteToTheTrashIsUndone)
{
    const QString report = make(root + QStringLiteral("/docs"), QStringLiteral("report.txt"), "keep me");
    const QByteArray bytes = ReadTestFile(report);
    const QString folder = root + QStringLiteral("/docs");
    // Answers the confirmation that DeleteEntries asks before it deletes.
    messages.script({MsgButton::Yes});

    DeleteEntries remove(store, history);
    // The last argument is false here, which sends the item to the Trash. It is true for the
    // permanent delete further down.
    ASSERT_EQ(remove.Run({folder}, root, false), 0) << shownMessages();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("'docs") + MsgA(1)});
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(UndoHistory::StatusPrompt(history.newest()), QStringLiteral("元に戻す - 'docs' の削除"));

    UndoRevert revert(store, history);
    ASSERT_EQ(revert.RevertNewest(), 0) << shownMessages();
    // The restored file has the same bytes: the container itself came back, not a newly encrypted
    // copy.
    EXPECT_EQ(ReadTestFile(report), bytes);
    EXPECT_EQ(shownNames(folder), QStringList{QStringLiteral("report.txt")});
    EXPECT_TRUE(revert.foldersChanged());

    // A permanent delete cannot be undone: nothing is recorded.
    messages.script({MsgButton::Yes});
    // The permanent delete leaves no record in the history.
    ASSERT_EQ(remove.Run({report}, folder, true), 0) << shownMessages();
    EXPECT_FALSE(QFileInfo::exists(report));
    EXPECT_EQ(history.count(), 0);
}

// A restore never replaces what stands at the former path now.
TEST_F(InsideTransferTest, RestoreLeavesANewItemAtTheFormerPathAlone)
{
    const QString report = make(root, QStringLiteral("report.txt"), "deleted");
    messages.script({MsgButton::Yes});
    ASSERT_EQ(DeleteEntries(store, history).Run({report}, root, false), 0);
    // A new file now occupies the path the deleted file came from.
    WriteTestFile(report, "new file in its place");

    // The restore fails and the new file is kept. The record also stays, so the restore can be
    // tried again later.
    EXPECT_EQ(UndoRevert(store, history).RevertNewest(), -1);
    EXPECT_EQ(ReadTestFile(report), QByteArray("new file in its place"));
    EXPECT_EQ(history.count(), 1);
}

// Rename, copy and move are each undone; the copy asks first and a "no" keeps the record.
TEST_F(InsideTransferTest, RenameCopyAndMoveAreUndone)
{
    const QString report = make(root, QStringLiteral("report.txt"), "r");
    QDir().mkpath(root + QStringLiteral("/sub"));
    UndoRevert revert(store, history);

    // Passing the history makes the rename leave a record, which the menu and status texts below
    // describe.
    ASSERT_EQ(RenameEntry(store).Run(report, QStringLiteral("notes.txt"), &history), 0) << shownMessages();
    EXPECT_EQ(UndoHistory::MenuText(history.newest()), QStringLiteral("元に戻す - 名前の変更(&U)\tCtrl+Z"));
    EXPECT_EQ(UndoHistory::StatusPrompt(history.newest()),
              QStringLiteral("元に戻す - 'report.txt' を ' notes.txt' に変更"));
    ASSERT_EQ(revert.RevertNewest(), 0) << shownMessages();
    EXPECT_EQ(shownNames(root), QStringList{QStringLiteral("report.txt")});

    InsideTransfer transfer(store, history);
    ASSERT_EQ(transfer.TransferItems(false, {report}, root + QStringLiteral("/sub"), true), 0);
    // Reverting a copy asks first. A No answer returns -1 and keeps the record, so the count stays
    // at 1.
    messages.script({MsgButton::No});
    EXPECT_EQ(revert.RevertNewest(), -1);
    EXPECT_EQ(history.count(), 1);
    messages.script({MsgButton::Yes});
    // A Yes answer removes the copy from sub, and the original stays where it was.
    ASSERT_EQ(revert.RevertNewest(), 0) << shownMessages();
    EXPECT_EQ(shownNames(root + QStringLiteral("/sub")), QStringList());
    EXPECT_TRUE(QFileInfo::exists(report));

    ASSERT_EQ(transfer.TransferItems(true, {report}, root + QStringLiteral("/sub"), true), 0);
    EXPECT_FALSE(QFileInfo::exists(report));
    // Reverting the move brings the file back to root and leaves sub empty.
    ASSERT_EQ(revert.RevertNewest(), 0) << shownMessages();
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_EQ(shownNames(root + QStringLiteral("/sub")), QStringList());
    EXPECT_EQ(history.count(), 0);
}

// The history keeps ten records; a copy removed by hand can no longer be reverted.
TEST_F(InsideTransferTest, HistoryKeepsTheLastTenRevertibleRecords)
{
    for (int i = 0; i < 11; ++i) {
        UndoRecord record;
        record.kind = UndoRecord::Copy;
        // Only the first path and the name are set. Each path is made up and does not exist on
        // disk.
        record.items.append({QStringLiteral("/copy%1").arg(i), {}, {}, QStringLiteral("n%1").arg(i), {}});
        history.Record(record);
    }
    // Eleven records were added, so the oldest was dropped and n0 is gone.
    EXPECT_EQ(history.count(), 10);
    EXPECT_EQ(history.newest()->items.first().name, QStringLiteral("n10"));
    // The newest record's copy path does not exist, so there is nothing for the revert to remove.
    EXPECT_FALSE(UndoRevert(store, history).CanRevert(*history.newest()));

    UndoRecord three;
    three.kind = UndoRecord::Delete;
    for (const char* name : {"a", "b", "c"}) {
        three.items.append({{}, {}, {}, QLatin1String(name), {}});
    }
    // A record of several items is described by its first name and its count.
    EXPECT_EQ(UndoHistory::StatusPrompt(&three), QStringLiteral("元に戻す - 'a' を含む3個の削除"));
    EXPECT_EQ(UndoHistory::MenuText(nullptr), QStringLiteral("元に戻す(&U)\tCtrl+Z"));

    // Switches the texts to English while english is in scope.
    const FixedLanguage english(TextLanguage::English);
    EXPECT_EQ(UndoHistory::StatusPrompt(&three), QStringLiteral("Undo - Delete: 3 items including 'a'"));
    EXPECT_EQ(UndoHistory::MenuText(&three), QStringLiteral("&Undo Delete\tCtrl+Z"));
    UndoRecord renamed;
    renamed.kind = UndoRecord::Rename;
    renamed.items.append({{}, {}, {}, QStringLiteral("a%1"), QStringLiteral("b")});
    // The "%1" inside the name comes out literally in the prompt.
    EXPECT_EQ(UndoHistory::StatusPrompt(&renamed), QStringLiteral("Undo - Rename: 'a%1' to 'b'"));
}

// New files are encrypted at once under the first free name; no plain copy stays behind.
TEST_F(InsideTransferTest, NewFilesAndFoldersTakeTheFirstFreeName)
{
    NewEntries entries(store);
    NewFileContent content;
    content.kind = NewFileContent::Bytes;
    content.bytes = "template text";
    QString first;
    QString second;
    // The first file gets the content bytes. The second passes default content and ends up empty,
    // as the expected map shows.
    ASSERT_EQ(entries.NewFile(root, QStringLiteral("新規 テキスト"), QStringLiteral(".txt"), content, &first),
              0)
        << shownMessages();
    // The base name is already taken, so this file gets " (2)".
    ASSERT_EQ(entries.NewFile(root, QStringLiteral("新規 テキスト"), QStringLiteral(".txt"), {}, &second), 0)
        << shownMessages();
    const QMap<QString, QByteArray> expected{{QStringLiteral("新規 テキスト.txt"), "template text"},
                                             {QStringLiteral("新規 テキスト (2).txt"), QByteArray()}};
    EXPECT_EQ(contents(root, root), expected);
    EXPECT_FALSE(scratchHoldsFiles());

    QString folder;
    ASSERT_EQ(entries.NewFolder(root, &folder), 0);
    // The second new folder in the same place takes the first free name, with " (2)".
    ASSERT_EQ(entries.NewFolder(root, &folder), 0);
    EXPECT_EQ(folder, root + QStringLiteral("/新しいフォルダー (2)"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
