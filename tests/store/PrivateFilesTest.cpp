/*
 * Checks the modes of everything the program writes, run once per umask 000, 022 and 077. The
 * first test runs a fixed sequence of program steps, from a first start to the raw tool format.
 * After each step it compares listed paths with expected octal modes. The steps share the
 * fixture's table, metadata, crypt and copy objects and the container path, so they depend on
 * their order. The second test plants looser modes and checks that startup closes the data folder,
 * each file is tightened at its first save, and each change is logged once.
 */
#include "engine/ContainerCrypt.h"
#include "engine/ContainerNaming.h"
#include "store/StoreTestFixture.h"
#include "store/checks/ContainerChecks.h"
#include "store/checks/TreeCopies.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "store/datafiles/WorkingFolderChoiceFile.h"
#include "store/metadata/FolderMetadata.h"
#include "store/metadata/MetadataFile.h"
#include "store/settings/SettingsFile.h"
#include "store/working/AreaFolders.h"
#include "store/working/TakeOutArea.h"
#include "store/working/WorkingCopyPaths.h"
#include "support/FileModes.h"
#include "support/LogCapture.h"
#include "util/BusyState.h"
#include "util/NamingRules.h"
#include "util/PathText.h"

#include <functional>
#include <optional>

namespace {

// The same password registers the folder and fills the key slot the container step encrypts with.
const QString Password = QStringLiteral("Pass-word1");

// The program from its first start on, run under one umask (the test's parameter), which is set
// before anything is made and put back when the test ends. The data folder is the one a first
// start makes, below a configuration folder that does not exist yet.
class PrivateFilesTest : public StoreTest, public ::testing::WithParamInterface<mode_t>
{
protected:
    // The umask is in place before StoreTest::SetUp, so anything the base fixture creates is made
    // under it too; the busy state and metadata flags are process-wide and are reset so no earlier
    // test leaks into this one.
    void SetUp() override
    {
        m_umask.emplace(GetParam());
        StoreTest::SetUp();
        BusyState::instance().reset();
        MetadataFlags::instance() = MetadataFlags{};
        crypt.setWorkingFolder(workingFolder());
    }
    // Teardown runs in the reverse order of SetUp: the base fixture cleans up first, and then the
    // umask is put back.
    void TearDown() override
    {
        StoreTest::TearDown();
        m_umask.reset();
    }

    QString config() const { return path(QStringLiteral("config")); }
    // The data folder lies three levels below a configuration folder that is not created
    // beforehand, so the first start must make all three, each expected at 0700.
    QString data() const { return path(QStringLiteral("config/kurasoft/KBXcl1")); }
    QString dataFile(const char* name) const { return data() + QLatin1Char('/') + QLatin1String(name); }
    QString workingFolder() const { return path(QStringLiteral("work")); }
    // The store name matches the one the folder-table step registers root with.
    QString store() const { return workingFolder() + QStringLiteral("/S00001"); }
    QString root() const { return path(QStringLiteral("vault/secret")); }
    QString shownMessages() const { return messages.texts().join(QStringLiteral("\n--\n")); }

    // Returns 0 only when loading the settings reports a first start and both the folder table and
    // the working-folder choice file then load; settings that already exist make it fail.
    int firstStart()
    {
        SettingsRecord settings;
        bool first = false;
        if (LoadSettingsAtStartup(settings, data(), &first) != 0 || !first) {
            return -1;
        }
        WorkingFolderChoiceFile common2(engine, data(), workingFolder());
        return table.LoadRegisteredFolders() == 0 && common2.load() == 0 ? 0 : -1;
    }

    // Members are built in declaration order: table and crypt before metadata, checks before paths
    // and copies. Each working-folder callback reads the path at call time.
    RegisteredFolderTable table{engine, data(), [this] { return workingFolder(); }};
    ContainerCrypt crypt{engine};
    FolderMetadata metadata{table, [this] { return workingFolder(); }, crypt};
    ContainerChecks checks{crypt};
    WorkingCopyPaths paths{table, metadata, checks, [this] { return workingFolder(); }};
    TreeCopies copies{checks, [this] { return workingFolder(); }};

private:
    // Held in an optional so the umask is set in SetUp and restored in TearDown instead of at
    // construction and destruction.
    std::optional<ScopedUmask> m_umask;
};

// One step of the program and the modes of what it leaves behind, checked right after it.
struct Step
{
    const char* name;
    std::function<int()> run;
    // expected is a function so paths filled in by earlier runs, such as container and rawOutput,
    // are read only after the step itself has run.
    std::function<QList<std::pair<QString, const char*>>()> expected;
};

} // namespace

TEST_P(PrivateFilesTest, EverythingItWritesIsTheUsersAlone)
{
    // The plain file lies outside both the vault and the working folder; later steps encrypt it,
    // and the decrypted copies take its name.
    const QString plain = path(QStringLiteral("home/report.txt"));
    WriteTestFile(plain, "quarterly figures");
    QString container;
    QString rawOutput;

    // The steps depend on one another: the container step sets container for every copy step, and
    // the take-out area is opened before the take-out copy and closed after it.
    const Step steps[] = {
        {"first start", [&] { return firstStart(); },
         [&] {
             return QList<std::pair<QString, const char*>>{{config(), "0700"},
                                                           {path(QStringLiteral("config/kurasoft")), "0700"},
                                                           {data(), "0700"},
                                                           {dataFile("KBXcl.ini"), "0600"},
                                                           {dataFile("kbxcl_folder.dat"), "0600"},
                                                           {dataFile("kbxcl_common2.dat"), "0600"}};
         }},
        {"settings saved at exit", [&] { return SaveSettingsAtExit(SettingsRecord{}, data()); },
         [&] {
             // Only the settings file is checked again, as the exit save rewrites it.
             return QList<std::pair<QString, const char*>>{{dataFile("KBXcl.ini"), "0600"}};
         }},
        {"folder table saved",
         [&] {
             QDir().mkpath(root());
             // The folder is registered with store S00001, the one store() points at.
             return table.AddRegisteredFolder(root(), QString(), Password, QStringLiteral("0"),
                                              QStringLiteral("S00001"), QStringLiteral("0"), DriveFixed);
         },
         [&] {
             return QList<std::pair<QString, const char*>>{{dataFile("kbxcl_folder.dat"), "0600"}};
         }},
        {"working folder data saved",
         [&] {
             WorkingFolderChoiceFile common2(engine, data(), workingFolder());
             return common2.load() == 0 ? common2.save() : -1;
         },
         [&] {
             return QList<std::pair<QString, const char*>>{{dataFile("kbxcl_common2.dat"), "0600"}};
         }},
        {"administrator data saved",
         [&] {
             TakeOutPasswords common1(engine, data());
             int match = 0;
             // The administrator data is saved only when it loads under the same password; the
             // match count is not checked.
             return common1.load(QStringLiteral("Admin-Pass1"), 1, &match) == 0
                        ? common1.save(QStringLiteral("Admin-Pass1"))
                        : -1;
         },
         [&] {
             return QList<std::pair<QString, const char*>>{{dataFile("kbxcl_common1.dat"), "0600"}};
         }},
        {"container",
         [&] {
             QString name;
             // The key slot for root comes from the password and the container name from root; the
             // full path is kept for the later steps.
             if (engine.SetKeySlot(CryptEngine::PasswordToBytes(Password), root(), QString()) != 0 ||
                 ContainerName(root(), &name) != 0) {
                 return -1;
             }
             container = root() + QLatin1Char('/') + name;
             return crypt.EncryptIntoFolder(plain, container, root());
         },
         [&] {
             return QList<std::pair<QString, const char*>>{{container, "0600"}};
         }},
        {"folder metadata", [&] { return metadata.SyncFolderMetadata(root(), root()); },
         [&] {
             // Syncing metadata is the first step to write under the working folder, so it creates
             // the working folder, the store and Nf, and the metadata file is read-only at 0400.
             return QList<std::pair<QString, const char*>>{
                 {workingFolder(), "0700"},
                 {store(), "0700"},
                 {store() + QStringLiteral("/Nf"), "0700"},
                 {store() + QStringLiteral("/Nf/_snf.kbxn"), "0400"}};
         }},
        {"decrypted copy",
         [&] {
             // The folder tree above the working copy is created with CreatePrivateFolderTree
             // before the container is decrypted into it.
             const QString copy = paths.WorkingCopyPathOf(container);
             return CreatePrivateFolderTree(DirectoryPart(copy)) == 0
                        ? crypt.DecryptToFile(container, copy, root())
                        : -1;
         },
         [&] {
             return QList<std::pair<QString, const char*>>{
                 {store() + QStringLiteral("/Ac"), "0700"},
                 {store() + QStringLiteral("/Ac/report.txt"), "0600"}};
         }},
        {"take-out area opened", [&] { return PrepareTakeOutArea(TakeOutAreaKind::Open, store(), true); },
         [&] {
             return QList<std::pair<QString, const char*>>{{store() + QStringLiteral("/To"), "0700"}};
         }},
        {"decrypted take-out copy",
         [&] { return crypt.DecryptToFile(container, paths.TakeOutCopyPathOf(container), root()); },
         [&] {
             return QList<std::pair<QString, const char*>>{
                 {store() + QStringLiteral("/To/report.txt"), "0600"}};
         }},
        {"encrypted take-out copy of a container the user widened",
         [&] {
             ::chmod(QFile::encodeName(container).constData(), 0644);
             // The source container was opened to 0644 just before, yet the copy must be 0600, so
             // its mode does not follow the source.
             return copies.CopyFileTo(container, store() + QStringLiteral("/Re/report.txt.kbxf"));
         },
         [&] {
             return QList<std::pair<QString, const char*>>{
                 {store() + QStringLiteral("/Re"), "0700"},
                 {store() + QStringLiteral("/Re/report.txt.kbxf"), "0600"}};
         }},
        {"take-out area closed", [&] { return PrepareTakeOutArea(TakeOutAreaKind::Close, store(), true); },
         [&] {
             // Closing the area leaves To at 0600, with no execute bit, so the folder cannot be
             // entered.
             return QList<std::pair<QString, const char*>>{{store() + QStringLiteral("/To"), "0600"}};
         }},
        {"tool format, both ways",
         [&] {
             // Raw encryption picks its own output path and returns it in rawOutput, which the
             // decryption then reads back into back.txt.
             if (crypt.RawEncryptFile(plain, root(), &rawOutput) != 0) {
                 return -1;
             }
             return crypt.RawDecryptFile(rawOutput, path(QStringLiteral("home/back.txt")), root());
         },
         [&] {
             return QList<std::pair<QString, const char*>>{{rawOutput, "0600"},
                                                           {path(QStringLiteral("home/back.txt")), "0600"}};
         }},
    };
    // ASSERT on each run stops at the first failing step, since later steps rely on what it
    // produced; each mode is compared as four-digit octal text.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(step.run(), 0) << shownMessages().toStdString();
        for (const auto& [item, mode] : step.expected()) {
            EXPECT_EQ(OctalMode(item), mode) << item.toStdString();
        }
    }
    // The whole sequence must run without showing any message.
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

// Files and a data folder left open to others by an older version: the folder is closed at the
// next start, each file at its next save, each change noted once in the log; a file that is
// already stricter keeps its mode.
TEST_P(PrivateFilesTest, LooserModesLeftBehindAreTightenedOnce)
{
    // The three data files exist before any start, and each holds little or no content.
    WriteTestFile(dataFile("KBXcl.ini"), QByteArray("\xFF\xFE", 2));
    WriteTestFile(dataFile("kbxcl_common2.dat"), QByteArray());
    WriteTestFile(dataFile("kbxcl_folder.dat"), QByteArray());
    const auto setMode = [](const QString& item, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(item).constData(), mode), 0) << item.toStdString();
    };
    // The data folder and two of the files are looser than owner-only; the folder table is already
    // stricter at 0400.
    setMode(data(), 0755);
    setMode(dataFile("KBXcl.ini"), 0666);
    setMode(dataFile("kbxcl_common2.dat"), 0644);
    setMode(dataFile("kbxcl_folder.dat"), 0400);

    LogCapture log;
    SettingsRecord settings;
    // Startup tightens only the data folder: one log line names it, and the file modes are not yet
    // changed.
    ASSERT_EQ(LoadSettingsAtStartup(settings, data()), 0) << shownMessages().toStdString();
    EXPECT_EQ(OctalMode(data()), "0700");
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(data()));
    EXPECT_EQ(OctalMode(dataFile("KBXcl.ini")), "0666") << "no file changes before it is saved";

    log.clear();
    WorkingFolderChoiceFile common2(engine, data(), workingFolder());
    ASSERT_EQ(common2.load(), 0);
    // Two rounds of saves: the first tightens, the second must log nothing, so exactly two lines
    // appear, for the settings file and then common2, while the 0400 file keeps its mode and is
    // never logged.
    for (int save = 0; save < 2; ++save) {
        ASSERT_EQ(SaveSettingsAtExit(settings, data()), 0);
        ASSERT_EQ(common2.save(), 0);
        ASSERT_EQ(table.LoadRegisteredFolders(), 0);
        ASSERT_EQ(table.SaveRegisteredFolders(), 0);
    }
    EXPECT_EQ(OctalMode(dataFile("KBXcl.ini")), "0600");
    EXPECT_EQ(OctalMode(dataFile("kbxcl_common2.dat")), "0600");
    EXPECT_EQ(OctalMode(dataFile("kbxcl_folder.dat")), "0400");
    ASSERT_EQ(log.lines().size(), 2) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines().at(0).contains(dataFile("KBXcl.ini")));
    EXPECT_TRUE(log.lines().at(1).contains(dataFile("kbxcl_common2.dat")));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

// Each instance is named by its umask as three-digit zero-padded octal, for example umask022.
INSTANTIATE_TEST_SUITE_P(
    Umasks, PrivateFilesTest, ::testing::Values(mode_t(000), mode_t(022), mode_t(077)),
    [](const ::testing::TestParamInfo<mode_t>& info) {
        return "umask" + QStringLiteral("%1").arg(uint(info.param), 3, 8, QLatin1Char('0')).toStdString();
    });
