/*
 * The encrypted-folder settings tab: two bound check boxes, none inverted. A user click on the
 * removable-disk box compares the box's new state with the record as loaded. The note therefore
 * appears when the box moves away from the stored value, not when it moves back.
 */
#include "dialogs/settings/FolderSettingsPage.h"

#include "util/MessageService.h"
#include "util/MessageText.h"
#include "views/common/WindowText.h"

#include <QCheckBox>

FolderSettingsPage::FolderSettingsPage(QWidget* parent)
    : CheckBoxPage(
          WindowText("暗号フォルダー設定"),
          {
              {"UsbAutoKaijyoFlg",
               QT_TRANSLATE_NOOP("Window", "リムーバルディスクの暗号フォルダーを自動解除させる"),
               &SettingsRecord::releaseRemovableFolders},
              {"NewFolderFormat2Flg",
               QT_TRANSLATE_NOOP("Window", "新しく登録する暗号フォルダーを新しい暗号形式で暗号化する"),
               &SettingsRecord::newFoldersInStrongFormat},
          },
          parent)
{
    connect(boxOf("UsbAutoKaijyoFlg"), &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked != loaded().releaseRemovableFolders) {
            ShowMessage(MsgA(Msg::NewFolderSettingNote), MessageStyle::information());
        }
    });
}
