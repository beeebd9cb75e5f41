/*
 * Tests StoreAreas and the take-out helpers, which look after the temporary areas of each store
 * folder below the working folder. To holds take-out copies and Ce holds scratch files, while Ac,
 * Nf and Re must stay untouched by cleaning. StoreAreas is built over the fixture's folder table
 * and a callback that gives the working folder. It acts only on the store folders of registered
 * records. The tests cover start-up cleaning, links in place of areas, failures that are shown or
 * returned, To switching between a folder and an empty file, scratch-area lookup, store folder
 * removal and the busy text shown while wiping.
 */
#include "store/working/StoreAreas.h"

#include "store/working/AreaFolders.h"
#include "store/working/TakeOutArea.h"
#include "store/working/WorkingFolderFixture.h"
#include "util/BusyState.h"
#include "util/FileQueries.h"
#include "util/MessageText.h"

#include <QTemporaryDir>

namespace {

class StoreAreasTest : public WorkingFolderTest
{
protected:
    StoreAreas areas{table, [this] { return workingFolder(); }};
};

} // namespace

TEST_F(StoreAreasTest, StartUpRemovesTakeOutFoldersAndScratchAreasOnly)
{
    registerFolder(QStringLiteral("one"), QStringLiteral("S00001"));
    registerFolder(QStringLiteral("two"), QStringLiteral("S00002"));
    const QString one = storeFolder(QStringLiteral("S00001"));
    const QString two = storeFolder(QStringLiteral("S00002"));
    // Folder one was interrupted in a take-out; folder two is between take-outs.
    for (const QString& store : {one, two}) {
        put(store + QStringLiteral("/Ac/sub/opened.txt"));
        put(store + QStringLiteral("/Nf/sub/_snf.kbxn"));
        put(store + QStringLiteral("/Re/copy.kbxf"));
        put(store + QStringLiteral("/Ce/C/scratch.txt"));
    }
    // In store one, To is a folder with a read-only file inside. In store two, To is an empty
    // file, the form Close leaves behind.
    put(one + QStringLiteral("/To/report.txt"));
    ASSERT_EQ(SetAttributeBits(one + QStringLiteral("/To/report.txt"), FileAttribute::ReadOnly, false), 0);
    put(two + QStringLiteral("/To"), QByteArray());
    // A store folder nobody registered is not ours to clean.
    put(storeFolder(QStringLiteral("OTHERS/Ce/x.txt")));

    // Passing true asks for failures to be shown. Here nothing fails, so the call returns 0.
    EXPECT_EQ(areas.CleanTemporaryAreas(true), 0);

    // A To folder is removed even with a read-only file in it, while a To that is an empty file
    // stays.
    EXPECT_FALSE(exists(one + QStringLiteral("/To")));
    EXPECT_EQ(FileExists(two + QStringLiteral("/To")), 0);
    for (const QString& store : {one, two}) {
        SCOPED_TRACE(store.toStdString());
        EXPECT_FALSE(exists(store + QStringLiteral("/Ce")));
        EXPECT_EQ(FileExists(store + QStringLiteral("/Ac/sub/opened.txt")), 0);
        EXPECT_EQ(FileExists(store + QStringLiteral("/Nf/sub/_snf.kbxn")), 0);
        EXPECT_EQ(FileExists(store + QStringLiteral("/Re/copy.kbxf")), 0);
    }
    // OTHERS has no registered record, so its Ce survives.
    EXPECT_EQ(FileExists(storeFolder(QStringLiteral("OTHERS/Ce/x.txt"))), 0);
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    // Nothing left to do is no failure.
    EXPECT_EQ(areas.CleanTemporaryAreas(true), 0);
}

TEST_F(StoreAreasTest, LinksInPlaceOfAreasAreRemovedWithoutFollowingThem)
{
    registerFolder(QStringLiteral("one"), QStringLiteral("S00001"));
    const QString store = storeFolder(QStringLiteral("S00001"));
    QTemporaryDir outside;
    const QString precious = outside.filePath(QStringLiteral("precious.txt"));
    put(precious, "the user's own file");
    ASSERT_TRUE(QDir().mkpath(store));
    // Both cleaning targets are replaced by symbolic links to a folder outside the working folder.
    for (const char* area : {"To", "Ce"}) {
        ASSERT_TRUE(QFile::link(outside.path(), store + QLatin1Char('/') + QLatin1String(area)));
    }

    // Only the links go. The file precious, inside the linked folder, keeps its content.
    EXPECT_EQ(areas.CleanTemporaryAreas(true), 0);
    EXPECT_FALSE(exists(store + QStringLiteral("/To")));
    EXPECT_FALSE(exists(store + QStringLiteral("/Ce")));
    EXPECT_EQ(readFile(precious), QByteArray("the user's own file"));

    // Opening the take-out area over a link makes a real folder instead.
    ASSERT_TRUE(QFile::link(outside.path(), store + QStringLiteral("/To")));
    // Open replaces the link with a real folder, so take-out copies cannot land in the outside
    // folder.
    ASSERT_EQ(PrepareTakeOutArea(TakeOutAreaKind::Open, store, true), 0);
    EXPECT_FALSE(QFileInfo(store + QStringLiteral("/To")).isSymLink());
    EXPECT_EQ(DirectoryExists(store + QStringLiteral("/To")), 0);
    EXPECT_EQ(readFile(precious), QByteArray("the user's own file"));
}

TEST_F(StoreAreasTest, AreasThatResistAreReported)
{
    registerFolder(QStringLiteral("one"), QStringLiteral("S00001"));
    registerFolder(QStringLiteral("two"), QStringLiteral("S00002"));
    const QString one = storeFolder(QStringLiteral("S00001"));
    const QString two = storeFolder(QStringLiteral("S00002"));
    for (const QString& store : {one, two}) {
        put(store + QStringLiteral("/To/t.txt"));
        put(store + QStringLiteral("/Ce/c.txt"));
    }
    // Locking both store folders keeps their To and Ce from being removed. When the user can
    // remove anything, the test is skipped.
    LockedFolder lockedOne(one);
    LockedFolder lockedTwo(two);
    if (!lockedOne.works()) {
        GTEST_SKIP() << "this user can remove anything";
    }

    // With false, the failure is only returned and nothing is shown.
    EXPECT_EQ(areas.CleanTemporaryAreas(false), -1);
    EXPECT_TRUE(messages.shown().isEmpty());

    EXPECT_EQ(areas.CleanTemporaryAreas(true), -1);
    // With true, every To failure goes into one MsgA(634) message, with the paths joined by a
    // blank line. Each Ce failure gets its own MsgA(201) message, store one before store two.
    ASSERT_EQ(messages.shown().size(), 3) << shownMessages().toStdString();
    EXPECT_EQ(messages.shown()[0].text,
              MsgA(634) + one + QStringLiteral("/To") + QStringLiteral("\n\n") + two + QStringLiteral("/To"));
    EXPECT_EQ(messages.shown()[1].text, MsgA(201) + one + QStringLiteral("/Ce"));
    EXPECT_EQ(messages.shown()[2].text, MsgA(201) + two + QStringLiteral("/Ce"));
    // The plain copies are gone all the same; only the folders stay.
    EXPECT_FALSE(exists(one + QStringLiteral("/To/t.txt")));
    EXPECT_FALSE(exists(two + QStringLiteral("/Ce/c.txt")));
}

TEST_F(StoreAreasTest, TakeOutAreaAlternatesBetweenFolderAndEmptyFile)
{
    const QString store = storeFolder(QStringLiteral("S00001"));
    const QString area = store + QStringLiteral("/To");

    // The first take-out makes every level, private to the user.
    ASSERT_EQ(PrepareTakeOutArea(TakeOutAreaKind::Open, store, true), 0);
    EXPECT_EQ(DirectoryExists(area), 0);
    for (const QString& level : {workingFolder(), store, area}) {
        EXPECT_EQ(permissions(level), 0700) << level.toStdString();
    }
    put(area + QStringLiteral("/sub/copy.txt"));
    ASSERT_EQ(SetAttributeBits(area + QStringLiteral("/sub/copy.txt"), FileAttribute::ReadOnly, false), 0);

    // Close removes the folder together with its read-only content and leaves an empty file named
    // To.
    ASSERT_EQ(PrepareTakeOutArea(TakeOutAreaKind::Close, store, true), 0);
    EXPECT_EQ(FileExists(area), 0);
    EXPECT_EQ(QFileInfo(area).size(), 0);
    ASSERT_EQ(PrepareTakeOutArea(TakeOutAreaKind::Close, store, true), 0); // twice is harmless
    EXPECT_EQ(FileExists(area), 0);

    // Open turns the empty file back into a folder with mode 0700.
    ASSERT_EQ(PrepareTakeOutArea(TakeOutAreaKind::Open, store, true), 0);
    EXPECT_EQ(DirectoryExists(area), 0);
    EXPECT_EQ(permissions(area), 0700);
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

TEST_F(StoreAreasTest, TakeOutAreaFailuresAreShownOrHandedBack)
{
    const QString store = storeFolder(QStringLiteral("S00001"));
    // A file in place of the store folder makes both Open and Close fail.
    put(store); // a file where the store folder should be

    QString error;
    // With false and an error pointer, the message goes into error instead of being shown. It is
    // MsgA(642), with the To path on the last line.
    EXPECT_EQ(PrepareTakeOutArea(TakeOutAreaKind::Open, store, false, &error), -1);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_TRUE(error.startsWith(MsgA(642))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("\n") + store + QStringLiteral("/To"))) << error.toStdString();

    // With true, the Close failure is shown as MsgA(643) with an error icon.
    EXPECT_EQ(PrepareTakeOutArea(TakeOutAreaKind::Close, store, true), -1);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(MsgA(643)));
    EXPECT_EQ(messages.shown()[0].style.icon, MsgIcon::Error);

    // The no-location marker is no place to make anything in, not even relative to here.
    error.clear();
    // Open refuses the marker as a store folder and creates nothing under that name in the current
    // folder.
    EXPECT_EQ(PrepareTakeOutArea(TakeOutAreaKind::Open, MsgB(4), false, &error), -1);
    EXPECT_TRUE(error.startsWith(MsgA(642)));
    EXPECT_FALSE(exists(MsgB(4)));
}

TEST_F(StoreAreasTest, ScratchAreaOfPathsInFoldersAndInStoreFolders)
{
    const QString root = registerFolder(QStringLiteral("one"), QStringLiteral("S00001"));
    registerFolder(QStringLiteral("two"), QStringLiteral("S00002"));
    const QString scratchOne = storeFolder(QStringLiteral("S00001/Ce"));
    const QString scratchTwo = storeFolder(QStringLiteral("S00002/Ce"));

    struct Case
    {
        QString path;
        QString expected;
    };
    // A path inside a registered folder and a path inside its store folder map to the same Ce, at
    // any depth.
    const QList<Case> cases = {
        {root, scratchOne},
        {root + QStringLiteral("/deep/file.txt"), scratchOne},
        {storeFolder(QStringLiteral("S00002/Ac/deep/opened.txt")), scratchTwo},
        {storeFolder(QStringLiteral("S00002")), scratchTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        QString folder;
        // Only the path is computed; the Ce folder is not created.
        EXPECT_EQ(areas.ScratchAreaOf(c.path, &folder), 0) << c.path.toStdString();
        EXPECT_EQ(folder, c.expected) << c.path.toStdString();
    }
    EXPECT_FALSE(exists(scratchOne)); // not made here
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    QString folder = QStringLiteral("unchanged");
    const QString stranger = path(QStringLiteral("elsewhere/file.txt"));
    // A path that lies in no registered folder and no store folder returns -1. It leaves folder
    // untouched and shows MsgA(324) with the path.
    EXPECT_EQ(areas.ScratchAreaOf(stranger, &folder), -1);
    EXPECT_EQ(folder, QStringLiteral("unchanged"));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text, MsgA(324) + stranger);
    EXPECT_EQ(messages.shown()[0].style.icon, MsgIcon::Error);
}

TEST_F(StoreAreasTest, AFolderWithoutStoreNameNeverTouchesTheWorkingFolder)
{
    // A damaged record without StoreName maps its store folder onto the working folder itself.
    const QString root = registerFolder(QStringLiteral("damaged"), QString());
    // The working folder's own Ce and To, and the Ac of an unregistered store, are what a damaged
    // record could reach.
    put(workingFolder() + QStringLiteral("/Ce/scratch.txt"));
    put(workingFolder() + QStringLiteral("/To/copy.txt"));
    put(storeFolder(QStringLiteral("S00009/Ac/opened.txt")));

    // Both calls return 0 yet leave all three files, so an empty store name never leads to
    // cleaning the working folder.
    EXPECT_EQ(areas.RemoveStoreFolder(root), 0);
    EXPECT_EQ(areas.CleanTemporaryAreas(true), 0);
    EXPECT_EQ(FileExists(workingFolder() + QStringLiteral("/Ce/scratch.txt")), 0);
    EXPECT_EQ(FileExists(workingFolder() + QStringLiteral("/To/copy.txt")), 0);
    EXPECT_EQ(FileExists(storeFolder(QStringLiteral("S00009/Ac/opened.txt"))), 0);

    QString folder;
    // Scratch lookup for such a folder returns -1 and shows MsgA(325) with the path.
    EXPECT_EQ(areas.ScratchAreaOf(root + QStringLiteral("/file.txt"), &folder), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(325) + root + QStringLiteral("/file.txt")});
}

TEST_F(StoreAreasTest, RemovingAStoreFolderLeavesTheOthers)
{
    const QString root = registerFolder(QStringLiteral("one"), QStringLiteral("S00001"));
    const QString other = registerFolder(QStringLiteral("two"), QStringLiteral("S00002"));
    put(storeFolder(QStringLiteral("S00001/Nf/_snf.kbxn")));
    put(storeFolder(QStringLiteral("S00001/Ac/sub/opened.txt")));
    ASSERT_EQ(SetAttributeBits(storeFolder(QStringLiteral("S00001/Ac/sub/opened.txt")),
                               FileAttribute::ReadOnly, false),
              0);
    put(storeFolder(QStringLiteral("S00002/Nf/_snf.kbxn")));

    // The whole store folder goes, read-only copy included. The other store folder and the
    // registered folder stay.
    EXPECT_EQ(areas.RemoveStoreFolder(root), 0);
    EXPECT_FALSE(exists(storeFolder(QStringLiteral("S00001"))));
    EXPECT_EQ(FileExists(storeFolder(QStringLiteral("S00002/Nf/_snf.kbxn"))), 0);
    EXPECT_EQ(areas.RemoveStoreFolder(root), 0); // already gone
    // A path that was never registered is no failure and shows nothing.
    EXPECT_EQ(areas.RemoveStoreFolder(path(QStringLiteral("never/registered"))), 0);
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
    EXPECT_EQ(DirectoryExists(other), 0);
}

TEST_F(StoreAreasTest, WipeShowsTheErasingTextWhileItRuns)
{
    const QString file = path(QStringLiteral("copy.txt"));
    put(file);
    QStringList texts;
    // The connection records each busy text while the wipe runs.
    const QMetaObject::Connection watching =
        QObject::connect(&BusyState::instance(), &BusyState::busyTextChanged,
                         [&](const QString& text) { texts.append(text); });

    EXPECT_EQ(WipeWithBusyText(file, true), 0);
    EXPECT_FALSE(exists(file));
    // The erasing text appears first, then an empty text clears it when the wipe ends.
    EXPECT_EQ(texts, (QStringList{MsgA(636), QString()}));
    // Disconnecting keeps the lambda, which refers to the local texts, from running after the test
    // returns.
    QObject::disconnect(watching);
}
