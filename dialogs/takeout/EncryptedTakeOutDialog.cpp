/*
 * Asks, before items are taken out still encrypted, whether the files handed out use the items'
 * original names. The choice is read from and written to a SettingsRecord held by reference.
 * initDialog ticks the box from the record on each run; OK writes OriginalName or StoredName back,
 * and Cancel leaves the record unchanged.
 */
#include "dialogs/takeout/EncryptedTakeOutDialog.h"

#include "store/settings/SettingsFile.h"
#include "views/common/WindowText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The record is held by reference, so it must outlive the dialog, and OK changes the caller's
// record itself.
EncryptedTakeOutDialog::EncryptedTakeOutDialog(SettingsRecord& settings, QWidget* parent)
    : OpeningDialog(parent), m_settings(settings),
      m_useNames(new QCheckBox(WindowText("取り出す暗号ファイル名に元のファイル名を使用する")))
{
    setWindowTitle(WindowText("暗号化したまま取り出し"));
    m_useNames->setObjectName(QStringLiteral("useOriginalNames"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(WindowText("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_settings.encryptedTakeOutName =
            m_useNames->isChecked() ? EncryptedTakeOutName::OriginalName : EncryptedTakeOutName::StoredName;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(WindowText("選択されたファイル／フォルダーを暗号化したまま取り出します。")));
    layout->addSpacing(10);
    layout->addWidget(m_useNames);
    layout->addSpacing(10);
    layout->addWidget(buttons);
}

bool EncryptedTakeOutDialog::initDialog()
{
    // Any value other than OriginalName shows an unticked box; OK then writes StoredName unless
    // the user ticks it.
    m_useNames->setChecked(m_settings.encryptedTakeOutName == EncryptedTakeOutName::OriginalName);
    fitToContents();
    return true;
}
