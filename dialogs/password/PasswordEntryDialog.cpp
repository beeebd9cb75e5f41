/*
 * Asks once for an existing folder, administrator or file password and reports through resultFlag
 * whether the typed text passes IsValidPassword. OK always closes the dialog with accept, and the
 * caller decides what to do with an invalid entry; done wipes the box on every close.
 */
#include "dialogs/password/PasswordEntryDialog.h"

#include "dialogs/common/DialogIcons.h"
#include "dialogs/password/PasswordWidgets.h"
#include "util/MessageText.h"
#include "util/PasswordRules.h"
#include "views/common/FolderPictures.h"
#include "views/common/WindowText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

PasswordEntryDialog::PasswordEntryDialog(QWidget* parent)
    : OpeningDialog(parent), m_password(new PasswordLineEdit(true)),
      m_text(new QLabel(WindowText("この暗号フォルダーのパスワードを入力してください。"))),
      m_subject(new QLabel)
{
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(WindowText("パスワード"));
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setWordWrap(true);
    m_subject->setObjectName(QStringLiteral("subject"));
    m_subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* icon = new QLabel;
    ShowIcon(icon, LoggedInFolderIcon());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(WindowText("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // resultFlag is reset first so a 0 from an earlier run never survives an invalid entry;
        // password is written only when the text is valid.
        resultFlag = -1;
        const QString typed = m_password->text();
        if (PasswordRules::IsValidPassword(typed)) {
            password = typed;
            resultFlag = 0;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_text);
    texts->addWidget(m_subject);
    texts->addWidget(m_password);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

bool PasswordEntryDialog::initDialog()
{
    // Folder and Administrator pick their own title and prompt; any other kind falls to the file
    // texts.
    const auto [title, prompt] =
        kind == Kind::Folder ? std::pair(Msg::FolderPasswordTitle, Msg::FolderPasswordPrompt)
        : kind == Kind::Administrator
            ? std::pair(Msg::AdministratorPasswordTitle, Msg::AdministratorPasswordPrompt)
            : std::pair(Msg::FilePasswordTitle, Msg::FilePasswordPrompt);
    setWindowTitle(MsgA(title));
    m_text->setText(MsgA(prompt));
    m_subject->setText(subject);
    // An empty subject hides its label, so no blank line is left between the prompt and the box.
    m_subject->setVisible(!subject.isEmpty());
    m_password->setFocus();
    setMinimumWidth(420);
    fitToContents();
    return true;
}

void PasswordEntryDialog::done(int result)
{
    // The typed password is overwritten in the box before the dialog closes, on OK and Cancel
    // alike.
    WipePasswordBoxes(this);
    OpeningDialog::done(result);
}
