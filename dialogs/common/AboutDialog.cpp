/*
 * Builds the about dialog: the icon on the left, the version line, a hidden detail line and the
 * home page link beside it, with OK at the bottom right. The texts are filled in by initDialog,
 * which OpeningDialog's prepare runs once before the dialog is shown. VersionText prefers the
 * application's version and falls back to SettingsVersion.
 */
#include "dialogs/common/AboutDialog.h"

#include "dialogs/common/DialogPictures.h"
#include "store/settings/SettingsFile.h"
#include "views/common/WindowText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

const QString AboutDialog::HomePage = QStringLiteral("https://kurabox.example/");

AboutDialog::AboutDialog(QWidget* parent) : OpeningDialog(parent), m_product(new QLabel), m_detail(new QLabel)
{
    setWindowTitle(QStringLiteral("Kurabox"));
    m_product->setObjectName(QStringLiteral("product"));
    m_detail->setObjectName(QStringLiteral("detail"));
    auto* icon = new QLabel;
    icon->setPixmap(ProductIcon(48));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(HomePage));
    link->setObjectName(QStringLiteral("homePageLink"));
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The page opens through the desktop, as a double click on it in a file manager would.
    link->setOpenExternalLinks(false);
    connect(link, &QLabel::linkActivated, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    auto* ok = new QPushButton(QStringLiteral("OK"));
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_product);
    texts->addWidget(m_detail);
    texts->addWidget(link);
    // Stretch 1 gives the text column all the spare width beside the icon.
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

QString AboutDialog::VersionText()
{
    const QString version = QCoreApplication::applicationVersion();
    // For example version "1.2" gives "V1.2".
    return QStringLiteral("V") + (version.isEmpty() ? SettingsVersion : version);
}

bool AboutDialog::initDialog()
{
    // mid(1) drops the "V" again, so "V1.2" is shown as "1.2".
    m_product->setText(WindowText("Kurabox　Version %1").arg(VersionText().mid(1)));
    m_detail->setText(QString());
    // Hidden, the empty detail line takes no space in the layout.
    m_detail->setVisible(false);
    setMinimumWidth(320);
    // The minimum width is set first, so the fixed size taken from sizeHint is at least 320 wide.
    fitToContents();
    return true;
}
