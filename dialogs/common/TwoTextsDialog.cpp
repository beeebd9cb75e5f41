/*
 * Asks for two lines of text under a prompt. The caller sets prompt, and exec() reaches
 * initDialog() through OpeningDialog, which puts the prompt in the label and sizes the dialog. OK
 * copies both boxes into text1 and text2 before accepting, so Cancel or closing the window leaves
 * both fields as the caller set them.
 */
#include "dialogs/common/TwoTextsDialog.h"

#include "views/common/WindowText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TwoTextsDialog::TwoTextsDialog(QWidget* parent)
    : OpeningDialog(parent), m_prompt(new QLabel), m_box1(new QLineEdit), m_box2(new QLineEdit)
{
    setWindowTitle(WindowText("テキスト取得"));
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setWordWrap(true);
    m_box1->setObjectName(QStringLiteral("text1"));
    m_box2->setObjectName(QStringLiteral("text2"));
    m_box1->setMinimumWidth(360);
    m_box1->setAccessibleName(WindowText("テキスト 1"));
    m_box2->setAccessibleName(WindowText("テキスト 2"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(WindowText("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        text1 = m_box1->text();
        text2 = m_box2->text();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_box1);
    layout->addWidget(m_box2);
    layout->addSpacing(8);
    layout->addWidget(buttons);
}

bool TwoTextsDialog::initDialog()
{
    m_prompt->setText(prompt);
    // An empty prompt keeps the fixed accessible name from the constructor, so the first box
    // always has a name.
    if (!prompt.isEmpty()) {
        m_box1->setAccessibleName(prompt);
    }
    // Sizing comes after the prompt is set, because the width of the word-wrapped label depends on
    // its longest line.
    fitToContents();
    return true;
}
