/*
 * Reaches dialogs through one process-wide PromptService. The base class answers every question as
 * cancelled, and an installed subclass overrides the questions it can show. Two helpers sit on
 * top: ShowSettingNotice skips or records a notice through a caller's setting flag, and
 * AskOverwriteOnce turns "yes to all" into a sticky flag the caller keeps across the items of one
 * operation.
 */
#include "util/PromptService.h"

#include "util/ResultCodes.h"

namespace {

// Instance of the base class itself, so every prompt asked without an installed service is
// cancelled.
PromptService g_cancelling;
PromptService* g_service = nullptr;

} // namespace

PromptService::~PromptService()
{
    // A service that goes away uninstalls itself only if it is still the installed one.
    if (g_service == this) {
        g_service = nullptr;
    }
}

int PromptService::BrowseForFolder(const QString&, const QString&, const QString&, const QString&, bool,
                                   QString*)
{
    return Result::Failed;
}

OverwriteAnswer PromptService::AskOverwrite(const OverwriteQuestion&)
{
    return OverwriteCancel;
}

int PromptService::AskPassword(const PasswordQuestion&, QString*)
{
    return Result::Failed;
}

int PromptService::AskNewPassword(const NewPasswordQuestion&, QString*, QString*, bool*)
{
    return Result::Failed;
}

int PromptService::AskRemoteRegistration(bool*)
{
    return Result::Failed;
}

int PromptService::AskListConfirmation(const QString&, const QString&, const QString&, const QString&)
{
    return Result::Failed;
}

int PromptService::ShowTakeOut(const TakeOutDialogRequest&, TakeOutDialogResult*)
{
    return Result::Failed;
}

int PromptService::AskTakeOutNaming(bool*)
{
    return Result::Failed;
}

int PromptService::AskTakeOutPassword(bool, QString*, QString*, bool*)
{
    return Result::Failed;
}

int PromptService::AskFirstRegistration()
{
    return Result::Failed;
}

void PromptService::ShowEncryptionGuidance() {}

int PromptService::AskAdministratorAction(bool)
{
    return Result::Failed;
}

int PromptService::EditChangePasswords(const QString&)
{
    return Result::Failed;
}

int PromptService::ShowNotice(const NoticeQuestion&, bool* dontShowAgain)
{
    *dontShowAgain = false;
    return Result::Failed;
}

void PromptService::install(PromptService* service)
{
    g_service = service;
}

PromptService& PromptService::instance()
{
    return g_service ? *g_service : g_cancelling;
}

int ShowSettingNotice(bool* show, const QString& message, const QString& checkText)
{
    // A setting already switched off skips the notice and counts as going on.
    if (!*show) {
        return Result::Ok;
    }
    NoticeQuestion notice;
    notice.message = message;
    notice.checkText = checkText;
    bool dontShowAgain = false;
    // Cancelling leaves *show untouched, so the notice appears again next time.
    if (PromptService::instance().ShowNotice(notice, &dontShowAgain) != 0) {
        return Result::Failed;
    }
    if (dontShowAgain) {
        *show = false;
    }
    return Result::Ok;
}

OverwriteAnswer AskOverwriteOnce(const OverwriteQuestion& question, bool* replaceAll)
{
    // Once set by an earlier "yes to all", every later item is replaced without asking.
    if (*replaceAll) {
        return OverwriteYes;
    }
    switch (PromptService::instance().AskOverwrite(question)) {
    case OverwriteYesToAll:
        *replaceAll = true;
        return OverwriteYes;
    case OverwriteYes:
        return OverwriteYes;
    case OverwriteNo:
        return OverwriteNo;
    // Any answer other than yes-to-all, yes or no ends the operation.
    default:
        return OverwriteCancel;
    }
}
