#pragma once

#include "dialogs/settings/CheckBoxPage.h"

class QComboBox;

// "表示設定": extensions in the contents list, the confirmation before encrypting a decrypted
// file back, the message when a read-only folder is logged in, and the language of the program's
// texts (the desktop's, Japanese or English; it takes effect at the next start).
class DisplaySettingsPage : public CheckBoxPage
{
public:
    explicit DisplaySettingsPage(QWidget* parent = nullptr);

    void load(const SettingsRecord& record) override;
    void store(SettingsRecord& record) const override;

private:
    QComboBox* m_language;
    int m_shownLanguage = 0; // the item shown when the page was loaded
};
