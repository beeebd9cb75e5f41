/*
 * Lets the user pick the password files are taken out or mailed under, either a change password
 * registered in the store's list or a new one typed in clear, plus whether files keep their
 * original names. initDialog fills the name list and m_hints side by side from the stored list, so
 * a combo index is also a hint index. The radio buttons switch which pair of boxes is enabled
 * through useRegistered. onOk validates the chosen branch, rereading the stored list for a
 * registered choice, and writes password, hint and originalNames only when all checks pass; done
 * wipes the typed password on every close.
 */
#include "dialogs/password/TakeOutPasswordDialog.h"

#include "dialogs/common/LabelColumn.h"
#include "dialogs/password/PasswordWidgets.h"
#include "store/StoreContext.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PasswordRules.h"
#include "views/common/WindowText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TakeOutPasswordDialog::TakeOutPasswordDialog(QWidget* parent)
    : OpeningDialog(parent),
      m_registered(new QRadioButton(WindowText("登録済みの変更用パスワードを選択する"))),
      m_new(new QRadioButton(WindowText("新しいパスワードを入力する"))), m_names(new QComboBox),
      m_registeredHint(new QLineEdit), m_password(new PasswordLineEdit(false)), m_newHint(new QLineEdit),
      m_instruction(new QLabel),
      m_keepNames(new QCheckBox(WindowText("取り出す暗号ファイル名に元のファイル名を使用する")))
{
    setWindowTitle(WindowText("暗号化のパスワード変更"));
    m_registered->setObjectName(QStringLiteral("registered"));
    m_new->setObjectName(QStringLiteral("new"));
    m_names->setObjectName(QStringLiteral("names"));
    m_names->setAccessibleName(WindowText("識別名称"));
    m_registeredHint->setObjectName(QStringLiteral("registeredHint"));
    m_registeredHint->setAccessibleName(WindowText("ヒント"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(WindowText("パスワード"));
    m_newHint->setObjectName(QStringLiteral("newHint"));
    m_newHint->setAccessibleName(WindowText("ヒント"));
    m_instruction->setObjectName(QStringLiteral("instruction"));
    m_instruction->setWordWrap(true);
    m_keepNames->setObjectName(QStringLiteral("keepNames"));
    // Each handler acts only on its button turning on; the toggle off of the other button is
    // ignored, so useRegistered runs once per switch.
    connect(m_registered, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            useRegistered(true);
        }
    });
    connect(m_new, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            useRegistered(false);
        }
    });
    connect(m_names, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_registeredHint->setText(m_hints.value(index)); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(WindowText("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TakeOutPasswordDialog::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The boxes of both choices start in one column.
    auto* registered = new QFormLayout;
    registered->addRow(ColumnLabel(WindowText("識別名称：")), m_names);
    registered->addRow(ColumnLabel(WindowText("ヒント：")), m_registeredHint);
    auto* typed = new QFormLayout;
    typed->addRow(ColumnLabel(WindowText("パスワード：")), m_password);
    typed->addRow(ColumnLabel(WindowText("ヒント：")), m_newHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_instruction);
    layout->addWidget(m_registered);
    layout->addLayout(registered);
    layout->addWidget(m_new);
    layout->addLayout(typed);
    layout->addWidget(m_keepNames);
    layout->addWidget(buttons);
    // Runs after every labelled row exists, so all labels get the width of the widest.
    AlignLabelColumn(this);
}

bool TakeOutPasswordDialog::initDialog()
{
    m_instruction->setText(MsgA(forMail ? Msg::AttachPasswordInstruction : Msg::TakeOutPasswordInstruction));
    m_registeredHint->setMaxLength(PasswordRules::MaxHintLength);
    m_newHint->setMaxLength(PasswordRules::MaxHintLength);
    // Both lists are cleared so opening the dialog again does not add the names twice.
    m_names->clear();
    m_hints.clear();
    if (store) {
        TakeOutPasswords common(store->engine(), store->dataFolder());
        int match = 0;
        if (common.exists()) {
            // An unreadable list is reported but does not stop the dialog; the user can still type
            // a new password.
            if (common.load(QString(), 0, &match) != 0) {
                ShowMessage(MsgA(Msg::TakeOutPasswordListNotLoaded), MessageStyle::warning());
            } else {
                for (const ChangePassword& entry : common.changePasswords()) {
                    m_hints.append(entry.hint);
                    m_names->addItem(entry.name);
                }
            }
        }
    }
    // Adding items to an empty combo selects the first one; clearing the selection makes the user
    // choose a name, and the hint box empties through the index handler.
    m_names->setCurrentIndex(-1);
    m_registered->setChecked(true);
    // Called directly because setChecked on a button already checked emits no toggled signal,
    // which would leave the boxes' enabled state unset.
    useRegistered(true);
    if (m_names->count() == 0) {
        // With no registered names, switching to a new password also disables the empty combo
        // through the toggled handler.
        m_new->setChecked(true);
    }
    m_keepNames->setChecked(originalNames);
    setMinimumWidth(460);
    fitToContents();
    return true;
}

void TakeOutPasswordDialog::useRegistered(bool registered)
{
    m_names->setEnabled(registered);
    m_registeredHint->setEnabled(registered);
    m_password->setEnabled(!registered);
    m_newHint->setEnabled(!registered);
}

bool TakeOutPasswordDialog::hintAcceptable(const QString& text, const QString& forPassword, QWidget* box)
{
    if (text.size() > PasswordRules::MaxHintLength) {
        WarnAndFocus(MsgA(Msg::TakeOutHintLengthBefore) + QString::number(PasswordRules::MaxHintLength) +
                         MsgA(Msg::TakeOutHintLengthAfter),
                     box);
        return false;
    }
    // An empty hint always passes; length is checked before sameness, so an over-long hint reports
    // its length first.
    if (!text.isEmpty() && text == forPassword) {
        WarnAndFocus(MsgA(Msg::HintSameAsPassword), box);
        return false;
    }
    return true;
}

void TakeOutPasswordDialog::onOk()
{
    QString chosen;
    QString chosenHint;
    if (m_new->isChecked()) {
        chosen = m_password->text();
        chosenHint = m_newHint->text();
        if (chosen.size() < PasswordRules::MinLength || chosen.size() > PasswordRules::MaxLength) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordLengthBefore) + PasswordRules::RangeText() +
                                    MsgA(Msg::TakeOutPasswordLengthAfter),
                                m_password);
        }
        if (PasswordRules::PasswordCharsAllowed(chosen) != 0) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordCharacters), m_password);
        }
        if (!hintAcceptable(chosenHint, chosen, m_newHint)) {
            return;
        }
    } else {
        // -1 means no name was chosen, which is the state initDialog starts from.
        const int index = m_names->currentIndex();
        if (index < 0) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordSelectLabel), m_names);
        }
        if (!store) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordNoneSaved), m_names);
        }
        // The list is loaded again at OK rather than relying on what initDialog read, so a list
        // changed or removed since then is caught here.
        TakeOutPasswords common(store->engine(), store->dataFolder());
        int match = 0;
        if (!common.exists()) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordNoneSaved), m_names);
        }
        if (common.load(QString(), 0, &match) != 0) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordDataNotLoaded), m_names);
        }
        const QList<ChangePassword> entries = common.changePasswords();
        // The entry at the chosen index must still carry the shown name; otherwise the list
        // changed under the dialog and its order no longer matches the combo.
        if (index >= entries.size() || entries.at(index).name != m_names->currentText()) {
            return WarnAndFocus(MsgA(Msg::TakeOutPasswordSelectedMissing), m_names);
        }
        // The password comes from the freshly loaded entry, while the hint is whatever the hint
        // box now holds, so an edited registered hint is what goes out.
        chosen = entries.at(index).password;
        chosenHint = m_registeredHint->text();
        if (!hintAcceptable(chosenHint, chosen, m_registeredHint)) {
            return;
        }
    }
    password = chosen;
    hint = chosenHint;
    // originalNames is written only on OK, so Cancel leaves the caller's value unchanged.
    originalNames = m_keepNames->isChecked();
    accept();
}

void TakeOutPasswordDialog::done(int result)
{
    // m_password shows its text in clear, so wiping it on close matters on Cancel as much as on
    // OK.
    WipePasswordBoxes(this);
    OpeningDialog::done(result);
}
