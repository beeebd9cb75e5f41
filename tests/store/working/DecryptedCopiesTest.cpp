/*
 * Tests DecryptedCopies, which finds, lists, clears and discards the decrypted copies kept in the
 * Ac area of each store folder. The fixture builds it over the folder table, a callback that gives
 * the working folder, and a callback that reports the time each copy had when it was decrypted.
 * That second callback reads the recorded map, which decrypt fills. A test can therefore make a
 * copy look changed by moving its file time, or make its time unknown by removing its entry. Shown
 * messages are compared by text and icon.
 */
#include "store/working/DecryptedCopies.h"

#include "store/working/WorkingFolderFixture.h"
#include "util/FileQueries.h"
#include "util/MessageText.h"

#include <QMap>
#include <QTemporaryDir>

namespace {

class DecryptedCopiesTest : public WorkingFolderTest
{
protected:
    // The time each copy was given when it was decrypted; copies not listed cannot be told.
    QMap<QString, QDateTime> recorded;
    // The time callback returns -1 for a copy with no record, and 0 after storing the copy's time.
    // DiscardDecryptedFiles relies on this to decide whether a copy changed.
    DecryptedCopies copies{table, [this] { return workingFolder(); },
                           [this](const QString& copy, QDateTime* time) {
                               if (!recorded.contains(copy)) {
                                   return -1;
                               }
                               *time = recorded.value(copy);
                               return 0;
                           }};

    // A decrypted copy below the store folder's "Ac" area, with the container's time.
    QString decrypt(const QString& storeName, const QString& relative)
    {
        const QString copy = storeFolder(storeName) + QStringLiteral("/Ac/") + relative;
        put(copy);
        // Every copy gets the same fixed time. A copy therefore counts as changed only when a test
        // moves its file time away from this value.
        const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
        EXPECT_EQ(SetModifiedTime(copy, time), 0);
        recorded.insert(copy, time);
        return copy;
    }
};

} // namespace

TEST_F(DecryptedCopiesTest, FoldersWithCopiesAtAnyDepthAreListed)
{
    const QString one = registerFolder(QStringLiteral("one"), QStringLiteral("S00001"));
    const QString two = registerFolder(QStringLiteral("two"), QStringLiteral("S00002"));
    const QString three = registerFolder(QStringLiteral("three"), QStringLiteral("S00003"));
    ASSERT_TRUE(QDir().mkpath(storeFolder(QStringLiteral("S00002/Ac/empty/folders/only"))));
    put(storeFolder(QStringLiteral("S00002/Nf/_snf.kbxn"))); // metadata is no decrypted copy
    decrypt(QStringLiteral("S00003"), QStringLiteral("a/b/c/deep.txt"));
    QString list;
    QStringList roots;

    // Returns -1 when copies are found and fills list with each registered folder that has them,
    // each followed by CRLF. Folder two holds only empty folders and Nf metadata, so it is left
    // out.
    EXPECT_EQ(copies.ListFoldersWithDecryptedFiles(&list, &roots), -1);
    EXPECT_EQ(list, three + QStringLiteral("\r\n"));
    // Any file counts, including one whose name starts with a dot.
    decrypt(QStringLiteral("S00001"), QStringLiteral(".hidden"));
    EXPECT_EQ(copies.ListFoldersWithDecryptedFiles(&list, &roots), -1);
    EXPECT_EQ(list, one + QStringLiteral("\r\n") + three + QStringLiteral("\r\n"));
    // Roots come in the same order as the folders in list.
    EXPECT_EQ(roots, (QStringList{one, three}));
    EXPECT_FALSE(copies.HasDecryptedFiles(two));
    // HasDecryptedFiles also accepts a path inside the registered folder.
    EXPECT_TRUE(copies.HasDecryptedFiles(three + QStringLiteral("/a"))); // any path in the folder
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    ASSERT_EQ(copies.ClearDecryptedFiles(one, DecryptedCopies::AnnounceLoss), 0);
    ASSERT_EQ(copies.ClearDecryptedFiles(three, DecryptedCopies::AnnounceLoss), 0);
    // Once every area is cleared, the listing returns 0 and empties both outputs.
    EXPECT_EQ(copies.ListFoldersWithDecryptedFiles(&list, &roots), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(roots.isEmpty());
}

TEST_F(DecryptedCopiesTest, ClearingWipesTheWholeAreaButNothingOutsideIt)
{
    const QString root = registerFolder(QStringLiteral("one"), QStringLiteral("S00001"));
    const QString area = storeFolder(QStringLiteral("S00001/Ac"));
    const QString copy = decrypt(QStringLiteral("S00001"), QStringLiteral("sub/report.txt"));
    // The copy is made read-only like the user's file below, and its folder loses write permission
    // (0500). Clearing still has to remove both.
    ASSERT_EQ(SetAttributeBits(copy, FileAttribute::ReadOnly, false), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(area + QStringLiteral("/sub")).constData(), 0500), 0);
    // A link in the area leads to a file of the user's that must survive.
    QTemporaryDir outside;
    const QString precious = outside.filePath(QStringLiteral("precious.txt"));
    put(precious, "the user's own file");
    ASSERT_EQ(SetAttributeBits(precious, FileAttribute::ReadOnly, false), 0);
    // The link lies inside the area and points outside it. Clearing removes the link, not its
    // target.
    ASSERT_TRUE(QFile::link(precious, area + QStringLiteral("/link.txt")));
    put(storeFolder(QStringLiteral("S00001/Nf/_snf.kbxn")));

    ASSERT_EQ(copies.ClearDecryptedFiles(root, DecryptedCopies::AnnounceLoss), 0);
    EXPECT_FALSE(exists(area));
    EXPECT_EQ(readFile(precious), QByteArray("the user's own file"));
    // The target's write bit stays clear, so clearing changed no permission through the link.
    EXPECT_EQ(permissions(precious) & 0200, 0); // its read-only state is not ours to change
    // Metadata in Nf survives; only Ac goes.
    EXPECT_EQ(FileExists(storeFolder(QStringLiteral("S00001/Nf/_snf.kbxn"))), 0);
    // Clearing an area that is already gone still returns 0.
    EXPECT_EQ(copies.ClearDecryptedFiles(root, DecryptedCopies::AnnounceLoss), 0); // nothing left
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

TEST_F(DecryptedCopiesTest, DiscardingWarnsAsTheModeAsksForReadOnlyFolders)
{
    const QString readOnly = registerFolder(QStringLiteral("cd"), QStringLiteral("S00001"), true);
    const QString writable = registerFolder(QStringLiteral("disk"), QStringLiteral("S00002"));
    enum Change
    {
        Unchanged,
        Saved,
        Untold,
    };
    struct Case
    {
        const char* name;
        QString root;
        int mode;
        Change change;
        int message; // 0: none
    };
    // AnnounceLoss warns about a read-only folder even when nothing changed. WarnIfChanged warns
    // only when a copy's time moved or cannot be told, Silent never warns, and a writable folder
    // gets no warning at all.
    const QList<Case> cases = {
        {"announce", readOnly, DecryptedCopies::AnnounceLoss, Unchanged, 319},
        {"unchanged", readOnly, DecryptedCopies::WarnIfChanged, Unchanged, 0},
        {"saved", readOnly, DecryptedCopies::WarnIfChanged, Saved, 320},
        {"untold", readOnly, DecryptedCopies::WarnIfChanged, Untold, 320},
        {"silent", readOnly, DecryptedCopies::Silent, Saved, 0},
        {"writable", writable, DecryptedCopies::AnnounceLoss, Saved, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row decrypts again, because the previous discard removed the whole Ac area.
        const QString storeName = c.root == readOnly ? QStringLiteral("S00001") : QStringLiteral("S00002");
        decrypt(storeName, QStringLiteral("same.txt"));
        const QString copy = decrypt(storeName, QStringLiteral("sub/other.txt"));
        if (c.change == Saved) {
            // One second past the recorded time is enough to count as changed.
            ASSERT_EQ(SetModifiedTime(copy, QDateTime::fromSecsSinceEpoch(1700000001)), 0);
        } else if (c.change == Untold) {
            recorded.remove(copy);
        }
        messages.clear();

        // Discard removes the area in every mode. The mode only decides the message, which is
        // MsgA(n) followed by the registered folder, with a warning icon.
        EXPECT_EQ(copies.DiscardDecryptedFiles(c.root, c.mode), 0);
        EXPECT_FALSE(exists(storeFolder(storeName) + QStringLiteral("/Ac")));
        if (c.message == 0) {
            EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
        } else {
            ASSERT_EQ(messages.shown().size(), 1);
            EXPECT_EQ(messages.shown()[0].text, MsgA(c.message) + c.root);
            EXPECT_EQ(messages.shown()[0].style.icon, MsgIcon::Warning);
        }
    }

    // Without decrypted copies there is nothing to say.
    messages.clear();
    EXPECT_EQ(copies.DiscardDecryptedFiles(readOnly, DecryptedCopies::AnnounceLoss), 0);
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

TEST_F(DecryptedCopiesTest, AFailedDiscardIsSilentOnlyInSilentMode)
{
    const QString root = registerFolder(QStringLiteral("one"), QStringLiteral("S00001"));
    decrypt(QStringLiteral("S00001"), QStringLiteral("opened.txt"));
    // Locking the store folder keeps the area from being removed. When the user can remove
    // anything, the discard cannot fail, so the test is skipped.
    LockedFolder locked(storeFolder(QStringLiteral("S00001")));
    if (!locked.works()) {
        GTEST_SKIP() << "this user can remove anything";
    }

    // In Silent mode a failed discard returns -1 and shows nothing.
    EXPECT_EQ(copies.DiscardDecryptedFiles(root, DecryptedCopies::Silent), -1);
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    // Decrypts again so the copy and its recorded time are in place for the second attempt.
    decrypt(QStringLiteral("S00001"), QStringLiteral("opened.txt"));
    EXPECT_EQ(copies.DiscardDecryptedFiles(root, DecryptedCopies::AnnounceLoss), -1);
    // AnnounceLoss shows two messages. The first names, on its last line, the area that could not
    // be removed; the second names the registered folder.
    ASSERT_EQ(messages.shown().size(), 2) << shownMessages().toStdString();
    EXPECT_TRUE(messages.shown()[0].text.startsWith(MsgA(318)));
    EXPECT_TRUE(
        messages.shown()[0].text.endsWith(QStringLiteral("\n") + storeFolder(QStringLiteral("S00001/Ac"))));
    EXPECT_EQ(messages.shown()[1].text, MsgA(321) + root);
}
