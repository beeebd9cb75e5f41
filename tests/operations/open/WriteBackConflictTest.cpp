/*
 * Checks what write-back keeps when a container changes while its plain copy is open. The
 * fixture's openMemo sets the container, original plaintext and copy that replaceContainer and
 * otherContainers then use, so it must run first in each case. The table test edits the copy or
 * not, leaves, rewrites or replaces the container, ends the watched program, and checks the
 * container's plaintext, any conflict copy, the message and the copy's record. Two smaller tests
 * cover a copy whose record is gone and the conflict-name format.
 */
#include "operations/OperationsFixture.h"
#include "operations/open/ConflictCopyName.h"
#include "operations/open/OpenFiles.h"
#include "operations/open/WriteBackCopies.h"
#include "store/working/CopyOrigins.h"
#include "store/working/WorkingCopyPaths.h"
#include "support/FixedLanguage.h"
#include "util/FileChanges.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// A file is opened, and while its copy is open its container may change under it, as when a
// sync tool brings in another device's edit: what the write-back then keeps.
class WriteBackConflictTest : public OperationsTest
{
protected:
    // Encrypts memo.txt and opens it without a program, as the window does before it starts one.
    void openMemo()
    {
        // The path kept here is the one replaceContainer overwrites and otherContainers leaves
        // out.
        container = encrypt(root, QStringLiteral("memo.txt"));
        // The plaintext before any edit, expected in the container when nothing is written back.
        original = plainOf(container);
        copy = openWithoutProgram(container);
        // Cleared so the checks see only messages from the write-back itself.
        messages.clear();
    }

    // Puts another container of the same name in the container's place, as a sync tool does:
    // written elsewhere, then renamed over it.
    void replaceContainer(const QByteArray& plain)
    {
        // The replacement is built in its own folder so it is a distinct file before the rename
        // puts it in place.
        QDir().mkpath(path(QStringLiteral("elsewhere")));
        const QString other =
            EncryptTestFile(crypt, path(QStringLiteral("plain")), path(QStringLiteral("elsewhere")),
                            QStringLiteral("memo.txt"), root, plain);
        // A failing ASSERT here returns from this helper only, not from the test that called it.
        ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(container).constData()),
                  0);
    }

    // The containers of the folder other than the original one.
    QStringList otherContainers() const
    {
        QStringList others;
        // Only files matching the container pattern at the folder's top level count; a conflict
        // copy is expected beside the original.
        for (const QFileInfo& entry : QDir(root).entryInfoList({QStringLiteral("*.kbxf")}, QDir::Files)) {
            if (entry.filePath() != container) {
                others.append(entry.filePath());
            }
        }
        return others;
    }

    // Fixes the language so the conflict mark starts with "memo (conflict ".
    FixedLanguage english{TextLanguage::English};
    WriteBackCopies writeBack{store};
    QString container;
    QString copy;
    QByteArray original;
};

TEST_F(WriteBackConflictTest, AnEditNeverOverwritesAContainerThatChangedWhileItsCopyWasOpen)
{
    // What happens to the container while its copy is open.
    enum class Container
    {
        Untouched,
        SameBytesPutBack, // another inode and time, the same content
        OtherEdit,
    };
    // Only when both sides changed does the container keep the other edit while the local one goes
    // to a conflict copy.
    const struct
    {
        const char* name;
        bool edit;
        Container container;
        bool expectLocalInContainer;
        bool expectConflictCopy;
    } cases[] = {
        {"edited, container untouched", true, Container::Untouched, true, false},
        {"edited, same container put back", true, Container::SameBytesPutBack, true, false},
        {"not edited, other edit arrived", false, Container::OtherEdit, false, false},
        {"edited, other edit arrived", true, Container::OtherEdit, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openMemo();
        // Local and remote differ from the original and from each other, so the container's
        // plaintext shows which one was kept.
        const QByteArray local = original + "\nlocal edit";
        const QByteArray remote = original + "\nother device's edit";
        if (c.edit) {
            WriteTestFile(copy, local);
        }
        // Removing and rewriting the same bytes gives a new file with new times; the table still
        // expects the local edit written back.
        if (c.container == Container::SameBytesPutBack) {
            const QByteArray bytes = ReadTestFile(container);
            QFile::remove(container);
            WriteTestFile(container, bytes);
        } else if (c.container == Container::OtherEdit) {
            replaceContainer(remote);
        }
        // One Yes is scripted; cases that ask nothing leave it unused.
        messages.script({MsgButton::Yes});
        // Every case returns 0, including the conflict case.
        ASSERT_EQ(writeBack.OnWatchedProgramEnded(copy), 0) << shownMessages();

        EXPECT_FALSE(QFileInfo::exists(copy)) << "the copy is written back or erased";
        const QByteArray inContainer = plainOf(container);
        if (c.expectLocalInContainer) {
            EXPECT_EQ(inContainer, local);
        } else {
            EXPECT_EQ(inContainer, c.container == Container::OtherEdit ? remote : original);
        }
        const QStringList others = otherContainers();
        if (c.expectConflictCopy) {
            ASSERT_EQ(others.size(), 1);
            EXPECT_EQ(plainOf(others.first()), local);
            ContainerInfo info;
            // Reads the plain name stored in the conflict copy, which carries the conflict mark.
            ASSERT_EQ(crypt.ReadContainerInfo(others.first(), &info, root, false), 0);
            EXPECT_TRUE(info.plainName.startsWith(QStringLiteral("memo (conflict ")) &&
                        info.plainName.endsWith(QStringLiteral(").txt")))
                << info.plainName.toStdString();
            ASSERT_EQ(messages.texts().size(), 1) << shownMessages();
            EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("'memo.txt'")) &&
                        messages.texts().first().contains(info.plainName))
                << "one message names both files: " << shownMessages();
            // Removed so the next case's otherContainers starts empty.
            QFile::remove(others.first());
        } else {
            EXPECT_EQ(others, QStringList());
        }
        // The record path is derived from the copy path in the folder's store folder.
        EXPECT_FALSE(
            QFileInfo::exists(CopyOrigins(store.folders().StoreFolderOf(root, 0)).recordPathOf(copy)))
            << "the record goes with its copy";
        // Removed so the next openMemo encrypts memo.txt afresh.
        QFile::remove(container);
    }
}

// A copy left from before records were kept, or whose record is lost, is written back as it
// always was: by its time.
TEST_F(WriteBackConflictTest, ACopyWithoutARecordIsComparedByItsTime)
{
    openMemo();
    const QString record = CopyOrigins(store.folders().StoreFolderOf(root, 0)).recordPathOf(copy);
    ASSERT_TRUE(QFileInfo::exists(record));
    // Without its record the copy can only be judged by its modification time.
    QFile::remove(record);
    WriteTestFile(copy, "local edit");
    // Five seconds ahead, so the copy counts as newer than the container.
    SetModifiedTime(copy, QDateTime::currentDateTime().addSecs(5));
    ASSERT_EQ(writeBack.WriteBackSelected({copy}), 0) << shownMessages();
    EXPECT_EQ(plainOf(container), "local edit");
    EXPECT_EQ(otherContainers(), QStringList());
}

// With ordinal 1 no number is added and ordinal 3 appends " 3". Names with no extension, only a
// leading dot, or a trailing dot take the mark at the end. The time shows hour and minute only:
// 10:10:59 gives "10.10", with the seconds dropped.
TEST(ConflictCopyNameTest, TheMarkGoesBeforeTheLastExtension)
{
    FixedLanguage english(TextLanguage::English);
    const QDateTime when(QDate(2026, 12, 13), QTime(10, 10, 59));
    const struct
    {
        const char* name;
        int ordinal;
        const char* expected;
    } cases[] = {
        {"memo.txt", 1, "memo (conflict 2026-12-13 10.10).txt"},
        {"archive.tar.gz", 1, "archive.tar (conflict 2026-12-13 10.10).gz"},
        {"README", 1, "README (conflict 2026-12-13 10.10)"},
        {".profile", 1, ".profile (conflict 2026-12-13 10.10)"},
        {"trailing.", 1, "trailing. (conflict 2026-12-13 10.10)"},
        {"memo.txt", 3, "memo (conflict 2026-12-13 10.10 3).txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConflictCopyName(QString::fromUtf8(c.name), when, c.ordinal),
                  QString::fromUtf8(c.expected));
    }
    // The language changes the word in the mark; the call leaves the ordinal at its default, and
    // the expected name has no number.
    SetLanguageInUse(TextLanguage::Japanese);
    EXPECT_EQ(ConflictCopyName(QStringLiteral("メモ.txt"), when),
              QStringLiteral("メモ (競合 2026-12-13 10.10).txt"));
}

} // namespace
