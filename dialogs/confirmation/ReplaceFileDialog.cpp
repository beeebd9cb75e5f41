/*
 * Asks whether an existing file should be overwritten by a new one, showing each with the same
 * icon and with its description from EntryDescription. The answer buttons come from
 * OverwriteAnswers: row() builds and wires them to answer once, in the constructor, and prepare()
 * adapts them to single at each opening. Both descriptions are read from disk at opening, so a
 * container's size and time appear only when its slot's key matches.
 */
#include "dialogs/confirmation/ReplaceFileDialog.h"

#include "dialogs/common/DialogIcons.h"
#include "dialogs/confirmation/EntryDescription.h"
#include "dialogs/confirmation/OverwriteAnswers.h"
#include "util/MessageText.h"
#include "views/common/WindowText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds an indented row with the icon pinned to the top and the text taking all spare width, so a
// multi-line description grows downward beside its icon.
QHBoxLayout* iconRow(QLabel* icon, QLabel* text)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 0, 0);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(8);
    row->addWidget(text, 1);
    return row;
}

} // namespace

ReplaceFileDialog::ReplaceFileDialog(QWidget* parent)
    : OpeningDialog(parent), m_question(new QLabel), m_existingIcon(new QLabel), m_existingText(new QLabel),
      m_newIcon(new QLabel), m_newText(new QLabel), m_yes(new QPushButton(WindowText("はい"))),
      m_yesToAll(new QPushButton(WindowText("すべて上書き"))), m_no(new QPushButton(WindowText("いいえ"))),
      m_cancel(new QPushButton(WindowText("キャンセル")))
{
    setWindowTitle(WindowText("ファイルの上書き確認"));
    m_question->setObjectName(QStringLiteral("question"));
    m_question->setWordWrap(true);
    m_question->setMinimumWidth(400);
    m_existingText->setObjectName(QStringLiteral("existingDescription"));
    m_newText->setObjectName(QStringLiteral("newDescription"));
    m_yes->setObjectName(QStringLiteral("yesButton"));
    m_yesToAll->setObjectName(QStringLiteral("yesToAllButton"));
    m_no->setObjectName(QStringLiteral("noButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(WindowText("現在のファイル")));
    layout->addLayout(iconRow(m_existingIcon, m_existingText));
    layout->addSpacing(6);
    layout->addWidget(new QLabel(WindowText("に、次の新しいファイルを上書きしますか？")));
    layout->addLayout(iconRow(m_newIcon, m_newText));
    layout->addSpacing(10);
    layout->addLayout(OverwriteAnswers{m_yes, m_yesToAll, m_no, m_cancel}.row(this, &answer));
}

bool ReplaceFileDialog::initDialog()
{
    // Reset at each opening, so a window closed without any answer button reports Cancel rather
    // than the answer left from an earlier run.
    answer = Cancel;
    OverwriteAnswers{m_yes, m_yesToAll, m_no, m_cancel}.prepare(single);
    m_question->setText(MsgA(Msg::ReplaceFileBefore) + displayName + MsgA(Msg::ReplaceFileAfter));
    ShowIcon(m_existingIcon, icon);
    ShowIcon(m_newIcon, icon);
    m_existingText->setText(EntryDescription(existingPath, existingIsContainer, existingSlot));
    // The new entry uses its own container flag and slot, so the two sides may be of different
    // kinds.
    m_newText->setText(EntryDescription(newPath, newIsContainer, newSlot));
    fitToContents();
    return true;
}
