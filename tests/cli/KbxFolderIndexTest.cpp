// kbx add answers "is this name taken?" from the folder's index, and the index never hides a
// change another writer made after it was written.

#include "cli/KbxFolderFixture.h"
#include "store/metadata/EntryRecord.h"
#include "store/metadata/FolderMetadata.h"
#include "util/FileChanges.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// More files than the tool adds before it writes a folder's index again.
constexpr int ManyFiles = 70;
// Longer than a file must rest before the index may speak for it.
constexpr int SettleMs = 300;

} // namespace

class KbxFolderIndexTest : public KbxFolderTest
{
protected:
    // Puts the bytes of `from` into `into` in place (the same inode) and gives it back its times to
    // the nanosecond: only its change time tells.
    static void overwriteKeepingTimes(const QString& from, const QString& into)
    {
        struct stat before;
        ASSERT_EQ(::stat(QFile::encodeName(into).constData(), &before), 0);
        QFile::setPermissions(into, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile out(into);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(readFile(from));
        out.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(into).constData(), times, 0), 0);
        struct stat after;
        ASSERT_EQ(::stat(QFile::encodeName(into).constData(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
    }

    // Adds document 0.txt … into the folder in one command; the stored paths it printed.
    QStringList addMany(const QString& folder)
    {
        QStringList command{QStringLiteral("add"), folder};
        for (int i = 0; i < ManyFiles; ++i) {
            command.append(writeFile(QStringLiteral("many/document %1.txt").arg(i), QByteArray::number(i)));
        }
        const KbxResult run = kbx(command, line(Password));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // What another writer does to a container in place: the same stored name now shows another
    // original name, written a few seconds later than the index knows it.
    void renameInPlace(const QString& container, const QString& name)
    {
        const QString moved = container + QStringLiteral(".new");
        ASSERT_TRUE(writeWithStoredName(container, moved, name));
        const QDateTime later = QFileInfo(container).lastModified().addSecs(5);
        QFile::setPermissions(container, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(QFile::remove(container));
        ASSERT_TRUE(QFile::rename(moved, container));
        ASSERT_EQ(SetModifiedTime(container, later), 0);
    }

    KbxResult addOne(const QString& folder, const QString& name, bool force = false)
    {
        const QString source = writeFile(QStringLiteral("one/") + name, "one more");
        QStringList command{QStringLiteral("add"), folder, source};
        if (force) {
            command.insert(1, QStringLiteral("--force"));
        }
        return kbx(command, line(Password));
    }

    // The checks shared by both kinds of folder once another writer renamed `renamed` to
    // "renamed.txt" and put a plain file "plain.txt" beside the containers.
    void expectNamesAsTheFolderHoldsThem(const QString& folder, const QString& renamed)
    {
        renameInPlace(renamed, QStringLiteral("renamed.txt"));
        writeFile(QFileInfo(folder).fileName() + QStringLiteral("/plain.txt"), "not encrypted");

        KbxResult run = addOne(folder, QStringLiteral("renamed.txt"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("already holds a file of that name")))
            << run.err.toStdString();
        run = addOne(folder, QStringLiteral("plain.txt"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("not encrypted"))) << run.err.toStdString();

        // The old name of the renamed file is free again; a name still shown is replaced in place.
        EXPECT_EQ(addOne(folder, QStringLiteral("document 0.txt")).exitCode, 0);
        run = addOne(folder, QStringLiteral("document 1.txt"), true);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), ManyFiles + 2);
        EXPECT_EQ(readFile(run.out.trimmed()).isEmpty(), false);
        EXPECT_EQ(containerOf(folder, QStringLiteral("document 1.txt")), run.out.trimmed());
    }
};

TEST_F(KbxFolderIndexTest, AnUnregisteredFolderKeepsAPrivateIndexThatFollowsOtherWriters)
{
    const QString vault = makeFolder(QStringLiteral("vault"));
    const QStringList stored = addMany(vault);
    ASSERT_EQ(stored.size(), ManyFiles);

    // The index lies in the user's cache, private, named by no path of the folder, and holds no
    // original name in clear.
    const QString indexFolder = path(QStringLiteral("xdg-cache/kurabox/folder-index"));
    const QStringList indexes = QDir(indexFolder).entryList(QDir::Files);
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(QFileInfo(indexFolder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_FALSE(indexes.first().contains(QStringLiteral("vault")));
    const QByteArray index = readFile(indexFolder + QLatin1Char('/') + indexes.first());
    const QString name = QStringLiteral("document");
    EXPECT_FALSE(index.contains(QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2)));
    EXPECT_FALSE(index.contains("document"));

    expectNamesAsTheFolderHoldsThem(vault, stored.at(0));
}

// An index under the password's plain key would let guesses skip the key derivation that guards
// files of format 002.
TEST_F(KbxFolderIndexTest, AFolderOfTheNewFormatKeepsNoIndex)
{
    const QString vault = makeFolder(QStringLiteral("strong"));
    strongContainer(vault + QStringLiteral("/first.kbxf"), QStringLiteral("first.txt"));
    KbxResult run = addOne(vault, QStringLiteral("second.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(kbx({QStringLiteral("info"), run.out.trimmed()}).out.contains(QStringLiteral("002")));
    run = addOne(vault, QStringLiteral("first.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        QDir(path(QStringLiteral("xdg-cache/kurabox/folder-index"))).entryList(QDir::Files).isEmpty());
}

TEST_F(KbxFolderIndexTest, ARegisteredFolderSharesTheWindowsMetadata)
{
    const QString vault = makeFolder(QStringLiteral("registered"));
    useWindowFolders();
    QStringList stored;
    {
        WindowStore window;
        ASSERT_TRUE(window.dataFolderMade);
        ASSERT_EQ(window.store.Start(), 0) << window.messages.texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(window.add(vault), 0);
        // The working folder, as the window's first login makes it.
        ASSERT_TRUE(QDir().mkpath(window.store.workingFolder()));
        stored = addMany(vault);
        ASSERT_EQ(stored.size(), ManyFiles);

        // kbx brought the window's own metadata up to date: the window reads every name from it
        // without opening a container.
        ASSERT_EQ(
            window.engine.SetKeySlot(CryptEngine::PasswordToBytes(QLatin1String(Password)), vault, QString()),
            0);
        QStringList records;
        ASSERT_EQ(window.store.metadata().LoadEntryRecords(vault, vault, 0, &records), 0)
            << window.messages.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(records.size(), ManyFiles);
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("xdg-cache/kurabox/folder-index"))));

    expectNamesAsTheFolderHoldsThem(vault, stored.at(0));
}

// A listing reads a folder's files once: later ones take every file that did not change from the
// index and show it as its header does, and read again a file rewritten in place under its old
// name and times, which kbx add then sees too.
TEST_F(KbxFolderIndexTest, AListingTakesUnchangedFilesFromTheIndexAndRereadsChangedOnes)
{
    const QString vault = makeFolder(QStringLiteral("vault"));
    const QStringList stored = addMany(vault);
    ASSERT_EQ(stored.size(), ManyFiles);
    QThread::msleep(SettleMs);
    ASSERT_TRUE(QDir(path(QStringLiteral("xdg-cache/kurabox/folder-index"))).removeRecursively());
    const QStringList longList{QStringLiteral("ls"), QStringLiteral("--long"), vault};
    const QStringList jsonList{QStringLiteral("ls"), QStringLiteral("--json"), vault};
    const KbxResult fromHeaders = kbx(longList, line(Password));
    const KbxResult jsonFromHeaders = kbx(jsonList, line(Password));
    ASSERT_EQ(fromHeaders.exitCode, 0) << fromHeaders.err.toStdString();
    ASSERT_EQ(QDir(path(QStringLiteral("xdg-cache/kurabox/folder-index"))).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(kbx(longList, line(Password)).out, fromHeaders.out);
    EXPECT_EQ(kbx(jsonList, line(Password)).out, jsonFromHeaders.out);

    // "document 2.txt" becomes "document X.txt": the same size, inode and times.
    const QString victim = containerOf(vault, QStringLiteral("document 2.txt"));
    const QString other = path(QStringLiteral("other.kbxf"));
    ASSERT_TRUE(writeWithStoredName(containerOf(vault, QStringLiteral("document 3.txt")), other,
                                    QStringLiteral("document X.txt")));
    overwriteKeepingTimes(other, victim);

    const QString listed = kbx(QStringList{QStringLiteral("ls"), vault}, line(Password)).out;
    EXPECT_TRUE(listed.contains(QStringLiteral("document X.txt\n"))) << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("document 2.txt\n"))) << listed.toStdString();
    const KbxResult run = addOne(vault, QStringLiteral("document X.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("already holds a file of that name")))
        << run.err.toStdString();
    EXPECT_EQ(addOne(vault, QStringLiteral("document 2.txt")).exitCode, 0);
}

// A listing with a password that opens none of the files leaves the index of the right one.
TEST_F(KbxFolderIndexTest, AWrongPasswordLeavesTheIndexAlone)
{
    const QString vault = makeFolder(QStringLiteral("vault"));
    ASSERT_EQ(addMany(vault).size(), ManyFiles);
    QThread::msleep(SettleMs);
    ASSERT_TRUE(QDir(path(QStringLiteral("xdg-cache/kurabox/folder-index"))).removeRecursively());
    ASSERT_EQ(kbx({QStringLiteral("ls"), vault}, line(Password)).exitCode, 0);
    const QString indexFolder = path(QStringLiteral("xdg-cache/kurabox/folder-index"));
    const QString index = indexFolder + QLatin1Char('/') + QDir(indexFolder).entryList(QDir::Files).value(0);
    const QByteArray before = readFile(index);
    ASSERT_FALSE(before.isEmpty());
    const KbxResult wrong = kbx({QStringLiteral("ls"), vault}, line("Another-pass9"));
    EXPECT_TRUE(wrong.out.contains(QStringLiteral("other password"))) << wrong.out.toStdString();
    EXPECT_EQ(readFile(index), before);
}
