/*
 * Tests the container checks against one shared layout. SetUp adds a second key slot with its own
 * hint. In `docs` it places a container under the root key, a foreign container under the second
 * key, and a plain file. It then clears the recorded messages, so each test can assert that
 * nothing was shown. The tests cover display names, readability of single containers and whole
 * trees, hints read without a password, size and identity comparison of plain files with container
 * contents, tree collisions under original or stored names, and folder statistics of paths that do
 * not exist.
 */
#include "store/checks/ItemComparison.h"
#include "store/checks/StoreChecksFixture.h"
#include "util/FileChanges.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/StringTable.h"
#include "util/TimeText.h"

class ContainerChecksTest : public StoreChecksTest
{
protected:
    void SetUp() override
    {
        StoreChecksTest::SetUp();
        // The second slot's hint "別の" is what the hint test reads back. ASSERT stops SetUp before
        // any container is made if the slot cannot be set.
        ASSERT_EQ(engine.SetKeySlot("0ther-pass", otherKey(), QStringLiteral("別の")), 0);
        docs = root + QStringLiteral("/docs");
        // The content is 12 bytes, which the size test matches against "TWELVE BYTES".
        container = encrypt(docs, QStringLiteral("plan.txt"), "twelve bytes");
        // Enciphered under the second key, so the root key cannot open it.
        foreign = encrypt(docs, QStringLiteral("foreign.txt"), "x", otherKey());
        plain = docs + QStringLiteral("/notes.txt");
        // "not encrypted" is 13 bytes, the byte count the statistics test expects for this file.
        put(plain, "not encrypted");
        // Setup may have recorded messages; clearing them lets every test read `messages.shown()`
        // as its own output.
        messages.clear();
    }
    QString otherKey() const { return path(QStringLiteral("vault/other")); }

    QString docs, container, foreign, plain;
};

TEST_F(ContainerChecksTest, DisplayNamesComeFromContainersTheKeyOpens)
{
    // Expected rc and name per path and key. A folder and a container the key opens give rc 0 and
    // the folder name or the name stored in the container. A foreign container, a plain file or a
    // logged-out key gives rc 2 and the file's own name.
    const struct
    {
        QString path;
        QString key;
        int rc;
        QString name;
    } cases[] = {
        {docs, root, 0, QStringLiteral("docs")},
        {container, root, 0, QStringLiteral("plan.txt")},
        {foreign, root, 2, FileNamePart(foreign)},
        {plain, root, 2, QStringLiteral("notes.txt")},
        {container, path(QStringLiteral("vault/logged-out")), 2, FileNamePart(container)},
    };
    for (const auto& c : cases) {
        // The row index is the pointer distance from the table's start, so a failing row is named
        // by position.
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        QString name;
        EXPECT_EQ(checks.DisplayNameOf(c.path, c.key, &name), c.rc) << c.path.toStdString();
        EXPECT_EQ(name, c.name);
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

// Containers whose stored name is "..", leads upward or holds a separator give -1. The name falls
// back to the container's own file name, never the stored one.
TEST_F(ContainerChecksTest, AStoredNameThatLeadsOutOfTheFolderIsNoDisplayName)
{
    for (const QString& stored :
         {QStringLiteral(".."), QStringLiteral("../escape.txt"), QStringLiteral("a/b")}) {
        const QString crafted = craftedContainer(docs, stored);
        QString name;
        EXPECT_EQ(checks.DisplayNameOf(crafted, root, &name), -1) << stored.toStdString();
        EXPECT_EQ(name, FileNamePart(crafted));
        // Removed each round so the next crafted container starts from the same folder contents.
        QFile::remove(crafted);
    }
}

// `flag` starts true, so the false rows prove the call writes it. It is true only where a
// container exists but this key cannot open it, not for plain or missing files.
TEST_F(ContainerChecksTest, ReadabilityTellsOtherKeysFromPlainFiles)
{
    const struct
    {
        QString path;
        QString key;
        bool readable;
        bool otherKey;
    } cases[] = {
        {container, root, true, false},
        {foreign, root, false, true},
        {container, path(QStringLiteral("vault/logged-out")), false, true},
        {plain, root, false, false},
        {docs + QStringLiteral("/missing"), root, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        bool flag = true;
        EXPECT_EQ(checks.IsReadableContainer(c.path, c.key, &flag), c.readable) << c.path.toStdString();
        EXPECT_EQ(flag, c.otherKey) << c.path.toStdString();
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    // The tree check recurses: a plain file two levels below a valid container makes it fail, and
    // `failing` holds that file's full path.
    const QString clean = root + QStringLiteral("/clean");
    encrypt(clean + QStringLiteral("/sub"), QStringLiteral("a.txt"));
    QString failing;
    EXPECT_EQ(checks.AllContainersReadable(clean, root, &failing), 0);
    put(clean + QStringLiteral("/sub/deeper/stray.txt"));
    EXPECT_EQ(checks.AllContainersReadable(clean, root, &failing), -1);
    EXPECT_EQ(failing, clean + QStringLiteral("/sub/deeper/stray.txt"));
}

TEST_F(ContainerChecksTest, HintsAreReadWithoutAnyPassword)
{
    // Clearing the second key's slot first shows the hint is read from the file without any key.
    engine.ClearKeySlot(otherKey());
    QString hint, error;
    EXPECT_EQ(checks.ReadHintOfFile(foreign, &hint, &error), 0);
    EXPECT_EQ(hint, QStringLiteral("別の"));
    EXPECT_TRUE(error.isEmpty());

    // On a plain file the hint is emptied and the error text is built from the fixed prefix, a
    // loaded text and a message.
    EXPECT_EQ(checks.ReadHintOfFile(plain, &hint, &error), -1);
    EXPECT_TRUE(hint.isEmpty());
    EXPECT_EQ(error, QStringLiteral("このファイルは") + LoadText(57344) + MsgA(331));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

TEST_F(ContainerChecksTest, SizesAndIdentityCompareWhatTheContainerHolds)
{
    const QString source = path(QStringLiteral("plain/plan.txt")); // what `container` was made from
    const QString sameSize = path(QStringLiteral("twelve.txt"));
    put(sameSize, "TWELVE BYTES");
    // The mode says which side is a container, and each container side is measured by what it
    // holds (12 bytes) under its key. With NeitherContainer the raw file sizes differ, because the
    // container file is larger.
    EXPECT_TRUE(SameSize(checks, container, sameSize, OnlyAContainer, root, QString()));
    EXPECT_TRUE(SameSize(checks, sameSize, container, OnlyBContainer, QString(), root));
    EXPECT_TRUE(SameSize(checks, container, container, BothContainers, root, root));
    EXPECT_FALSE(SameSize(checks, container, sameSize, NeitherContainer, root, root))
        << "the container file is larger";
    EXPECT_FALSE(SameSize(checks, container, plain, OnlyAContainer, root, QString()));

    // Identity needs both the same content and the same last-write time. One second later gives
    // Different, and restoring the time gives Identical again. New content with the old time gives
    // Different. A missing file on either side gives Unreadable.
    EXPECT_EQ(CompareWithContainer(checks, source, container, root), ContainerComparison::Identical);
    QDateTime written;
    ASSERT_EQ(FileTimeText(source, FileTimeKind::LastWrite, nullptr, &written), 0);
    ASSERT_EQ(SetModifiedTime(source, written.addSecs(1)), 0);
    EXPECT_EQ(CompareWithContainer(checks, source, container, root), ContainerComparison::Different);
    ASSERT_EQ(SetModifiedTime(source, written), 0);
    EXPECT_EQ(CompareWithContainer(checks, source, container, root), ContainerComparison::Identical);
    put(source, "thirteen bytes");
    ASSERT_EQ(SetModifiedTime(source, written), 0);
    EXPECT_EQ(CompareWithContainer(checks, source, container, root), ContainerComparison::Different);
    EXPECT_EQ(CompareWithContainer(checks, source, docs + QStringLiteral("/gone.kbxf"), root),
              ContainerComparison::Unreadable);
    EXPECT_EQ(CompareWithContainer(checks, path(QStringLiteral("gone.txt")), container, root),
              ContainerComparison::Unreadable);

    // An empty or missing second path is never the same time.
    EXPECT_TRUE(SameModifiedTime(source, source));
    EXPECT_FALSE(SameModifiedTime(source, QString()));
    EXPECT_FALSE(SameModifiedTime(source, path(QStringLiteral("gone.txt"))));
}

TEST_F(ContainerChecksTest, TreeCollisionsFindCopiesUnderOriginalOrOwnNames)
{
    const QString target = path(QStringLiteral("copies"));
    ASSERT_TRUE(QDir().mkpath(target));
    QString offending;
    // The fourth argument selects original names: an empty target has nothing to collide with.
    EXPECT_EQ(CheckTreeCollisions(checks, root, target, 1, 0, root, &offending), 0);

    put(target + QStringLiteral("/docs/plan.txt"), "a working copy");
    // `copies/docs/plan.txt` matches the container's original name, so `offending` names the
    // container itself. Under stored names the same tree has no collision.
    EXPECT_EQ(CheckTreeCollisions(checks, root, target, 1, 0, root, &offending), -1);
    EXPECT_EQ(offending, container);
    EXPECT_EQ(CheckTreeCollisions(checks, root, target, 0, 0, root, &offending), 0)
        << "under stored names nothing is there";

    // With same-time, a file with the source's last-write time is no collision.
    put(target + QStringLiteral("/docs/notes.txt"), "other");
    QDateTime written;
    ASSERT_EQ(FileTimeText(plain, FileTimeKind::LastWrite, nullptr, &written), 0);
    ASSERT_EQ(SetModifiedTime(target + QStringLiteral("/docs/notes.txt"), written), 0);
    // The fifth argument turns on the same-time rule: a target file with the source's last-write
    // time passes. One minute earlier, it fails with the bare name in `offending`. Without the
    // rule, the source's full path is reported instead.
    EXPECT_EQ(CheckTreeCollisions(checks, docs, target + QStringLiteral("/docs"), 0, 1, root, &offending), 0);
    ASSERT_EQ(SetModifiedTime(target + QStringLiteral("/docs/notes.txt"), written.addSecs(-60)), 0);
    EXPECT_EQ(CheckTreeCollisions(checks, docs, target + QStringLiteral("/docs"), 0, 1, root, &offending),
              -1);
    EXPECT_EQ(offending, QStringLiteral("notes.txt"));
    EXPECT_EQ(CheckTreeCollisions(checks, docs, target + QStringLiteral("/docs"), 0, 0, root, &offending),
              -1);
    EXPECT_EQ(offending, plain);
}

TEST_F(ContainerChecksTest, StatisticsOfAPathThatIsNothingAreRefused)
{
    qint64 files = -1, bytes = -1, folders = -1;
    // The second argument is 1. The counts are the three files in `docs` and that one folder, and
    // a single file gives its own 13 bytes.
    EXPECT_EQ(FolderStatisticsChecked(root, 1, &files, &bytes, &folders), 0);
    EXPECT_EQ(files, 3);
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(FolderStatisticsChecked(plain, 1, &files, &bytes, &folders), 0);
    EXPECT_EQ(bytes, 13);

    const QString gone = root + QStringLiteral("/gone");
    // For a missing path the result is -1 and all three outputs are reset to zero. With the second
    // argument 0 nothing is shown; with 1 one message names the path.
    EXPECT_EQ(FolderStatisticsChecked(gone, 0, &files, &bytes, &folders), -1);
    EXPECT_EQ(files + bytes + folders, 0);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(FolderStatisticsChecked(gone, 1, &files, &bytes, &folders), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(308) + gone});
}
