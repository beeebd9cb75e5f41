/*
 * Drives the main window's tool commands end to end, each through runCommand, and checks the
 * messages, dialogs and files that result. The fixture registers one folder that has a sub
 * subfolder and holds one encrypted container. It then clears the recorded messages, so each test
 * sees only its own. A command that opens a dialog blocks until the dialog closes, so each test
 * registers a whenDialogOpens or whenDialogOfKindOpens callback first; that callback reads the
 * dialog and then closes it. Questions asked through messages are answered from the list given to
 * messages.script, in order.
 */
#include "dialogs/password/ChangePasswordListDialog.h"
#include "dialogs/password/TakeOutPasswordDialog.h"
#include "dialogs/settings/SettingsDialog.h"
#include "dialogs/tools/ContainerCheckDialog.h"
#include "dialogs/tools/PasswordHintDialog.h"
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "frame/MainWindow.h"
#include "frame/commands/CommandTable.h"
#include "frame/tree/FolderTreeView.h"
#include "gui/AccessibleControls.h"
#include "gui/dialogs/DialogTestSupport.h"
#include "gui/frame/WindowFixture.h"
#include "operations/check/FolderCheckRun.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "store/metadata/FolderMetadata.h"
#include "support/TestContainers.h"
#include "util/ResultCodes.h"
#include "views/contents/ContentsView.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString Password = QStringLiteral("Pass-word1");

// The window with one registered, logged-in folder holding a container.
class ToolCommandsTest : public WindowFixture
{
protected:
    // The sub subfolder must exist before the window starts, because later tests encrypt into it.
    void prepareHome() override { ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub"))); }
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A fatal failure in the base setup leaves the window unusable, so no registration is
        // attempted.
        if (HasFatalFailure()) {
            return;
        }
        // The single scripted Yes answers the one question that registering an empty folder asks.
        registerFolder(folder, Password, {MsgButton::Yes}); // an empty folder
        ASSERT_EQ(frame->contents()->shownFolderPath(), folder);
        encryptInto(folder, QStringLiteral("報告書.txt"));
        // Registration and encryption messages are cleared, so each test's expected list holds
        // only its own messages.
        messages.clear();
    }

    QString encryptInto(const QString& target, const QString& name)
    {
        const QString container =
            EncryptTestFile(frame->store().crypt(), m_home.path(), target, name, folder, "x");
        // The folder metadata is synced after encrypting so that the window knows the new
        // container; 0 means success.
        EXPECT_EQ(frame->store().metadata().SyncFolderMetadata(target, folder), 0);
        return container;
    }

    // Drops the files on the hint window's area and gives back what the area shows.
    static QString dropOnHintWindow(PasswordHintDialog* hints, const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls.append(QUrl::fromLocalFile(path));
        }
        data.setUrls(urls);
        QWidget* area = hints->dropArea();
        const QPointF centre(area->width() / 2.0, area->height() / 2.0);
        // The drop is only meaningful if the area accepted the drag entering it, hence the check
        // on the enter event.
        QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &drop);
        // The drop area is a QLabel, and its text is what the user sees after the drop.
        return static_cast<QLabel*>(area)->text();
    }

    const QString folder = home(QStringLiteral("金庫"));
};

} // namespace

TEST_F(ToolCommandsTest, PlainFileCheckReportsAndSetsTheTakeOutOnlyState)
{
    // Yes answers the question the check asks before it runs.
    messages.script({MsgButton::Yes});
    EXPECT_EQ(frame->runCommand(Command::PlainFileCheck), Result::Ok);
    // A clean folder gives two messages, the first ending with the folder path, and leaves every
    // command available.
    EXPECT_EQ(messages.texts(), (QStringList{MsgA(195) + folder, MsgA(200)}));
    EXPECT_FALSE(frame->contents()->takeOutOnly());

    // Two files in a subfolder that show the same name: only the as-is take-out is left.
    encryptInto(folder + QStringLiteral("/sub"), QStringLiteral("同じ.txt"));
    // Encrypting the same name twice into sub gives two containers that show one name, which makes
    // the check fail.
    encryptInto(folder + QStringLiteral("/sub"), QStringLiteral("同じ.txt"));
    messages.clear();
    messages.script({MsgButton::Yes});
    EXPECT_EQ(frame->runCommand(Command::PlainFileCheck), Result::Failed);
    ASSERT_EQ(messages.texts().size(), 2) << shownTexts();
    // The second message reports the clash, and the list is then limited to the as-is take-out.
    EXPECT_TRUE(messages.texts().at(1).startsWith(MsgA(188)));
    EXPECT_TRUE(frame->contents()->takeOutOnly());
}

TEST_F(ToolCommandsTest, HintWindowShowsTheHintOfADroppedContainer)
{
    CryptEngine& engine = frame->store().engine();
    // The temporary key carries the hint text that the window must show for containers encrypted
    // with it.
    ASSERT_FALSE(engine.SetTemporaryKey(QStringLiteral("Other-pass1"), QStringLiteral("犬の名前")).isEmpty());
    const QString loose = m_home.filePath(QStringLiteral("loose"));
    ASSERT_TRUE(QDir().mkpath(loose));
    // The container lies in a folder that is not registered, so the window reads its hint from the
    // file alone.
    const QString container = EncryptTestFile(frame->store().crypt(), m_home.path(), loose,
                                              QStringLiteral("a.txt"), CryptEngine::TemporarySlotName, "x");
    QStringList shown;
    QStringList heard;
    QString chooserSaid;
    whenDialogOpens([&](QWidget* modal) {
        auto* hints = dynamic_cast<PasswordHintDialog*>(modal);
        ASSERT_NE(hints, nullptr);
        EXPECT_EQ(hints->windowTitle(), QStringLiteral("ヒント確認ウィンドウ"));
        shown.append(dropOnHintWindow(hints, {container}));
        // Dropping a folder and then two containers at once both leave the area's default text.
        shown.append(dropOnHintWindow(hints, {loose}));
        shown.append(dropOnHintWindow(hints, {container, container}));
        // Without dragging: the file chooser, from the keyboard.
        whenDialogOfKindOpens<QFileDialog>([container, &chooserSaid](QFileDialog* chooser) {
            // A chooser that cannot take the file says so in a box of its own: noted and closed.
            whenDialogOfKindOpens<QMessageBox>([&chooserSaid](QMessageBox* box) {
                chooserSaid = box->text();
                box->close();
            });
            // Typed, as a keyboard user does: the chooser's list may not have read the folder yet.
            auto* typed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(typed, nullptr);
            typed->setText(container);
            QMetaObject::invokeMethod(chooser, "accept");
            // If accept did not close the chooser, what it held is appended to chooserSaid and the
            // chooser is rejected, so the test fails instead of hanging.
            if (chooser->isVisible()) { // it did not take the file: say what it held, never hang
                chooserSaid +=
                    QStringLiteral(" [stayed open with %1]").arg(chooser->selectedFiles().join('|'));
                chooser->reject();
            }
        });

        auto* choose = hints->findChild<QPushButton*>(QStringLiteral("chooseButton"));
        ASSERT_NE(choose, nullptr);
        choose->setFocus();
        // Return on the focused button opens the chooser as a keyboard user would; the inner
        // callback answers it.
        QTest::keyClick(choose, Qt::Key_Return);
        QWidget* area = hints->dropArea();
        shown.append(static_cast<QLabel*>(area)->text());
        // What a screen reader hears is what the area shows.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(area);
        // Both the accessible name and the description must equal the text the area shows.
        heard = {face->text(QAccessible::Name), face->text(QAccessible::Description)};
        hints->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    });
    // A chooser that never shows as the active window is closed after a while instead of waiting
    // for ever.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&chooserSaid] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* open = qobject_cast<QFileDialog*>(window); open && open->isVisible()) {
                chooserSaid += QStringLiteral(" [never became active]");
                open->reject();
            }
        }
    });
    // After 15 seconds, any file chooser still visible is rejected and noted, which fails the
    // chooserSaid check below.
    watchdog.start(15000);
    EXPECT_EQ(frame->runCommand(Command::HintWindow), Result::Ok);
    const QString hint = MsgA(597) + QStringLiteral("犬の名前") + MsgA(598);
    // The order is: container, folder, two containers, then the chooser's file, so only the first
    // and last show the hint.
    EXPECT_EQ(shown, (QStringList{hint, MsgA(581), MsgA(581), hint})) << "two files leave the area as it was";
    EXPECT_EQ(heard, (QStringList{hint, hint}));
    EXPECT_EQ(chooserSaid, QString());
    // The whole run must leave exactly one message.
    EXPECT_EQ(messages.texts(), QStringList{MsgA(577)});
}

TEST_F(ToolCommandsTest, SettingsSheetOpensAtThePageItWasLeftAt)
{
    const struct
    {
        int openedAt;
        // A negative value means the sheet is cancelled without moving to a leave page.
        int leaveAt; // -1: cancel
        int result;
    } runs[] = {
        {SettingsDialog::DisplayPage, SettingsDialog::FolderPage, Result::Ok},
        {SettingsDialog::FolderPage, SettingsDialog::ActionPage, Result::Cancelled},
        {SettingsDialog::FolderPage, -1, Result::Cancelled},
    };
    for (const auto& run : runs) {
        int opened = -1;
        whenDialogOpens([&](QWidget* modal) {
            auto* sheet = dynamic_cast<SettingsDialog*>(modal);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->windowTitle(), QStringLiteral("環境設定"));
            opened = sheet->pages()->currentIndex();
            // A cancelled run still moves to a page before rejecting, to show that a page changed
            // on a cancelled sheet is not remembered. For the -1 run, qMax gives page 0.
            if (run.leaveAt < 0 || run.result == Result::Cancelled) {
                sheet->pages()->setCurrentIndex(qMax(run.leaveAt, 0));
                sheet->reject();
                return;
            }
            sheet->pages()->setCurrentIndex(run.leaveAt);
            sheet->accept();
        });
        // Each run must open at the page the last accepted run left. Run 1 accepts on FolderPage.
        // Run 2 moves to ActionPage but cancels, so run 3 still opens at FolderPage.
        EXPECT_EQ(frame->runCommand(Command::Settings), run.result);
        EXPECT_EQ(opened, run.openedAt);
    }
}

TEST_F(ToolCommandsTest, TreeMenuBackupCopiesTheFolderAndImportTellsHowToBringItBack)
{
    const QString destination = m_home.filePath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(destination));
    // The scripted folder answers the chooser that asks where the backup goes.
    prompts.scriptFolders({destination});
    frame->tree()->setCurrentIndex(frame->tree()->rootItemOf(folder));
    EXPECT_EQ(frame->runCommand(Command::TreeBackup), Result::Ok) << shownTexts();
    // The backup is a copy of the folder under its own name inside the destination, with the same
    // files.
    EXPECT_EQ(QDir(destination + QStringLiteral("/金庫")).entryList(QDir::Files),
              QDir(folder).entryList(QDir::Files));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(MsgA(261)));

    messages.clear();
    // Importing only explains how to bring a backup back, with a message that contains the
    // application's caption.
    EXPECT_EQ(frame->runCommand(Command::ImportBackup), Result::Ok);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(193) + QStringLiteral("Kurabox") + MsgA(194)});
}

TEST_F(ToolCommandsTest, ChangePasswordsKeptInTheListAreOfferedWhenTakingFilesOut)
{
    const QString admin = QStringLiteral("Admin-Pass1");
    {
        TakeOutPasswords common(frame->store().engine(), frame->store().dataFolder());
        int match = 0;
        // The common list is created and saved with the administrator password first, so that the
        // list dialog has something to open.
        ASSERT_EQ(common.load(admin, 1, &match), 0);
        ASSERT_EQ(common.save(admin), 0);
    }
    ChangePasswordListDialog list(frame.get());
    list.store = &frame->store();
    list.adminPassword = admin;
    ASSERT_TRUE(list.prepare());
    // The callback is registered before each addEntry or editCurrent call, because those open a
    // modal entry dialog. It captures by value, since it runs after this lambda has returned.
    auto enter = [this](const QString& name, const QString& password, const QString& hint) {
        whenDialogOpens([=](QWidget* modal) {
            modal->findChild<QLineEdit*>(QStringLiteral("name"))->setText(name);
            modal->findChild<QLineEdit*>(QStringLiteral("password"))->setText(password);
            modal->findChild<QLineEdit*>(QStringLiteral("hint"))->setText(hint);
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    };
    enter(QStringLiteral("取引先A"), QStringLiteral("Change-pw1!"), QStringLiteral("社名"));
    list.addEntry();
    enter(QStringLiteral("家族"), QStringLiteral("Family-pw2!"), QString());
    list.addEntry();
    enter(QStringLiteral("旧"), QStringLiteral("Old-pass33!"), QString());
    list.addEntry();
    ASSERT_EQ(list.list()->topLevelItemCount(), 3) << shownTexts();
    // Edit the first, remove the last.
    list.list()->setCurrentItem(list.list()->topLevelItem(0));
    enter(QStringLiteral("取引先B"), QStringLiteral("Change-pw1!"), QStringLiteral("新社名"));
    list.editCurrent();
    list.list()->setCurrentItem(list.list()->topLevelItem(2));
    // Yes confirms the deletion of the selected third entry.
    messages.script({MsgButton::Yes});
    list.deleteSelected();
    list.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(list.result(), QDialog::Accepted);

    TakeOutPasswords saved(frame->store().engine(), frame->store().dataFolder());
    int match = 0;
    ASSERT_EQ(saved.load(admin, 1, &match), 0);
    // The saved list holds the edited first entry and the untouched second, in order; the deleted
    // one is gone.
    EXPECT_EQ(saved.changePasswords(),
              (QList<ChangePassword>{
                  {QStringLiteral("取引先B"), QStringLiteral("Change-pw1!"), QStringLiteral("新社名")},
                  {QStringLiteral("家族"), QStringLiteral("Family-pw2!"), QString()}}));

    TakeOutPasswordDialog keyChange(frame.get());
    keyChange.store = &frame->store();
    ASSERT_TRUE(keyChange.prepare());
    auto* names = keyChange.findChild<QComboBox*>(QStringLiteral("names"));
    // The take-out dialog offers exactly the kept names, in list order, and choosing one fills in
    // its password.
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(0), QStringLiteral("取引先B"));
    EXPECT_EQ(names->itemText(1), QStringLiteral("家族"));
    names->setCurrentIndex(0);
    keyChange.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(keyChange.password, QStringLiteral("Change-pw1!"));
}

TEST_F(ToolCommandsTest, ContainerCheckListsWhatIsWrongOrGivesTheAllClear)
{
    const QString damaged = encryptInto(folder + QStringLiteral("/sub"), QStringLiteral("壊れた.txt"));
    QByteArray bytes = ReadTestFile(damaged);
    // Flipping one byte near the end of the container with 0x5a damages it without changing its
    // size.
    bytes[bytes.size() - 3] = char(bytes.at(bytes.size() - 3) ^ 0x5a);
    WriteTestFile(damaged, bytes);
    // A file with the .kbxpart ending stands for an interrupted write; the check must report it as
    // partial.
    const QString partial = folder + QStringLiteral("/.a.kbxf.kbxpart");
    WriteTestFile(partial, "half");

    // Each run: the rows the list shows (name, place, problem), or none and the status text.
    auto runCheck = [this](QStringList* rows, QString* status) {
        whenDialogOpens([=](QWidget* modal) {
            auto* check = dynamic_cast<ContainerCheckDialog*>(modal);
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->windowTitle(), QStringLiteral("暗号ファイルの検査"));
            // The check runs in the background, so the dialog is read only once it has finished.
            ASSERT_TRUE(WaitFor([check] { return !check->isRunning(); }));
            auto* list = check->findChild<QTreeWidget*>(QStringLiteral("results"));
            // The results list is hidden when nothing is wrong, and only the status text tells the
            // outcome.
            if (!list->isHidden()) {
                EXPECT_EQ(QApplication::focusWidget(), list) << "the list is read first";
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* row = list->topLevelItem(i);
                    rows->append(row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1Char('|') +
                                 row->text(2));
                }
            }
            *status = check->findChild<QLabel*>(QStringLiteral("status"))->text();
            EXPECT_EQ(UnnamedControls(check), QStringList());
            // Escape closes the dialog, which is enough for the command to return Ok.
            QTest::keyClick(check, Qt::Key_Escape);
        });
        EXPECT_EQ(frame->runCommand(Command::ContainerCheck), Result::Ok);
    };
    QStringList rows;
    QString status;
    runCheck(&rows, &status);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("壊れた.txt|金庫/sub|") +
                                     ContainerCheckDialog::problemText(CheckFinding::Damaged),
                                 QStringLiteral(".a.kbxf.kbxpart|金庫|") +
                                     ContainerCheckDialog::problemText(CheckFinding::Partial)}));
    // Two findings are reported: the damaged container in sub and the partial file at the folder's
    // top.
    EXPECT_EQ(status, QStringLiteral("問題が 2 件見つかりました。"));

    QFile::remove(damaged);
    QFile::remove(partial);
    rows.clear();
    runCheck(&rows, &status);
    // With both files removed, no rows are listed, the status gives the all-clear, and no message
    // box appears.
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(status, QStringLiteral("すべての暗号ファイルは正常です。"));
    EXPECT_TRUE(messages.texts().isEmpty()) << shownTexts();
}
