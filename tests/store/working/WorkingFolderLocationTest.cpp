/*
 * Tests how the working folder's place is chosen and checked, driving the code under test through
 * the WorkingFolderTest fixture's fake platform, scripted message boxes and folder table. The fake
 * platform's special folders and pretend volumes decide which folder is the default and which
 * places are refused or questioned. Registered folders whose store folders exist below the working
 * folder decide whether it counts as in use. ScriptedPrompts stands in for the folder browser, and
 * MemoryFolderScope supplies a real private tmpfs folder; without that folder the memory tests
 * skip.
 */
#include "store/working/WorkingFolderLocation.h"

#include "store/working/EarlierWorkingFolder.h"
#include "store/working/WorkingFolderFixture.h"
#include "support/MemoryFolderScope.h"
#include "util/MessageText.h"
#include "util/PromptService.h"

namespace {

// Answers the folder browser from a script and remembers how it was asked.
class ScriptedPrompts : public PromptService
{
public:
    // Installs itself as the prompt service for its own lifetime and uninstalls on destruction, so
    // each test that needs the browser declares one on its stack.
    ScriptedPrompts() { PromptService::install(this); }
    ~ScriptedPrompts() override { PromptService::install(nullptr); }

    // Records every call, even one the user cancels. With an empty answer it returns -1 and leaves
    // *chosen untouched, which the cancel case relies on to see "unchanged" survive.
    int BrowseForFolder(const QString& title, const QString& path, const QString& caption, const QString&,
                        bool, QString* chosen) override
    {
        ++calls;
        askedTitle = title;
        askedPath = path;
        askedCaption = caption;
        if (answer.isEmpty()) {
            return -1;
        }
        *chosen = answer;
        return 0;
    }

    QString answer; // empty: the user cancels
    int calls = 0;
    QString askedTitle;
    QString askedPath;
    QString askedCaption;
};

class WorkingFolderLocationTest : public WorkingFolderTest
{
};

} // namespace

// The runtime folder is only expected to be used when it exists, is absolute, is on tmpfs and is
// mode 0700. Each other case differs from the private one in just one of these and falls back to
// the disk folder under Data.
TEST_F(WorkingFolderLocationTest, DefaultLivesInMemoryWhereThereIsAPrivateRuntimeFolder)
{
    MemoryFolderScope memory;
    if (memory.path().isEmpty()) {
        GTEST_SKIP() << "no memory file system at /dev/shm";
    }
    platform.setSpecialFolder(SpecialFolder::Data, path(QStringLiteral("home/.local/share")));
    platform.setSpecialFolder(SpecialFolder::Home, path(QStringLiteral("home")));
    const QString disk = path(QStringLiteral("home/.local/share/KBX-c1"));
    const QString shared = memory.path() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    // 0755 makes this folder differ from memory.path(), which MemoryFolderScope created as 0700,
    // only in who may enter it.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("run"))));
    // Mode 0700 makes this case differ from the private memory case only in its file system, since
    // path() lies outside /dev/shm.
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("run"))).constData(), 0700), 0);
    struct Case
    {
        const char* name;
        QString runtime;
        QString expected;
    };
    const QList<Case> cases = {
        {"no runtime folder", QString(), disk},
        {"private and in memory", memory.path(), memory.path() + QStringLiteral("/kurabox")},
        {"in memory but open to others", shared, disk},
        {"on a disk", path(QStringLiteral("run")), disk},
        {"missing", memory.path() + QStringLiteral("/gone"), disk},
        {"relative", QStringLiteral("run"), disk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.setSpecialFolder(SpecialFolder::Runtime, c.runtime);
        EXPECT_EQ(DefaultWorkingFolder(), c.expected);
        // Only the in-memory expectation keeps copies in memory; every fallback to the disk folder
        // does not.
        EXPECT_EQ(KeepsCopiesInMemory(c.expected), c.expected != disk);
    }
    EXPECT_EQ(DiskWorkingFolder(), disk);
    // The suggestion is derived from Home, not from Data: home plus "/KbxTemp".
    EXPECT_EQ(SuggestedWorkingFolder(), path(QStringLiteral("home/KbxTemp")));
}

TEST_F(WorkingFolderLocationTest, LocationRules)
{
    struct Case
    {
        const char* name;
        const char* fileSystem;
        int driveType;
        const char* folder; // below the volume's root; empty for the root itself
        QList<MsgButton> answers;
        int expected;
        int message; // 0: none
        MsgIcon icon;
    };
    // Expectations per case: a volume's root is refused with a warning, as are removable and
    // remote volumes below their root. FAT types (vfat, msdos) on a fixed drive ask Yes/No, and
    // only Yes passes. tmpfs, ext4 and an unknown drive type pass without any message.
    const QList<Case> cases = {
        {"disk", "ext4", DriveFixed, "", {}, WorkingFolderRefused, 328, MsgIcon::Warning},
        {"stick", "vfat", DriveRemovable, "kbx", {}, WorkingFolderRefused, 329, MsgIcon::Warning},
        {"share", "nfs4", DriveRemote, "kbx", {}, WorkingFolderRefused, 329, MsgIcon::Warning},
        {"ram", "tmpfs", DriveRamDisk, "kbx", {}, 0, 0, MsgIcon::None},
        {"fat32", "vfat", DriveFixed, "kbx", {MsgButton::Yes}, 0, 330, MsgIcon::Question},
        {"fat32no", "vfat", DriveFixed, "kbx", {MsgButton::No}, WorkingFolderRefused, 330, MsgIcon::Question},
        {"fat16",
         "msdos",
         DriveFixed,
         "kbx/deep",
         {MsgButton::No},
         WorkingFolderRefused,
         330,
         MsgIcon::Question},
        {"ext4", "ext4", DriveFixed, "kbx", {}, 0, 0, MsgIcon::None},
        {"unknown", "ext4", DriveUnknown, "kbx", {}, 0, 0, MsgIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, so a volume added for an earlier case never covers this
        // case's folder.
        const QString root = path(QStringLiteral("volumes/") + QLatin1String(c.name));
        platform.addVolume(root, QLatin1String(c.fileSystem), c.driveType);
        // An empty folder field tests the volume's root itself, e.g. volumes/disk rather than
        // volumes/disk/kbx.
        const QString folder = *c.folder ? root + QLatin1Char('/') + QLatin1String(c.folder) : root;
        messages.clear();
        // The scripted answers are what the question box returns; cases without a question script
        // none.
        messages.script(c.answers);

        EXPECT_EQ(CheckWorkingFolderLocation(folder), c.expected);
        if (c.message == 0) {
            EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
            continue;
        }
        ASSERT_EQ(messages.shown().size(), 1);
        // The shown text is the catalogue text with the folder path appended directly, with no
        // separator.
        EXPECT_EQ(messages.shown()[0].text, MsgA(c.message) + folder);
        EXPECT_EQ(messages.shown()[0].style.icon, c.icon);
        if (c.icon == MsgIcon::Question) {
            EXPECT_EQ(messages.shown()[0].style.buttons, MsgButtons::YesNo);
        }
    }

    // The real root of the machine is a mount point as well.
    messages.clear();
    // "/" is not a declared volume, so FakePlatform defers to the real machine's mounts. It is
    // still refused with the same text as a declared root.
    EXPECT_EQ(CheckWorkingFolderLocation(QStringLiteral("/")), WorkingFolderRefused);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(328) + QStringLiteral("/")});
}

TEST_F(WorkingFolderLocationTest, InUseWhileAStoreFolderOfARegisteredFolderIsThere)
{
    // registerFolder returns the registered folder's path; the second argument names its store
    // folder below the working folder.
    const QString kept = registerFolder(QStringLiteral("kept"), QStringLiteral("A1B2C3"));
    const QString alsoKept = registerFolder(QStringLiteral("also"), QStringLiteral("D4E5F6"));
    registerFolder(QStringLiteral("elsewhere"), QStringLiteral("778899"));
    // Seeded with a value, so the check shows the call empties the list even when it finds
    // nothing.
    QString list = QStringLiteral("stale");

    EXPECT_EQ(WorkingFolderInUse(table, workingFolder(), &list), 0); // not there yet
    EXPECT_TRUE(list.isEmpty());

    // Store folders of two registered folders, and folders and files nobody registered.
    ASSERT_TRUE(QDir().mkpath(storeFolder(QStringLiteral("A1B2C3/Ac"))));
    // The store folder counts as present with or without content inside it: D4E5F6 is empty, while
    // A1B2C3 holds Ac.
    ASSERT_TRUE(QDir().mkpath(storeFolder(QStringLiteral("D4E5F6"))));
    ASSERT_TRUE(QDir().mkpath(storeFolder(QStringLiteral("FFFFFF"))));
    // A plain file bearing a registered store folder's name does not make its folder in use.
    put(storeFolder(QStringLiteral("778899"))); // a file of that name is no store folder
    // Lists, in registration order, each registered folder whose store folder exists, each
    // followed by a newline. FFFFFF is ignored because no folder is registered under it.
    EXPECT_EQ(WorkingFolderInUse(table, workingFolder(), &list), -1);
    EXPECT_EQ(list, kept + QLatin1Char('\n') + alsoKept + QLatin1Char('\n'));

    ASSERT_EQ(table.UnregisterFolder(kept), 0);
    ASSERT_EQ(table.UnregisterFolder(alsoKept), 0);
    // Reloading makes the table drop the unregistered folders, so their leftover store folders no
    // longer count.
    ASSERT_EQ(table.LoadRegisteredFolders(), 0);
    EXPECT_EQ(WorkingFolderInUse(table, workingFolder(), &list), 0);
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

TEST_F(WorkingFolderLocationTest, ChoosingANewWorkingFolder)
{
    ScriptedPrompts prompts;
    const QString root = registerFolder(QStringLiteral("kept"), QStringLiteral("A1B2C3"));
    ASSERT_TRUE(QDir().mkpath(storeFolder(QStringLiteral("A1B2C3"))));
    QString chosen = QStringLiteral("unchanged");

    // While a store folder is in the old place, the browser does not even open.
    prompts.answer = path(QStringLiteral("elsewhere"));
    // The in-use check runs before the browser opens: -1, a warning listing the in-use folders,
    // and *chosen left alone.
    EXPECT_EQ(ChooseWorkingFolder(table, workingFolder(), &chosen), -1);
    EXPECT_EQ(prompts.calls, 0);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(326) + root + QLatin1Char('\n')});
    EXPECT_EQ(messages.shown()[0].style.icon, MsgIcon::Warning);
    EXPECT_EQ(chosen, QStringLiteral("unchanged"));

    // From an unused place: the browser starts there, with its title and instruction.
    const QString unused = path(QStringLiteral("unused"));
    messages.clear();
    // The browser is opened at the current working folder, so its path is what the user starts
    // from.
    ASSERT_EQ(ChooseWorkingFolder(table, unused, &chosen), 0);
    EXPECT_EQ(chosen, path(QStringLiteral("elsewhere")));
    EXPECT_EQ(prompts.askedPath, unused);
    EXPECT_EQ(prompts.askedCaption, QStringLiteral("作業用フォルダー指定"));
    EXPECT_EQ(prompts.askedTitle, MsgA(327));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    // A refused place is passed on, and cancelling chooses nothing.
    platform.addVolume(path(QStringLiteral("stick")), QStringLiteral("vfat"), DriveRemovable);
    prompts.answer = path(QStringLiteral("stick/kbx"));
    chosen = QStringLiteral("unchanged");
    // The chosen place still goes through the location check. Its refusal code and message,
    // carrying the chosen path, come back as they are.
    EXPECT_EQ(ChooseWorkingFolder(table, unused, &chosen), WorkingFolderRefused);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(329) + prompts.answer});
    prompts.answer.clear();
    EXPECT_EQ(ChooseWorkingFolder(table, unused, &chosen), -1);
    EXPECT_EQ(chosen, QStringLiteral("unchanged"));
    // Three calls in all, because the first attempt stopped before browsing.
    EXPECT_EQ(prompts.calls, 3);
}

TEST_F(WorkingFolderLocationTest, EarlierDiskFolderIsKeptWhileItHoldsCopiesAndWipedAfter)
{
    MemoryFolderScope memory;
    if (memory.path().isEmpty()) {
        GTEST_SKIP() << "no memory file system at /dev/shm";
    }
    platform.setSpecialFolder(SpecialFolder::Data, path(QStringLiteral("share")));
    platform.setSpecialFolder(SpecialFolder::Runtime, memory.path());
    registerFolder(QStringLiteral("kept"), QStringLiteral("A1B2C3"));
    const QString disk = DiskWorkingFolder();
    const QString inMemory = DefaultWorkingFolder();
    ASSERT_NE(disk, inMemory);
    // No disk folder exists yet, so the in-memory default stands.
    EXPECT_EQ(WorkingFolderForThisRun(inMemory), inMemory); // no earlier folder

    // A copy left in the earlier folder keeps the run there, so that it can be written back.
    const QString copy = disk + QStringLiteral("/A1B2C3/Ac/memo.txt");
    put(copy, "an edit not yet written back");
    // Scratch under Ce does not hold the run on disk by itself; only the file under Ac does, as
    // the later wipe shows.
    put(disk + QStringLiteral("/A1B2C3/Ce/scratch.bin"), "plain scratch");
    // The run stays on the disk folder so the unsaved copy can still be written back, and the copy
    // is left byte for byte.
    EXPECT_EQ(WorkingFolderForThisRun(inMemory), disk);
    EXPECT_EQ(readFile(copy), QByteArray("an edit not yet written back"));

    // Written back: what is left there goes.
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_EQ(WorkingFolderForThisRun(inMemory), inMemory);
    // With the copy gone, the whole disk folder is removed, leftover scratch included, and no
    // message is shown.
    EXPECT_FALSE(QFileInfo::exists(disk));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}
