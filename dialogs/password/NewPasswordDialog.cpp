/*
 * Collects a new folder or administrator password with a confirmation, an optional hint and an
 * optional strong-format choice, and hands them out only after every check and a final yes. The
 * caller sets kind, folderPath, initialHint, hintLocked, offerStrongFormat, strongFormat and store
 * before the dialog opens, and initDialog then fits the texts and rows to the kind. onOk runs its
 * checks in a fixed order and stops at the first failure with a warning and focus on the box at
 * fault. It writes password, hint and strongFormat just before accept, and done wipes the password
 * boxes on every close.
 */
#include "dialogs/password/NewPasswordDialog.h"

#include "dialogs/common/DialogIcons.h"
#include "dialogs/password/PasswordWidgets.h"
#include "store/StoreContext.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "util/MessageText.h"
#include "util/PasswordRules.h"
#include "views/common/FolderPictures.h"
#include "views/common/WindowText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewPasswordDialog::NewPasswordDialog(QWidget* parent)
    : OpeningDialog(parent), m_password(new PasswordLineEdit(true)), m_confirm(new PasswordLineEdit(true)),
      m_hint(new QLineEdit), m_strength(new StrengthMeter), m_explanation(new QLabel),
      m_folderLabel(new QLabel(WindowText("暗号フォルダー ："))), m_folder(new QLineEdit),
      m_strongFormat(new QCheckBox(WindowText("新しい暗号形式で暗号化する(&N)"))),
      m_strongFormatNote(new QLabel(WindowText(
          "パスワードから鍵を作る計算を重くし、内容の改ざんも検出します。この形式のファイルは、この版より前の"
          "プログラムでは開けません。")))
{
    m_strongFormat->setObjectName(QStringLiteral("strongFormat"));
    // The accessible description is copied from the note's text as it stands now; initDialog
    // replaces both for an administrator password, so the two stay in step.
    m_strongFormat->setAccessibleDescription(m_strongFormatNote->text());
    m_strongFormatNote->setObjectName(QStringLiteral("strongFormatNote"));
    m_strongFormatNote->setWordWrap(true);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(WindowText("パスワード"));
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setAccessibleName(WindowText("パスワード再確認"));
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setAccessibleName(WindowText("パスワードのヒント"));
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setAccessibleName(WindowText("暗号フォルダー", "the folder box of the password dialog"));
    // The folder path is only shown, never edited here; it comes from folderPath.
    m_folder->setReadOnly(true);
    m_folder->setMinimumWidth(380);
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_explanation->setWordWrap(true);
    // Only the first password box drives the meter, updated on every change of its text; the
    // confirmation box does not move it.
    connect(m_password, &QLineEdit::textChanged, m_strength, &StrengthMeter::showStrengthOf);

    auto* icon = new QLabel;
    ShowIcon(icon, LoggedOutFolderIcon());
    auto* notice = new QLabel(
        WindowText("注意）第三者も閲覧できますので、第三者がパスワードを推測できないヒントにしてください"));
    notice->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(WindowText("キャンセル"));
    // OK goes through onOk, which may keep the dialog open; Cancel rejects at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPasswordDialog::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(m_folderLabel, m_folder);
    form->addRow(WindowText("パスワード ："), m_password);
    form->addRow(WindowText("パスワード再確認 ："), m_confirm);
    form->addRow(QString(), m_strength);
    form->addRow(WindowText("パスワードのヒント ：\n　（任意入力）"), m_hint);
    form->addRow(QString(), m_strongFormat);
    form->addRow(QString(), m_strongFormatNote);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(m_explanation, 1);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addWidget(notice);
    layout->addWidget(buttons);
}

bool NewPasswordDialog::initDialog()
{
    if (kind == NewPasswordQuestion::FolderPassword) {
        setWindowTitle(MsgA(Msg::SetFolderPasswordTitle));
        m_explanation->setText(MsgA(Msg::SetFolderPasswordInstruction));
        m_folder->setText(folderPath);
        // Putting the cursor at the end keeps the tail of a long path in view.
        m_folder->setCursorPosition(int(folderPath.size()));
    } else {
        setWindowTitle(MsgA(Msg::SetAdministratorPasswordTitle));
        m_explanation->setText(MsgA(Msg::SetAdministratorPasswordInstruction));
        // For an administrator password the folder row has no meaning, so both its label and its
        // box are emptied and hidden.
        m_folderLabel->clear();
        m_folder->clear();
        m_folderLabel->hide();
        m_folder->hide();
    }
    // The length limit is set before the prefilled hint, so a longer initialHint is cut to
    // MaxHintLength by the box.
    m_hint->setMaxLength(PasswordRules::MaxHintLength);
    m_hint->setText(initialHint);
    // A locked hint is shown but cannot be edited; it still goes out as the hint after OK.
    m_hint->setEnabled(!hintLocked);
    if (kind != NewPasswordQuestion::FolderPassword) {
        // Replaces the note about the folder's files with one about the administrator's password
        // check, and the accessible description follows it.
        m_strongFormatNote->setText(
            WindowText("パスワードの確認に使う鍵を作る計算を重くし、推測による解読を難しくします。この形式の"
                       "管理者パスワードは、この版より前のプログラムでは使えません。"));
        m_strongFormat->setAccessibleDescription(m_strongFormatNote->text());
    }
    // strongFormat is read here as the initial check state; the box and its note stay hidden
    // unless offerStrongFormat is set.
    m_strongFormat->setChecked(strongFormat);
    m_strongFormat->setVisible(offerStrongFormat);
    m_strongFormatNote->setVisible(offerStrongFormat);
    m_password->setFocus();
    setMinimumWidth(520);
    fitToContents();
    return true;
}

bool NewPasswordDialog::repeatsChangePassword(const QString& text) const
{
    // Without a store there is no list of change passwords to compare against, so any password
    // passes this check.
    if (!store) {
        return false;
    }
    TakeOutPasswords common(store->engine(), store->dataFolder());
    if (!common.exists()) {
        return false;
    }
    int match = 0;
    if (common.load(QString(), 0, &match) != 0) {
        return false; // a list that cannot be read does not stop a new password
    }
    // The comparison is exact and case-sensitive; a new password equal to any registered change
    // password is refused.
    for (const ChangePassword& entry : common.changePasswords()) {
        if (entry.password == text) {
            return true;
        }
    }
    return false;
}

void NewPasswordDialog::onOk()
{
    const QString typed = m_password->text();
    const QString typedHint = m_hint->text();
    // Checks run in this order and stop at the first failure: length, allowed characters,
    // confirmation, change-password repeat, hint length, hint equal to the password. Each warning
    // focuses the box to correct and the dialog stays open.
    if (typed.size() < PasswordRules::MinLength || typed.size() > PasswordRules::MaxLength) {
        return WarnAndFocus(MsgA(Msg::PasswordLengthBefore) + PasswordRules::RangeText() +
                                MsgA(Msg::PasswordLengthAfter),
                            m_password);
    }
    if (PasswordRules::PasswordCharsAllowed(typed) != 0) {
        return WarnAndFocus(MsgA(Msg::PasswordCharacters), m_password);
    }
    if (m_confirm->text() != typed) {
        return WarnAndFocus(MsgA(Msg::PasswordsDiffer), m_confirm);
    }
    if (repeatsChangePassword(typed)) {
        return WarnAndFocus(MsgA(Msg::PasswordIsTakeOutPassword), m_password);
    }
    if (typedHint.size() > PasswordRules::MaxHintLength) {
        return WarnAndFocus(MsgA(Msg::HintLengthBefore) + QString::number(PasswordRules::MaxHintLength) +
                                MsgA(Msg::HintLengthAfter),
                            m_hint);
    }
    // An empty hint is always allowed; a non-empty one must not be the password itself.
    if (!typedHint.isEmpty() && typedHint == typed) {
        return WarnAndFocus(MsgA(Msg::HintSameAsPassword), m_hint);
    }
    // A strength below WeakBelow asks the weak-password question whatever the kind; otherwise the
    // question matches the kind.
    const Msg question =
        PasswordRules::PasswordStrength(typed) < PasswordRules::WeakBelow ? Msg::WeakPasswordQuestion
        : kind == NewPasswordQuestion::FolderPassword                     ? Msg::SetFolderPasswordQuestion
                                                      : Msg::SetAdministratorPasswordQuestion;
    // Answering no leaves everything typed in place so the user can change it.
    if (!AskYesNo(MsgA(question))) {
        return;
    }
    password = typed;
    hint = typedHint;
    // The strong format can only come out true when it was offered, whatever state the hidden box
    // is in.
    strongFormat = offerStrongFormat && m_strongFormat->isChecked();
    accept();
}

void NewPasswordDialog::done(int result)
{
    // Wiping before the base class closes covers OK, Cancel and any other close, since accept and
    // reject both end in done.
    WipePasswordBoxes(this);
    OpeningDialog::done(result);
}
