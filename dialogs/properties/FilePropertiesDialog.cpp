/*
 * Shows a read-only property sheet for one encrypted file: name, type, program, location,
 * container name and size, original size, times and hint. The constructor builds three groups of
 * rows separated by lines, and initDialog fills them from the public fields the caller sets. Of
 * all the values, only the two sizes are found here, one by measuring the container file and one
 * by reading its information with slot.
 */
#include "dialogs/properties/FilePropertiesDialog.h"

#include "dialogs/common/DialogIcons.h"
#include "dialogs/common/LabelColumn.h"
#include "dialogs/properties/PropertyForm.h"
#include "engine/ContainerCrypt.h"
#include "util/FileQueries.h"
#include "views/common/WindowText.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FilePropertiesDialog::FilePropertiesDialog(QWidget* parent)
    : OpeningDialog(parent), m_fileIcon(new QLabel), m_programIcon(new QLabel)
{
    setWindowTitle(WindowText("プロパティ"));
    auto* layout = new QVBoxLayout(this);
    m_name = AddPropertyHeader(layout, m_fileIcon);

    auto* kind = new QFormLayout;
    m_type = AddPropertyRow(kind, WindowText("ファイルの種類："), QStringLiteral("type"));
    // The program row carries an icon to the left of its text, filled by initDialog from
    // programIcon.
    m_program = AddPropertyRow(kind, WindowText("プログラム："), QStringLiteral("program"), m_programIcon);
    layout->addLayout(kind);
    layout->addWidget(PropertySeparator());

    auto* place = new QFormLayout;
    m_location = AddPropertyRow(place, WindowText("場所："), QStringLiteral("location"));
    m_container = AddPropertyRow(place, WindowText("暗号ファイル名："), QStringLiteral("containerName"));
    m_containerSize =
        AddPropertyRow(place, WindowText("暗号ファイルの\nサイズ："), QStringLiteral("containerSize"));
    m_originalSize = AddPropertyRow(place, WindowText("元のサイズ："), QStringLiteral("originalSize"));
    layout->addLayout(place);
    layout->addWidget(PropertySeparator());

    auto* times = new QFormLayout;
    m_modified = AddPropertyRow(times, WindowText("更新日時："), QStringLiteral("modified"));
    m_encrypted = AddPropertyRow(times, WindowText("暗号化日時："), QStringLiteral("encrypted"));
    m_hint = AddPropertyRow(times, WindowText("ヒント："), QStringLiteral("hint"));
    layout->addLayout(times);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    AlignLabelColumn(this);
}

bool FilePropertiesDialog::initDialog()
{
    setWindowTitle(WindowText("%1のプロパティ").arg(displayName));
    ShowIcon(m_fileIcon, fileIcon);
    ShowIcon(m_programIcon, programIcon, 16);
    m_name->setText(displayName);
    m_type->setText(typeName);
    m_program->setText(programName);
    m_location->setText(QDir::toNativeSeparators(location));
    m_container->setText(containerName);
    // The container path is built with '/' from location and containerName, while location itself
    // is shown with native separators.
    const QString container = location + QLatin1Char('/') + containerName;
    qint64 size = 0;
    // A size that cannot be read shows the unknown text instead of a number.
    m_containerSize->setText(FileSize(container, &size) == 0 ? SizeWithBytesText(size) : WindowText("不明"));
    ContainerInfo info;
    // The original size is shown only when the read succeeds and info.keyMatched is set;
    // information that reads but does not match the key still shows unknown.
    const bool readable =
        ContainerCrypt::instance().ReadContainerInfo(container, &info, slot, false) == 0 && info.keyMatched;
    m_originalSize->setText(readable ? SizeWithBytesText(info.plainSize) : WindowText("不明"));
    m_modified->setText(modifiedText);
    m_encrypted->setText(encryptedText);
    m_hint->setText(hint);
    // Every box is scrolled to its start so long values show their beginning rather than wherever
    // setText left the cursor.
    for (QLineEdit* box : {m_name, m_type, m_program, m_location, m_container, m_containerSize,
                           m_originalSize, m_modified, m_encrypted, m_hint}) {
        box->setCursorPosition(0);
    }
    fitToContents();
    return true;
}
