/*
 * Offers three actions on the administrator password, register, change or delete, each a button
 * beside its explanation. The dialog ends as soon as one is pressed, with that action in choice.
 * initDialog() fills the guide text and enables only the actions that fit noAdministratorPassword:
 * register when there is none, change or delete when there is one. Cancel rejects and leaves
 * choice unchanged.
 */
#include "dialogs/password/AdministratorPasswordDialog.h"

#include "util/MessageText.h"
#include "views/common/WindowText.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AdministratorPasswordDialog::AdministratorPasswordDialog(QWidget* parent)
    : OpeningDialog(parent), m_register(new QPushButton(WindowText("新規登録"))),
      m_change(new QPushButton(WindowText("変更"))), m_delete(new QPushButton(WindowText("削除"))),
      m_guide(new QLabel)
{
    setWindowTitle(WindowText("管理パスワードの設定"));
    m_register->setObjectName(QStringLiteral("register"));
    m_change->setObjectName(QStringLiteral("change"));
    m_delete->setObjectName(QStringLiteral("delete"));
    m_guide->setObjectName(QStringLiteral("guide"));
    m_guide->setWordWrap(true);
    // One table keeps each button, its result and its explanation together. QT_TRANSLATE_NOOP only
    // marks the texts under the Window context; WindowText is applied when each label is made.
    const struct
    {
        QPushButton* button;
        Choice choice;
        const char* text;
    } rows[] = {
        {m_register, Register, QT_TRANSLATE_NOOP("Window", "管理パスワードの新規登録を行います。")},
        {m_change, Change, QT_TRANSLATE_NOOP("Window", "管理パスワードの変更を行います。")},
        {m_delete, Delete,
         QT_TRANSLATE_NOOP(
             "Window",
             "管理パスワードの削除を行います。\n管理パスワードで管理されている情報も全て削除されます。")},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& entry : rows) {
        // The choice is captured by value, so each button keeps its own result after the table
        // goes out of scope.
        connect(entry.button, &QPushButton::clicked, this, [this, value = entry.choice] {
            choice = value;
            accept();
        });
        // Top alignment keeps a button level with the first line of its explanation when the text
        // wraps, as the two-line delete text does.
        grid->addWidget(entry.button, row, 0, Qt::AlignTop);
        auto* text = new QLabel(WindowText(entry.text));
        text->setWordWrap(true);
        grid->addWidget(text, row, 1);
        ++row;
    }
    auto* cancel = new QPushButton(WindowText("キャンセル"));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_guide);
    layout->addLayout(grid);
    layout->addWidget(cancel, 0, Qt::AlignRight);
}

bool AdministratorPasswordDialog::initDialog()
{
    m_guide->setText(MsgA(Msg::AdministratorPasswordProtectsBefore) + QStringLiteral("Kurabox") +
                     MsgA(Msg::AdministratorPasswordProtectsAfter));
    // Any value other than 1 counts as an existing password, which enables change and delete.
    const bool none = noAdministratorPassword == 1;
    m_register->setEnabled(none);
    m_change->setEnabled(!none);
    m_delete->setEnabled(!none);
    // The minimum width is set before fitting, so the wrapped guide and explanations are laid out
    // at 460 or wider.
    setMinimumWidth(460);
    fitToContents();
    return true;
}
