/*
 * Shows one picture file in a plain label window. The constructor loads the picture, sizes the
 * window to it within a share of the screen and scales it in, and each resize scales the stored
 * picture again to the label's size. A picture is never enlarged beyond its own size. A file that
 * cannot be read shows a message with its name instead, and later resizes leave that text alone.
 */
#include "app/ImageViewer.h"

#include "views/common/WindowText.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

ImageViewer::ImageViewer(const QString& file, QWidget* parent) : QLabel(parent), m_picture(file)
{
    setObjectName(QStringLiteral("imageViewer"));
    setWindowTitle(QFileInfo(file).fileName());
    setAccessibleName(QFileInfo(file).fileName());
    setAlignment(Qt::AlignCenter);
    setMinimumSize(160, 120);
    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
    // An unreadable file gets no sizing at all: the window keeps whatever size the label starts
    // with, no smaller than the minimum.
    if (m_picture.isNull()) {
        setText(WindowText("画像を表示できません。\n\n") + QFileInfo(file).fileName());
        return;
    }
    // The bound is 80% of the primary screen's free area, or a fixed 1024x768 when there is no
    // primary screen. Each side is bounded on its own, so a 3000x2000 picture on a 1920x1080 area
    // opens at 1536x864; fit() then keeps the picture's proportions inside that.
    const QSize screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableSize() * 0.8
                             : QSize(1024, 768);
    resize(m_picture.size().boundedTo(screen).expandedTo(minimumSize()));
    fit();
}

void ImageViewer::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ImageViewer::fit()
{
    if (!m_picture.isNull()) {
        // Bounding by the picture's own size keeps a small picture at its real size. A 400x300
        // picture in an 800x600 window stays 400x300, while a larger one shrinks to fit with its
        // aspect kept.
        setPixmap(m_picture.scaled(size().boundedTo(m_picture.size()), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation));
    }
}

int RunImageViewer(int argc, char* argv[], const QString& file)
{
    // The application object must exist before any widget is made; exec's return value becomes the
    // program's exit code.
    QApplication app(argc, argv);
    ImageViewer viewer(file);
    viewer.show();
    return app.exec();
}
