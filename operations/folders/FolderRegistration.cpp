/*
 * Registers an ordinary folder as an encrypted folder and releases it again. RegisterFolder runs
 * its steps in a fixed order: the path checks, the drive-type questions, the non-empty question
 * and access check, a store name, the password (askPassword, which checks a non-empty folder's
 * files with VerifyPasswordAgainstFiles), the table entry, and finalCheck, whose failure makes
 * removeAgain drop the entry. The password check, the hint replacement and the strong-format
 * lookup each set a temporary key slot in the engine and read the files below the folder with it.
 * UnregisterFolder deals with decrypted copies first and then hands over to ReleaseRoot.
 */
#include "operations/folders/FolderRegistration.h"

#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "engine/StrongFormat.h"
#include "operations/folders/FolderFiles.h"
#include "operations/folders/RegistrationChecks.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/checks/ContainerChecks.h"
#include "store/checks/FolderAccessCheck.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/StoreAreas.h"
#include "util/BusyState.h"
#include "util/ErrorText.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PasswordRules.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Upper bound on prompts for a new password on a non-empty folder; after this many AskAgain
// verdicts the registration fails.
constexpr int MaxPasswordAttempts = 12;
// Name of the probe file that WriteTest creates and removes directly in the folder.
const QString WriteTestName = QStringLiteral("kbxtestf15.delf");

// Writes and removes the test file; the system's error text on failure.
int WriteTest(const QString& folder, QString* error)
{
    const QByteArray file = QFile::encodeName(folder + QLatin1Char('/') + WriteTestName);
    // O_EXCL makes the open fail rather than reuse a file of that name, and O_NOFOLLOW refuses a
    // symbolic link in its place, so the test never writes into something that already exists;
    // 0600 limits the brief file to its owner.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = ErrnoText(errno);
        return Result::Failed;
    }
    const char probe[] = "kbx";
    // sizeof counts the terminating zero, so four bytes are written; a short write counts as a
    // failure just like an error.
    const bool written = ::write(fd, probe, sizeof probe) == static_cast<ssize_t>(sizeof probe);
    // errno is saved at once, since close and unlink below can overwrite it.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    ::unlink(file.constData());
    if (!written || !closed) {
        *error = ErrnoText(!written ? writeError : closeError);
        return Result::Failed;
    }
    return Result::Ok;
}

} // namespace

int FolderRegistration::RegisterFolder(const QString& requested, Outcome* outcome)
{
    RegisteredFolderTable& table = m_store.folders();
    int driveType = DriveUnknown;
    // The checks show their own refusal message; driveType is set only when all of them pass.
    if (RegistrationChecks::CheckFolderForRegistration(requested, table, &driveType) != 0) {
        return Result::Failed;
    }
    // Every later step and the table entry use the cleaned path, so /data//a/ is registered as
    // /data/a.
    const QString path = QDir::cleanPath(requested);
    const SettingsRecord& settings = m_store.settings();
    bool readOnly = false;
    // A removable disk only informs, and only while the auto-release setting is on; a network
    // folder asks whether to register read-only, and a cancel ends the registration; an optical
    // disc is always read-only.
    switch (driveType) {
    case DriveRemovable:
        if (settings.releaseRemovableFolders) {
            ShowMessage(Tr("Encrypted folders on removable disks", "このドライブ（リムーバルディスク）") +
                            MsgA(Msg::RemovableAutoReleaseBefore) + QStringLiteral("Kurabox") +
                            MsgA(Msg::RemovableAutoReleaseAfter),
                        MessageStyle::information());
        }
        break;
    case DriveRemote:
        if (PromptService::instance().AskRemoteRegistration(&readOnly) != 0) {
            return Result::Failed;
        }
        break;
    case DriveOptical:
        ShowMessage(
            Tr("Encrypted folders on CDs, DVDs and Blu-ray discs", "このドライブ（CD/DVD/BDドライブ）") +
                MsgA(Msg::OpticalAutoReleaseBefore) + QStringLiteral("Kurabox") +
                MsgA(Msg::OpticalAutoReleaseAfter) + MsgA(Msg::OpticalReadOnly),
            MessageStyle::information());
        readOnly = true;
        break;
    default:
        break;
    }

    // Computed once, it decides the non-empty question, the access check, whether the password is
    // checked against existing files, and which final check runs.
    const bool wasEmpty = FilesBelow(path).isEmpty();
    // A read-only folder is not asked about the files it holds.
    if (!wasEmpty && !readOnly) {
        const QString question =
            MsgA(Msg::RegisterFolderHoldsFilesBefore) + QFileInfo(path).fileName() +
            Tr("' already holds files.\nAn encrypted folder is normally registered empty. Register a folder "
               "that holds files only when it is an encrypted folder you are registering again.\n\nContinue?",
               " ' には既にファイルが格納されています。\nファイルが格納されているフォルダーの"
               "登録は、暗号フォルダーの再登録の場合に限ってください。　\n\nよろしいですか？　");
        if (ShowMessage(question, MessageStyle::question()) != MsgButton::Yes) {
            return Result::Failed;
        }
    }
    // The access check runs for every non-empty folder, read-only ones included, except on an
    // optical disc.
    if (!wasEmpty && driveType != DriveOptical) {
        BusyScope busy;
        QString text;
        if (CheckFolderAccess(path, 1, &text) != 0) {
            return Result::Failed;
        }
    }
    // A missing store name fails the registration before any password is asked.
    const QString storeName = ChooseStoreName();
    if (storeName.isEmpty()) {
        ShowMessage(MsgA(Msg::StoreNameNotChosen), MessageStyle::error());
        return Result::Failed;
    }

    QString password;
    QString hint;
    bool strongFormat = false;
    // The read-only branch of askPassword never sets strongFormat, so it stays false and strong
    // parameters are derived only for a writable folder.
    const int asked = askPassword(path, readOnly, wasEmpty, &password, &hint, &strongFormat);
    if (asked != 0) {
        // The password is wiped on this path as well, whatever the prompt left in it.
        SecureWipe(password);
        return asked;
    }
    // Auto-release holds for every optical folder and for removable folders only while the setting
    // is on; network and fixed folders never get it.
    const bool autoRelease =
        driveType == DriveOptical || (driveType == DriveRemovable && settings.releaseRemovableFolders);
    // The table stores these switches as the text 1 or 0.
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // strongParamsFor reuses the parameters of an existing strong-format container that the
    // password opens, otherwise makes fresh ones.
    const std::optional<StrongKey::Params> strong =
        strongFormat ? std::optional<StrongKey::Params>(strongParamsFor(path, password)) : std::nullopt;
    if (table.AddRegisteredFolder(path, hint, password, flag(readOnly), storeName, flag(autoRelease),
                                  driveType, strong) != 0) {
        ShowMessage(MsgA(Msg::RegisterFailed), MessageStyle::warning());
        SecureWipe(password);
        return Result::Failed;
    }
    // A read-only folder gets no final check, since nothing is written into it.
    if (!readOnly && finalCheck(path, wasEmpty, password, hint) != 0) {
        // The entry just added is removed again; the result of removeAgain is not used, because
        // the registration fails either way.
        removeAgain(path);
        SecureWipe(password);
        return Result::Failed;
    }
    // The outcome keeps its own copy of the password for the login that follows; only the local
    // string is wiped here.
    outcome->root = path;
    outcome->password = password;
    outcome->readOnly = readOnly;
    SecureWipe(password);
    return Result::Ok;
}

int FolderRegistration::askPassword(const QString& path, bool readOnly, bool wasEmpty, QString* password,
                                    QString* hint, bool* strongFormat)
{
    PromptService& prompts = PromptService::instance();
    // A read-only folder keeps its existing password: it is asked for like a login, checked
    // against the rules and against the files, and no hint is stored.
    if (readOnly) {
        PasswordQuestion question;
        question.kind = PasswordQuestion::FolderLogin;
        question.folder = path;
        if (prompts.AskPassword(question, password) != 0) {
            return Result::Failed;
        }
        if (!PasswordRules::IsValidPassword(*password)) {
            ShowMessage(MsgA(Msg::RegisterPasswordInvalid), MessageStyle::warning());
            return Result::Failed;
        }
        hint->clear();
        // AskAgain and -1 both become a failure here, so the read-only path has no second attempt.
        return VerifyPasswordAgainstFiles(path, *password) == Accepted ? Result::Ok : Result::Failed;
    }

    NewPasswordQuestion question;
    question.kind = NewPasswordQuestion::FolderPassword;
    question.folder = path;
    question.offerStrongFormat = true;
    // The dialog starts from the setting for new folders, and *strongFormat starts with the same
    // value.
    question.strongFormat = m_store.settings().newFoldersInStrongFormat;
    *strongFormat = question.strongFormat;
    // For a non-empty folder the hint field is filled in advance with the first non-empty hint
    // found in a file below it; files whose hint cannot be read are passed over.
    if (!wasEmpty) {
        ContainerChecks& checks = m_store.checks();
        for (const QString& file : FilesBelow(path)) {
            QString found;
            QString error;
            if (checks.ReadHintOfFile(file, &found, &error) == 0 && !found.isEmpty()) {
                question.initialHint = found;
                break;
            }
        }
    }
    for (int attempt = 0; attempt < MaxPasswordAttempts; ++attempt) {
        // The password of a rejected attempt is wiped before the next prompt overwrites it.
        SecureWipe(*password);
        if (prompts.AskNewPassword(question, password, hint, strongFormat) != 0) {
            return Result::Failed;
        }
        // An empty folder has nothing to check against, so the first answer is taken.
        if (wasEmpty) {
            return Result::Ok;
        }
        const int verdict = VerifyPasswordAgainstFiles(path, *password);
        if (verdict == Result::Failed) {
            return Result::Failed;
        }
        if (verdict == Accepted) {
            return Result::Ok;
        }
        // The next prompt starts from what the user typed last: the hint and the format choice
        // carry over, the wiped password does not.
        question.initialHint = *hint;
        question.strongFormat = *strongFormat;
    }
    return Result::Failed;
}

int FolderRegistration::VerifyPasswordAgainstFiles(const QString& folder, const QString& password)
{
    CryptEngine& engine = m_store.engine();
    // A temporary key slot with no hint; an empty slot name means the engine could not set the
    // key.
    const QString slot = engine.SetTemporaryKey(password, QString());
    if (slot.isEmpty()) {
        return Result::Failed;
    }
    int newer = 0;
    int otherKey = 0;
    int plain = 0;
    {
        BusyScope busy;
        for (const QString& file : FilesBelow(folder)) {
            ContainerInfo info;
            int status = 0;
            QString text;
            // A single file that cannot be examined ends the whole check with -1 instead of a
            // question.
            if (m_store.crypt().GetContainerStatus(file, slot, &info, true, &status, &text) != 0) {
                return Result::Failed;
            }
            if (status == NewerFormat) {
                ++newer;
            } else if (status == OtherKey) {
                ++otherKey;
            } else if (status != ContainerReadable) {
                ++plain;
            }
        }
    }
    // Questions are asked in this order and only for kinds that occur: with 2 newer containers,
    // none of another key and 5 plain files, the newer-format question comes first and the
    // plain-files question second; a no to the first returns AskAgain without asking the second.
    const struct
    {
        int count;
        Msg message;
    } questions[] = {{newer, Msg::RegisterNewerFormatQuestion},
                     {otherKey, Msg::RegisterOtherPasswordQuestion},
                     {plain, Msg::RegisterPlainFilesQuestion}};
    for (const auto& question : questions) {
        if (question.count != 0 &&
            ShowMessage(MsgA(question.message), MessageStyle::question()) != MsgButton::Yes) {
            return AskAgain;
        }
    }
    return Accepted;
}

int FolderRegistration::ReplaceAllHints(const QString& password, const QString& hint, const QString& root)
{
    const QString question = Tr("Replace the hint in every encrypted file already stored?",
                                "既に格納されている暗号ファイルのヒントを全て置き換えますか？");
    if (ShowMessage(question, MessageStyle::question()) != MsgButton::Yes) {
        // Declining keeps the old hints and is not an error.
        return Result::Ok;
    }
    ShowMessage(MsgA(Msg::ReplaceHintsNotice), MessageStyle::information());
    // A key slot for this password, set together with the new hint.
    const QString slot = m_store.engine().SetTemporaryKey(password, hint);
    if (slot.isEmpty()) {
        return Result::Failed;
    }
    bool failed = false;
    {
        BusyScope busy;
        // A file that fails is reported on its own and the loop goes on; the summary is shown
        // after the busy scope has ended.
        for (const QString& file : FilesBelow(root)) {
            ContainerInfo info;
            int status = 0;
            QString text;
            if (m_store.crypt().GetContainerStatus(file, slot, &info, false, &status, &text) != 0 ||
                status != ContainerReadable) {
                continue; // only the containers of this password carry its hint
            }
            if (m_store.crypt().UpdateContainerHint(file, hint, slot) != 0) {
                ShowMessage(MsgA(Msg::FileNotReachable) + QStringLiteral("\n\n") + file,
                            MessageStyle::warning());
                failed = true;
            }
        }
    }
    if (failed) {
        ShowMessage(MsgA(Msg::ReplaceHintsSomeFailed), MessageStyle::warning());
        return Result::Failed;
    }
    ShowMessage(MsgA(Msg::ReplaceHintsDone), MessageStyle::information());
    return Result::Ok;
}

StrongKey::Params FolderRegistration::strongParamsFor(const QString& path, const QString& password)
{
    const QString slot = m_store.engine().SetTemporaryKey(password, QString());
    if (!slot.isEmpty()) {
        BusyScope busy;
        for (const QString& file : FilesBelow(path)) {
            ContainerInfo info;
            int status = NotAContainer;
            QString text;
            StrongFormat::Header header;
            // Only a version 2 container that this password opens and whose header parses supplies
            // parameters; the first such file wins.
            if (m_store.crypt().GetContainerStatus(file, slot, &info, false, &status, &text) == 0 &&
                status == ContainerReadable && info.formatVersion == 2 &&
                StrongFormat::ParseHeaderImage(info.header, &header)) {
                return header.params;
            }
        }
    }
    // Also reached when no slot could be set or no file qualifies, as in an empty folder.
    return StrongKey::NewParams();
}

int FolderRegistration::finalCheck(const QString& path, bool wasEmpty, const QString& password,
                                   const QString& hint)
{
    // An empty folder must accept a written file; a non-empty one is instead offered the new hint
    // for its containers.
    if (wasEmpty) {
        QString error;
        if (WriteTest(path, &error) != 0) {
            ShowMessage(MsgA(Msg::RegisterFolderNotWritable) + error + QStringLiteral("\n\n") + path,
                        MessageStyle::warning());
            return Result::Failed;
        }
        return Result::Ok;
    }
    return ReplaceAllHints(password, hint, path);
}

int FolderRegistration::removeAgain(const QString& path)
{
    RegisteredFolderTable& table = m_store.folders();
    if (table.UnregisterFolder(path) != 0) {
        ShowMessage(MsgA(Msg::UnregisterFailed), MessageStyle::warning());
        return Result::Failed;
    }
    // The table is reloaded so that it matches the entry just removed.
    return table.LoadRegisteredFolders();
}

QString FolderRegistration::ChooseStoreName() const
{
    const QString working = m_store.workingFolder();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Id128 gives 32 hex digits with no braces or dashes; the first six, upper-cased, form the
        // name, e.g. 3F09A2.
        const QString text = QUuid::createUuid().toString(QUuid::Id128).toUpper();
        if (text.size() < 6) {
            return QString();
        }
        const QString name = text.left(6);
        // A name already present in the working folder is drawn again, up to 1000 times; after
        // that the empty name makes the registration show Msg::StoreNameNotChosen.
        if (!QFileInfo::exists(working + QLatin1Char('/') + name)) {
            return name;
        }
    }
    return QString();
}

int FolderRegistration::UnregisterFolder(const QString& root)
{
    if (ShowMessage(MsgA(Msg::UnregisterQuestion) + root + Tr("", "　"), MessageStyle::question()) !=
        MsgButton::Yes) {
        return Result::Failed;
    }
    RegisteredFolderTable& table = m_store.folders();
    // Decrypted copies block the release of a writable folder; a read-only folder's copies are
    // erased instead, and a failed erase keeps the registration.
    if (m_store.copies().HasDecryptedFiles(root)) {
        if (!table.IsReadOnlyFolder(root, 0)) {
            ShowMessage(MsgA(Msg::UnregisterHasCopies), MessageStyle::warning());
            return Result::Failed;
        }
        if (m_store.copies().ClearDecryptedFiles(root, 0) != 0) {
            return Result::Failed;
        }
    }
    return ReleaseRoot(root, true);
}

int FolderRegistration::ReleaseRoot(const QString& root, bool announce)
{
    // The key and the metadata go first, then the store folder, whose removal result is not
    // checked; the table entry is removed last.
    m_store.engine().ClearKeySlot(root);
    m_store.metadata().forgetRoot(root);
    RegisteredFolderTable& table = m_store.folders();
    // The store folder holds only what the program derived from the folder (metadata, empty
    // areas); it goes with the registration. The folder itself is never touched.
    m_store.areas().RemoveStoreFolder(root);
    if (table.UnregisterFolder(root) != 0) {
        ShowMessage(MsgA(Msg::UnregisterFailed), MessageStyle::warning());
        return Result::Failed;
    }
    // A failed reload returns -1 without the announcement.
    if (table.LoadRegisteredFolders() != 0) {
        return Result::Failed;
    }
    if (announce) {
        ShowMessage(MsgA(Msg::Unregistered), MessageStyle::information());
    }
    return Result::Ok;
}
