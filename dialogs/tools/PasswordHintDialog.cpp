/*
 * Shows the password hint of an encrypted file that the user drops on an area or picks with a file
 * chooser. initDialog builds the instruction text, the drop area and the buttons. Both ways in
 * lead to showDropped, which asks DroppedFileHint through crypt and writes the hint into the area.
 * Without crypt, drops are refused and the chooser button is disabled.
 */
#include "dialogs/tools/PasswordHintDialog.h"

#include "dialogs/tools/FileDropArea.h"
#include "operations/tools/ContainerHint.h"
#include "util/MessageText.h"
#include "views/common/WindowText.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PasswordHintDialog::PasswordHintDialog(QWidget* parent) : OpeningDialog(parent), m_text(new QLabel)
{
    setWindowTitle(WindowText("ヒント確認ウィンドウ"));
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setWordWrap(true);
    m_text->setFixedWidth(480);
}

bool PasswordHintDialog::initDialog()
{
    m_text->setText(QStringLiteral("Kurabox") + MsgA(Msg::HintWindowInstruction));
    const QString areaText = MsgA(Msg::HintWindowDropArea);
    // A makeDropArea hook supplies its own area. That area is not connected to showDropped here,
    // and showDropped writes to it only when it is a QLabel.
    if (makeDropArea) {
        m_dropArea = makeDropArea(areaText, this);
    } else {
        auto* area = new FileDropArea(areaText, this);
        area->setAcceptDrops(crypt != nullptr);
        connect(area, &FileDropArea::filesDropped, this, &PasswordHintDialog::showDropped);
        m_dropArea = area;
    }
    m_dropArea->setObjectName(QStringLiteral("dropArea"));
    m_dropArea->setAccessibleName(WindowText("ヒントを確認する暗号ファイルのドロップ先"));
    m_dropArea->setAccessibleDescription(areaText);
    // Tab reaches the area, so that a screen reader reads the hint it shows.
    m_dropArea->setFocusPolicy(Qt::TabFocus);
    // Room for the framed hint of 48 characters on a few lines.
    m_dropArea->setFixedSize(260, 110);
    // The way in without dragging: the file chooser.
    auto* choose = new QPushButton(WindowText("ファイルを選択(&F)..."));
    choose->setObjectName(QStringLiteral("chooseButton"));
    choose->setEnabled(crypt != nullptr);
    connect(choose, &QPushButton::clicked, this, &PasswordHintDialog::chooseFile);
    auto* close = new QPushButton(WindowText("閉じる"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addSpacing(10);
    layout->addWidget(m_dropArea, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(choose);
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // Raised above its siblings in stacking order.
    m_dropArea->raise();
    fitToContents();
    return true;
}

void PasswordHintDialog::showDropped(const QStringList& paths)
{
    // qobject_cast gives null for an area that is not a QLabel, and then nothing is shown.
    auto* area = qobject_cast<QLabel*>(m_dropArea);
    QString text;
    // A nonzero result from DroppedFileHint leaves the area's current text as it was.
    if (!crypt || !area || DroppedFileHint(*crypt, paths, &text) != 0) {
        return;
    }
    area->setText(text);
    // A screen reader hears what is shown, not the fixed texts of the empty area.
    area->setAccessibleName(text);
    area->setAccessibleDescription(text);
}

void PasswordHintDialog::chooseFile()
{
    QFileDialog chooser(this, WindowText("ヒントを確認するファイルの選択"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters({WindowText("暗号ファイル (*.kbxf *.kbxf2)"), WindowText("すべてのファイル (*)")});
    // Only the first chosen path is passed on, as a one-item list just like a drop.
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
        showDropped({chooser.selectedFiles().first()});
    }
}
