/*
 * A frameless, modeless notice that appears only after ShowDelayMs, centred on its owner's frame.
 * Deleting the window before its timer fires means it is never shown.
 */
#include "dialogs/confirmation/WaitWindow.h"

#include "dialogs/common/DialogPictures.h"
#include "views/common/WindowText.h"

#include <QHBoxLayout>
#include <QLabel>

WaitWindow::WaitWindow(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(false);
    setObjectName(QStringLiteral("waitWindow"));
    auto* picture = new QLabel;
    picture->setPixmap(WaitPicture());
    auto* text = new QLabel(WindowText("処理中です。しばらくお待ちください。"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 14, 24, 14);
    layout->addWidget(picture);
    layout->addSpacing(8);
    layout->addWidget(text);
    setStyleSheet(QStringLiteral("WaitWindow { border: 1px solid palette(dark); }"));
    // The size is fixed to the layout's hint, because a frameless window has no edges to resize
    // by.
    setFixedSize(sizeHint());

    m_timer.setSingleShot(true);
    m_timer.setInterval(ShowDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &WaitWindow::showCentred);
    m_timer.start();
}

void WaitWindow::showCentred()
{
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        // Example: for a 300 by 100 window whose owner frame is centred at (800, 450),
        // rect().center() is (149, 49), so the window moves to (651, 401).
        move(area.center() - rect().center());
    }
    show();
    raise();
}
