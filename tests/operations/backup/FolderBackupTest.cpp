/*
 * Tests FolderBackup::Run, which asks for a destination folder and copies a registered folder,
 * containers and plain files alike, into a folder of the same name below it. The fixture from
 * OperationsTest supplies the logged-in folder "vault/secret". Folder-chooser and overwrite
 * answers are scripted through the recording prompt service, and every message shown is read back
 * from the recording message service. The cases cover a full copy that can be registered again and
 * decrypted with the same password, an empty folder, a stop in the middle of a file, destinations
 * that overlap the source, a cancelled chooser, a missing folder, a repeated backup, an unreadable
 * subfolder and the import notice. filesBelow compares trees by relative path and bytes, so any
 * extra, missing or altered file shows as a map difference.
 */
#include "operations/backup/FolderBackup.h"

#include "operations/OperationsFixture.h"
#include "operations/folders/FolderRegistration.h"
#include "support/UnprivilegedScope.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDirIterator>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Stops the running operation at its first report of progress, as the stop button would.
class StopAtFirstChunk : public ProgressObserver
{
public:
    // Each call counts itself, keeps the total it was given and requests cancellation through the
    // process-wide BusyState, so the backup sees the stop at its next check.
    void progress(qint64 done, qint64 total) override
    {
        ++reports;
        lastTotal = total;
        Q_UNUSED(done);
        BusyState::instance().RequestCancel();
    }
    // The stop test expects exactly one report, so Run must report no further progress once the
    // cancel is set.
    int reports = 0;
    qint64 lastTotal = 0;
};

class FolderBackupTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        // Makes the whole temporary home one fixed ext4 volume for the fake platform, so source
        // and destination both lie on a volume it knows.
        platform.addVolume(path(QString()), QStringLiteral("ext4"), DriveFixed);
        ASSERT_TRUE(QDir().mkpath(destination));
    }

    // Every file below the folder by its path relative to it, with its bytes.
    static QMap<QString, QByteArray> filesBelow(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Drops the folder and its slash: with folder "/h/backups/secret", the file
            // "/h/backups/secret/docs/x.kbxf" is stored under "docs/x.kbxf".
            files.insert(file.mid(folder.size() + 1), ReadTestFile(file));
        }
        return files;
    }

    // A few containers in the registered folder and one of its subfolders, and a plain file.
    void fillRoot()
    {
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/docs")));
        // Both containers use the root folder's own key slot, set by the fixture's login; the
        // second, in a subfolder, is larger at 300000 bytes, and notes.txt stays plain so the
        // backup must copy files of both kinds.
        EncryptTestFile(crypt, path(QStringLiteral("plain")), root, QStringLiteral("report.txt"), root,
                        "the report");
        EncryptTestFile(crypt, path(QStringLiteral("plain")), root + QStringLiteral("/docs"),
                        QStringLiteral("写真.jpg"), root, QByteArray(300000, 'p'));
        WriteTestFile(root + QStringLiteral("/notes.txt"), "left plain");
    }

    const QString destination = path(QStringLiteral("backups"));
    FolderBackup backup{store};
};

} // namespace

TEST_F(FolderBackupTest, BackupRegisteredAgainReadsEveryFileWithThePassword)
{
    fillRoot();
    const QMap<QString, QByteArray> before = filesBelow(root);
    prompts.scriptFolders({destination});

    ASSERT_EQ(backup.Run(root), 0) << shownMessages();

    const QString copy = destination + QStringLiteral("/secret");
    EXPECT_EQ(filesBelow(copy), before) << "every file copied unchanged, nothing more";
    // A successful run asks once for the folder (message 260) and ends with one message, 261
    // followed by the source path, with the busy level back at zero.
    EXPECT_EQ(prompts.asked(), QStringList{QStringLiteral("folder: ") + MsgA(260)});
    ASSERT_EQ(messages.texts(), QStringList{MsgA(261) + root});
    EXPECT_EQ(BusyState::instance().busyLevel(), 0);

    // Registered as a folder of its own, the copy opens with the same password.
    messages.script({MsgButton::Yes});
    // Registering the copy asks for a new password; the original one is given, and its key is set
    // for the copy so the containers decrypt with the copy as their folder.
    prompts.scriptNewPasswords({{QLatin1String(Password), QString()}});
    FolderRegistration registration{store};
    FolderRegistration::Outcome outcome;
    ASSERT_EQ(registration.RegisterFolder(copy, &outcome), 0) << shownMessages();
    ASSERT_EQ(engine.SetKeySlot(CryptEngine::PasswordToBytes(QLatin1String(Password)), copy, QString()), 0);
    QMap<QString, QByteArray> read;
    QDirIterator it(copy, {QStringLiteral("*.kbxf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString container = it.next();
        ContainerInfo info;
        ASSERT_EQ(crypt.ReadContainerInfo(container, &info, copy, true), 0);
        // Output files are named from the plainName in each container's header, so the map below
        // compares original names with their contents.
        const QString plain = path(QStringLiteral("out/") + info.plainName);
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        ASSERT_EQ(crypt.DecryptToFile(container, plain, copy), 0) << shownMessages();
        read.insert(info.plainName, ReadTestFile(plain));
    }
    const QMap<QString, QByteArray> expected{{QStringLiteral("report.txt"), "the report"},
                                             {QStringLiteral("写真.jpg"), QByteArray(300000, 'p')}};
    EXPECT_EQ(read, expected);
}

TEST_F(FolderBackupTest, EmptyFolderMakesOnlyItsTargetAndSaysSo)
{
    const QString empty = root + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    prompts.scriptFolders({destination});

    // The target folder is made even though there is nothing to copy, and message 646 says the
    // folder was empty.
    ASSERT_EQ(backup.Run(empty), 0) << shownMessages();

    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/empty")).isDir());
    EXPECT_TRUE(shown(646)) << shownMessages();
    EXPECT_TRUE(filesBelow(destination).isEmpty());
}

TEST_F(FolderBackupTest, StopInTheMiddleOfAFileLeavesNoPartOfIt)
{
    // Several chunks, so that the stop comes while the file is being written.
    WriteTestFile(root + QStringLiteral("/a-large.bin"), QByteArray(5 << 20, 'x'));
    WriteTestFile(root + QStringLiteral("/b-small.bin"), "small");
    StopAtFirstChunk stopper;
    backup.setProgressObserver(&stopper);
    prompts.scriptFolders({destination});

    // The total of the single report is both files' sizes together, 5242880 + 5 = 5242885, so Run
    // adds up all sizes before writing. The destination folder is left, but neither file is.
    EXPECT_EQ(backup.Run(root), Result::Cancelled);

    EXPECT_EQ(stopper.reports, 1);
    EXPECT_EQ(stopper.lastTotal, (5 << 20) + 5);
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/secret")).isDir());
    EXPECT_TRUE(filesBelow(destination).isEmpty()) << "no partial or later file";
    EXPECT_TRUE(messages.texts().isEmpty()) << shownMessages();
    EXPECT_FALSE(BusyState::instance().isAbortable());
}

TEST_F(FolderBackupTest, DestinationsThatWouldCopyTheFolderIntoItselfAreRefused)
{
    fillRoot();
    const struct
    {
        const char* name;
        QString destination;
        int message;
    } cases[] = {
        {"the folder itself", root, 312},
        {"the folder that holds it", path(QStringLiteral("vault")), 313},
        {"a folder inside it", root + QStringLiteral("/docs"), 314},
    };
    // Each destination overlaps the source: the source itself (312), its parent, whose copy would
    // land back on the source (313), and a folder inside it (314). Each run must fail with one
    // message and leave "vault" as it was.
    const QMap<QString, QByteArray> before = filesBelow(path(QStringLiteral("vault")));
    for (const auto& c : cases) {
        messages.clear();
        prompts.scriptFolders({c.destination});
        EXPECT_EQ(backup.Run(root), Result::Failed) << c.name;
        ASSERT_EQ(messages.texts().size(), 1) << c.name;
        EXPECT_TRUE(messages.texts().first().endsWith(MsgA(c.message))) << c.name << shownMessages();
    }
    EXPECT_EQ(filesBelow(path(QStringLiteral("vault"))), before);
}

TEST_F(FolderBackupTest, CancelledChooserAndMissingFolderDoNothing)
{
    fillRoot();
    // No folder is scripted, so the chooser gives none: Run returns Cancelled with nothing shown
    // and nothing made.
    EXPECT_EQ(backup.Run(root), Result::Cancelled);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(QDir(destination).isEmpty());

    EXPECT_EQ(backup.Run(root + QStringLiteral("/gone")), Result::Failed);
    EXPECT_TRUE(shown(280)) << shownMessages();
    // The one recorded question came from the first run; the missing folder fails with message 280
    // before the chooser is opened.
    EXPECT_EQ(prompts.asked().size(), 1) << "no chooser for a folder that is not there";
}

TEST_F(FolderBackupTest, RepeatedBackupAsksBeforeReplacingTheEarlierOne)
{
    fillRoot();
    // One destination per run. The second run gets no overwrite answer and so cancels at the
    // question about the existing "secret"; the third answers yes for the folder and yes-to-all
    // for the files, so the copy ends equal to the changed source.
    prompts.scriptFolders({destination, destination, destination});
    ASSERT_EQ(backup.Run(root), 0) << shownMessages();
    const QString copy = destination + QStringLiteral("/secret");
    const QMap<QString, QByteArray> first = filesBelow(copy);
    WriteTestFile(root + QStringLiteral("/notes.txt"), "changed since");

    // Cancel at the question about the folder: the earlier backup stays as it was.
    EXPECT_EQ(backup.Run(root), Result::Cancelled);
    EXPECT_EQ(filesBelow(copy), first);
    EXPECT_EQ(prompts.asked().last(), QStringLiteral("overwrite: secret"));

    // Merged, with every file replaced.
    prompts.scriptOverwrites({OverwriteYes, OverwriteYesToAll, OverwriteYesToAll});
    messages.clear();
    ASSERT_EQ(backup.Run(root), 0) << shownMessages();
    EXPECT_EQ(filesBelow(copy), filesBelow(root));
}

TEST_F(FolderBackupTest, UnreadableSubfolderFailsInsteadOfPassingForEmpty)
{
    const UnprivilegedScope user(path(QString()));
    if (!user.binds()) {
        GTEST_SKIP() << "permissions cannot be made to bind this process";
    }
    const QString locked = root + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    WriteTestFile(locked + QStringLiteral("/inside.txt"), "kept from view");
    // Write-only permission keeps the folder's entries unreadable; the permissions are restored
    // before the checks so the temporary home can be removed.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    prompts.scriptFolders({destination});

    EXPECT_EQ(backup.Run(root), Result::Failed);

    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The failure must name the unreadable folder in its native form and must not be followed by
    // the success message 261.
    EXPECT_FALSE(shown(261)) << shownMessages();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QDir::toNativeSeparators(locked)));
}

TEST_F(FolderBackupTest, ImportNoticeTellsHowToRegisterTheBackup)
{
    // The notice is message 193, the product name and message 194, shown once in the information
    // style.
    ShowBackupImportNotice();
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().first().text, MsgA(193) + QStringLiteral("Kurabox") + MsgA(194));
    EXPECT_EQ(messages.shown().first().style, MessageStyle::information());
}
