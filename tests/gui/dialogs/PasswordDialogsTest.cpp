/*
 * Tests the password dialogs by filling their line edits by object name and clicking the OK of
 * their button box. The tests then read the result, the fields the dialog reports back, and the
 * messages it showed. messages, from DialogTest, records every message box and answers the ones a
 * test scripts ahead, which is how the final question is answered Yes or No. Each dialog is
 * prepared before anything is typed, because the edits are found as children that prepare()
 * creates.
 */
#include "dialogs/password/AdministratorPasswordDialog.h"
#include "dialogs/password/ChangePasswordEntryDialog.h"
#include "dialogs/password/ChangePasswordListDialog.h"
#include "dialogs/password/NewPasswordDialog.h"
#include "dialogs/password/PasswordEntryDialog.h"
#include "dialogs/password/PasswordWidgets.h"
#include "dialogs/password/TakeOutPasswordDialog.h"
#include "gui/dialogs/DialogTestSupport.h"
#include "util/PasswordRules.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

class PasswordDialogsTest : public DialogTest
{
protected:
    // ASSERT in a void helper only returns from the helper, so the test itself goes on after a
    // missing box.
    static void type(QWidget* dialog, const char* box, const QString& text)
    {
        auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->setText(text);
    }
    static void pressOk(QWidget* dialog)
    {
        // Clicks the button directly, so it goes through the same slot a mouse press would and
        // does not depend on focus.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
};

} // namespace

TEST_F(PasswordDialogsTest, PasswordEntryClosesWithOkEvenWhenInvalidAndTellsByItsFlag)
{
    const struct
    {
        const char* typed;
        int flag;
    } cases[] = {{"short", -1}, {"with space1", -1}, {"Good-pass1", 0}};
    for (const auto& c : cases) {
        PasswordEntryDialog dialog;
        ASSERT_TRUE(dialog.prepare());
        EXPECT_EQ(dialog.windowTitle(), MsgA(501));
        type(&dialog, "password", QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->echoMode(), QLineEdit::Password);
        pressOk(&dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialog.resultFlag, c.flag) << c.typed;
        // The password is reported back only for a valid entry; an invalid one leaves it empty.
        EXPECT_EQ(dialog.password, c.flag == 0 ? QString::fromLatin1(c.typed) : QString());
        // The box is wiped when the dialog closes.
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->text().isEmpty());
    }
    // Invalid entries are reported by the flag alone, so no case may show a message.
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(PasswordDialogsTest, NewPasswordIsCheckedInOrderAndAsksALastQuestion)
{
    // A single dialog is reused for every refusal, because a refusal leaves it open with its boxes
    // as typed.
    NewPasswordDialog dialog;
    dialog.folderPath = QStringLiteral("/home/user/金庫");
    ASSERT_TRUE(dialog.prepare());
    const struct
    {
        const char* name;
        QString password;
        QString confirm;
        QString hint;
        QString message;
    } refusals[] = {
        {"too short", QStringLiteral("Ab1!"), QStringLiteral("Ab1!"), QString(),
         MsgA(511) + PasswordRules::RangeText() + MsgA(512)},
        {"full-width letter", QStringLiteral("Ａbcdefgh1"), QStringLiteral("Ａbcdefgh1"), QString(),
         MsgA(513)},
        {"confirmation differs", QStringLiteral("Abcdefgh1"), QStringLiteral("Abcdefgh2"), QString(),
         MsgA(514)},
        {"hint equals password", QStringLiteral("Abcdefgh1"), QStringLiteral("Abcdefgh1"),
         QStringLiteral("Abcdefgh1"), MsgA(593)},
    };
    for (const auto& r : refusals) {
        messages.clear();
        type(&dialog, "password", r.password);
        type(&dialog, "confirm", r.confirm);
        type(&dialog, "hint", r.hint);
        pressOk(&dialog);
        // Exactly one message for each refusal.
        EXPECT_EQ(messages.texts(), QStringList{r.message}) << r.name;
        // A refused entry leaves the reported password empty.
        EXPECT_TRUE(dialog.password.isEmpty()) << r.name;
    }
    // A strong password still asks; "no" keeps everything typed.
    messages.clear();
    // The scripted No answers the last question, after every check has passed.
    messages.script({MsgButton::No});
    type(&dialog, "password", QStringLiteral("Abcdefgh1234!"));
    type(&dialog, "confirm", QStringLiteral("Abcdefgh1234!"));
    type(&dialog, "hint", QStringLiteral("いつもの"));
    pressOk(&dialog);
    EXPECT_EQ(messages.texts(), QStringList{MsgA(518)});
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->text(),
              QStringLiteral("Abcdefgh1234!"));
    // A second OK with Yes is accepted, and the reported values are the ones still in the boxes.
    messages.script({MsgButton::Yes});
    pressOk(&dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.password, QStringLiteral("Abcdefgh1234!"));
    EXPECT_EQ(dialog.hint, QStringLiteral("いつもの"));
}

TEST_F(PasswordDialogsTest, ChangePasswordListMovesRowsAndRefusesDuplicateNames)
{
    ChangePasswordListDialog dialog;
    ASSERT_TRUE(dialog.prepare());
    // The rows are name, password, and an empty third column. Both rows use the name A, so OK must
    // find the duplicate.
    QTreeWidget* list = dialog.list();
    list->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("A"), QStringLiteral("Password-a1"), QString()}));
    list->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("A"), QStringLiteral("Password-b1"), QString()}));
    list->setCurrentItem(list->topLevelItem(0));
    dialog.moveCurrent(-1); // "▲" on the first row changes nothing
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Password-a1"));
    // Moving the first row down puts its password in the second row, so the row moves as a whole.
    dialog.moveCurrent(1);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Password-a1"));
    pressOk(&dialog);
    // The message names the duplicated name A, followed by the catalogue text.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("識別名称 ' A") + MsgA(521)});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(PasswordDialogsTest, KeyChangeWithoutChangePasswordsStartsWithANewPassword)
{
    TakeOutPasswordDialog dialog;
    ASSERT_TRUE(dialog.prepare());
    // With no change passwords, the new-password option starts checked and its box is enabled and
    // shows its text in plain view.
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("new"))->isChecked());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->isEnabled());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->echoMode(), QLineEdit::Normal);

    AdministratorPasswordDialog admin;
    // With no administrator password, only Register is enabled, and clicking it closes the dialog
    // with the Register choice.
    admin.noAdministratorPassword = 1;
    ASSERT_TRUE(admin.prepare());
    EXPECT_TRUE(admin.findChild<QPushButton*>(QStringLiteral("register"))->isEnabled());
    EXPECT_FALSE(admin.findChild<QPushButton*>(QStringLiteral("change"))->isEnabled());
    admin.findChild<QPushButton*>(QStringLiteral("register"))->click();
    EXPECT_EQ(admin.result(), QDialog::Accepted);
    EXPECT_EQ(admin.choice, AdministratorPasswordDialog::Register);
}

// A screen reader or an on-screen keyboard puts text in through the accessibility interface,
// replacing the box's contents or setting its value; OK reads what the boxes hold then.
TEST_F(PasswordDialogsTest, TextPutInThroughTheAccessibilityInterfaceCounts)
{
    const struct
    {
        const char* name;
        std::function<void(QLineEdit*, const QString&)> put;
    } ways[] = {
        {"replace the contents",
         [](QLineEdit* box, const QString& text) {
             // Goes through the same interface a screen reader uses; replacing from 0 to the
             // character count replaces the whole contents.
             QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
             ASSERT_NE(face->editableTextInterface(), nullptr);
             face->editableTextInterface()->replaceText(0, face->textInterface()->characterCount(), text);
         }},
        {"set the value",
         [](QLineEdit* box, const QString& text) {
             // The second way sets the whole value at once.
             QAccessible::queryAccessibleInterface(box)->setText(QAccessible::Value, text);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ChangePasswordEntryDialog dialog;
        ASSERT_TRUE(dialog.prepare());
        const struct
        {
            const char* box;
            QString text;
        } fields[] = {{"name", QStringLiteral("取引先用")},
                      {"password", QStringLiteral("Vendor-pass7")},
                      {"hint", QStringLiteral("取引先")}};
        for (const auto& field : fields) {
            auto* box = dialog.findChild<QLineEdit*>(QString::fromLatin1(field.box));
            ASSERT_NE(box, nullptr) << field.box;
            way.put(box, field.text);
        }
        messages.clear();
        messages.script({MsgButton::Yes}); // a weak password is taken when the user says so
        pressOk(&dialog);
        // On failure, the messages shown are joined and printed, which tells why OK refused.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << messages.texts().join('|').toStdString();
        EXPECT_EQ(dialog.name, QStringLiteral("取引先用"));
        EXPECT_EQ(dialog.password, QStringLiteral("Vendor-pass7"));
        EXPECT_EQ(dialog.hint, QStringLiteral("取引先"));
    }
}

// The option of the strong format shows only where it is offered (a folder's registration, the
// administrator password), starts as preset, and what the user leaves ticked is what OK reports;
// a dialog that does not offer it never reports it chosen, however it was preset. Its note, read
// out with it, is the one of the dialog's mode.
TEST_F(PasswordDialogsTest, StrongFormatOptionIsShownWhereOfferedAndReportsTheChoice)
{
    // chosen equals offered and (preset xor clicked). For example, preset and clicked gives true
    // xor true, which is false; not offered is false whatever the preset.
    const struct
    {
        const char* name;
        NewPasswordQuestion::Kind kind;
        bool offered;
        bool preset;
        bool clicked;
        bool shown;
        bool chosen;
    } cases[] = {
        {"offered, left off", NewPasswordQuestion::FolderPassword, true, false, false, true, false},
        {"offered, ticked by the user", NewPasswordQuestion::FolderPassword, true, false, true, true, true},
        {"offered, preset by the settings", NewPasswordQuestion::FolderPassword, true, true, false, true,
         true},
        {"offered, preset and unticked", NewPasswordQuestion::FolderPassword, true, true, true, true, false},
        {"not offered", NewPasswordQuestion::FolderPassword, false, true, false, false, false},
        {"administrator password, preset by its record", NewPasswordQuestion::AdministratorPassword, true,
         true, false, true, true},
        {"administrator password, moved to the new format", NewPasswordQuestion::AdministratorPassword, true,
         false, true, true, true},
        {"administrator password, not offered", NewPasswordQuestion::AdministratorPassword, false, true,
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewPasswordDialog dialog;
        dialog.kind = c.kind;
        dialog.folderPath = QStringLiteral("/home/user/金庫");
        dialog.offerStrongFormat = c.offered;
        dialog.strongFormat = c.preset;
        ASSERT_TRUE(dialog.prepare());
        auto* option = dialog.findChild<QCheckBox*>(QStringLiteral("strongFormat"));
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("strongFormatNote"));
        ASSERT_NE(option, nullptr);
        ASSERT_NE(note, nullptr);
        // isHidden is used because the dialog is never shown, and isVisible would be false for
        // every widget.
        EXPECT_EQ(!option->isHidden(), c.shown);
        EXPECT_EQ(!note->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(option->isChecked(), c.preset);
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(option)->text(QAccessible::Name).isEmpty());
            // The option's description is the note's text, so a screen reader reads the note for
            // the dialog's mode along with it.
            EXPECT_EQ(option->accessibleDescription(), note->text());
        }
        if (c.clicked) {
            option->click();
        }
        messages.clear();
        // Yes answers the last question, so OK accepts and strongFormat holds what the dialog
        // reports.
        messages.script({MsgButton::Yes});
        type(&dialog, "password", QStringLiteral("Abcdefgh1234!"));
        type(&dialog, "confirm", QStringLiteral("Abcdefgh1234!"));
        pressOk(&dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << messages.texts().join('|').toStdString();
        EXPECT_EQ(dialog.strongFormat, c.chosen);
    }
}
