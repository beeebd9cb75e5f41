/*
 * Shows a read-only property sheet for a folder: name, type, location, total size, counts of files
 * and folders, and creation time. initDialog takes the location from the parent part of path and
 * counts the contents only when the folder exists and is readable. Otherwise it reports an error
 * and still opens the sheet with size and contents blank.
 */
#include "dialogs/properties/FolderPropertiesDialog.h"

#include "dialogs/common/DialogIcons.h"
#include "dialogs/common/LabelColumn.h"
#include "dialogs/properties/PropertyForm.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/SizeText.h"
#include "util/TimeText.h"
#include "views/common/WindowText.h"
#include "views/common/WindowTime.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FolderPropertiesDialog::FolderPropertiesDialog(QWidget* parent) : OpeningDialog(parent), m_icon(new QLabel)
{
    setWindowTitle(WindowText("プロパティ"));
    auto* layout = new QVBoxLayout(this);
    m_name = AddPropertyHeader(layout, m_icon);

    auto* form = new QFormLayout;
    m_type = AddPropertyRow(form, WindowText("種類："), QStringLiteral("type"));
    m_location = AddPropertyRow(form, WindowText("場所："), QStringLiteral("location"));
    m_size = AddPropertyRow(form, WindowText("サイズ："), QStringLiteral("size"));
    m_contents = AddPropertyRow(form, WindowText("内容："), QStringLiteral("contents"));
    layout->addLayout(form);
    layout->addWidget(PropertySeparator());
    auto* times = new QFormLayout;
    m_created = AddPropertyRow(times, WindowText("作成日時："), QStringLiteral("created"));
    layout->addLayout(times);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    AlignLabelColumn(this);
}

bool FolderPropertiesDialog::initDialog()
{
    setWindowTitle(WindowText("%1のプロパティ").arg(name));
    ShowIcon(m_icon, icon);
    m_name->setText(name);
    m_type->setText(typeName);
    // Location is the folder's parent, not the folder itself.
    QString parent = DirectoryPart(path);
    if (parent.isEmpty()) {
        parent = QStringLiteral("/"); // a folder directly below the root
    }
    m_location->setText(QDir::toNativeSeparators(parent));

    // A missing folder and an unreadable one get different error messages; either way size and
    // contents stay blank and initDialog still returns true.
    if (DirectoryExists(path) != 0) {
        ShowMessage(MsgA(Msg::ItemMissing) + QDir::toNativeSeparators(path), MessageStyle::error());
    } else if (!QFileInfo(path).isReadable()) {
        ShowMessage(MsgA(Msg::FolderNotCounted) + QDir::toNativeSeparators(path), MessageStyle::error());
    } else {
        // The size and both counts come from one FolderStatistics result, the counts shown with
        // digit grouping.
        const FolderTotals totals = FolderStatistics(path);
        m_size->setText(SizeWithBytesText(totals.bytes));
        m_contents->setText(WindowText("ファイル数：") + GroupedNumberText(totals.files) +
                            WindowText("、フォルダー数：") + GroupedNumberText(totals.folders));
    }
    QString created;
    // created starts empty and is filled only when FindTimeText finds a creation time for path.
    FindTimeText(path, FileTimeKind::Creation, &created);
    m_created->setText(WindowTimeText(created));
    // Every box is scrolled to its start so long values show their beginning.
    for (QLineEdit* box : {m_name, m_type, m_location, m_size, m_contents, m_created}) {
        box->setCursorPosition(0);
    }
    fitToContents();
    return true;
}
