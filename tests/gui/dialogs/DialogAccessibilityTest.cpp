/*
 * Runs a table of the program's dialogs, each filled as its caller fills it, through keyboard and
 * screen-reader checks. cases() returns factories rather than dialogs, so each test can open as
 * many fresh copies of a case as it needs. showActive prepares and shows each copy before any keys
 * are sent. The tests check that controls are named, the tab order, what Enter and Escape do, and
 * that Enter on a focused button presses that button. DialogsInEnglishTest installs the English
 * catalogue and runs the same table with English fillers, so that any Japanese text left on screen
 * came from the dialog itself.
 */
#include "DialogTestSupport.h"
#include "app/WindowLanguage.h"
#include "dialogs/common/AboutDialog.h"
#include "dialogs/common/TwoTextsDialog.h"
#include "dialogs/confirmation/OptOutNoticeDialog.h"
#include "dialogs/confirmation/ReplaceFileDialog.h"
#include "dialogs/confirmation/ReplaceFolderDialog.h"
#include "dialogs/confirmation/StillDecryptedDialog.h"
#include "dialogs/confirmation/TwoLineNoticeDialog.h"
#include "dialogs/password/AdministratorPasswordDialog.h"
#include "dialogs/password/ChangePasswordEntryDialog.h"
#include "dialogs/password/ChangePasswordListDialog.h"
#include "dialogs/password/NewPasswordDialog.h"
#include "dialogs/password/PasswordEntryDialog.h"
#include "dialogs/password/TakeOutPasswordDialog.h"
#include "dialogs/properties/FilePropertiesDialog.h"
#include "dialogs/properties/FolderPropertiesDialog.h"
#include "dialogs/registration/FirstRegistrationDialog.h"
#include "dialogs/registration/FirstStepsDialog.h"
#include "dialogs/registration/NetworkFolderDialog.h"
#include "dialogs/takeout/EncryptedTakeOutDialog.h"
#include "dialogs/takeout/TakeOutDialog.h"
#include "dialogs/tools/PasswordHintDialog.h"
#include "gui/AccessibleControls.h"
#include "store/settings/SettingsFile.h"
#include "support/FixedLanguage.h"
#include "support/TestFiles.h"

#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// One dialog of the program, filled as its caller fills it, and what Enter does in it.
struct DialogCase
{
    // Passed to SCOPED_TRACE so that a failure names the case it came from.
    const char* name;
    // Builds a new dialog on each call, because one case is opened several times: once for Enter,
    // once for Escape, and once per button.
    std::function<std::unique_ptr<OpeningDialog>()> make;
    // The result Enter gives: its default button accepts or cancels; StaysOpen when the default
    // button refuses an empty entry with a message.
    int enterResult;
    // False for a dialog that ignores Escape, so that only Cancel discards what was typed.
    bool escapeCancels = true;
};

// Lies outside QDialog's Accepted (1) and Rejected (0), so it can never be taken for a real
// result.
constexpr int StaysOpen = -1;

// What the callers fill the dialogs with (names of the user's files, catalogue texts), in the
// language the test reads them in.
struct Fillers
{
    // Japanese by default, as the program's users fill the dialogs.
    QString file = QStringLiteral("報告書.txt");
    QString folder = QStringLiteral("写真");
    QString prompt = QStringLiteral("名前");
    QString notice = QStringLiteral("お知らせ");
    QString title = QStringLiteral("終了確認");
    QString text = QStringLiteral("復号中のファイルがあります");
    QString button = QStringLiteral("終了する");
    QString done = QStringLiteral("完了");
};

class DialogAccessibilityTest : public DialogTest
{
protected:
    // Aggregate initialisation fills the fields in declaration order: file, folder, prompt,
    // notice, title, text, button, done. A reordered Fillers would silently swap these texts.
    static Fillers EnglishFillers()
    {
        return {QStringLiteral("report.txt"), QStringLiteral("Photos"),
                QStringLiteral("Name"),       QStringLiteral("Notice"),
                QStringLiteral("Quit"),       QStringLiteral("Some files are still decrypted"),
                QStringLiteral("Quit"),       QStringLiteral("Done")};
    }

    // Writes a real file in the temporary folder so that the overwrite, properties and take-out
    // cases point at a file that exists. Each lambda captures the fillers and the path by value,
    // so it can be called after this method has returned.
    QList<DialogCase> cases(const Fillers& f = Fillers())
    {
        const QString file = m_dir.filePath(f.file);
        WriteTestFile(file, "x");
        return {
            {"text prompt",
             [f] { return withFields<TwoTextsDialog>([f](TwoTextsDialog& d) { d.prompt = f.prompt; }); },
             QDialog::Accepted},
            {"version", [] { return std::make_unique<AboutDialog>(); }, QDialog::Accepted},
            {"file overwrite",
             [file, f] {
                 // The existing and the new path name the same file, which is enough for the
                 // dialog to show both sides.
                 return withFields<ReplaceFileDialog>([file, f](ReplaceFileDialog& d) {
                     d.single = 0;
                     d.displayName = f.file;
                     d.existingPath = file;
                     d.newPath = file;
                 });
             },
             QDialog::Accepted},
            {"folder overwrite",
             [f] {
                 return withFields<ReplaceFolderDialog>([f](ReplaceFolderDialog& d) {
                     d.single = 0;
                     d.folderName = f.folder;
                 });
             },
             QDialog::Accepted},
            {"notice",
             [f] {
                 return withFields<OptOutNoticeDialog>([f](OptOutNoticeDialog& d) { d.message = f.notice; });
             },
             QDialog::Accepted},
            {"return confirmation",
             [f] {
                 return withFields<StillDecryptedDialog>([f](StillDecryptedDialog& d) {
                     d.title = f.title;
                     d.text = f.text;
                     // The list text is separated by CR LF.
                     d.listText = QStringLiteral("a.txt\r\nb.txt");
                     d.buttonText = f.button;
                 });
             },
             QDialog::Rejected},
            {"message",
             [f] {
                 return withFields<TwoLineNoticeDialog>([f](TwoLineNoticeDialog& d) { d.text1 = f.done; });
             },
             QDialog::Accepted},
            {"file properties",
             [file, f] {
                 return withFields<FilePropertiesDialog>([file, f](FilePropertiesDialog& d) {
                     d.displayName = f.file;
                     d.location = QFileInfo(file).path();
                     d.containerName = QFileInfo(file).fileName();
                 });
             },
             QDialog::Accepted},
            {"folder properties",
             [this, f] {
                 // Captures this to read m_dir, so these factories must not be called after the
                 // fixture is gone.
                 return withFields<FolderPropertiesDialog>([this, f](FolderPropertiesDialog& d) {
                     d.name = f.folder;
                     d.path = m_dir.path();
                 });
             },
             QDialog::Accepted},
            {"network registration", [] { return std::make_unique<NetworkFolderDialog>(); },
             QDialog::Accepted},
            {"first registration", [] { return std::make_unique<FirstRegistrationDialog>(); },
             QDialog::Accepted},
            {"registration done", [] { return std::make_unique<FirstStepsDialog>(); }, QDialog::Accepted},
            {"take out",
             [file] {
                 return withFields<TakeOutDialog>([file](TakeOutDialog& d) {
                     d.paths = {file};
                     d.kinds = {QStringLiteral("0")};
                     d.count = 1;
                     d.hasFile = 1;
                 });
             },
             QDialog::Rejected},
            {"take out encrypted", [this] { return std::make_unique<EncryptedTakeOutDialog>(m_settings); },
             QDialog::Accepted},
            {"hint window", [] { return std::make_unique<PasswordHintDialog>(); }, QDialog::Accepted},
            {"password", [] { return std::make_unique<PasswordEntryDialog>(); }, QDialog::Accepted},
            {"new password",
             [] {
                 return withFields<NewPasswordDialog>(
                     [](NewPasswordDialog& d) { d.folderPath = QStringLiteral("/a/b"); });
             },
             StaysOpen},
            {"change password entry", [] { return std::make_unique<ChangePasswordEntryDialog>(); },
             StaysOpen},
            {"change password list", [] { return std::make_unique<ChangePasswordListDialog>(); },
             QDialog::Accepted, false},
            {"take-out password", [] { return std::make_unique<TakeOutPasswordDialog>(); }, StaysOpen},
            {"administrator password",
             [] {
                 return withFields<AdministratorPasswordDialog>(
                     [](AdministratorPasswordDialog& d) { d.noAdministratorPassword = 1; });
             },
             QDialog::Accepted},
        };
    }

    // The dialog type cannot be deduced from a lambda, which is not a std::function, so callers
    // name it. The fields are filled before prepare(), as the callers do, and the unique_ptr
    // converts to OpeningDialog.
    template <typename Dialog>
    static std::unique_ptr<OpeningDialog> withFields(const std::function<void(Dialog&)>& fill)
    {
        auto dialog = std::make_unique<Dialog>();
        fill(*dialog);
        return dialog;
    }

    // Shows the prepared dialog as the active window, as exec() would.
    static bool showActive(OpeningDialog& dialog)
    {
        // When prepare() refuses, nothing is shown and the caller's ASSERT reports the case.
        if (!dialog.prepare()) {
            return false;
        }
        dialog.show();
        dialog.activateWindow();
        // Waiting for activation makes QApplication::focusWidget() point into this dialog before
        // any key is sent.
        return QTest::qWaitForWindowActive(&dialog);
    }

    // The push buttons the user can reach in the dialog, in a fixed order.
    static QList<QPushButton*> VisiblePushButtons(QWidget* dialog)
    {
        // Keeps only the buttons the user could reach with Tab: visible within the dialog,
        // enabled, and accepting tab focus. findChildren returns them in child order, so the same
        // index finds the same button in a fresh copy of the dialog.
        QList<QPushButton*> buttons;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(dialog) && button->isEnabled() &&
                (button->focusPolicy() & Qt::TabFocus)) {
                buttons << button;
            }
        }
        return buttons;
    }

    // Deleted with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    SettingsRecord m_settings;
};

} // namespace

TEST_F(DialogAccessibilityTest, EveryControlHasANameAndTabFollowsReadingOrder)
{
    for (const DialogCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OpeningDialog> dialog = c.make();
        ASSERT_TRUE(showActive(*dialog));
        // An empty list means no control was found without a name; any entries are shown in the
        // failure output.
        EXPECT_EQ(UnnamedControls(dialog.get()), QStringList());
        EXPECT_EQ(TabStepsAgainstReadingOrder(dialog.get()), QStringList());
    }
}

TEST_F(DialogAccessibilityTest, EnterTakesTheDefaultButtonAndEscapeCancels)
{
    for (const DialogCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OpeningDialog> enter = c.make();
        ASSERT_TRUE(showActive(*enter));
        // Cleared after showing, so the count below covers only what Enter caused.
        messages.clear();
        // The key goes to the focused widget, as a real keystroke would, so the dialog's own
        // default-button handling decides what happens.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (c.enterResult == StaysOpen) {
            EXPECT_TRUE(enter->isVisible());
            EXPECT_EQ(messages.shown().size(), 1);
            // Closes the dialog that refused the empty entry before the Escape copy is opened.
            enter->reject();
        } else {
            EXPECT_FALSE(enter->isVisible());
            EXPECT_EQ(enter->result(), c.enterResult);
        }

        // A second copy is needed because Enter has usually closed the first.
        std::unique_ptr<OpeningDialog> escape = c.make();
        ASSERT_TRUE(showActive(*escape));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // A dialog that ignores Escape must stay open; only one that cancels is also checked for
        // Rejected.
        EXPECT_EQ(escape->isVisible(), !c.escapeCancels);
        if (c.escapeCancels) {
            EXPECT_EQ(escape->result(), QDialog::Rejected);
        }
    }
}

// Enter on a focused push button presses that button, whichever button is the default. A button
// that opens a dialog of its own finds it closed again at once.
TEST_F(DialogAccessibilityTest, EnterPressesTheFocusedButton)
{
    // A button that opens a nested modal dialog would block keyClick inside that dialog's exec().
    // The timer closes whatever modal widget is active every 20 ms, but only while a key is being
    // sent.
    QTimer closeNested;
    closeNested.setInterval(20);
    QObject::connect(&closeNested, &QTimer::timeout, [] {
        if (QWidget* nested = QApplication::activeModalWidget()) {
            nested->close();
        }
    });
    for (const DialogCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OpeningDialog> probe = c.make();
        ASSERT_TRUE(showActive(*probe));
        // The probe only counts the buttons and is then dropped. Each button gets a fresh dialog,
        // because pressing a button can close the dialog or change it.
        const int buttons = int(VisiblePushButtons(probe.get()).size());
        probe.reset();
        for (int i = 0; i < buttons; ++i) {
            std::unique_ptr<OpeningDialog> dialog = c.make();
            ASSERT_TRUE(showActive(*dialog));
            QPushButton* target = VisiblePushButtons(dialog.get()).at(i);
            // Mail hands the items to the desktop's mail program: not started from a test.
            if (target->objectName() == QStringLiteral("mailButton")) {
                continue;
            }
            SCOPED_TRACE(target->text().toStdString());
            QStringList pressed;
            // Every reachable button is watched, not only the target, so a press of the default
            // button instead shows up as a wrong or extra entry.
            for (QPushButton* button : VisiblePushButtons(dialog.get())) {
                QObject::connect(button, &QPushButton::clicked,
                                 [&pressed, button] { pressed << button->text(); });
            }
            target->setFocus();
            ASSERT_TRUE(target->hasFocus());
            closeNested.start();
            QTest::keyClick(target, Qt::Key_Return);
            closeNested.stop();
            // Exactly one press, and of the focused button.
            EXPECT_EQ(pressed, QStringList{target->text()});
        }
    }
}

TEST_F(DialogAccessibilityTest, TakeOutIconIsReadAsTheItemsItStandsFor)
{
    const QString file = m_dir.filePath(QStringLiteral("報告書.txt"));
    WriteTestFile(file, "x");
    // One item is read by its file name, and several are read as a count of items.
    const struct
    {
        const char* name;
        QStringList paths;
        QString expected;
    } rows[] = {
        {"one file", {file}, QStringLiteral("報告書.txt")},
        {"two files", {file, file}, QStringLiteral("2 個の項目")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TakeOutDialog dialog;
        dialog.paths = row.paths;
        // One kind per path, the same kind as in the table.
        dialog.kinds = QStringList(row.paths.size(), QStringLiteral("0"));
        dialog.count = int(row.paths.size());
        dialog.hasFile = 1;
        ASSERT_TRUE(dialog.prepare());
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("iconList"));
        ASSERT_NE(list, nullptr);
        // The icon is the list's first item; its accessible text is what a screen reader
        // announces.
        EXPECT_EQ(list->item(0)->data(Qt::AccessibleTextRole).toString(), row.expected);
    }
}

namespace {

// The dialogs' table once more with the program's English in use, from the catalogues on.
class DialogsInEnglishTest : public DialogAccessibilityTest
{
protected:
    // The base set-up runs first, and the English catalogue is installed on top of it.
    void SetUp() override
    {
        DialogAccessibilityTest::SetUp();
        m_translator = InstallWindowEnglish(*qApp);
        ASSERT_NE(m_translator, nullptr);
    }
    void TearDown() override
    {
        // Removed before it is deleted, so the application keeps no pointer to a freed translator.
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }

    // The texts a screen reader reads below `root` (names and descriptions, the tooltips among
    // them) that hold Japanese.
    static QStringList JapaneseTexts(QWidget* root)
    {
        // Matches CJK punctuation, kana, CJK unified ideographs and full-width forms. It is
        // static, so it is compiled once for every dialog.
        static const QRegularExpression japanese(
            QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
        QStringList found;
        for (const QString& text : AccessibleTexts(root)) {
            if (text.contains(japanese)) {
                found << text;
            }
        }
        return found;
    }

private:
    // Fixes the text language to English for the whole life of the fixture, from before SetUp
    // runs.
    const FixedLanguage m_english{TextLanguage::English};
    QTranslator* m_translator = nullptr;
};

} // namespace

// Every dialog reads English: its title, its texts, its controls and what they describe. Only
// what the caller fills in is the user's.
TEST_F(DialogsInEnglishTest, EveryDialogReadsEnglish)
{
    // English fillers keep the texts a caller puts in from being counted as Japanese.
    for (const DialogCase& c : cases(EnglishFillers())) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OpeningDialog> dialog = c.make();
        ASSERT_TRUE(showActive(*dialog));
        EXPECT_EQ(JapaneseTexts(dialog.get()), QStringList());
    }
}
