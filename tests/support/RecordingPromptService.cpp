/*
 * Scripted prompt service for tests: each dialog method first appends a line describing the
 * question to m_asked. It then takes the next answer from that dialog's own queue, or calls the
 * handler set for the take-out and change-password dialogs. The constructor installs the object as
 * the PromptService and the destructor installs nullptr, so the instance must outlive every prompt
 * made through it. Queues are consumed from the front. When a queue is empty, the method returns
 * Result::Failed or a cancelling answer and leaves its out-parameter alone.
 */
#include "support/RecordingPromptService.h"

#include "util/ResultCodes.h"

RecordingPromptService::RecordingPromptService()
{
    // Installing in the constructor ties the scripted answers to this object's lifetime.
    PromptService::install(this);
}

RecordingPromptService::~RecordingPromptService()
{
    // Passing nullptr clears the registration, so later prompts do not reach a destroyed object.
    PromptService::install(nullptr);
}

int RecordingPromptService::BrowseForFolder(const QString& title, const QString&, const QString&,
                                            const QString&, bool, QString* chosen)
{
    // The question is recorded before the script is checked, so asked() also lists questions that
    // went unanswered.
    m_asked.append(QStringLiteral("folder: ") + title);
    if (m_folders.isEmpty()) {
        // An exhausted folder script acts like a cancelled dialog, and *chosen is not written.
        return Result::Failed;
    }
    *chosen = m_folders.takeFirst();
    return Result::Ok;
}

OverwriteAnswer RecordingPromptService::AskOverwrite(const OverwriteQuestion& question)
{
    m_asked.append(QStringLiteral("overwrite: ") + question.displayName);
    // With no scripted answer the question is cancelled; for example, a third question after
    // scriptOverwrites with two answers gets OverwriteCancel.
    return m_overwrites.isEmpty() ? OverwriteCancel : m_overwrites.takeFirst();
}

int RecordingPromptService::AskPassword(const PasswordQuestion& question, QString* password)
{
    m_asked.append(QStringLiteral("password: ") + question.folder);
    if (m_passwords.isEmpty()) {
        return Result::Failed;
    }
    *password = m_passwords.takeFirst();
    return Result::Ok;
}

int RecordingPromptService::ShowNotice(const NoticeQuestion& question, bool* dontShowAgain)
{
    m_asked.append(QStringLiteral("notice: ") + question.message);
    // Unlike the other queues, an empty notice script still writes *dontShowAgain as false, so the
    // flag has a defined value even on failure.
    if (m_notices.isEmpty()) {
        *dontShowAgain = false;
        return Result::Failed;
    }
    *dontShowAgain = m_notices.takeFirst();
    return Result::Ok;
}

int RecordingPromptService::AskNewPassword(const NewPasswordQuestion& question, QString* password,
                                           QString* hint, bool* strongFormat)
{
    m_asked.append(QStringLiteral("new password: ") + question.folder);
    // The hint and the (offered, ticked) strong-format pair are recorded on every call, scripted
    // or not, so tests can inspect what the caller proposed.
    m_offeredHints.append(question.initialHint);
    m_offeredStrong.append({question.offerStrongFormat, question.strongFormat});
    // The choice is written only when the caller passed a flag and the question offers the format.
    // With m_strongFormat unset it echoes question.strongFormat, while scriptStrongFormat(true) on
    // a question defaulting to false yields true.
    if (strongFormat && question.offerStrongFormat) {
        *strongFormat = m_strongFormat.value_or(question.strongFormat);
    }
    // This check comes after the strong-format write, so a call that fails may still have changed
    // *strongFormat.
    if (m_newPasswords.isEmpty()) {
        return Result::Failed;
    }
    const QPair<QString, QString> answer = m_newPasswords.takeFirst();
    *password = answer.first;
    *hint = answer.second;
    return Result::Ok;
}

int RecordingPromptService::AskRemoteRegistration(bool* readOnly)
{
    m_asked.append(QStringLiteral("remote"));
    if (m_remote.isEmpty()) {
        return Result::Failed;
    }
    *readOnly = m_remote.takeFirst();
    return Result::Ok;
}

int RecordingPromptService::AskListConfirmation(const QString& title, const QString&, const QString&,
                                                const QString&)
{
    m_asked.append(QStringLiteral("confirm: ") + title);
    // The short-circuit keeps takeFirst off an empty list; an empty script and a scripted false
    // both give Failed.
    return !m_listConfirmations.isEmpty() && m_listConfirmations.takeFirst() ? Result::Ok : Result::Failed;
}

int RecordingPromptService::ShowTakeOut(const TakeOutDialogRequest& request, TakeOutDialogResult* result)
{
    // The request type is recorded as its integer value, for example "take out: 2".
    m_asked.append(QStringLiteral("take out: %1").arg(int(request.type)));
    *result = m_takeOut ? m_takeOut(request) : TakeOutDialogResult();
    return Result::Ok;
}

int RecordingPromptService::AskTakeOutNaming(bool*)
{
    m_asked.append(QStringLiteral("take-out naming"));
    return Result::Ok; // the naming stays as the setting has it
}

int RecordingPromptService::AskTakeOutPassword(bool, QString* password, QString* hint, bool*)
{
    m_asked.append(QStringLiteral("take-out password"));
    // The forMail flag does not change the answer, and originalNames is never written.
    if (m_takeOutPasswords.isEmpty()) {
        return Result::Failed;
    }
    const QPair<QString, QString> answer = m_takeOutPasswords.takeFirst();
    *password = answer.first;
    *hint = answer.second;
    return Result::Ok;
}

int RecordingPromptService::AskAdministratorAction(bool noPasswordYet)
{
    m_asked.append(noPasswordYet ? QStringLiteral("administrator: new")
                                 : QStringLiteral("administrator: registered"));
    // The scripted choice is returned as the result code itself, so scripting 2 yields 2.
    return m_adminActions.isEmpty() ? Result::Failed : m_adminActions.takeFirst();
}

int RecordingPromptService::EditChangePasswords(const QString& adminPassword)
{
    m_asked.append(QStringLiteral("change passwords"));
    // The editor decides the return code; with no editor set, the list counts as cancelled.
    return m_changePasswords ? m_changePasswords(adminPassword) : Result::Failed;
}
