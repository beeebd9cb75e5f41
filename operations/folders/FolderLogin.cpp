/*
 * Logs a registered folder in and out and prepares its store areas. LoginFolder takes or asks for
 * the password, verifies it with the folder table and puts the key into the engine's slot for that
 * root. For folders of the strong format it also keeps the key derived during verification, and
 * then it restores copies from snapshots. PrepareWorkingAreas creates the store folder and its
 * areas in a fixed order. LogoutFolder writes back or erases decrypted copies before the key slot
 * is cleared and the root's metadata forgotten.
 */
#include "operations/folders/FolderLogin.h"

#include "engine/CryptEngine.h"
#include "operations/open/SnapshotRecovery.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/WorkingAreaNames.h"
#include "util/BusyState.h"
#include "util/ErrorText.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PasswordRules.h"
#include "util/PrivatePermissions.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 0 when the folder stands (made now or before); the errno otherwise.
int MakeFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), PrivateFolderMode) == 0) {
        return 0;
    }
    const int error = errno;
    struct stat st;
    // EEXIST is accepted only for a directory. stat follows links, so a link to a directory also
    // passes.
    if (error == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return 0;
    }
    return error;
}

// 0 when the placeholder file or a folder of that name stands.
int MakePlaceholder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // lstat succeeds for any entry at the path, including a link, so an existing entry is left
    // alone.
    if (::lstat(name.constData(), &st) == 0) {
        return 0;
    }
    // O_EXCL with O_NOFOLLOW only ever creates a new empty file and never opens through a link.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateFileMode);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
}

} // namespace

int FolderLogin::LoginFolder(const QString& root, const QString& given)
{
    RegisteredFolderTable& table = m_store.folders();
    QString password = given;
    // A password passed in is used as it is. Only a prompted one is checked against PasswordRules.
    if (password.isEmpty()) {
        PasswordQuestion question;
        question.kind = PasswordQuestion::FolderLogin;
        question.folder = root;
        table.GetFolderHint(root, &question.hint);
        if (PromptService::instance().AskPassword(question, &password) != 0) {
            SecureWipe(password);
            return Result::Failed;
        }
        if (!PasswordRules::IsValidPassword(password)) {
            SecureWipe(password);
            ShowMessage(MsgA(Msg::LoginPasswordInvalid), MessageStyle::warning());
            return Result::Failed;
        }
    }
    int match = 0;
    QString hint;
    // Filled by verification for a strong folder, so its key is not derived a second time below.
    StrongKey::HeldKey strongKey;
    int verified = 0;
    {
        // The key of a strong folder is derived aside; nothing new starts meanwhile.
        BusyScope busy;
        verified = table.VerifyFolderPassword(root, password, &match, &strongKey.bytes);
    }
    // A verification error or a failed hint read ends the login without a message here.
    if (verified != 0 || table.GetFolderHint(root, &hint) != 0) {
        SecureWipe(password);
        return Result::Failed;
    }
    // Any match other than 1 is a wrong password, reported together with the folder's hint.
    if (match != 1) {
        SecureWipe(password);
        ShowMessage(
            WithHint(MsgA(Msg::LoginPasswordWrongHintBefore), hint.trimmed(), Tr("'.", " 」です。　")),
            MessageStyle::warning());
        return Result::Failed;
    }
    QByteArray bytes = CryptEngine::PasswordToBytes(password);
    SecureWipe(password);
    CryptEngine& engine = m_store.engine();
    const int result = engine.SetKeySlot(bytes, root, hint);
    // The byte form is wiped whether or not the slot was set.
    SecureWipe(bytes);
    if (result != 0) {
        return Result::Failed;
    }
    // A folder of the strong format writes its files with its own salt, whose key the check
    // has just derived.
    const std::optional<StrongKey::Params> strong = table.StrongParamsOf(root);
    if (strong) {
        engine.KeepStrongKey(root, *strong, strongKey.bytes);
    }
    // Called with an empty optional for other formats too, so the writing mode is set at every
    // login.
    engine.SetStrongWriting(root, strong);
    // Copies the working folder lost come back from their snapshots, as leftover copies.
    RestoreSnapshotCopies(m_store, root);
    return Result::Ok;
}

int FolderLogin::PrepareWorkingAreas(const QString& root)
{
    const QString store = m_store.folders().StoreFolderOf(root, 0);
    // An empty or relative store path means the folder has no areas, and that is not an error.
    if (store.isEmpty() || !QDir::isAbsolutePath(store)) {
        return Result::Ok; // a folder without a store folder of its own has no areas
    }
    // Order matters: the store folder comes before the areas inside it. TakeOut is a placeholder
    // file rather than a folder.
    const struct
    {
        QString path;
        Msg message;
        bool placeholder;
    } areas[] = {
        {store, Msg::StoreFolderNotCreated, false},
        {store + QLatin1Char('/') + WorkingArea::WorkingCopies, Msg::CopiesAreaNotCreated, false},
        {store + QLatin1Char('/') + WorkingArea::Metadata, Msg::MetadataAreaNotCreated, false},
        {store + QLatin1Char('/') + WorkingArea::Staging, Msg::TakeOutAreaNotCreated, false},
        {store + QLatin1Char('/') + WorkingArea::TakeOut, Msg::TakeOutAreaNotCreated, true},
        {store + QLatin1Char('/') + WorkingArea::Scratch, Msg::ScratchAreaNotCreated, false},
    };
    const QString working = QFileInfo(store).path();
    // When the parent cannot be made directly, mkpath also creates its ancestors, and the
    // permissions are then tightened. Its result is not checked; a failure shows up when the store
    // folder is made below.
    if (!QFileInfo(working).isDir() && MakeFolder(working) != 0) {
        QDir().mkpath(working);
        TightenPermissions(working, PrivateFolderMode);
    }
    for (const auto& area : areas) {
        const int error = area.placeholder ? MakePlaceholder(area.path) : MakeFolder(area.path);
        // The first area that cannot be made ends the preparation, with its errno text and path.
        if (error != 0) {
            ShowMessage(MsgA(area.message) + ErrnoText(error) + QStringLiteral("\n\n") + area.path,
                        MessageStyle::error());
            return Result::Failed;
        }
    }
    return Result::Ok;
}

int FolderLogin::LogoutFolder(const QString& root, const WriteBackFolder& writeBack)
{
    RegisteredFolderTable& table = m_store.folders();
    DecryptedCopies& copies = m_store.copies();
    // A read-only folder never writes back. Its copies are erased after the plain logout question.
    const bool readOnly = table.IsReadOnlyFolder(root, 0);
    const bool hasCopies = copies.HasDecryptedFiles(root);
    if (hasCopies && !readOnly) {
        if (PromptService::instance().AskListConfirmation(Tr("Log Out", "ログアウト確認"),
                                                          MsgA(Msg::LogoutWriteBackNotice), root,
                                                          MsgA(Msg::LogoutWriteBackButton)) != 0) {
            return Result::Failed;
        }
        // Nothing is forgotten while a copy could not be written back.
        if (!writeBack || writeBack(root) != 0 || copies.HasDecryptedFiles(root)) {
            ShowMessage(MsgA(Msg::LogoutWriteBackFailed), MessageStyle::warning());
            return Result::Failed;
        }
    } else if (ShowMessage(MsgA(Msg::LogoutQuestion) + root, MessageStyle::question()) != MsgButton::Yes) {
        return Result::Failed;
    }
    // Erased silently. A failure keeps the key and the metadata.
    if (readOnly && hasCopies && copies.ClearDecryptedFiles(root, DecryptedCopies::Silent) != 0) {
        ShowMessage(MsgA(Msg::LogoutEraseFailed), MessageStyle::warning());
        return Result::Failed;
    }
    // Reached only when no copies need writing back, or after they were written back or erased.
    m_store.engine().ClearKeySlot(root);
    m_store.metadata().forgetRoot(root);
    return Result::Ok;
}
