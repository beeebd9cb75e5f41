#include "operations/tools/AdministratorPassword.h"

#include "store/StoreContext.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PasswordRules.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFile>

namespace {

enum Action
{
    Register = 0,
    Change = 1,
    Delete = 2,
};

// Asks for the administrator password. Cancelled when the user cancels; Failed with
// `invalidMessage` shown when the entry cannot be a password.
int askAdministratorPassword(Msg invalidMessage, QString* password)
{
    PasswordQuestion question;
    question.kind = PasswordQuestion::Administrator;
    question.title = MsgA(Msg::AdministratorPasswordTitle);
    if (PromptService::instance().AskPassword(question, password) != Result::Ok) {
        return Result::Cancelled;
    }
    if (password->size() < PasswordRules::MinLength || password->size() > PasswordRules::MaxLength ||
        PasswordRules::PasswordCharsAllowed(*password) != 0) {
        SecureWipe(*password);
        ShowMessage(MsgA(invalidMessage), MessageStyle::warning());
        return Result::Failed;
    }
    return Result::Ok;
}

// Loads the common data with the password as the administrator's, so that it may be saved.
// A wrong password has shown Msg::AdministratorPasswordWrongHintBefore with the stored hint; a file without
// an administrator record opens with none and gives Msg::AdministratorPasswordWrong.
int loadAsAdministrator(TakeOutPasswords& common, const QString& password)
{
    int match = 0;
    if (common.load(password, 1, &match) != Result::Ok) {
        return Result::Failed;
    }
    if (match != 1) {
        ShowMessage(MsgA(Msg::AdministratorPasswordWrong), MessageStyle::error());
        return Result::Failed;
    }
    return Result::Ok;
}

// Asks for the new administrator password with the option of the strong format, ticked as
// *strongFormat says on the way in; the user's choice comes back in it.
int askNewAdministratorPassword(QString* password, QString* hint, bool* strongFormat)
{
    NewPasswordQuestion question;
    question.kind = NewPasswordQuestion::AdministratorPassword;
    question.offerStrongFormat = true;
    question.strongFormat = *strongFormat;
    return PromptService::instance().AskNewPassword(question, password, hint, strongFormat) == Result::Ok
               ? Result::Ok
               : Result::Cancelled;
}

int registerPassword(StoreContext& store)
{
    QString password;
    QString hint;
    // The option starts as the settings have it for new folders.
    bool strongFormat = store.settings().newFoldersInStrongFormat;
    if (askNewAdministratorPassword(&password, &hint, &strongFormat) != Result::Ok) {
        return Result::Cancelled;
    }
    TakeOutPasswords common(store.engine(), store.dataFolder());
    // The load makes the missing file (empty) and marks the data loaded for the save.
    int match = 0;
    int result = common.load(password, 1, &match);
    if (result == Result::Ok) {
        common.setAdministratorHint(hint);
        common.setStrongFormat(strongFormat);
        result = common.save(password);
    }
    SecureWipe(password);
    if (result != Result::Ok) {
        // No empty file may stay behind: it would count as a registered password.
        QFile::remove(common.filePath());
        return Result::Failed;
    }
    return Result::Ok;
}

int changePassword(StoreContext& store)
{
    QString current;
    int result = askAdministratorPassword(Msg::AdministratorPasswordCurrentInvalid, &current);
    if (result != Result::Ok) {
        return result;
    }
    TakeOutPasswords common(store.engine(), store.dataFolder());
    result = loadAsAdministrator(common, current);
    SecureWipe(current);
    if (result != Result::Ok) {
        return result;
    }
    QString password;
    QString hint;
    // The option starts as the record stands: a strong record stays strong unless the user
    // unticks it, and a compatible one may be made strong.
    bool strongFormat = common.strongFormat();
    if (askNewAdministratorPassword(&password, &hint, &strongFormat) != Result::Ok) {
        return Result::Cancelled;
    }
    // The change passwords stay in memory and are written again under the list key.
    common.setAdministratorHint(hint);
    common.setStrongFormat(strongFormat);
    result = common.save(password);
    SecureWipe(password);
    return result == Result::Ok ? Result::Ok : Result::Failed;
}

int deletePassword(StoreContext& store)
{
    if (ShowMessage(MsgA(Msg::AdministratorPasswordDeleteQuestion), MessageStyle::question(MsgButton::No)) !=
        MsgButton::Yes) {
        return Result::Cancelled;
    }
    TakeOutPasswords common(store.engine(), store.dataFolder());
    if (common.remove() != Result::Ok) {
        return Result::Failed;
    }
    ShowMessage(MsgA(Msg::AdministratorPasswordDeleted), MessageStyle::information());
    return Result::Ok;
}

} // namespace

int ManageAdministratorPassword(StoreContext& store)
{
    const TakeOutPasswords common(store.engine(), store.dataFolder());
    const bool none = !common.exists();
    switch (PromptService::instance().AskAdministratorAction(none)) {
    case Register:
        return none ? registerPassword(store) : Result::Failed;
    case Change:
        return none ? Result::Failed : changePassword(store);
    case Delete:
        return none ? Result::Failed : deletePassword(store);
    default:
        return Result::Cancelled;
    }
}

int ManageChangePasswords(StoreContext& store)
{
    TakeOutPasswords common(store.engine(), store.dataFolder());
    if (!common.exists()) {
        ShowMessage(MsgA(Msg::AdministratorPasswordNotSet), MessageStyle::warning());
        return Result::Failed;
    }
    QString password;
    int result = askAdministratorPassword(Msg::AdministratorPasswordInvalid, &password);
    if (result != Result::Ok) {
        return result;
    }
    result = loadAsAdministrator(common, password);
    if (result == Result::Ok) {
        result = PromptService::instance().EditChangePasswords(password) == Result::Ok ? Result::Ok
                                                                                       : Result::Cancelled;
    }
    SecureWipe(password);
    return result;
}
