/*
 * Checks that a damaged table of registered folders or a damaged working-folder choice file is
 * renamed to a "damaged-*" name beside it, reported in one message, and replaced by the records
 * that still read. The fixture writes a sound two-record table with writeTwo. Each case then
 * damages it, loads it twice and checks the rename, the message, the kept roots and that the
 * second load is silent. One test also makes the file unreadable: it is set aside when the folder
 * allows a rename, and otherwise load and save both refuse.
 */
#include "store/StoreTestFixture.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/datafiles/WorkingFolderChoiceFile.h"
#include "support/UnprivilegedScope.h"

#include <QDirIterator>
#include <QRandomGenerator>

#include <functional>
#include <sys/stat.h>

namespace {

// Damage sizes are counted in records so that a case lands on or off a record boundary.
constexpr qsizetype Record = RegisteredFolderTable::RecordSize;

// The same seed always gives the same bytes, so each case can be reproduced; each case uses its
// own seed.
QByteArray garbage(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& byte : bytes) {
        // Only the low byte of each 32-bit value is kept.
        byte = char(generator.generate());
    }
    return bytes;
}

class DamagedDataFileTest : public StoreTest
{
protected:
    RegisteredFolderTable makeTable()
    {
        // The lambda gives the table its working folder, under the test root.
        return RegisteredFolderTable(engine, dataFolder(), [this] { return path(QStringLiteral("work")); });
    }
    QString filePath() const { return dataFolder() + QStringLiteral("/kbxcl_folder.dat"); }

    // A sound file of two registrations, /srv/a and /srv/b; its deciphered records.
    QByteArray writeTwo()
    {
        // On an empty data folder the load succeeds with no records, so the two adds start from
        // nothing.
        RegisteredFolderTable table = makeTable();
        EXPECT_EQ(table.LoadRegisteredFolders(), 0);
        for (const char* name : {"a", "b"}) {
            const QString n = QLatin1String(name);
            EXPECT_EQ(table.AddRegisteredFolder(QStringLiteral("/srv/") + n, QStringLiteral("hint"),
                                                QStringLiteral("pass-") + n, QStringLiteral("0"),
                                                QStringLiteral("S0000") + n, QStringLiteral("0"), DriveFixed),
                      0);
        }
        // Returns the deciphered bytes, which the damage lambdas re-encipher, cut or extend.
        return plainFile(filePath());
    }

    // The files set aside in the data folder.
    QStringList setAside() const
    {
        // AllEntries includes directories, so the "folder in its place" case is found after it is
        // set aside.
        return QDir(dataFolder())
            .entryList({QStringLiteral("kbxcl_folder.dat.damaged-*")},
                       QDir::AllEntries | QDir::System | QDir::Hidden);
    }

    // Root paths in slot order, because they are compared against ordered lists.
    QStringList roots(const RegisteredFolderTable& table) const
    {
        QStringList found;
        for (int i = 0; i < table.count(); ++i) {
            found.append(table.slot(i).rootPath);
        }
        return found;
    }
};

} // namespace

// Each way a table file is damaged: one message naming the file and what was wrong, the file set
// aside as it was (0600), the sound records kept and saved in its place, nothing followed through
// a link.
TEST_F(DamagedDataFileTest, DamagedFileIsSetAsideAndTheSoundRecordsKept)
{
    // Target of the link case; it is removed before each case, so it is absent for all other
    // cases.
    const QString outside = path(QStringLiteral("outside.dat"));
    struct Case
    {
        const char* name;
        std::function<void(const QByteArray& sound)> damage;
        QStringList kept;
        const char* problem; // a part of what the message says was wrong
    };
    const QStringList both = {QStringLiteral("/srv/a"), QStringLiteral("/srv/b")};
    const QStringList first = {QStringLiteral("/srv/a")};
    const Case cases[] = {
        {"garbage of whole records",
         [this](const QByteArray&) { writeFile(filePath(), garbage(3 * Record, 1)); },
         {},
         "3 件の記録"},
        {"another key",
         [this](const QByteArray& sound) {
             QByteArray bytes = sound;
             engine.SetTemporaryKey(QStringLiteral("another key"), QString());
             // Enciphered under a different key, so neither record deciphers and nothing is kept.
             ASSERT_EQ(engine.EncipherBuffer(bytes.data(), bytes.size(), CryptEngine::TemporarySlotName), 0);
             writeFile(filePath(), bytes);
         },
         {},
         "2 件の記録"},
        {"one record garbage",
         [this](const QByteArray& sound) {
             // The first record stays sound and the second deciphers to garbage, so only /srv/a
             // survives.
             writePlainFile(filePath(), sound.left(Record) + garbage(Record, 2));
         },
         first, "1 件の記録"},
        {"cut inside a record",
         [this](const QByteArray& sound) {
             QByteArray bytes = sound;
             // Enciphered here and written raw, then cut to Record + 100 bytes: the first record
             // is whole and the length is not a whole number of records.
             ASSERT_EQ(engine.EncipherWithIntrinsicKey(bytes.data(), bytes.size()), 0);
             writeFile(filePath(), bytes.left(Record + 100));
         },
         first, "長さ"},
        {"swollen past a hundred records",
         [this](const QByteArray& sound) { writePlainFile(filePath(), sound + garbage(110 * Record, 3)); },
         both, "大きすぎます"},
        {"a link in its place",
         [this, outside](const QByteArray& sound) {
             writePlainFile(outside, sound);
             QFile::remove(filePath());
             // The table path becomes a link to a sound copy outside the folder; the load must
             // neither read nor write through it.
             ASSERT_TRUE(QFile::link(outside, filePath()));
         },
         {},
         "シンボリックリンク"},
        {"a folder in its place",
         [this](const QByteArray&) {
             QFile::remove(filePath());
             // The child directory keeps the folder non-empty at the table path.
             ASSERT_TRUE(QDir().mkpath(filePath() + QStringLiteral("/inside")));
         },
         {},
         "フォルダー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so exactly one set-aside file can exist
        // afterwards.
        QDir(dataFolder()).removeRecursively();
        QFile::remove(outside);
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        const QByteArray sound = writeTwo();
        c.damage(sound);
        // An ASSERT inside a lambda only returns from the lambda, so the fatal failure is caught
        // here to stop the test.
        if (HasFatalFailure()) {
            return;
        }
        const QByteArray outsideBefore = readFile(outside);
        QFileInfo damaged(filePath());
        // Only a regular file has bytes to compare; the link and folder cases leave this empty and
        // skip the content and permission checks.
        const QByteArray damagedBytes =
            damaged.isFile() && !damaged.isSymLink() ? readFile(filePath()) : QByteArray();
        // Drops any messages from writeTwo, so only the damaged load's messages are counted.
        messages.clear();

        RegisteredFolderTable table = makeTable();
        // Damage is not a failure of the load: it still returns 0 with whatever was sound.
        ASSERT_EQ(table.LoadRegisteredFolders(), 0);
        EXPECT_TRUE(table.isLoaded());
        EXPECT_EQ(roots(table), c.kept);

        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
        const QString message = messages.texts().first();
        EXPECT_TRUE(message.contains(filePath())) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.problem))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("もう一度登録"))) << message.toStdString();

        const QStringList aside = setAside();
        ASSERT_EQ(aside.size(), 1);
        const QString asidePath = dataFolder() + QLatin1Char('/') + aside.first();
        EXPECT_TRUE(message.contains(asidePath)) << message.toStdString();
        const QFileInfo asideInfo(asidePath);
        if (!damagedBytes.isEmpty()) {
            EXPECT_EQ(readFile(asidePath), damagedBytes) << "kept as it was";
            // The mask covers every Qt permission bit; only the owner's read and write bits may be
            // set, which is mode 0600.
            EXPECT_EQ(asideInfo.permissions() & 0x7777,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        }
        // In the non-link cases the file is absent both times, so both reads are empty.
        EXPECT_EQ(readFile(outside), outsideBefore) << "nothing written through the link";

        // The sound records now stand in the file, and the next start is quiet.
        messages.clear();
        // This second load reads the file the first load wrote in place of the damaged one.
        RegisteredFolderTable again = makeTable();
        ASSERT_EQ(again.LoadRegisteredFolders(), 0);
        EXPECT_EQ(roots(again), c.kept);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        // The quiet load sets nothing further aside.
        EXPECT_EQ(setAside().size(), 1);
        if (!c.kept.isEmpty()) {
            int match = 0;
            // Every kept list begins with /srv/a, so opening it with its password shows the
            // rewritten record deciphers, not just its root.
            ASSERT_EQ(again.VerifyFolderPassword(QStringLiteral("/srv/a"), QStringLiteral("pass-a"), &match),
                      0);
            EXPECT_EQ(match, 1) << "the kept registration opens with its password";
        }
    }
}

// A file this user cannot read is set aside as well, when the data folder lets it be moved; one
// that can be neither read nor moved is left alone and never written over.
TEST_F(DamagedDataFileTest, UnreadableFileIsSetAsideOrLeftAlone)
{
    writeTwo();
    // Mode 0 alone does not stop a privileged user, which is why the scope below is needed.
    ASSERT_EQ(::chmod(QFile::encodeName(filePath()).constData(), 0), 0);
    {
        UnprivilegedScope unprivileged(path(QString()));
        // When permissions do not bind for this user, the unreadable case cannot be produced, so
        // the test is skipped.
        if (!unprivileged.binds()) {
            GTEST_SKIP() << "permissions cannot be made to bind here";
        }
        RegisteredFolderTable table = makeTable();
        EXPECT_EQ(table.LoadRegisteredFolders(), 0);
        // The unreadable file went aside and the table started empty.
        EXPECT_EQ(table.count(), 0);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("読み取れません")));
        EXPECT_EQ(setAside().size(), 1);

        // Now neither readable nor movable.
        messages.clear();
        // The first load left a new file at the path, so it is made unreadable again.
        ASSERT_EQ(::chmod(QFile::encodeName(filePath()).constData(), 0), 0);
        // With 0500 the folder cannot be written, so the file cannot be renamed aside.
        ASSERT_EQ(::chmod(QFile::encodeName(dataFolder()).constData(), 0500), 0);
        RegisteredFolderTable stuck = makeTable();
        // Neither read nor set aside: the load fails, and the following save refuses rather than
        // write over the file.
        EXPECT_EQ(stuck.LoadRegisteredFolders(), -1);
        EXPECT_FALSE(stuck.isLoaded());
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().first().contains(filePath()));
        EXPECT_EQ(stuck.SaveRegisteredFolders(), -1);
        ::chmod(QFile::encodeName(dataFolder()).constData(), 0700);
    }
}

// The working-folder data the same way: one message, the file aside, the sound values kept (a
// damaged choice falls back to the default folder), and the next load quiet.
TEST_F(DamagedDataFileTest, DamagedWorkingFolderDataIsSetAsideAndTheDefaultTaken)
{
    // The working-folder choice file these cases damage.
    const QString file = dataFolder() + QStringLiteral("/kbxcl_common2.dat");
    const QString chosen = path(QStringLiteral("elsewhere"));
    const struct
    {
        const char* name;
        std::function<void()> damage;
        QString folder;
    } cases[] = {
        {"garbage", [&] { writeFile(file, garbage(4 * WorkingFolderChoiceFile::RecordSize, 4)); },
         QStringLiteral("/default")},
        {"cut", [&] { writeFile(file, readFile(file).left(1000)); }, QStringLiteral("/default")},
        {"a folder in its place",
         [&] {
             QFile::remove(file);
             ASSERT_TRUE(QDir().mkpath(file));
         },
         QStringLiteral("/default")},
        {"one garbage record after the sound ones",
         [&] {
             // The deciphered four sound records with one garbage record appended; the sound ones
             // still give the chosen folder.
             QByteArray plain = plainFile(file);
             writePlainFile(file, plain + garbage(WorkingFolderChoiceFile::RecordSize, 5));
         },
         chosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        {
            // Each case first saves a choice of "chosen", so a load that keeps the sound values
            // returns it rather than "/default".
            WorkingFolderChoiceFile data(engine, dataFolder(), QStringLiteral("/default"));
            ASSERT_EQ(data.load(), 0);
            data.chosenFlag = QStringLiteral("1");
            data.folder = chosen;
            ASSERT_EQ(data.save(), 0);
        }
        c.damage();
        messages.clear();
        WorkingFolderChoiceFile data(engine, dataFolder(), QStringLiteral("/default"));
        ASSERT_EQ(data.load(), 0);
        EXPECT_EQ(data.folder, c.folder);
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
        EXPECT_TRUE(messages.texts().first().contains(file));
        // One set-aside copy per case, because the folder was emptied at the start.
        EXPECT_EQ(
            QDir(dataFolder())
                .entryList({QStringLiteral("kbxcl_common2.dat.damaged-*")}, QDir::AllEntries | QDir::Hidden)
                .size(),
            1);

        messages.clear();
        // The file rewritten by the load above must now load without any message.
        WorkingFolderChoiceFile again(engine, dataFolder(), QStringLiteral("/default"));
        ASSERT_EQ(again.load(), 0);
        EXPECT_EQ(again.folder, c.folder);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    }
}
