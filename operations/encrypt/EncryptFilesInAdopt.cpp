// Adopting an encrypted file of another password into the folder: the user gives its password,
// and a plain copy in the folder's scratch area carries its original name into a new container.

#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "operations/common/StoreEntries.h"
#include "operations/encrypt/EncryptFilesIn.h"
#include "store/StoreContext.h"
#include "store/checks/ContainerChecks.h"
#include "store/working/StoreAreas.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PasswordRules.h"
#include "util/PromptService.h"
#include "util/SecureWipe.h"
#include "util/WipeDelete.h"

#include <QUuid>

namespace {

// Wrong passwords allowed before this file is given up and skipped.
constexpr int PasswordAttempts = 5;
// Free space required beyond the plain size. Example: a plainSize of 10000 needs at least 14096
// bytes free in the working folder.
constexpr qint64 AdoptionMargin = 4096;

} // namespace

// A declined question, a cancelled prompt, five wrong passwords or too little space skip only this
// file. Failures of the scratch area or the decryption stop the run. On Done, *plain and *name
// point at the decrypted copy, and the caller's Scratch removes its folder.
EncryptFilesIn::Step EncryptFilesIn::adopt(const QString& source, QString* plain, QString* name)
{
    if (ShowMessage(MsgA(Msg::EncryptInOtherPasswordQuestion) + QStringLiteral("\n\n") + source,
                    MessageStyle::question()) != MsgButton::Yes) {
        return Step::Skipped;
    }
    CryptEngine& engine = m_store.engine();
    ContainerInfo info;
    bool matched = false;
    for (int attempt = 0; attempt < PasswordAttempts && !matched; ++attempt) {
        PasswordQuestion question;
        question.kind = PasswordQuestion::OtherContainer;
        question.folder = source;
        QString password;
        if (PromptService::instance().AskPassword(question, &password) != 0) {
            // The password is wiped on every path, including a cancelled prompt.
            SecureWipe(password);
            return Step::Skipped;
        }
        // An invalid password gets no temporary key and counts as a wrong try.
        const QString slot = PasswordRules::IsValidPassword(password)
                                 ? engine.SetTemporaryKey(password, QString())
                                 : QString();
        SecureWipe(password);
        int status = NotAContainer;
        QString text;
        // A match means the container is readable with the temporary key just set from this
        // password.
        if (!slot.isEmpty() &&
            m_store.crypt().GetContainerStatus(source, slot, &info, true, &status, &text) == 0 &&
            status == ContainerReadable) {
            matched = true;
        } else {
            ShowMessage(MsgA(Msg::EncryptInPasswordWrong), MessageStyle::warning());
        }
    }
    if (!matched) {
        ShowMessage(MsgA(Msg::EncryptInPasswordWrongFiveTimes), MessageStyle::warning());
        return Step::Skipped;
    }
    qint64 free = 0;
    if (FreeSpace(m_store.workingFolder(), &free) != 0 || free < info.plainSize + AdoptionMargin) {
        ShowError(MsgA(Msg::EncryptInNoSpaceToReencrypt));
        return Step::Skipped;
    }
    QString scratchArea;
    if (m_store.areas().ScratchAreaOf(m_root, &scratchArea) != 0) {
        return Step::Stop;
    }
    // A folder of its own, so the plain copy carries the original name into the new container.
    const QString folder =
        scratchArea + QStringLiteral("/adopt-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // 0700 keeps the plain copy readable by its owner only.
    if (CreateDirectoryTree(folder, nullptr, 0700) != 0) {
        return Step::Stop;
    }
    *name = info.plainName;
    *plain = folder + QLatin1Char('/') + info.plainName;
    if (m_store.crypt().DecryptToFile(source, *plain, CryptEngine::TemporarySlotName) != 0) {
        // The caller has no Scratch yet when Stop is returned, so the folder is wiped here.
        WipeDelete(folder, true);
        return Step::Stop;
    }
    return Step::Done;
}
