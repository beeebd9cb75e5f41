/*
 * The display-settings tab: three bound check boxes, with a language combo box and its note in a
 * form row under them. The first binding is inverted, so its box is ticked when showAllExtensions
 * is false. load and store handle the language around CheckBoxPage's own work, and the language is
 * written back only when the user picked an item other than the one shown.
 */
#include "dialogs/settings/DisplaySettingsPage.h"

#include "views/common/WindowText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

DisplaySettingsPage::DisplaySettingsPage(QWidget* parent)
    : CheckBoxPage(
          WindowText("表示設定"),
          {
              {"TitleMode",
               QT_TRANSLATE_NOOP("Window", "ファイル／フォルダー 一覧で、登録されている拡張子は表示しない"),
               &SettingsRecord::showAllExtensions, true},
              {"ReturnAngoMsgFlg",
               QT_TRANSLATE_NOOP("Window", "復号中ファイルの暗号化で確認メッセージを表示する"),
               &SettingsRecord::confirmWriteBack},
              {"ReadOnlyMsgDispFlg",
               QT_TRANSLATE_NOOP("Window", "読み取り専用の暗号フォルダーのログイン時にメッセージを表示する"),
               &SettingsRecord::noticeReadOnlyLogin},
          },
          parent),
      m_language(new QComboBox)
{
    // The items' order is the setting's value: 0 the desktop's language, 1 Japanese, 2 English.
    m_language->addItems(
        {WindowText("デスクトップの言語に合わせる"), WindowText("日本語"), QStringLiteral("English")});
    m_language->setObjectName(QStringLiteral("DispLanguage"));
    // The & makes L a mnemonic; through setBuddy it moves focus to the combo box.
    auto* label = new QLabel(WindowText("表示言語(&L):"));
    label->setBuddy(m_language);
    auto* note = new QLabel(WindowText("次回の起動から、選んだ言語で表示します。"));
    note->setObjectName(QStringLiteral("DispLanguageNote"));
    note->setWordWrap(true);
    // The note's text also serves as the combo box's accessible description, so assistive tools
    // announce it with the control.
    m_language->setAccessibleDescription(note->text());
    auto* row = new QFormLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->addRow(label, m_language);
    // An empty label puts the note in the field column, directly under the combo box.
    row->addRow(QString(), note);
    addBelowBoxes(row);
}

void DisplaySettingsPage::load(const SettingsRecord& record)
{
    const int value = static_cast<int>(record.language);
    // A stored value with no item shows item 0. For example, 5 with three items shows item 0, and
    // m_shownLanguage records 0 so store can tell whether the user changed it.
    m_shownLanguage = value >= 0 && value < m_language->count() ? value : 0;
    m_language->setCurrentIndex(m_shownLanguage);
    // The base load marks the page loaded, which store checks before it writes the language.
    CheckBoxPage::load(record);
}

void DisplaySettingsPage::store(SettingsRecord& record) const
{
    CheckBoxPage::store(record);
    // A value this program does not know stays until the user picks another item.
    if (isLoaded() && m_language->currentIndex() != m_shownLanguage) {
        // The item index is cast straight to the enum, so the combo box's item order must match
        // LanguageChoice's values.
        record.language = static_cast<LanguageChoice>(m_language->currentIndex());
    }
}
