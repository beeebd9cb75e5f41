// kbx writing into encrypted folders while others may: another kbx, the window, a folder reached
// through a link or a mount, a write that was killed.

#include "cli/KbxFolderFixture.h"
#include "platform/SingleInstance.h"
#include "store/metadata/EntryRecord.h"
#include "store/metadata/FolderMetadata.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Two adds of one name into one folder at once take turns: the second lists the folder only
// once the first has ended, sees the name and refuses it without --force.
TEST_F(KbxFolderTest, ConcurrentAddsOfOneNameIntoOneFolderTakeTurns)
{
    const QString vault = makeFolder(QStringLiteral("vault"));
    // The first add into the new folder is fed the password twice, and every later add in this
    // test once.
    ASSERT_EQ(kbx({QStringLiteral("add"), vault, writeFile(QStringLiteral("seed.txt"), "seed")},
                  line(Password) + line(Password))
                  .exitCode,
              0);
    // Each of the four rounds uses its own name, so a file left by one round cannot decide the
    // next.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString name = QStringLiteral("same%1.bin").arg(round);
        // Both sources share the file name but sit under a/ and b/ with different seeds, so their
        // contents differ; at 2000000 bytes each, the two writes have time to overlap.
        const QStringList first{QStringLiteral("add"), vault,
                                writeFile(QStringLiteral("a/") + name, pseudoRandomBytes(2000000, round))};
        const QStringList second{
            QStringLiteral("add"), vault,
            writeFile(QStringLiteral("b/") + name, pseudoRandomBytes(2000000, 50 + round))};
        // Both processes are started before either is waited on, so they run at the same time.
        const std::unique_ptr<QProcess> one = startKbx(first, line(Password));
        const std::unique_ptr<QProcess> two = startKbx(second, line(Password));
        QStringList failures;
        int succeeded = 0;
        // Each process gets up to 120 s; the order of waiting does not matter because only the
        // outcomes are counted.
        for (QProcess* process : {one.get(), two.get()}) {
            ASSERT_TRUE(process->waitForFinished(120000));
            if (process->exitCode() == 0) {
                ++succeeded;
            } else {
                failures << QString::fromUtf8(process->readAllStandardError());
            }
        }
        // With exactly one success, failures holds exactly one entry, so constFirst below is the
        // loser's stderr.
        ASSERT_EQ(succeeded, 1) << failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(failures.constFirst().contains(QStringLiteral("already holds a file of that name")))
            << failures.constFirst().toStdString();
        // Listing again counts entries of this name: a count of one shows the loser left no second
        // entry behind.
        const KbxResult list = kbx({QStringLiteral("ls"), QStringLiteral("--json"), vault}, line(Password));
        int shown = 0;
        for (const QJsonValue& value : parseJson(list.out).value(QStringLiteral("entries")).toArray()) {
            shown += value[QStringLiteral("name")].toString() == name ? 1 : 0;
        }
        EXPECT_EQ(shown, 1);
    }
}

// The lock belongs to the folder itself: an add through a link waits while another writer holds
// the folder, says so, writes nothing meanwhile, and goes on once the folder is free.
TEST_F(KbxFolderTest, AddWaitsForAnotherWriterOfTheFolderThroughAnyPath)
{
    const QString vault = makeVault();
    const QString link = path(QStringLiteral("link"));
    // The link points at the real folder, while the lock below is taken on the folder opened by
    // its own path, so a match can only come from what the folder is on disk.
    ASSERT_EQ(::symlink(QFile::encodeName(vault).constData(), QFile::encodeName(link).constData()), 0);
    const QStringList before = entriesOf(vault);
    const int writer = ::open(QFile::encodeName(vault).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // An exclusive flock on the folder's descriptor plays the other writer, and it is held until
    // the descriptor is closed.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const std::unique_ptr<QProcess> add = startKbx(
        {QStringLiteral("add"), link, writeFile(QStringLiteral("more.txt"), "more")}, line(Password));
    QByteArray err;
    // Stderr is read in steps of up to one second until the waiting notice appears or kbx stops,
    // so an early exit ends the loop instead of hanging it.
    while (!err.contains("waiting for another kbx") && add->state() == QProcess::Running) {
        add->waitForReadyRead(1000);
        err += add->readAllStandardError();
    }
    // The notice names the path as it was given, the link, not the resolved folder.
    EXPECT_TRUE(err.contains("waiting for another kbx that writes into " + QFile::encodeName(link)))
        << err.toStdString();
    // While the lock is held, the folder's entries must be unchanged.
    EXPECT_EQ(entriesOf(vault), before);
    ::close(writer);
    // Closing the descriptor just above releases the flock, and only then may the waiting add
    // finish.
    ASSERT_TRUE(add->waitForFinished(120000));
    EXPECT_EQ(add->exitCode(), 0) << add->readAllStandardError().toStdString();
    // Exactly one new entry appears, for more.txt.
    EXPECT_EQ(entriesOf(vault).size(), before.size() + 1);
}

// A folder registered in the window: written only while the window is not running, with the
// registered password and hint, and the window's metadata code then shows the new file.
TEST_F(KbxFolderTest, AddIntoARegisteredFolderWaitsForTheWindow)
{
    const QString vault = makeFolder(QStringLiteral("registered"));
    const QString source = writeFile(QStringLiteral("in/letter.txt"), "dear reader");
    // The window's store is opened in the test's own folders, and the vault is registered in it
    // before kbx runs.
    useWindowFolders();
    WindowStore window;
    ASSERT_TRUE(window.dataFolderMade);
    ASSERT_EQ(window.store.Start(), 0) << window.messages.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(window.add(vault), 0);
    const QStringList add{QStringLiteral("add"), vault, source};
    {
        // Holding the window's single-instance lock makes the window count as running for kbx,
        // until this scope ends.
        SingleInstance windowLock(SingleInstance::WindowLockName);
        ASSERT_TRUE(windowLock.acquire());
        const KbxResult run = kbx(add, line(Password));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("window is running"))) << run.err.toStdString();
        EXPECT_EQ(entriesOf(vault), QStringList());
    }
    // A different password is refused even with the window gone, and nothing is written, so the
    // folder's registered password is the one that counts.
    EXPECT_EQ(kbx(add, line(OtherPassword)).exitCode, 1);
    EXPECT_EQ(entriesOf(vault), QStringList());
    const KbxResult run = kbx(add, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The add prints the new file's path, and info on that path must show the hint registered with
    // the folder.
    EXPECT_TRUE(
        kbx({QStringLiteral("info"), run.out.trimmed()}).out.contains(QStringLiteral("hint: 猫の名前\n")));

    // The key slot is set from the same password so that the window's metadata code can read the
    // folder that kbx wrote.
    ASSERT_EQ(
        window.engine.SetKeySlot(CryptEngine::PasswordToBytes(QLatin1String(Password)), vault, QString()), 0);
    FolderMetadata::PlainScan scan;
    ASSERT_EQ(window.store.metadata().ScanPlainAndDuplicates(vault, true, vault, &scan), 0);
    QStringList records;
    ASSERT_EQ(window.store.metadata().LoadEntryRecords(vault, vault, 0, &records), 0);
    // One record only: the add produced a single entry and nothing stray.
    ASSERT_EQ(records.size(), 1);
    EntryRecord record;
    ASSERT_EQ(ParseEntryRecord(records.first(), &record), 0);
    EXPECT_EQ(record.DisplayName, QStringLiteral("letter.txt"));
    EXPECT_EQ(record.EntryKind, EntryRecord::EncryptedFile);
}

// The registered folder is known by what it is on disk, not by the text of its path: reached
// through a link, a bind mount, or a link where add -r puts a folder, it is refused as it is
// when named directly, and nothing is written into it.
TEST_F(KbxFolderTest, ARegisteredFolderIsRefusedThroughALinkOrABindMount)
{
    const QString vault = makeFolder(QStringLiteral("registered"));
    makeFolder(QStringLiteral("registered/sub"));
    const QString readOnly = makeFolder(QStringLiteral("read-only"));
    useWindowFolders();
    WindowStore window;
    ASSERT_TRUE(window.dataFolderMade);
    ASSERT_EQ(window.store.Start(), 0) << window.messages.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(window.add(vault), 0);
    // The second argument registers this folder read-only.
    ASSERT_EQ(window.add(readOnly, true), 0);

    const QString elsewhere = makeFolder(QStringLiteral("elsewhere"));
    const QString link = path(QStringLiteral("link"));
    // holderLink points at the test's base folder, which holds the registered folder, so a write
    // through it lands in a folder above the registered one.
    const QString holderLink = elsewhere + QStringLiteral("/holder");
    const QString readOnlyLink = path(QStringLiteral("read-only-link"));
    const QString target = makeFolder(QStringLiteral("target"));
    ASSERT_EQ(::symlink(QFile::encodeName(vault).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(m_dir.path()).constData(), QFile::encodeName(holderLink).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(readOnly).constData(), QFile::encodeName(readOnlyLink).constData()),
              0);
    // target/tree is a link to the vault, so add -r of a tree folder into target would pass
    // through it.
    ASSERT_EQ(::symlink(QFile::encodeName(vault).constData(),
                        QFile::encodeName(target + QStringLiteral("/tree")).constData()),
              0);
    const QString bound = makeFolder(QStringLiteral("bound"));
    // A bind mount needs privileges and may be refused; errno is saved at once, before later calls
    // can change it.
    const bool mounted = ::mount(QFile::encodeName(vault).constData(), QFile::encodeName(bound).constData(),
                                 nullptr, MS_BIND, nullptr) == 0;
    const int mountError = errno;
    // The guard detaches the mount however the test ends, including after a failed assertion.
    const auto unmount = qScopeGuard([&] {
        if (mounted) {
            ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH);
        }
    });
    const QString source = writeFile(QStringLiteral("in/letter.txt"), "dear reader");
    const QString tree = writeFile(QStringLiteral("tree/page.txt"), "page");

    const QString windowRuns = QStringLiteral("window is running");
    const struct
    {
        const char* name;
        QStringList arguments;
        bool windowRunning;
        QString refusal;
        // Only the bind-mount case sets needsMount.
        bool needsMount = false;
    } cases[] = {
        {"add through a link", {QStringLiteral("add"), link, source}, true, windowRuns},
        {"add below it through a link",
         {QStringLiteral("add"), link + QStringLiteral("/sub"), source},
         true,
         windowRuns},
        {"add into a folder that holds it, through a link",
         {QStringLiteral("add"), holderLink, source},
         true,
         windowRuns},
        {"upgrade through a link", {QStringLiteral("upgrade"), link}, true, windowRuns},
        {"add through a bind mount", {QStringLiteral("add"), bound, source}, true, windowRuns, true},
        {"a folder registered read-only, through a link",
         {QStringLiteral("add"), readOnlyLink, source},
         false,
         QStringLiteral("registered read-only")},
        {"add -r where a link takes the place of a folder of the tree",
         {QStringLiteral("add"), QStringLiteral("-r"), target, QFileInfo(tree).path()},
         true,
         QStringLiteral("a link stands where the folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the mount, only that case is skipped, with a notice in the style of gtest's own
        // output.
        if (c.needsMount && !mounted) {
            std::cout << "[  SKIPPED ] " << c.name << ": mount --bind was refused ("
                      << std::strerror(mountError) << ")\n";
            continue;
        }
        SingleInstance windowLock(SingleInstance::WindowLockName);
        // The lock is taken only for cases that want a running window; by short-circuit, the
        // read-only case never calls acquire, so it is refused with the window not running.
        ASSERT_TRUE(!c.windowRunning || windowLock.acquire());
        // The password is fed twice in case kbx asks for it to be set on a new folder.
        const KbxResult run = kbx(c.arguments, line(Password) + line(Password));
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.refusal)) << run.err.toStdString();
        // After every case, the vault still holds only its empty sub folder and the read-only
        // folder is still empty.
        EXPECT_EQ(entriesOf(vault), QStringList{QStringLiteral("sub")});
        EXPECT_EQ(entriesOf(vault + QStringLiteral("/sub")), QStringList());
        EXPECT_EQ(entriesOf(readOnly), QStringList());
        // No .kbxf file may appear in the base folder, which the holder-link case would reach.
        EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.kbxf")}, QDir::Files), QStringList());
    }
}

// An add deletes a .kbxpart left by a killed write but keeps one whose writer still holds its
// lock.
TEST_F(KbxFolderTest, AddRemovesWhatAKilledAddLeftButNotAWriteInProgress)
{
    const QString vault = makeVault();
    const QString abandoned = vault + QStringLiteral("/.1111111111111111-1111111111111111.kbxf.kbxpart");
    const QString held = vault + QStringLiteral("/.2222222222222222-2222222222222222.kbxf.kbxpart");
    writeFile(QStringLiteral("vault/.1111111111111111-1111111111111111.kbxf.kbxpart"), "half");
    writeFile(QStringLiteral("vault/.2222222222222222-2222222222222222.kbxf.kbxpart"), "being written");
    // An exclusive flock on this part file marks it as being written; the other part file has no
    // lock, as a killed write would leave it.
    const int writer = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const QString more = writeFile(QStringLiteral("more.txt"), "more");
    const KbxResult run = kbx({QStringLiteral("add"), vault, more}, line(Password));
    // The add itself succeeds despite both part files being present.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    // The locked part file survives, and its lock is released only after the check.
    EXPECT_TRUE(QFileInfo::exists(held));
    ::close(writer);
}

} // namespace
