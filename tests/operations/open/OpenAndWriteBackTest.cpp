/*
 * Runs an encrypted container through the whole open-and-write-back path with a fake editor as the
 * desktop's default program for text, steered by environment variables for its mode, a stop file
 * and a log. OpenFiles reports each launch to ProgramMonitor, and the monitor's programEnded hands
 * the copy to WriteBackCopies, so ending the editor through the stop file is what triggers the
 * write-back or erasure. The tests check the wiping of copies, the questions asked and their
 * answers, the refusals while a copy is in use, and the monitor's slot limit. Forked children
 * killed mid-write-back show that the container stays whole and that no edit is lost.
 */
#include "operations/OperationsFixture.h"
#include "operations/open/OpenFiles.h"
#include "operations/open/ProgramMonitor.h"
#include "operations/open/WriteBackCopies.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/FileChanges.h"
#include "util/MessageText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Opening through the desktop: a desktop entry of the fake editor is the default program for
// text files in the test's own XDG folders, and the monitor watches it.
class OpenAndWriteBackTest : public OperationsTest
{
protected:
    // The desktop reads its programs once per process: one set of XDG folders for all tests.
    static void SetUpTestSuite()
    {
        // Static, so the folders outlive every test of the process; the desktop would keep
        // pointing at them after a per-test folder was gone.
        static QTemporaryDir desktop;
        const QString data = desktop.filePath(QStringLiteral("data"));
        const QString config = desktop.filePath(QStringLiteral("config"));
        // The entry runs the fake editor with %f, the path of the file, and claims text/plain, so
        // a ".txt" copy opens in it.
        WriteTestFile(data + QStringLiteral("/applications/kbx-fake-editor.desktop"),
                      QByteArray("[Desktop Entry]\nType=Application\nName=Fake Editor\nExec=") +
                          KBX_FAKE_EDITOR + " %f\nMimeType=text/plain;\n");
        // Makes that entry the default for text/plain, so opening the copy through the desktop
        // starts the fake editor and no real program.
        WriteTestFile(config + QStringLiteral("/mimeapps.list"),
                      "[Default Applications]\ntext/plain=kbx-fake-editor.desktop\n");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }

    void SetUp() override
    {
        // The editor started later inherits these: the stop file tells it to end, and the log is
        // where editorStarted looks.
        qputenv("FAKE_EDITOR_STOP", QFile::encodeName(stopFile()));
        qputenv("FAKE_EDITOR_LOG", QFile::encodeName(path(QStringLiteral("editor.log"))));
        OperationsTest::SetUp();
        // Chains the pieces: each launch is registered with the monitor, and the end of a watched
        // program starts the write-back of its copy.
        open.programStarted = [this](const QString& copy, qint64 pid, const QString& program) {
            monitor.RegisterLaunchedProgram(copy, pid, program);
        };
        monitor.programEnded = [this](const QString& copy) { return writeBack.OnWatchedProgramEnded(copy); };
        container = encrypt(root, QStringLiteral("memo.txt"));
        // Cleared here, so a read-only bit found after a write-back was set by the code under
        // test.
        SetAttributeBits(container, FileAttribute::ReadOnly, false);
        // Known before the open, so tests can check that the copy appears and later that it is
        // gone.
        copy = store.copyPaths().WorkingCopyPathOf(container);
    }

    void TearDown() override
    {
        // Ends any editor still running; the pause gives it a moment to see the file and exit.
        WriteTestFile(stopFile(), "stop");
        QThread::msleep(100);
    }

    QString stopFile() const { return path(QStringLiteral("stop")); }

    bool editorStarted() const
    {
        return ReadTestFile(path(QStringLiteral("editor.log"))).contains("started");
    }

    static bool isReadOnly(const QString& file)
    {
        quint32 bits = 0;
        // A failing attribute read counts as not read-only, so tests that expect the bit fail
        // instead of passing by accident.
        return FileAttributeBits(file, &bits) == 0 && (bits & FileAttribute::ReadOnly);
    }

    void openWith(const char* mode)
    {
        // Each test picks how the editor behaves: "unchanged", "append", "fork" or "hold".
        qputenv("FAKE_EDITOR_MODE", mode);
        OpenFiles::Request request;
        request.path = container;
        ASSERT_EQ(open.OpenEncryptedFile(request), 0) << shownMessages();
        ASSERT_TRUE(QFileInfo(copy).isFile());
        // Tests go on only once the editor has logged its start, so its actions are not raced.
        ASSERT_TRUE(waitFor([this] { return editorStarted(); }));
    }

    OpenFiles open{store};
    ProgramMonitor monitor;
    WriteBackCopies writeBack{store};
    QString container;
    QString copy;
};

// What a descriptor opened on a copy before it went still reads there.
QByteArray readThrough(int fd)
{
    // Reads from offset 0 to the end and then closes the descriptor, so the caller must not use it
    // again.
    QByteArray all;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        all.append(buffer, n);
    }
    ::close(fd);
    return all;
}

bool onlyZeros(const QByteArray& bytes)
{
    // Also true for an empty array (0 zeros of 0 bytes).
    return bytes.count('\0') == bytes.size();
}

} // namespace

TEST_F(OpenAndWriteBackTest, UnchangedCopyIsErasedWhenTheProgramEnds)
{
    const QDateTime before = QFileInfo(container).lastModified();
    openWith("unchanged");
    EXPECT_EQ(QFileInfo(copy).lastModified().toSecsSinceEpoch(), before.toSecsSinceEpoch())
        << "the copy starts with the container's time";
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
        << "the copy is private";
    EXPECT_EQ(monitor.watchedCount(), 1);
    // A descriptor opened before the copy goes keeps its data readable after the unlink, so
    // reading through it later shows whether the bytes were overwritten or only unlinked.
    const int held = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);

    // Ending the editor makes the monitor report the end; an unchanged copy is then erased without
    // a question.
    WriteTestFile(stopFile(), "stop");
    ASSERT_TRUE(waitFor([this] { return !QFileInfo::exists(copy); })) << shownMessages();
    EXPECT_TRUE(onlyZeros(readThrough(held))) << "the copy was wiped, not only unlinked";
    EXPECT_EQ(monitor.watchedCount(), 0);
    EXPECT_EQ(QFileInfo(container).lastModified(), before);
    EXPECT_TRUE(isReadOnly(container));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages();
}

TEST_F(OpenAndWriteBackTest, SavedChangesAreWrittenBackWhenTheUserSaysYesAndDroppedOtherwise)
{
    for (const bool yes : {true, false}) {
        // Both answers run in one test; the stop file and the log are removed each time, or the
        // new editor would stop at once and editorStarted would see the old log.
        SCOPED_TRACE(yes ? "yes" : "no");
        messages.clear();
        QFile::remove(stopFile());
        QFile::remove(path(QStringLiteral("editor.log")));
        const QByteArray before = plainOf(container);
        openWith("append");
        // Waits until the editor's append shows as a change, so the question is asked about an
        // edited copy.
        ASSERT_TRUE(waitFor([this] { return WriteBackCopies::IsChanged(copy, container); }));
        const int held = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // The scripted answer goes to the question asked when the program ends.
        messages.script({yes ? MsgButton::Yes : MsgButton::No});
        WriteTestFile(stopFile(), "stop");
        ASSERT_TRUE(waitFor([this] { return !QFileInfo::exists(copy); })) << shownMessages();
        EXPECT_TRUE(onlyZeros(readThrough(held))) << "written back or dropped, the copy was wiped";
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_TRUE(messages.texts().first().startsWith(MsgA(15)));
        // "append" mode adds "edited\n", so "yes" gives the old text plus that line and "no"
        // leaves the container as before.
        EXPECT_EQ(plainOf(container), yes ? before + "edited\n" : before);
        // "Yes" adds a second message, MsgA(18) with the copy's path, after the question; "no"
        // shows only the question.
        EXPECT_EQ(messages.texts().size(), yes ? 2 : 1);
        if (yes) {
            EXPECT_EQ(messages.texts().last(), MsgA(18) + copy);
        }
        EXPECT_TRUE(isReadOnly(container));
    }
}

TEST_F(OpenAndWriteBackTest, ProgramThatHandsTheFileToARunningInstanceIsFoundByItsName)
{
    messages.script({MsgButton::Yes});
    openWith("fork");
    EXPECT_EQ(monitor.watchedCount(), 1) << "the instance that took the file is watched";
    // Sleeps and processes events several times so the monitor gets the chance to react; the copy
    // still existing shows that the launched process exiting is not taken as the end.
    QThread::msleep(400);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    EXPECT_TRUE(QFileInfo::exists(copy)) << "not handed over while the instance runs";
    ASSERT_TRUE(waitFor([this] { return WriteBackCopies::IsChanged(copy, container); }));
    WriteTestFile(stopFile(), "stop");
    ASSERT_TRUE(waitFor([this] { return !QFileInfo::exists(copy); })) << shownMessages();
    EXPECT_TRUE(plainOf(container).endsWith("edited\n"));
}

TEST_F(OpenAndWriteBackTest, CopyHeldOpenIsNotWrittenBack)
{
    // With watching off, no launch is registered, so the copy stays until written back by hand.
    store.settings().watchOpenedPrograms = 0; // nothing watched: the user writes back by hand
    openWith("hold");
    EXPECT_EQ(monitor.watchedCount(), 0);
    // "hold" mode keeps a descriptor open on the copy; the test waits until the platform sees it.
    ASSERT_TRUE(waitFor([this] { return Platform::instance().IsOpenByOtherProcess(copy); }));
    EXPECT_EQ(writeBack.WriteBackSelected({copy}), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(102) + QStringLiteral("’ memo.txt")});
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// Most editors read the file and close it: while the program watched for a copy still runs, it
// may save again, so the copy is in use though no descriptor holds it.
TEST_F(OpenAndWriteBackTest, CopyWhoseProgramStillRunsIsNeitherWrittenBackNorErased)
{
    const QByteArray before = plainOf(container);
    openWith("append");
    ASSERT_TRUE(waitFor([this] { return WriteBackCopies::IsChanged(copy, container); }));
    // No descriptor is held here, so the refusals below rest only on the program still running.
    ASSERT_FALSE(Platform::instance().IsOpenByOtherProcess(copy));
    // Messages name the copy's file and, in full-width parentheses, the program found running.
    const QString named = QStringLiteral("’ memo.txt（kbx_fake_editor）");

    EXPECT_EQ(writeBack.WriteBackSelected({copy}), -1);
    messages.script({MsgButton::Yes});
    EXPECT_EQ(writeBack.EraseSelected({copy}), -1);
    EXPECT_EQ(writeBack.WriteBackAll(root, true), -1);
    // In order: the write-back is refused; the erase asks MsgA(139), answered Yes, and is then
    // refused; writing back all gives MsgA(12).
    EXPECT_EQ(messages.texts(),
              (QStringList{MsgA(102) + named, MsgA(139), MsgA(102) + named, MsgA(12) + named}));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(plainOf(container), before);

    // Once the program has ended, its edit goes back as before.
    messages.clear();
    // Answers the write-back question that follows the program's end.
    messages.script({MsgButton::Yes});
    WriteTestFile(stopFile(), "stop");
    ASSERT_TRUE(waitFor([this] { return !QFileInfo::exists(copy); })) << shownMessages();
    EXPECT_EQ(plainOf(container), before + "edited\n");
}

TEST_F(OpenAndWriteBackTest, SecondOpenAsksBeforeUsingTheCopyAndTheTwoHundredAndFirstIsNotWatched)
{
    openWith("unchanged");
    // Opening again asks and, on "no", changes nothing.
    messages.script({MsgButton::No});
    OpenFiles::Request again;
    again.path = container;
    // A second open of a container whose copy exists asks MsgA(6) with the file name first; "No"
    // makes it return -1.
    EXPECT_EQ(open.OpenEncryptedFile(again), -1);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(6) + QStringLiteral("memo.txt")});

    // A real running "sleep", so registrations with pid 0 can find a program of that name.
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // Started elsewhere: each registration finds the running program by its name.
    for (int i = monitor.watchedCount(); i < ProgramMonitor::SlotCount; ++i) {
        monitor.RegisterLaunchedProgram(copy, 0, QStringLiteral("/bin/sleep"));
    }
    EXPECT_EQ(monitor.watchedCount(), ProgramMonitor::SlotCount);
    messages.clear();
    monitor.RegisterLaunchedProgram(copy, 0, QStringLiteral("/bin/sleep"));
    EXPECT_EQ(messages.texts(), QStringList{MsgA(8)});
    monitor.stop();
    sleeper.kill();
    sleeper.waitForFinished();
}

// The whole program killed while it writes a changed copy back: the container is the old or
// the new one, whole, and the copy is still there for the next start to report.
TEST_F(OpenAndWriteBackTest, KillDuringAWriteBackLeavesOneWholeContainerAndTheCopy)
{
    const QByteArray before = plainOf(container);
    // 48 MiB (48 << 20 = 50331648 bytes), large enough that the kills land during the write-back;
    // letters every 4093 bytes keep it from being one repeated byte.
    QByteArray edited(48 << 20, 'x');
    for (qsizetype i = 0; i < edited.size(); i += 4093) {
        edited[i] = char('a' + i % 26);
    }
    for (const int delayMs : {40, 150, 400}) {
        SCOPED_TRACE(delayMs);
        WriteTestFile(copy, edited);
        // Moves the copy's time ahead of the container's, as an edit would.
        SetModifiedTime(copy, QDateTime::currentDateTime().addSecs(5));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteBackCopies writer(store);
            ::_exit(writer.WriteBackFile(copy, container, root, WriteBackCopies::Existing, false, false) == 0
                        ? 0
                        : 1);
        }
        // The three delays kill the child at different stages of the write-back.
        QThread::msleep(delayMs);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QByteArray now = plainOf(container);
        EXPECT_TRUE(now == before || now == edited) << "a container that decrypts to neither";
        if (now == before) {
            EXPECT_TRUE(QFileInfo::exists(copy)) << "the copy is kept until it is written back";
            QString list;
            EXPECT_NE(store.copies().ListFoldersWithDecryptedFiles(&list), 0);
            EXPECT_TRUE(list.contains(root));
        }
        // Each round starts over: the copy and any partial file left by the killed write-back are
        // removed.
        QFile::remove(copy);
        ContainerCrypt::RemovePartialFiles(root);
    }
}

// Open, edit and write back, again and again, in a process killed at random moments: after each
// kill the last edit is in the container or in a copy the window lists (and a later write-back
// takes it), the container is always whole, and no plain byte lies outside the working folder.
TEST_F(OpenAndWriteBackTest, KilledAtAnyMomentOfOpenEditAndWriteBackNothingIsLost)
{
    const QByteArray marker = "kill-loop-plain-line";
    QByteArray body;
    // Numbered marker lines until the body reaches 2 MiB (2 << 20 = 2097152 bytes).
    for (int i = 0; body.size() < (2 << 20); ++i) {
        body += marker + ' ' + QByteArray::number(i) + '\n';
    }
    WriteTestFile(copy, body);
    SetModifiedTime(copy, QDateTime::currentDateTime().addSecs(5));
    // Puts the body into the container, so every later container must start with it.
    ASSERT_EQ(writeBack.WriteBackFile(copy, container, root, WriteBackCopies::Existing, false, false), 0)
        << shownMessages();

    // Each cycle appends one "\nedit N" line, so the count of those lines is the count of edits
    // kept.
    auto editsIn = [](const QByteArray& plain) { return int(plain.count("\nedit ")); };
    auto plainOutsideTheWorkingFolder = [&]() {
        QStringList found;
        QDirIterator it(path(QString()), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The working folder and the "check" files are expected to hold plain text, so they
            // are not searched.
            if (!file.startsWith(QFileInfo(copy).path()) && !file.startsWith(path(QStringLiteral("check"))) &&
                ReadTestFile(file).contains(marker)) {
                found.append(file);
            }
        }
        return found;
    };

    // A fixed seed, so the kill moments repeat from run to run.
    QRandomGenerator random(20261211);
    int lastEdits = 0;
    int edited = 0;
    for (int kill = 0; kill < 24; ++kill) {
        SCOPED_TRACE(kill);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A copy left by the previous kill is written back first, as the user does from the
            // decrypted-files pane; then the cycle runs until the kill.
            WriteBackCopies writer(store);
            // A copy left by the previous kill is written back first, so its edit reaches the
            // container before new cycles start.
            if (QFileInfo::exists(copy) &&
                writer.WriteBackFile(copy, container, root, WriteBackCopies::Existing, false, false) != 0) {
                ::_exit(1);
            }
            for (int cycle = 0;; ++cycle) {
                if (crypt.DecryptToFile(container, copy, root) != 0) {
                    ::_exit(2);
                }
                QFile file(copy);
                if (!file.open(QIODevice::Append)) {
                    ::_exit(3);
                }
                file.write("\nedit " + QByteArray::number(kill * 1000 + cycle));
                file.close();
                // Each cycle sets a time further ahead (5 + cycle seconds), so every copy is newer
                // than the container it came from.
                SetModifiedTime(copy, QDateTime::currentDateTime().addSecs(5 + cycle));
                if (writer.WriteBackFile(copy, container, root, WriteBackCopies::Existing, false, false) !=
                    0) {
                    ::_exit(4);
                }
            }
        }
        // Kills after 20 to 399 ms; bounded excludes the upper limit.
        QThread::msleep(random.bounded(20, 400));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A normal exit means one of the steps failed; its code, 1 to 4, tells which.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the cycle failed on its own: " << WEXITSTATUS(status);

        const QByteArray inContainer = plainOf(container);
        ASSERT_TRUE(inContainer.startsWith(body))
            << "the container is whole; it holds " << inContainer.size() << " bytes, from "
            << inContainer.left(60).toStdString() << " to " << inContainer.right(60).toStdString()
            << "; a copy is " << (QFileInfo::exists(copy) ? "left" : "not left");
        int edits = editsIn(inContainer);
        if (QFileInfo::exists(copy)) {
            QString list;
            EXPECT_NE(store.copies().ListFoldersWithDecryptedFiles(&list), 0);
            EXPECT_TRUE(list.contains(root)) << "a copy left behind is listed";
            const QByteArray inCopy = ReadTestFile(copy);
            // The copy counts only when it extends the container as it is now, so it holds the
            // container's text plus later edits.
            if (inCopy.startsWith(inContainer)) {
                edits = std::max(edits, editsIn(inCopy));
            }
        }
        // The number of edits kept never drops from one kill to the next.
        EXPECT_GE(edits, lastEdits) << "an edit was lost";
        lastEdits = edits;
        edited += edits > 0 ? 1 : 0;
        EXPECT_EQ(plainOutsideTheWorkingFolder(), QStringList());
        // Partial files the killed write-back left are cleared before the next kill.
        ContainerCrypt::RemovePartialFiles(root);
    }
    // At least one cycle must have written an edit back, or the checks above tested nothing.
    EXPECT_GT(lastEdits, 0) << "the cycles got as far as writing back";
}
