/*
 * Edits one change-password entry, made of a label, a password and a hint, for the list dialog.
 * With editFlag at 1 the starting values of name, password and hint go into the boxes; otherwise
 * the boxes open empty. onOk() checks the typed values in a fixed order, and at the first failure
 * it warns and focuses the box concerned without closing. The fields are overwritten and the
 * dialog accepted only when every check passes. done() wipes the password boxes however the dialog
 * ends.
 */
#include "dialogs/password/ChangePasswordEntryDialog.h"

#include "dialogs/password/PasswordWidgets.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "util/MessageText.h"
#include "util/PasswordRules.h"
#include "views/common/WindowText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ChangePasswordEntryDialog::ChangePasswordEntryDialog(QWidget* parent)
    : OpeningDialog(parent), m_name(new QLineEdit), m_password(new PasswordLineEdit(false)),
      m_hint(new QLineEdit), m_strength(new StrengthMeter)
{
    setWindowTitle(WindowText("変更用パスワード入力"));
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setAccessibleName(WindowText("識別名称"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(WindowText("パスワード"));
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setAccessibleName(WindowText("ヒント"));
    // The meter follows each change. initDialog() also calls it directly, because an empty box
    // emits no change and would otherwise show no reading.
    connect(m_password, &QLineEdit::textChanged, m_strength, &StrengthMeter::showStrengthOf);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(WindowText("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangePasswordEntryDialog::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(WindowText("識別名称："), m_name);
    form->addRow(QString(), new QLabel(WindowText(
                                "識別名称はパスワード変更画面で、パスワードの識別のために表示されます。")));
    form->addRow(WindowText("パスワード："), m_password);
    form->addRow(QString(), m_strength);
    form->addRow(WindowText("ヒント："), m_hint);
    auto* notice = new QLabel(
        WindowText("注意）第三者も閲覧できますので、パスワードを推測できないヒントにしてください"));
    notice->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(notice);
    layout->addWidget(buttons);
}

bool ChangePasswordEntryDialog::initDialog()
{
    if (editFlag == 1) {
        m_name->setText(name);
        m_password->setText(password);
        m_hint->setText(hint);
    }
    // Setting the limit after the starting hint cuts any longer starting hint down to
    // MaxHintLength.
    m_hint->setMaxLength(PasswordRules::MaxHintLength);
    m_strength->showStrengthOf(m_password->text());
    // The focus starts on the label, the first box, even when a password is already filled in.
    m_name->setFocus();
    setMinimumWidth(480);
    fitToContents();
    return true;
}

void ChangePasswordEntryDialog::onOk()
{
    const QString typedName = m_name->text();
    const QString typed = m_password->text();
    const QString typedHint = m_hint->text();
    // Example: a 49-character label is refused with 48 in the message. The length is counted in
    // UTF-16 units, as QString::size() counts.
    constexpr int NameChars = 48;
    if (typedName.size() > NameChars) {
        return WarnAndFocus(MsgA(Msg::TakeOutLabelLengthBefore) + QString::number(NameChars) +
                                MsgA(Msg::TakeOutLabelLengthAfter),
                            m_name);
    }
    if (typedName.isEmpty()) {
        return WarnAndFocus(MsgA(Msg::TakeOutLabelMissing), m_name);
    }
    if (typed.size() < PasswordRules::MinLength || typed.size() > PasswordRules::MaxLength) {
        return WarnAndFocus(MsgA(Msg::TakeOutEntryPasswordLengthBefore) + PasswordRules::RangeText() +
                                MsgA(Msg::TakeOutEntryPasswordLengthAfter),
                            m_password);
    }
    if (PasswordRules::PasswordCharsAllowed(typed) != 0) {
        return WarnAndFocus(MsgA(Msg::TakeOutEntryPasswordCharacters), m_password);
    }
    if (typed == typedName) {
        return WarnAndFocus(MsgA(Msg::TakeOutPasswordIsLabel), m_password);
    }
    // Without a store, the checks against folder passwords and the administrator password are
    // skipped, and the entry can still be accepted.
    if (store) {
        int match = 0;
        // A failed lookup does not count as a match; the password is refused only when the call
        // returns 0 and reports 1.
        if (store->folders().PasswordMatchesAnyFolder(typed, &match) == 0 && match == 1) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordIsFolderPassword), m_password);
        }
        TakeOutPasswords common(store->engine(), store->dataFolder());
        match = 0;
        // The typed password is tried against the stored take-out data only when that data exists,
        // and a match of 1 refuses it, with the message naming the administrator password.
        if (common.exists() && common.load(typed, 0, &match) == 0 && match == 1) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordIsAdministratorPassword), m_password);
        }
    }
    if (typedHint.size() > PasswordRules::MaxHintLength) {
        return WarnAndFocus(MsgA(Msg::TakeOutEntryHintLengthBefore) +
                                QString::number(PasswordRules::MaxHintLength) +
                                MsgA(Msg::TakeOutEntryHintLengthAfter),
                            m_hint);
    }
    // An empty hint is never compared, so leaving the hint blank is always allowed.
    if (!typedHint.isEmpty() && typedHint == typed) {
        return WarnAndFocus(MsgA(Msg::HintSameAsPassword), m_hint);
    }
    // A weak password only warns: answering yes goes on, and answering no leaves the dialog open
    // with nothing changed.
    if (PasswordRules::PasswordStrength(typed) < PasswordRules::WeakBelow &&
        !AskYesNo(MsgA(Msg::TakeOutWeakPasswordQuestion))) {
        return;
    }
    // The fields are written only here, so a rejected or closed dialog leaves the caller's values
    // as they were.
    name = typedName;
    password = typed;
    hint = typedHint;
    accept();
}

void ChangePasswordEntryDialog::done(int result)
{
    // Wiping runs before the base class ends the dialog, on every path that reaches done(),
    // including Cancel.
    WipePasswordBoxes(this);
    OpeningDialog::done(result);
}
