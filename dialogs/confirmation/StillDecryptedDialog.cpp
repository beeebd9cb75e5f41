/*
 * Asks for confirmation of an action over a list of items, shown read-only in a fixed-size box,
 * with a title, icon, text and action label set by the caller. Cancel is the default and takes the
 * focus at opening, so pressing Enter at once does not start the action. The action accepts only
 * when it is clicked or has the focus itself.
 */
#include "dialogs/confirmation/StillDecryptedDialog.h"

#include "dialogs/common/DialogIcons.h"
#include "views/common/WindowText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

StillDecryptedDialog::StillDecryptedDialog(QWidget* parent)
    : OpeningDialog(parent), m_icon(new QLabel), m_text(new QLabel), m_list(new QPlainTextEdit),
      m_go(new QPushButton), m_cancel(new QPushButton(WindowText("キャンセル")))
{
    setWindowTitle(WindowText("XX確認"));
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setReadOnly(true);
    // With wrapping off, each item stays on one line, and long entries scroll sideways inside the
    // fixed 440 by 140 box.
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setFixedSize(440, 140);
    m_list->setAccessibleName(WindowText("対象の一覧"));
    m_go->setObjectName(QStringLiteral("goButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addSpacing(10);
    top->addWidget(m_text, 1);
    layout->addLayout(top);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_go);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // Without this the action button would become the default whenever it got the focus, and Enter
    // would then accept.
    m_go->setAutoDefault(false);
    m_cancel->setDefault(true);
    connect(m_go, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool StillDecryptedDialog::initDialog()
{
    // The caller's title replaces the one set in the constructor each time the dialog opens.
    setWindowTitle(title);
    ShowIcon(m_icon, IconOfKind(iconKind, icon));
    m_text->setText(text);
    m_list->setPlainText(listText);
    // The list is also described by the question text, so a screen reader reading the list hears
    // what it is for.
    m_list->setAccessibleDescription(text);
    m_go->setText(buttonText);
    m_cancel->setFocus();
    fitToContents();
    return true;
}
