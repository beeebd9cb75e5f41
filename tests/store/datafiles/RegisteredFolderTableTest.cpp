/*
 * Exercises a RegisteredFolderTable built over the fixture's engine and data folder, with its
 * working folder supplied as a callable that returns "work" under the fixture. Each test loads the
 * table first and then adds, removes or looks up folders. Many tests read the file back through
 * plainFile to check each record's fields at their Layout offsets, then build a second table and
 * load it to see what it rebuilds. Lookups match a registered root by prefix in both directions,
 * and a lookup records a message in the fixture's recorder only when the caller passes 1.
 */
#include "store/datafiles/RegisteredFolderTable.h"

#include "store/StoreTestFixture.h"
#include "store/datafiles/RecordFields.h"
#include "util/FileQueries.h"
#include "util/MessageText.h"

#include <QFile>
#include <QtEndian>

namespace {

using Layout = RegisteredFolderTable::Layout;

class RegisteredFolderTableTest : public StoreTest
{
protected:
    // Each call builds a new table over the same data folder, so a second table made after adding
    // sees only what reached the file.
    RegisteredFolderTable makeTable()
    {
        return RegisteredFolderTable(engine, dataFolder(), [this] { return workingFolder(); });
    }
    QString workingFolder() const { return path(QStringLiteral("work")); }
    // The tests read and rewrite this file through plainFile and writePlainFile, so they see and
    // change record bytes directly.
    QString filePath() const { return dataFolder() + QStringLiteral("/kbxcl_folder.dat"); }

    // Registers the folders a, b and c below /srv with passwords "pass-" + name.
    void registerThree(RegisteredFolderTable& table)
    {
        // ASSERT inside a void helper ends only the helper and not the calling test, so callers
        // rely on the expectations that follow. The three store names become "S0000a", "S0000b"
        // and "S0000c".
        ASSERT_EQ(table.LoadRegisteredFolders(), 0);
        for (const char* name : {"a", "b", "c"}) {
            const QString n = QLatin1String(name);
            ASSERT_EQ(table.AddRegisteredFolder(QStringLiteral("/srv/") + n, QStringLiteral("hint ") + n,
                                                QStringLiteral("pass-") + n, QStringLiteral("0"),
                                                QStringLiteral("S0000") + n, QStringLiteral("0"), DriveFixed),
                      0);
        }
    }
};

} // namespace

// Loading a table whose file does not exist yet succeeds with no folders and leaves an empty file
// behind; FileExists returning 0 means the file is there.
TEST_F(RegisteredFolderTableTest, MissingFileIsCreatedEmpty)
{
    RegisteredFolderTable table = makeTable();
    ASSERT_EQ(table.LoadRegisteredFolders(), 0);
    EXPECT_TRUE(table.isLoaded());
    // Starting at -1 proves that CountRegisteredFolders wrote the value rather than leaving it
    // untouched.
    int count = -1;
    EXPECT_EQ(table.CountRegisteredFolders(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FileExists(filePath()), 0);
    EXPECT_TRUE(readFile(filePath()).isEmpty());
}

TEST_F(RegisteredFolderTableTest, RegistrationSurvivesSaveAndLoadInItsRecordLayout)
{
    const QString inDocuments = path(QStringLiteral("home/Documents/tax/2024"));
    const QString onStick = path(QStringLiteral("stick/secret"));
    // The removable volume under "stick" makes DriveType report DriveRemovable for the second
    // folder, and that type is then stored in its record.
    platform.addVolume(path(QStringLiteral("stick")), QStringLiteral("vfat"), DriveRemovable);
    int stickType = 0;
    ASSERT_EQ(DriveType(onStick, &stickType), 0);

    RegisteredFolderTable table = makeTable();
    ASSERT_EQ(table.LoadRegisteredFolders(), 0);
    ASSERT_EQ(table.AddRegisteredFolder(inDocuments, QStringLiteral("いつもの"),
                                        QStringLiteral("Secret#2024"), QStringLiteral("1"),
                                        QStringLiteral("A1B2C3"), QStringLiteral("0"), DriveFixed),
              0);
    const QString longHint(48, QLatin1Char('h'));
    ASSERT_EQ(table.AddRegisteredFolder(onStick, longHint + QStringLiteral("cut"),
                                        QStringLiteral("Other-pass1"), QStringLiteral("0"),
                                        QStringLiteral("D4E5F6"), QStringLiteral("1"), stickType),
              0);

    // On disk: two records, the documents folder by its token, the fields at their places.
    const QByteArray plain = plainFile(filePath());
    // The file holds exactly two records and nothing else, so no header comes before the first
    // record.
    ASSERT_EQ(plain.size(), 2 * RegisteredFolderTable::RecordSize);
    const QByteArray first = plain.left(RegisteredFolderTable::RecordSize);
    EXPECT_EQ(RecordField::GetText(first, Layout::RootPath, Layout::PathChars),
              QStringLiteral("[CSIDL_PERSONAL]/tax/2024"));
    EXPECT_EQ(RecordField::GetText(first, Layout::Hint, Layout::HintChars),
              QStringLiteral("いつもの") + QString(44, QLatin1Char(' ')));
    // The text flags "1" and "0" are stored as the single bytes 1 and 0.
    EXPECT_EQ(first.at(Layout::ReadOnly), 1);
    EXPECT_EQ(RecordField::GetText(first, Layout::StoreName, Layout::PathChars), QStringLiteral("A1B2C3"));
    EXPECT_EQ(first.at(Layout::AutoRelease), 0);
    EXPECT_EQ(first.mid(Layout::AutoRelease + 1, 10), QByteArray(10, 0));
    EXPECT_EQ(first.at(Layout::DriveType), DriveFixed);
    EXPECT_EQ(first.mid(Layout::DriveType + 1, 9), QByteArray(9, 0));
    // A record added without strong-key parameters leaves everything from Reserved to the record's
    // end filled with blanks.
    EXPECT_EQ(first.mid(Layout::Reserved),
              QByteArray(RegisteredFolderTable::RecordSize - Layout::Reserved, ' '));
    EXPECT_NE(first.mid(Layout::CheckBlock, 16), QByteArray(16, 0)); // enciphered
    const QByteArray second = plain.mid(RegisteredFolderTable::RecordSize);
    EXPECT_EQ(RecordField::GetText(second, Layout::RootPath, Layout::PathChars), onStick);
    EXPECT_EQ(RecordField::GetText(second, Layout::Hint, Layout::HintChars), longHint);
    EXPECT_EQ(second.at(Layout::AutoRelease), 1);
    EXPECT_EQ(second.at(Layout::DriveType), DriveRemovable);

    // A fresh load sees both folders, the token expanded to the documents folder of today.
    platform.setSpecialFolder(SpecialFolder::Documents, path(QStringLiteral("moved/Documents")));
    RegisteredFolderTable loaded = makeTable();
    ASSERT_EQ(loaded.LoadRegisteredFolders(), 0);
    ASSERT_EQ(loaded.count(), 2);
    const QString movedRoot = path(QStringLiteral("moved/Documents/tax/2024"));
    EXPECT_EQ(loaded.slot(0).rootPath, movedRoot);
    EXPECT_EQ(loaded.slot(0).readOnlyText, QStringLiteral("1"));
    EXPECT_EQ(loaded.slot(0).storeName, QStringLiteral("A1B2C3"));
    EXPECT_EQ(loaded.slot(0).autoReleaseText, QStringLiteral("0"));
    EXPECT_EQ(loaded.slot(1).autoReleaseText, QStringLiteral("1"));
    EXPECT_TRUE(loaded.IsRegistered(movedRoot));
    EXPECT_FALSE(loaded.IsRegistered(inDocuments));

    QString hint;
    ASSERT_EQ(loaded.GetFolderHint(movedRoot, &hint), 0);
    EXPECT_EQ(hint, QStringLiteral("いつもの"));
    ASSERT_EQ(loaded.GetFolderHint(onStick, &hint), 0);
    EXPECT_EQ(hint, longHint);

    // Both calls return 0 whether or not the password matches; the answer comes back only through
    // match. PasswordMatchesAnyFolder finds "Other-pass1" through the second slot.
    int match = -1;
    ASSERT_EQ(loaded.VerifyFolderPassword(movedRoot, QStringLiteral("Secret#2024"), &match), 0);
    EXPECT_EQ(match, 1);
    ASSERT_EQ(loaded.VerifyFolderPassword(movedRoot, QStringLiteral("Other-pass1"), &match), 0);
    EXPECT_EQ(match, 0);
    ASSERT_EQ(loaded.PasswordMatchesAnyFolder(QStringLiteral("Other-pass1"), &match), 0);
    EXPECT_EQ(match, 1);
    ASSERT_EQ(loaded.PasswordMatchesAnyFolder(QStringLiteral("nobody-knows"), &match), 0);
    EXPECT_EQ(match, 0);

    int type = 0;
    // A file path inside the registered stick folder is enough to get the drive type stored for
    // that folder.
    EXPECT_EQ(loaded.RegisteredDriveTypeOf(onStick + QStringLiteral("/x.kbxf"), &type), 0);
    EXPECT_EQ(type, DriveRemovable);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

// Removing the middle folder rewrites the file with two records. A reload still has "a" then "c",
// and c's password still verifies, so records are moved whole.
TEST_F(RegisteredFolderTableTest, UnregisteringOneOfThreeKeepsTheOthersInOrder)
{
    RegisteredFolderTable table = makeTable();
    registerThree(table);
    ASSERT_EQ(table.UnregisterFolder(QStringLiteral("/srv/b")), 0);
    EXPECT_EQ(plainFile(filePath()).size(), 2 * RegisteredFolderTable::RecordSize);

    ASSERT_EQ(table.LoadRegisteredFolders(), 0);
    ASSERT_EQ(table.count(), 2);
    EXPECT_EQ(table.slot(0).rootPath, QStringLiteral("/srv/a"));
    EXPECT_EQ(table.slot(1).rootPath, QStringLiteral("/srv/c"));
    int match = 0;
    ASSERT_EQ(table.VerifyFolderPassword(QStringLiteral("/srv/c"), QStringLiteral("pass-c"), &match), 0);
    EXPECT_EQ(match, 1);

    // Folder names are compared exactly, so "/srv/B" matches nothing; the call returns -1 and
    // records message 555 followed by the path.
    EXPECT_EQ(table.UnregisterFolder(QStringLiteral("/srv/B")), -1); // exact, case-sensitive
    EXPECT_EQ(messages.texts(), QStringList{MsgA(555) + QStringLiteral("/srv/B")});
}

// The file is cut to one whole record plus 2048 bytes of the next. The load ignores the partial
// tail and keeps only folder "a".
TEST_F(RegisteredFolderTableTest, TrailingPartialRecordIsIgnored)
{
    RegisteredFolderTable table = makeTable();
    registerThree(table);
    QByteArray plain = plainFile(filePath()).left(RegisteredFolderTable::RecordSize + 2048);
    writePlainFile(filePath(), plain);

    ASSERT_EQ(table.LoadRegisteredFolders(), 0);
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(table.slot(0).rootPath, QStringLiteral("/srv/a"));
    EXPECT_FALSE(table.IsRegistered(QStringLiteral("/srv/b")));
}

// Hand-built records carry only a path and a check block filled with 1s, and the load counts all
// MaxFolders of them. Adding one more then returns -1 and leaves the count and the slots
// unchanged.
TEST_F(RegisteredFolderTableTest, FullTableRefusesAnotherFolder)
{
    QByteArray plain;
    for (int i = 0; i < RegisteredFolderTable::MaxFolders; ++i) {
        QByteArray record(RegisteredFolderTable::RecordSize, 0);
        RecordField::PutText(record, Layout::RootPath, Layout::PathChars, QStringLiteral("/srv/f%1").arg(i));
        RecordField::Fill(record, Layout::CheckBlock, 256, 1);
        plain += record;
    }
    writePlainFile(filePath(), plain);
    RegisteredFolderTable table = makeTable();
    ASSERT_EQ(table.LoadRegisteredFolders(), 0);
    EXPECT_EQ(table.count(), RegisteredFolderTable::MaxFolders);
    EXPECT_EQ(table.AddRegisteredFolder(QStringLiteral("/srv/new"), QString(), QStringLiteral("password1"),
                                        QStringLiteral("0"), QStringLiteral("N"), QStringLiteral("0"),
                                        DriveFixed),
              -1);
    EXPECT_EQ(table.count(), RegisteredFolderTable::MaxFolders);
    EXPECT_FALSE(table.IsRegistered(QStringLiteral("/srv/new")));
}

// The prefix relation holds both ways round: a path inside a root, and a root inside a path.
TEST_F(RegisteredFolderTableTest, LookupsUseThePrefixRelationBothWays)
{
    RegisteredFolderTable table = makeTable();
    ASSERT_EQ(table.LoadRegisteredFolders(), 0);
    // Only this folder is marked read-only ("1") and remote, which lets the loop below tell the
    // two roots apart by their flags.
    ASSERT_EQ(table.AddRegisteredFolder(QStringLiteral("/srv/data/Work"), QString(),
                                        QStringLiteral("password-1"), QStringLiteral("1"),
                                        QStringLiteral("AAAAAA"), QStringLiteral("0"), DriveRemote),
              0);
    ASSERT_EQ(table.AddRegisteredFolder(QStringLiteral("/srv/other"), QString(), QStringLiteral("password-2"),
                                        QStringLiteral("0"), QStringLiteral("BBBBBB"), QStringLiteral("0"),
                                        DriveFixed),
              0);

    const struct
    {
        const char* path;
        const char* root; // nullptr: none
    } cases[] = {
        {"/srv/data/Work", "/srv/data/Work"}, {"/srv/data/Work/a/b.txt", "/srv/data/Work"},
        {"/srv/data", "/srv/data/Work"}, // a parent of a root
        {"/srv", "/srv/data/Work"},      // the first slot wins
        {"/srv/data/WorkFolder", nullptr},    {"/srv/data/work", nullptr},
        {"/srv/other/x", "/srv/other"},       {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        const QString p = QLatin1String(c.path);
        const QString expected = c.root ? QLatin1String(c.root) : QString();
        EXPECT_EQ(table.FindRegisteredRoot(p, 0), expected) << c.path;
        // Only rows that resolve to "/srv/data/Work" are read-only, since it is the only folder
        // added with "1".
        EXPECT_EQ(table.IsReadOnlyFolder(p, 0), c.root && expected == QLatin1String("/srv/data/Work"))
            << c.path;
    }
    EXPECT_TRUE(messages.shown().isEmpty());

    // A store folder is the working folder joined with the root's store name, for example
    // work/BBBBBB for "/srv/other".
    EXPECT_EQ(table.StoreFolderOf(QStringLiteral("/srv/other/deep")),
              workingFolder() + QStringLiteral("/BBBBBB"));
    // The reverse direction: a path inside a store folder maps back to the registered root that
    // owns that store name.
    EXPECT_EQ(table.RootOfStorePath(workingFolder() + QStringLiteral("/BBBBBB/Ac/x.txt"), 1),
              QStringLiteral("/srv/other"));
    EXPECT_TRUE(table.SameRegisteredFolder(QStringLiteral("/srv/other/a"), QStringLiteral("/srv/other/b/c")));
    EXPECT_FALSE(
        table.SameRegisteredFolder(QStringLiteral("/srv/other/a"), QStringLiteral("/srv/data/Work/c")));
    int type = 0;
    EXPECT_EQ(table.RegisteredDriveTypeOf(QStringLiteral("/srv/data/Work/x"), &type), 0);
    EXPECT_EQ(type, DriveRemote);
    EXPECT_EQ(table.RegisteredDriveTypeOf(QStringLiteral("/elsewhere"), &type), -1);
    EXPECT_TRUE(messages.shown().isEmpty());

    // Nothing found: the marker, and the message the caller asked for.
    const QString marker = MsgB(4);
    EXPECT_EQ(table.FindRegisteredRoot(QStringLiteral("/elsewhere"), 1), QString());
    EXPECT_EQ(table.StoreFolderOf(QStringLiteral("/elsewhere")), marker);
    EXPECT_EQ(table.StoreFolderOf(QStringLiteral("/elsewhere"), 0), marker);
    EXPECT_EQ(table.StoreFolderOf(QStringLiteral("/elsewhere"), 1), marker);
    EXPECT_EQ(table.RootOfStorePath(QStringLiteral("/elsewhere"), 1), marker);
    EXPECT_TRUE(table.IsReadOnlyFolder(QStringLiteral("/srv/data/Work/x"), 1));
    // Six calls record five messages, in call order, so one of the StoreFolderOf forms records
    // nothing. IsReadOnlyFolder records 316 even though it returns true.
    EXPECT_EQ(messages.texts(),
              (QStringList{MsgA(300) + QStringLiteral("/elsewhere"), MsgA(303) + QStringLiteral("/elsewhere"),
                           MsgA(301) + QStringLiteral("/elsewhere"), MsgA(302) + QStringLiteral("/elsewhere"),
                           MsgA(316)}));
    EXPECT_EQ(messages.shown().at(0).style.icon, MsgIcon::Warning);
    EXPECT_EQ(messages.shown().at(4).style.icon, MsgIcon::Warning);
}

// ToStoredPath replaces a documents or desktop prefix with its token, and FromStoredPath expands
// the token back. "DocumentsOld" keeps its absolute path because the prefix must end at a
// separator.
TEST_F(RegisteredFolderTableTest, SpecialFolderPrefixes)
{
    const QString documents = path(QStringLiteral("home/Documents"));
    const QString desktop = path(QStringLiteral("home/Desktop"));
    const struct
    {
        QString path;
        QString stored;
    } cases[] = {
        {documents + QStringLiteral("/a"), QStringLiteral("[CSIDL_PERSONAL]/a")},
        {desktop + QStringLiteral("/b/c"), QStringLiteral("[CSIDL_DESKTOPDIRECTORY]/b/c")},
        {documents + QStringLiteral("Old/a"), documents + QStringLiteral("Old/a")},
        {QStringLiteral("/srv/a"), QStringLiteral("/srv/a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        EXPECT_EQ(RegisteredFolderTable::ToStoredPath(c.path), c.stored);
        EXPECT_EQ(RegisteredFolderTable::FromStoredPath(c.stored), c.path);
    }
}

// A strong record with values no writer stores is damage: the login says so and calls no
// password wrong; a record whose values could be stored only fails to match.
TEST_F(RegisteredFolderTableTest, DamagedStrongRecordIsSaidDamagedNotAWrongPassword)
{
    // These parameters make AddRegisteredFolder write a strong check into the Reserved area, which
    // stays blank in the first record layout test.
    StrongKey::Params params = StrongKey::NewParams();
    const struct
    {
        const char* name;
        qsizetype offset; // in the strong check, after its tag
        quint64 value;
        bool damaged;
    } cases[] = {
        {"no passes", 6, 0, true},
        {"17 passes", 6, 17, true},
        {"memory over 1 GiB", 14, (quint64(1) << 30) + 1024, true},
        {"another number of passes", 6, params.opsLimit + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file gives each row a new, empty table, so records from earlier rows cannot
        // interfere.
        QFile::remove(filePath());
        RegisteredFolderTable table = makeTable();
        ASSERT_EQ(table.LoadRegisteredFolders(), 0);
        ASSERT_EQ(table.AddRegisteredFolder(
                      QStringLiteral("/srv/a"), QStringLiteral("hint"), QStringLiteral("Pass-word1"),
                      QStringLiteral("0"), QStringLiteral("S00001"), QStringLiteral("0"), DriveFixed, params),
                  0);
        QByteArray plain = plainFile(filePath());
        // Overwrites one 64-bit little-endian value inside the strong check, at an offset counted
        // from Reserved.
        qToLittleEndian<quint64>(c.value, plain.data() + Layout::Reserved + c.offset);
        writePlainFile(filePath(), plain);
        // Clearing here keeps only the messages recorded by the second load and the verify call.
        messages.clear();

        RegisteredFolderTable loaded = makeTable();
        ASSERT_EQ(loaded.LoadRegisteredFolders(), 0);
        int match = -1;
        const int verified =
            loaded.VerifyFolderPassword(QStringLiteral("/srv/a"), QStringLiteral("Pass-word1"), &match);
        // Every row reports no match. Only the damaged rows also return -1 and record exactly one
        // message containing the text checked below.
        EXPECT_EQ(match, 0);
        if (c.damaged) {
            EXPECT_EQ(verified, -1);
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.texts().constFirst().contains(QStringLiteral("壊れて")));
        } else {
            EXPECT_EQ(verified, 0);
            EXPECT_TRUE(messages.texts().isEmpty());
        }
    }
}
