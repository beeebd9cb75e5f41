#pragma once

#include "dialogs/common/OpeningDialog.h"

class PasswordLineEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class StoreContext;

// Chooses the password files are taken out under, or attached to mail under (forMail):
// one of the registered change passwords, or a new one typed in clear. Also whether the files
// taken out keep their original names.
class TakeOutPasswordDialog : public OpeningDialog
{
public:
    explicit TakeOutPasswordDialog(QWidget* parent = nullptr);

    bool forMail = false;
    StoreContext* store = nullptr;
    // In and out: whether files taken out are named after their original names.
    bool originalNames = true;

    // After OK.
    QString password;
    QString hint;

    void done(int result) override;

protected:
    bool initDialog() override;

private:
    void useRegistered(bool registered);
    void onOk();
    bool hintAcceptable(const QString& text, const QString& forPassword, QWidget* box);

    QRadioButton* m_registered;
    QRadioButton* m_new;
    QComboBox* m_names;
    QLineEdit* m_registeredHint;
    PasswordLineEdit* m_password;
    QLineEdit* m_newHint;
    QLabel* m_instruction;
    QCheckBox* m_keepNames;
    QStringList m_hints;
};
