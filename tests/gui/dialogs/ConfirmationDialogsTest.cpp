/*
 * Tests the confirmation and notice dialogs by setting their public fields and then either calling
 * prepare(), which builds the contents without showing them, or exec(). Before each exec() the
 * test arranges a click or an action through DialogTest's helpers, because exec() blocks until the
 * dialog closes. Results are read back from fields such as answer, dontShowAgain and the settings
 * record. The wait window is checked against its show delay by spinning the event loop.
 */
#include "DialogTestSupport.h"
#include "dialogs/common/AboutDialog.h"
#include "dialogs/confirmation/OptOutNoticeDialog.h"
#include "dialogs/confirmation/ReplaceFileDialog.h"
#include "dialogs/confirmation/ReplaceFolderDialog.h"
#include "dialogs/confirmation/StillDecryptedDialog.h"
#include "dialogs/confirmation/WaitWindow.h"
#include "dialogs/takeout/EncryptedTakeOutDialog.h"
#include "engine/ContainerCrypt.h"
#include "store/settings/SettingsFile.h"
#include "support/TestFiles.h"
#include "util/SizeText.h"
#include "util/TimeText.h"

#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// isHidden, unlike isVisible, tells apart children that were hidden on purpose even while the
// dialog itself is not shown, as after prepare().
bool shown(const QWidget* dialog, const char* name)
{
    const auto* w = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    return w && !w->isHidden();
}

// Spins the event loop rather than sleeping, so timers and show events fire during the wait.
void waitMs(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The object name of the button to click, and the answer that click must leave in the dialog.
struct AnswerCase
{
    const char* button;
    int answer;
};

} // namespace

using ConfirmationDialogsTest = DialogTest;

TEST_F(ConfirmationDialogsTest, FileOverwriteQuestionAnswersAndButtonSets)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.txt"));
    const QString incoming = dir.filePath(QStringLiteral("new.txt"));
    WriteTestFile(existing, QByteArray(2048, 'a'));
    WriteTestFile(incoming, "x");

    const AnswerCase cases[] = {
        {"yesButton", ReplaceFileDialog::Yes},
        {"yesToAllButton", ReplaceFileDialog::YesToAll},
        {"noButton", ReplaceFileDialog::No},
        {"cancelButton", ReplaceFileDialog::Cancel},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        ReplaceFileDialog dialog;
        // With single set to 0 all four buttons are offered; the default, checked below, shows
        // only Yes and No.
        dialog.single = 0;
        dialog.displayName = QStringLiteral("report.txt");
        dialog.existingPath = existing;
        dialog.newPath = incoming;
        // 99 is not the answer of any button, so each check proves that the click wrote the
        // answer.
        dialog.answer = 99;
        clickWhenOpen(QString::fromLatin1(c.button));
        // Every button accepts, Cancel included, so only the answer field tells the buttons apart.
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << c.button;
        EXPECT_EQ(dialog.answer, c.answer) << c.button;
    }

    ReplaceFileDialog single;
    single.displayName = QStringLiteral("report.txt");
    single.existingPath = existing;
    single.newPath = incoming;
    ASSERT_TRUE(single.prepare());
    EXPECT_TRUE(shown(&single, "yesButton"));
    EXPECT_TRUE(shown(&single, "noButton"));
    EXPECT_FALSE(shown(&single, "yesToAllButton"));
    EXPECT_FALSE(shown(&single, "cancelButton"));
    // The question is message 496, then the displayed name, then message 497.
    EXPECT_EQ(single.findChild<QLabel*>(QStringLiteral("question"))->text(),
              MsgA(496) + QStringLiteral("report.txt") + MsgA(497));
    QString time;
    ASSERT_EQ(FileTimeText(existing, FileTimeKind::LastWrite, &time), 0);
    // Size and modification time of the existing file, each after a label and a full-width space,
    // joined by a newline.
    EXPECT_EQ(single.findChild<QLabel*>(QStringLiteral("existingDescription"))->text(),
              QStringLiteral("サイズ：　") + SizeText(2048) + QStringLiteral("\n更新日時：　") + time);

    // The close box stops: the callers read answer 0 as the end of the operation.
    whenDialogOpens([](QWidget* w) { w->close(); });
    EXPECT_EQ(single.exec(), QDialog::Rejected);
    EXPECT_EQ(single.answer, ReplaceFileDialog::Cancel);
}

TEST_F(ConfirmationDialogsTest, ContainerDescriptionShowsOriginalSizeAndStoredTime)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    WriteTestFile(plain, QByteArray(5000, 'z'));
    // The container records this time, and the description must show it rather than the time of
    // the container file.
    const QDateTime modified(QDate(2023, 4, 5), QTime(6, 7, 8));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QString slot = dir.path();
    CryptEngine& engine = CryptEngine::instance();
    ASSERT_EQ(engine.SetKeySlot(QByteArrayLiteral("password123"), slot, QString()), 0);
    const QString container = dir.filePath(QStringLiteral("c.kbxf"));
    ASSERT_EQ(ContainerCrypt::instance().EncryptIntoFolder(plain, container, slot), 0);

    ReplaceFileDialog dialog;
    dialog.existingPath = container;
    // Because the existing file is a container, read with the key in existingSlot, the label reads
    // "元のサイズ" and shows the recorded 5000 bytes, not the size of the container.
    dialog.existingIsContainer = true;
    dialog.existingSlot = slot;
    // No file exists at this path, so both of its values show as 不明.
    dialog.newPath = dir.filePath(QStringLiteral("missing"));
    ASSERT_TRUE(dialog.prepare());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("existingDescription"))->text(),
              QStringLiteral("元のサイズ：　") + SizeText(5000) +
                  QStringLiteral("\n更新日時：　2023年04月05日 06:07:08"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("newDescription"))->text(),
              QStringLiteral("サイズ：　不明\n更新日時：　不明"));
    engine.ClearKeySlot(slot);
}

TEST_F(ConfirmationDialogsTest, FolderOverwriteQuestionAnswers)
{
    const AnswerCase cases[] = {
        {"yesButton", ReplaceFolderDialog::Yes},
        {"yesToAllButton", ReplaceFolderDialog::YesToAll},
        {"noButton", ReplaceFolderDialog::No},
        {"cancelButton", ReplaceFolderDialog::Cancel},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        ReplaceFolderDialog dialog;
        // Four answers are possible, as with the file question.
        dialog.single = 0;
        dialog.folderName = QStringLiteral("写真");
        clickWhenOpen(QString::fromLatin1(c.button));
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.answer, c.answer) << c.button;
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("question"))->text(),
                  MsgA(498) + QStringLiteral("写真") + MsgA(499));
    }
    ReplaceFolderDialog single;
    ASSERT_TRUE(single.prepare());
    // The default folder question, like the file question, offers neither Yes to all nor Cancel.
    EXPECT_FALSE(shown(&single, "yesToAllButton"));
    EXPECT_FALSE(shown(&single, "cancelButton"));
}

TEST_F(ConfirmationDialogsTest, NoticeRecordsDoNotShowAgainAndCentresALoneButton)
{
    OptOutNoticeDialog notice;
    notice.message = MsgA(10);
    // checked = 1 starts with the box ticked; yesNo labels the buttons はい and いいえ.
    notice.checked = 1;
    notice.yesNo = true;
    clickWhenOpen(QStringLiteral("okButton"));
    EXPECT_EQ(notice.exec(), QDialog::Accepted);
    // OK copies the state of the box into dontShowAgain.
    EXPECT_EQ(notice.dontShowAgain, 1);
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("Kurabox"));
    EXPECT_EQ(notice.findChild<QPushButton*>(QStringLiteral("okButton"))->text(), QStringLiteral("はい"));
    EXPECT_EQ(notice.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(),
              QStringLiteral("いいえ"));

    OptOutNoticeDialog unticked;
    whenDialogOpens([](QWidget* w) {
        // The box is unticked before OK, so dontShowAgain must come back as 0.
        w->findChild<QCheckBox*>(QStringLiteral("dontShowAgain"))->setChecked(false);
        w->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    unticked.checked = 1;
    EXPECT_EQ(unticked.exec(), QDialog::Accepted);
    EXPECT_EQ(unticked.dontShowAgain, 0);

    OptOutNoticeDialog lone;
    lone.message = QStringLiteral("短い");
    lone.secondButton = false;
    // Shown before prepare() and the events are processed afterwards, so the layout has given the
    // buttons real geometry to compare.
    lone.show();
    ASSERT_TRUE(lone.prepare());
    QApplication::processEvents();
    const auto* ok = lone.findChild<QPushButton*>(QStringLiteral("okButton"));
    const auto* cancel = lone.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(cancel->isEnabled());
    // A 2-pixel tolerance allows for integer rounding when the lone OK button is centred.
    EXPECT_LE(std::abs(ok->geometry().center().x() - lone.width() / 2), 2);
    lone.close();
}

TEST_F(ConfirmationDialogsTest, ReturnMessageDefaultsToCancel)
{
    StillDecryptedDialog dialog;
    dialog.title = QStringLiteral("終了確認");
    dialog.text = MsgA(647);
    dialog.listText = QStringLiteral("a.txt\r\nb.txt");
    dialog.buttonText = MsgA(648);
    ASSERT_TRUE(dialog.prepare());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("終了確認"));
    // Cancel is the default, so Enter alone does not carry out the action of goButton.
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->isDefault());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("goButton"))->isDefault());

    clickWhenOpen(QStringLiteral("goButton"));
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The same dialog is run a second time; Cancel rejects it.
    clickWhenOpen(QStringLiteral("cancelButton"));
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(ConfirmationDialogsTest, WaitWindowAppearsOnlyAfterItsDelay)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    {
        // The window is destroyed at the end of this block, after 600 ms in which it must never
        // appear, so the check holds only while ShowDelayMs is more than 600.
        auto wait = std::make_unique<WaitWindow>(&owner);
        bool everVisible = false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 600) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            everVisible = everVisible || wait->isVisible();
        }
        EXPECT_FALSE(everVisible);
    } // destroyed before the delay ran out
    // Lets any event left over from the destroyed window run before the second window is made.
    waitMs(400);

    WaitWindow slow(&owner);
    EXPECT_FALSE(slow.isVisible());
    // 300 ms beyond the delay gives its timer room to fire during the wait.
    waitMs(WaitWindow::ShowDelayMs + 300);
    EXPECT_TRUE(slow.isVisible());
    EXPECT_TRUE(slow.windowTitle().isEmpty());
}

TEST_F(ConfirmationDialogsTest, VersionTextDropsTheLeadingLetter)
{
    const QString before = QCoreApplication::applicationVersion();
    // With no application version, the label is expected to read "Version " followed by
    // SettingsVersion; the old version is put back afterwards for later tests.
    QCoreApplication::setApplicationVersion(QString());
    AboutDialog about;
    ASSERT_TRUE(about.prepare());
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("product"))->text(),
              QStringLiteral("Kurabox　Version ") + SettingsVersion);
    QCoreApplication::setApplicationVersion(before);
}

TEST_F(ConfirmationDialogsTest, TakeOutNameChoiceWritesTheInvertedSetting)
{
    SettingsRecord settings;
    // The box starts ticked for OriginalName, and the dialog writes the choice back into this
    // record.
    settings.encryptedTakeOutName = EncryptedTakeOutName::OriginalName;
    EncryptedTakeOutDialog again(settings);
    whenDialogOpens([](QWidget* w) {
        auto* box = w->findChild<QCheckBox*>(QStringLiteral("useOriginalNames"));
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        // The OK button is found by its text, and only OK is clicked.
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("OK")) {
                b->click();
            }
        }
    });
    EXPECT_EQ(again.exec(), QDialog::Accepted);
    EXPECT_EQ(settings.encryptedTakeOutName, EncryptedTakeOutName::StoredName);
}
