// Whether the plain text of files in use reaches a disk. A fresh ext4 image is loop-mounted and
// holds the temporary home of a run of this very program (TMPDIR), in which the store, the
// registered folders and the data folder lie; the runtime folder is in memory. The run opens a
// file and saves it by rename as editors do, then writes it back; cuts a file to a folder of
// another password; makes a new file; takes a file out under a new password. Afterwards the raw
// image is searched for every line of plain text the run handled. A second run with no runtime
// folder (working folder on the image) must leave plain text there, or the search proves nothing.
#include "operations/OperationsFixture.h"
#include "operations/inside/InsideTransfer.h"
#include "operations/inside/NewEntries.h"
#include "operations/inside/UndoHistory.h"
#include "operations/open/OpenFiles.h"
#include "operations/open/WriteBackCopies.h"
#include "operations/takeout/TakeOut.h"
#include "store/working/WorkingCopyPaths.h"
#include "support/MemoryFolderScope.h"
#include "util/ShellOperations.h"
#include "util/WipeDelete.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <unistd.h>

namespace {

// The environment that makes a run of the flows below: the runtime folder ("" for none).
constexpr const char* RuntimeVariable = "KURABOX_SCAN_RUNTIME";
const QByteArray LinePrefix = "kbx-plain-line:";

// 600 lines that name their flow, each found alone on the image.
QByteArray plainText(const char* flow)
{
    QByteArray text;
    for (int i = 0; i < 600; ++i) {
        text += LinePrefix + flow + ':' + QByteArray::number(i) +
                ": the quick brown fox jumps over the lazy dog\n";
    }
    return text;
}

const char* const Flows[] = {"open-before", "open-after", "transfer", "new-file", "take-out"};

// The flows, run only as the child of PlainBytesOnDisk below.
class PlainBytesOnDiskFlows : public OperationsTest
{
protected:
    static constexpr const char* OtherPassword = "Other-pass2";

    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(RuntimeVariable)) {
            GTEST_SKIP() << "run by PlainBytesOnDisk on an image of its own";
        }
        m_memory = qEnvironmentVariable(RuntimeVariable);
        if (!m_memory.isEmpty()) {
            platform.setSpecialFolder(SpecialFolder::Runtime, m_memory);
        }
        OperationsTest::SetUp();
        addLoggedInFolder(other, OtherPassword, QStringLiteral("S00002"));
        messages.clear();
    }

    // A place for the test's own plain files that is not the image: memory, or with no runtime
    // folder a folder outside the image that the test wipes.
    QString scratch() const
    {
        return (m_memory.isEmpty() ? qEnvironmentVariable("KURABOX_SCAN_OUTSIDE") : m_memory) +
               QStringLiteral("/test-plain");
    }

    // A container of that original name and content in the folder, made without a plain file on
    // the image.
    QString containerOf(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        EXPECT_TRUE(QDir().mkpath(scratch()));
        const QString container = EncryptTestFile(crypt, scratch(), folder, name, root, bytes);
        EXPECT_EQ(store.metadata().SyncFolderMetadata(folder, root), 0) << shownMessages();
        return container;
    }

    QByteArray decrypted(const QString& container, const QString& slot)
    {
        const QString target = scratch() + QStringLiteral("/check");
        const bool read = crypt.DecryptToFile(container, target, slot) == 0;
        const QByteArray bytes = read ? ReadTestFile(target) : QByteArray("(not decryptable)");
        WipeDelete(target, false);
        return bytes;
    }

    const QString other = path(QStringLiteral("vault/other"));

private:
    QString m_memory;
};

} // namespace

TEST_F(PlainBytesOnDiskFlows, OpenTransferNewFileAndTakeOut)
{
    // Open, save by rename as editors do, write back.
    const QString memo = containerOf(root, QStringLiteral("memo.txt"), plainText("open-before"));
    OpenFiles open(store);
    OpenFiles::Request request;
    request.path = memo;
    request.launch = false;
    ASSERT_EQ(open.OpenEncryptedFile(request), 0) << shownMessages();
    const QString copy = store.copyPaths().WorkingCopyPathOf(memo);
    WriteTestFile(copy + QStringLiteral(".new"), plainText("open-after"));
    ASSERT_EQ(::rename(QFile::encodeName(copy + QStringLiteral(".new")).constData(),
                       QFile::encodeName(copy).constData()),
              0);
    messages.script({MsgButton::Yes, MsgButton::Ok});
    ASSERT_EQ(WriteBackCopies(store).WriteBackSelected({copy}), 0) << shownMessages();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(decrypted(memo, root), plainText("open-after"));

    // Cut and paste to a folder of another password.
    const QString moved = containerOf(root, QStringLiteral("moved.txt"), plainText("transfer"));
    UndoHistory history;
    InsideTransfer transfer(store, history);
    ASSERT_EQ(transfer.InsidePaste({{moved}, true, root}, other), 0) << shownMessages();
    EXPECT_FALSE(QFileInfo::exists(moved));

    // A new file with content.
    NewEntries entries(store);
    NewFileContent content;
    content.kind = NewFileContent::Bytes;
    content.bytes = plainText("new-file");
    QString created;
    ASSERT_EQ(
        entries.NewFile(root, QStringLiteral("新規 テキスト"), QStringLiteral(".txt"), content, &created), 0)
        << shownMessages();
    EXPECT_EQ(decrypted(created, root), plainText("new-file"));

    // Taken out under a new password, to a folder of the image.
    const QString report = containerOf(root, QStringLiteral("report.txt"), plainText("take-out"));
    const QString desk = path(QStringLiteral("desk"));
    ASSERT_TRUE(QDir().mkpath(desk));
    OpenFiles takeOutOpen(store);
    TakeOut takeOut(store, takeOutOpen);
    takeOut.writeBack = [this](const QStringList& copies) {
        return WriteBackCopies(store).WriteBackSelected(copies);
    };
    prompts.scriptTakeOutPasswords({{QStringLiteral("Colleague-9"), QStringLiteral("hint")}});
    prompts.setTakeOutHandler([&desk](const TakeOutDialogRequest& request) {
        EXPECT_EQ(ShellCopy(request.paths, desk), 0);
        return TakeOutDialogResult{};
    });
    ASSERT_EQ(takeOut.Run(TakeOut::NewPassword, {report}), 0) << shownMessages();
    EXPECT_TRUE(QFileInfo::exists(desk + QStringLiteral("/report.txt.kbxf")));
}

namespace {

// Runs a command; its exit status, or -1 when it could not start.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        return -1;
    }
    if (output) {
        *output = QString::fromLocal8Bit(process.readAll());
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class PlainBytesOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounting an image needs root";
        }
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override
    {
        if (m_mounted) {
            run(QStringLiteral("umount"), {m_mount});
        }
    }

    // Makes a fresh image, runs the flows with their home on it, unmounts it and counts, for each
    // flow, the lines of plain text found on the raw image.
    QMap<QString, int> runFlowsOnImage(const QString& runtime)
    {
        const QString image =
            m_dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".img"));
        m_mount = m_dir.filePath(QStringLiteral("mnt"));
        QDir().mkpath(m_mount);
        QString output;
        {
            QFile file(image);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(96 << 20));
        }
        if (run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image}, &output) !=
                0 ||
            run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, m_mount},
                &output) != 0) {
            ADD_FAILURE() << "the image cannot be made and mounted: " << output.toStdString();
            return {};
        }
        m_mounted = true;
        QDir().mkpath(m_mount + QStringLiteral("/tmp"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_mount + QStringLiteral("/tmp"));
        environment.insert(QStringLiteral("HOME"), m_mount + QStringLiteral("/home"));
        environment.insert(QString::fromLatin1(RuntimeVariable), runtime);
        environment.insert(QStringLiteral("KURABOX_SCAN_OUTSIDE"), m_dir.filePath(QStringLiteral("outside")));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PlainBytesOnDiskFlows.*")});
        EXPECT_TRUE(child.waitForFinished(180000));
        EXPECT_EQ(child.exitCode(), 0) << "the flows failed";
        ::sync();
        EXPECT_EQ(run(QStringLiteral("umount"), {m_mount}), 0);
        m_mounted = false;
        QDir(m_dir.filePath(QStringLiteral("outside"))).removeRecursively();

        const QByteArray raw = ReadTestFile(image);
        QFile::remove(image);
        QMap<QString, int> found;
        for (const char* flow : Flows) {
            const QByteArray needle = LinePrefix + flow + ':';
            int lines = 0;
            for (qsizetype at = raw.indexOf(needle); at >= 0; at = raw.indexOf(needle, at + needle.size())) {
                ++lines;
            }
            found.insert(QString::fromLatin1(flow), lines);
        }
        return found;
    }

    QTemporaryDir m_dir;
    QString m_mount;
    bool m_mounted = false;
};

} // namespace

TEST_F(PlainBytesOnDisk, NoLineOfPlainTextReachesTheImageWhenCopiesLiveInMemory)
{
    MemoryFolderScope memory;
    if (memory.path().isEmpty()) {
        GTEST_SKIP() << "no memory file system at /dev/shm";
    }
    const QMap<QString, int> found = runFlowsOnImage(memory.path());
    ASSERT_EQ(found.size(), int(std::size(Flows)));
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        EXPECT_EQ(it.value(), 0) << it.key().toStdString() << ": lines of plain text on the image";
    }

    // The same run with its working folder on the image leaves plain text there: the search
    // finds what it looks for.
    const QMap<QString, int> onDisk = runFlowsOnImage(QString());
    int total = 0;
    for (auto it = onDisk.cbegin(); it != onDisk.cend(); ++it) {
        RecordProperty(("on_disk_" + it.key()).toStdString(), it.value());
        total += it.value();
    }
    EXPECT_GT(total, 0);
}
