/*
 * Asks whether an existing folder should be overwritten, showing an icon, the question built
 * around folderName and a note on merging taken from the message table. Like the file question, it
 * takes its four answer buttons from OverwriteAnswers: row() wires them to answer once in the
 * constructor, and prepare() adjusts them for single each time the dialog opens.
 */
#include "dialogs/confirmation/ReplaceFolderDialog.h"

#include "dialogs/common/DialogIcons.h"
#include "dialogs/confirmation/OverwriteAnswers.h"
#include "util/MessageText.h"
#include "views/common/WindowText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReplaceFolderDialog::ReplaceFolderDialog(QWidget* parent)
    : OpeningDialog(parent), m_question(new QLabel), m_icon(new QLabel), m_note(new QLabel),
      m_yes(new QPushButton(WindowText("はい"))), m_yesToAll(new QPushButton(WindowText("すべて上書き"))),
      m_no(new QPushButton(WindowText("いいえ"))), m_cancel(new QPushButton(WindowText("キャンセル")))
{
    setWindowTitle(WindowText("フォルダーの上書き確認"));
    m_question->setObjectName(QStringLiteral("question"));
    m_question->setWordWrap(true);
    m_question->setMinimumWidth(380);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    m_yes->setObjectName(QStringLiteral("yesButton"));
    m_yesToAll->setObjectName(QStringLiteral("yesToAllButton"));
    m_no->setObjectName(QStringLiteral("noButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_question);
    texts->addSpacing(6);
    texts->addWidget(m_note);
    // Stretch factor 1 gives the text column all the spare width, so the wrapped question and note
    // widen while the icon keeps its size.
    top->addLayout(texts, 1);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addLayout(OverwriteAnswers{m_yes, m_yesToAll, m_no, m_cancel}.row(this, &answer));
}

bool ReplaceFolderDialog::initDialog()
{
    // Cleared at each opening, so a window closed without a button reads as Cancel and not as an
    // earlier answer.
    answer = Cancel;
    OverwriteAnswers{m_yes, m_yesToAll, m_no, m_cancel}.prepare(single);
    m_question->setText(MsgA(Msg::ReplaceFolderBefore) + folderName + MsgA(Msg::ReplaceFolderAfter));
    m_note->setText(MsgA(Msg::ReplaceFolderMergeNote));
    ShowIcon(m_icon, icon);
    fitToContents();
    return true;
}
