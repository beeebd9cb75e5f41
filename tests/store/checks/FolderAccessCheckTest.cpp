/*
 * Tests CheckFolderAccess, which walks a file or folder and reports the first file that cannot be
 * opened. A root process reads everything, so checkAsUnprivileged runs the check in a forked child
 * that switches to the `nobody` user and sends rc, style, text and shown boxes back through a
 * pipe. SetUp builds a tree with a readable top file and a private file two folders deep, and
 * opens the test's own folders so that user can walk them. The tests cover text or warning output,
 * volumes without permissions, special files and links, and missing or empty paths.
 */
#include "store/checks/FolderAccessCheck.h"

#include "store/StoreTestFixture.h"
#include "util/ErrorText.h"
#include "util/MessageText.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// `warning` stays true only while every shown box has the warning style. The rc values 97, 98 and
// 99 come from the helper itself: bad reply, failed privilege drop, no pipe.
struct CheckResult
{
    int rc = 0;
    QString text;
    QString shown; // the boxes shown, one after the other
    bool warning = true;
};

// Runs the check as a user who may not read root's private files: in a child process that has
// given up root, or directly when the tests do not run as root.
CheckResult checkAsUnprivileged(const QString& path, int show = 0,
                                RecordingMessageService* messages = nullptr)
{
    // Concatenates the texts of the recorded boxes and ANDs each box's style into `*warning`.
    // Without a message service, no text is shown and the flag is left as it is.
    const auto shownTexts = [messages](bool* warning) {
        QString texts;
        for (const RecordingMessageService::Shown& box :
             messages ? messages->shown() : QList<RecordingMessageService::Shown>()) {
            texts += box.text;
            *warning = *warning && box.style == MessageStyle::warning();
        }
        return texts;
    };
    // Not running as root, the process already lacks access to the private file, so the check runs
    // in-process.
    if (::geteuid() != 0) {
        CheckResult result;
        result.rc = CheckFolderAccess(path, show, &result.text);
        result.shown = shownTexts(&result.warning);
        return result;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {99, QStringLiteral("no pipe")};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const passwd* nobody = ::getpwnam("nobody");
        int rc = 98;
        QString text;
        // The group is dropped before the user: once the effective uid is no longer root, setegid
        // would be refused.
        if (nobody && ::setegid(nobody->pw_gid) == 0 && ::seteuid(nobody->pw_uid) == 0) {
            rc = CheckFolderAccess(path, show, &text);
        }
        bool warning = true;
        const QString shown = shownTexts(&warning);
        // Four newline-separated fields. Text and boxes are base64 so their own newlines (the
        // denied text holds "\n\n") cannot add fields.
        const QByteArray out = QByteArray::number(rc) + '\n' + QByteArray::number(warning ? 1 : 0) + '\n' +
                               text.toUtf8().toBase64() + '\n' + shown.toUtf8().toBase64();
        // `_exit` ends the child without running the parent's copied atexit handlers or flushing
        // its stdio buffers.
        [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray in;
    char buffer[4096];
    // Reads until end of file, which arrives when the child exits. This needs the parent's copy of
    // the write end closed just before.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        in.append(buffer, n);
    }
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    const QList<QByteArray> parts = in.split('\n');
    // Anything but exactly four fields, such as a child that died before writing, returns 97 with
    // the raw bytes as text.
    if (parts.size() != 4) {
        return {97, QString::fromUtf8(in)};
    }
    return {parts[0].toInt(), QString::fromUtf8(QByteArray::fromBase64(parts[2])),
            QString::fromUtf8(QByteArray::fromBase64(parts[3])), parts[1] == "1"};
}

// Mode 0755 lets other users list and enter the folder.
void makeTraversable(const QString& folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

} // namespace

class FolderAccessCheckTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        tree = path(QStringLiteral("tree"));
        ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/a/b")));
        // The unprivileged child must reach the tree: the test's own folders open to all, up to
        // and with the temporary folder, never the system's folders above it (/tmp keeps its mode).
        const QString top = QDir::cleanPath(path(QString()));
        // Walks from `tree/a/b` up to the temporary folder and stops there, so nothing above it is
        // changed.
        for (QString folder = tree + QStringLiteral("/a/b"); folder.startsWith(top);
             folder = QFileInfo(folder).path()) {
            makeTraversable(folder);
            if (folder == top) {
                break;
            }
        }
        writeFile(tree + QStringLiteral("/top.txt"), "readable");
        writeFile(tree + QStringLiteral("/a/b/deep.txt"), "private");
        ::chmod(QFile::encodeName(tree + QStringLiteral("/top.txt")).constData(), 0644);
        ::chmod(QFile::encodeName(tree + QStringLiteral("/a/b/deep.txt")).constData(), 0600);
        // As owner, the process could still read a 0600 file, so mode 0 is needed to make it
        // unreadable when not root.
        if (::geteuid() != 0) {
            ::chmod(QFile::encodeName(tree + QStringLiteral("/a/b/deep.txt")).constData(), 0);
        }
    }
    // The expected report: a message, the access-denied cause, a blank line, then the file's path.
    QString deniedText(const QString& file) const
    {
        return MsgA(621) + FileExceptionText(FileErrorCause::AccessDenied) + QStringLiteral("\n\n") + file;
    }

    QString tree;
};

TEST_F(FolderAccessCheckTest, AnUnreadableFileDeepInTheTreeIsNamedWithTheDeniedCause)
{
    const QString deep = tree + QStringLiteral("/a/b/deep.txt");
    // The tree and the file itself both report the deep file. A readable file gives 0 with empty
    // text, and with `show` 0 no box appears.
    const CheckResult ofTree = checkAsUnprivileged(tree);
    EXPECT_EQ(ofTree.rc, -1);
    EXPECT_EQ(ofTree.text, deniedText(deep));

    const CheckResult ofFile = checkAsUnprivileged(deep);
    EXPECT_EQ(ofFile.rc, -1);
    EXPECT_EQ(ofFile.text, deniedText(deep));

    const CheckResult ofReadable = checkAsUnprivileged(tree + QStringLiteral("/top.txt"));
    EXPECT_EQ(ofReadable.rc, 0);
    EXPECT_TRUE(ofReadable.text.isEmpty());
    EXPECT_TRUE(messages.shown().isEmpty()) << "nothing is shown when the text is handed back";
}

TEST_F(FolderAccessCheckTest, OnAVolumeWithoutPermissionsNothingIsOpened)
{
    // On a registered vfat removable volume the check passes without opening the unreadable file.
    platform.addVolume(tree, QStringLiteral("vfat"), DriveRemovable);
    const CheckResult result = checkAsUnprivileged(tree);
    EXPECT_EQ(result.rc, 0);
    EXPECT_TRUE(result.text.isEmpty());
}

TEST_F(FolderAccessCheckTest, ShowOneShowsTheTextAsAWarningInstead)
{
    // With `show` 1 the returned text stays empty and the same denial appears in a warning box
    // instead.
    const CheckResult result = checkAsUnprivileged(tree, 1, &messages);
    EXPECT_EQ(result.rc, -1);
    EXPECT_TRUE(result.text.isEmpty());
    EXPECT_EQ(result.shown, deniedText(tree + QStringLiteral("/a/b/deep.txt")));
    EXPECT_TRUE(result.warning);
}

TEST_F(FolderAccessCheckTest, PipesAndLinksThatLeadNowhereAreNoFilesToCheck)
{
    ::chmod(QFile::encodeName(tree + QStringLiteral("/a/b/deep.txt")).constData(), 0644);
    // The deep file is made readable first, so only the special entries could fail: a fifo, a link
    // to nowhere and a link back to the parent folder. The result 0 shows none of them makes the
    // check fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree + QStringLiteral("/a/pipe")).constData(), 0644), 0);
    ASSERT_EQ(::symlink("/nonexistent-kbx/target",
                        QFile::encodeName(tree + QStringLiteral("/a/broken")).constData()),
              0);
    ASSERT_EQ(::symlink("..", QFile::encodeName(tree + QStringLiteral("/a/b/up")).constData()), 0);
    QString text;
    EXPECT_EQ(CheckFolderAccess(tree, 0, &text), 0) << text.toStdString();
}

TEST_F(FolderAccessCheckTest, MissingPathsAndEmptyFoldersPass)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("empty"))));
    // An empty folder, a missing path and an empty string all pass, and each clears the "stale"
    // text.
    for (const QString& p :
         {path(QStringLiteral("empty")), path(QStringLiteral("nothing/here")), QString()}) {
        QString text = QStringLiteral("stale");
        EXPECT_EQ(CheckFolderAccess(p, 0, &text), 0) << p.toStdString();
        EXPECT_TRUE(text.isEmpty());
    }
}
