/*
 * Tests taking items out of an encrypted folder, decrypted or encrypted, through a scripted
 * dialog. SetUp encrypts report.txt and a.jpg in a subfolder, records the folder's metadata,
 * routes takeOut's write-back through WriteBackCopies, and creates a desk folder outside. handOut
 * installs a dialog handler that keeps the request in seen and moves or copies every offered path
 * to the desk. The tests check what reaches the desk, whether the originals remain, naming and
 * password for encrypted take-outs, the read-only bit, and refusal or write-back of copies that
 * are out for use.
 */
#include "operations/takeout/TakeOut.h"

#include "operations/OperationsFixture.h"
#include "operations/open/OpenFiles.h"
#include "operations/open/WriteBackCopies.h"
#include "store/working/WorkingAreaNames.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/FileChanges.h"
#include "util/MessageText.h"
#include "util/ShellOperations.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

class TakeOutTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        report = encrypt(root, QStringLiteral("report.txt"));
        // A non-ASCII folder name puts Unicode paths through the take-out.
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/写真")));
        encrypt(root + QStringLiteral("/写真"), QStringLiteral("a.jpg"));
        // Recorded after both containers exist.
        ASSERT_EQ(store.metadata().SyncFolderMetadata(root, root), 0);
        // Each call builds a new WriteBackCopies over the same store.
        takeOut.writeBack = [this](const QStringList& copies) {
            return WriteBackCopies(store).WriteBackSelected(copies);
        };
        ASSERT_TRUE(QDir().mkpath(outside()));
    }

    QString outside() const { return path(QStringLiteral("desk")); }

    // The dialog as a user who moves (or copies) everything to the desk.
    void handOut(bool move)
    {
        // Acts as the dialog's user: every path is moved, or copied with ShellCopy, to the desk.
        // moved in the result tells TakeOut which of the two happened.
        prompts.setTakeOutHandler([this, move](const TakeOutDialogRequest& request) {
            seen = request;
            for (const QString& item : request.paths) {
                // Only the file name is kept, so each offered item lands at the top of the desk.
                const QString target = outside() + QLatin1Char('/') + QFileInfo(item).fileName();
                if (move) {
                    EXPECT_EQ(MovePath(item, target), 0);
                } else {
                    EXPECT_EQ(ShellCopy({item}, outside()), 0);
                }
            }
            TakeOutDialogResult result;
            result.moved = move;
            return result;
        });
    }

    // True only while the take-out area in the store folder is an empty file; a leftover folder or
    // a file with content makes it false.
    bool takeOutAreaIsPlaceholder()
    {
        const QFileInfo area(store.folders().StoreFolderOf(root, 0) + QLatin1Char('/') +
                             WorkingArea::TakeOut);
        return area.isFile() && area.size() == 0;
    }

    // Decrypts with the given key slot into check/<name>.plain. On failure it returns a marker
    // text, so a comparison fails visibly rather than reading a stale file.
    QByteArray decrypt(const QString& container, const QString& slot)
    {
        const QString target =
            path(QStringLiteral("check/") + QFileInfo(container).fileName() + QStringLiteral(".plain"));
        QDir().mkpath(path(QStringLiteral("check")));
        if (crypt.DecryptToFile(container, target, slot) != 0) {
            return QByteArray("(not decryptable)");
        }
        return ReadTestFile(target);
    }

    // Declared before takeOut, which is built with it; members are initialised in declaration
    // order.
    OpenFiles open{store};
    TakeOut takeOut{store, open};
    QString report;
    TakeOutDialogRequest seen;
};

} // namespace

TEST_F(TakeOutTest, DecryptedTakeOutWithMoveRemovesTheOriginalsAndCopyKeepsThem)
{
    // Copy runs first because the move pass removes the originals that the copy pass needs.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        handOut(move);
        ASSERT_EQ(takeOut.Run(TakeOut::Decrypted, {report, root + QStringLiteral("/写真")}), 0)
            << shownMessages();
        // One kind per offered path, in the order passed: the file, then the folder.
        EXPECT_EQ(seen.kinds, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
        EXPECT_EQ(ReadTestFile(outside() + QStringLiteral("/report.txt")), QByteArray("secret contents"));
        EXPECT_EQ(ReadTestFile(outside() + QStringLiteral("/写真/a.jpg")), QByteArray("secret contents"));
        // Originals disappear only when moved, and removedOriginals reports the same.
        EXPECT_EQ(QFileInfo::exists(report), !move);
        EXPECT_EQ(QFileInfo::exists(root + QStringLiteral("/写真")), !move);
        EXPECT_EQ(takeOut.removedOriginals(), move);
        EXPECT_TRUE(takeOutAreaIsPlaceholder()) << "no plain copy is left in the take-out area";
        // The desk is emptied between passes so files from the copy pass cannot satisfy the move
        // pass's checks.
        QDir(outside()).removeRecursively();
        QDir().mkpath(outside());
    }
}

TEST_F(TakeOutTest, EncryptedTakeOutsAreNamedAsTheSettingSaysAndReadWithTheirPassword)
{
    // With OriginalName the take-out is named report.txt.kbxf; with StoredName it keeps the
    // container's own file name.
    store.settings().encryptedTakeOutName = EncryptedTakeOutName::OriginalName;
    handOut(false);
    ASSERT_EQ(takeOut.Run(TakeOut::Encrypted, {report}), 0) << shownMessages();
    EXPECT_EQ(decrypt(outside() + QStringLiteral("/report.txt.kbxf"), root), QByteArray("secret contents"));
    EXPECT_TRUE(QFileInfo::exists(report)) << "an encrypted take-out never removes the original";

    store.settings().encryptedTakeOutName = EncryptedTakeOutName::StoredName;
    QDir(outside()).removeRecursively();
    QDir().mkpath(outside());
    // The handler from the first run is still installed.
    ASSERT_EQ(takeOut.Run(TakeOut::Encrypted, {report}), 0) << shownMessages();
    EXPECT_TRUE(QFileInfo::exists(outside() + QLatin1Char('/') + QFileInfo(report).fileName()));

    // Under a new password: the folder's key no longer opens it, the new one does.
    store.settings().encryptedTakeOutName = EncryptedTakeOutName::OriginalName;
    QDir(outside()).removeRecursively();
    QDir().mkpath(outside());
    // Scripts the new password for this take-out.
    prompts.scriptTakeOutPasswords({{QStringLiteral("Colleague-9"), QStringLiteral("いつもの")}});
    ASSERT_EQ(takeOut.Run(TakeOut::NewPassword, {report}), 0) << shownMessages();
    const QString handed = outside() + QStringLiteral("/report.txt.kbxf");
    // The folder's own slot cannot open a take-out under the new password.
    EXPECT_EQ(decrypt(handed, root), QByteArray("(not decryptable)"));
    // Registers the new password under its own slot so decrypt can try it.
    ASSERT_EQ(engine.SetKeySlot(CryptEngine::PasswordToBytes(QStringLiteral("Colleague-9")),
                                QStringLiteral("/colleague"), QString()),
              0);
    messages.clear();
    EXPECT_EQ(decrypt(handed, QStringLiteral("/colleague")), QByteArray("secret contents"));
    EXPECT_TRUE(takeOutAreaIsPlaceholder());
}

TEST_F(TakeOutTest, ReadOnlyContainersStayReadOnlyOutsideOnlyWhenTheSettingSaysSo)
{
    // Gives the report container the read-only attribute before taking it out.
    ASSERT_EQ(SetAttributeBits(report, FileAttribute::ReadOnly, false), 0);
    store.settings().encryptedTakeOutName = EncryptedTakeOutName::StoredName;
    // With keep 1 the desk file lacks owner write permission; with keep 0 it has it.
    for (const int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        store.settings().keepTakenOutReadOnly = keep;
        QDir(outside()).removeRecursively();
        QDir().mkpath(outside());
        handOut(false);
        ASSERT_EQ(takeOut.Run(TakeOut::Encrypted, {report}), 0) << shownMessages();
        // With StoredName the taken-out file has the container's name.
        const QFileInfo handed(outside() + QLatin1Char('/') + QFileInfo(report).fileName());
        ASSERT_TRUE(handed.exists());
        EXPECT_EQ(bool(handed.permissions() & QFile::WriteOwner), keep == 0);
    }
}

TEST_F(TakeOutTest, DecryptedItemsAreRefusedAndChangedCopiesWrittenBackFirst)
{
    // A copy out for use and unchanged: refused.
    OpenFiles::Request request;
    request.path = report;
    // Makes the working copy without starting a program.
    request.launch = false;
    ASSERT_EQ(open.OpenEncryptedFile(request), 0);
    const QString copy = store.copyPaths().WorkingCopyPathOf(report);
    handOut(false);
    // The copy is out and unchanged, so the take-out is refused with -1 and nothing is left in the
    // take-out area.
    EXPECT_EQ(takeOut.Run(TakeOut::Decrypted, {report}), -1);
    EXPECT_TRUE(messages.texts().value(0).startsWith(MsgA(122))) << shownMessages();
    EXPECT_TRUE(takeOutAreaIsPlaceholder());

    // Changed: asked, written back, then taken out with the change.
    WriteTestFile(copy, "changed contents");
    // Ten seconds ahead so the copy counts as changed.
    SetModifiedTime(copy, QDateTime::currentDateTime().addSecs(10));
    messages.clear();
    // Two Yes answers, for the questions in the write-back path; the first message shown must be
    // MsgA(85).
    messages.script({MsgButton::Yes, MsgButton::Yes});
    ASSERT_EQ(takeOut.Run(TakeOut::Decrypted, {report}), 0) << shownMessages();
    EXPECT_EQ(messages.texts().value(0), MsgA(85));
    // The copy is gone after its write-back, and the desk file carries the change.
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(ReadTestFile(outside() + QStringLiteral("/report.txt")), QByteArray("changed contents"));
}
