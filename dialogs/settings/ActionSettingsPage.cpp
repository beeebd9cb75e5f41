/*
 * The action-settings tab: three check boxes bound through CheckBoxPage to SettingsRecord fields,
 * none inverted, each named by its settings-file key. Ticking the drag-and-drop move box shows an
 * information message on how that move is meant to be used.
 */
#include "dialogs/settings/ActionSettingsPage.h"

#include "util/MessageService.h"
#include "views/common/WindowText.h"

#include <QCheckBox>

ActionSettingsPage::ActionSettingsPage(QWidget* parent)
    : CheckBoxPage(
          WindowText("動作設定"),
          {
              {"ExtNonAplFlg",
               QT_TRANSLATE_NOOP(
                   "Window",
                   "拡張子に紐尽くアプリが無い場合に、「.txt」に紐尽くアプリを「プログラムから開く」に追加"),
               &SettingsRecord::offerTextProgramForUnknownTypes},
              {"OutsideReWriteSkipFlg",
               QT_TRANSLATE_NOOP("Window",
                                 "外部からの暗号化でファイル名、更新日時、サイズが同じなら上書きしない"),
               &SettingsRecord::skipIdenticalOnEncryptIn},
              {"OutsideDDMoveFlg",
               QT_TRANSLATE_NOOP("Window",
                                 "「暗号化したまま取り出し」画面でドラッグ＆ドロップでの移動を可能とする"),
               &SettingsRecord::moveOnEncryptedTakeOutDrop},
          },
          parent)
{
    // clicked is emitted by user clicks, not by the setChecked calls in load, so the note appears
    // when the user ticks the box and never when the page is filled. Unticking the box shows
    // nothing.
    connect(boxOf("OutsideDDMoveFlg"), &QCheckBox::clicked, this, [](bool ticked) {
        if (ticked) {
            ShowMessage(
                WindowText("使用方法に関する注意）\n"
                           "取り出しの画面からのドラッグ＆ドロップの移動では、暗号フォルダー内への移動は"
                           "行なわないでください。不具合が発生する可能性があります。\n"
                           "取り出し画面は暗号フォルダーから取り出す機能ですので、暗号フォルダーの外へ"
                           "取り出す場合に使用してください。"),
                MessageStyle::information());
        }
    });
}
