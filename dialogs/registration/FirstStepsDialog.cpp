/*
 * Shows the guidance on the encryption steps: four guidance pictures in two rows, each row ending
 * in a wrapped text, with an OK button that accepts. The constructor lays out empty text labels,
 * and initDialog fills them from message texts, each joined around a fixed literal word, before it
 * fits the window.
 */
#include "dialogs/registration/FirstStepsDialog.h"

#include "dialogs/common/DialogPictures.h"
#include "util/MessageText.h"
#include "views/common/WindowText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a centred label holding guidance picture `index`; the dialog uses 0 and 1 in the first
// row and 2 and 3 in the second.
QLabel* picture(int index)
{
    auto* label = new QLabel;
    label->setPixmap(GuidancePicture(index));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

FirstStepsDialog::FirstStepsDialog(QWidget* parent)
    : OpeningDialog(parent), m_encryptText(new QLabel), m_openText(new QLabel)
{
    setWindowTitle(WindowText("ガイダンス（暗号化手順）"));
    m_encryptText->setObjectName(QStringLiteral("encryptText"));
    m_openText->setObjectName(QStringLiteral("openText"));
    // A fixed 300-pixel width makes each text wrap at that width, so the grid's third column does
    // not grow with a longer message.
    for (QLabel* text : {m_encryptText, m_openText}) {
        text->setWordWrap(true);
        text->setFixedWidth(300);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(16);
    grid->addWidget(picture(0), 0, 0);
    grid->addWidget(picture(1), 0, 1);
    grid->addWidget(m_encryptText, 0, 2);
    grid->addWidget(picture(2), 1, 0);
    grid->addWidget(picture(3), 1, 1);
    grid->addWidget(m_openText, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    layout->addLayout(bottom);
}

bool FirstStepsDialog::initDialog()
{
    // The texts are set here rather than in the constructor, so fitToContents below measures them
    // filled; each reads as the message before, the literal word, then the message after.
    m_encryptText->setText(MsgA(Msg::FirstStepsBefore) + QStringLiteral("Kurabox") +
                           MsgA(Msg::FirstStepsWindow));
    m_openText->setText(MsgA(Msg::FirstStepsOpen) + QStringLiteral("Kurabox") +
                        MsgA(Msg::FirstStepsWriteBack));
    fitToContents();
    return true;
}
