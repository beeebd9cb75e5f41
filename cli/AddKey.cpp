#include "cli/AddKey.h"

#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "cli/CliSession.h"
#include "cli/CommandKeys.h"
#include "cli/FolderEntries.h"
#include "cli/FolderIndex.h"
#include "cli/PasswordInput.h"
#include "cli/SharedTexts.h"
#include "engine/CryptEngine.h"
#include "engine/StrongFormat.h"
#include "store/datafiles/DataFolder.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/datafiles/RegisteredRootOnDisk.h"
#include "store/datafiles/WorkingFolderChoiceFile.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/WorkingFolderLocation.h"
#include "util/PasswordRules.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>

namespace {

// The first encrypted file at any depth of the folder in name order, whatever its key, with what
// its header shows without a password; empty when none. The names are read without the files'
// status, and headers only until one is found: a folder of many files costs one reading of its
// names, not a look at every file. Subfolders are looked into only when the folder holds none.
// The files of a folder put in order before the rest.
constexpr qsizetype FirstTries = 16;

QString firstContainer(ContainerCrypt& crypt, const QString& folder, ContainerInfo* info)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return QString();
    }
    QStringList files;
    QStringList subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) {
            continue;
        }
        const QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) != QByteArrayView(raw) || ContainerCrypt::IsPartialFileName(name)) {
            continue; // no path in text reaches it, or a write in progress
        }
        if (entry->d_type == DT_DIR) {
            subfolders.append(name);
        } else if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
            files.append(name); // links are not followed, and pipes are never opened
        }
    }
    ::closedir(dir);
    // The files are tried in name order, which is made only as far as it is needed: in a large
    // folder the first few are all that is read.
    qsizetype ordered = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i == ordered) {
            ordered = i == 0 ? std::min(FirstTries, files.size()) : files.size();
            std::partial_sort(files.begin() + i, files.begin() + ordered, files.end());
        }
        // Under the program's own key every encrypted file is one of another password.
        const QString path = folder + QLatin1Char('/') + files.at(i);
        int status = NotAContainer;
        QString text;
        if (crypt.GetContainerStatus(path, CryptEngine::IntrinsicSlotName, info, false, &status, &text) ==
                0 &&
            status == OtherKey && !info->damaged) {
            return path;
        }
    }
    subfolders.sort();
    for (const QString& name : std::as_const(subfolders)) {
        const QString found = firstContainer(crypt, folder + QLatin1Char('/') + name, info);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return QString();
}

} // namespace

int AddKey::Take(const QString& folder)
{
    CryptEngine& engine = m_session.crypt().engine();
    m_table =
        std::make_unique<RegisteredFolderTable>(engine, DataFolderPath(), [this] { return m_workingFolder; });
    RegisteredFolderTable& table = *m_table;
    m_workingFolder = DefaultWorkingFolder();
    // Reading the table must not make a data folder for a user who never ran the window.
    QString root;
    if (QFileInfo::exists(table.FilePath())) {
        if (table.LoadRegisteredFolders() != 0) {
            return Result::Failed;
        }
        // Through a link or a bind mount the folder is still the registered one.
        root = FindRegisteredRootOnDisk(table, folder);
    }
    if (root.isEmpty()) {
        return takeUnregistered(folder);
    }
    m_windowLock = std::make_unique<SingleInstance>(SingleInstance::WindowLockName);
    if (!m_windowLock->acquire()) {
        ReportError(Tr("%1 belongs to the registered folder %2 and the Kurabox window is running; add the "
                       "files in the window, or close it and try again",
                       "%1 は登録されたフォルダー %2 の中にあり、Kurabox のウィンドウが動いています。"
                       "ウィンドウで加えるか、ウィンドウを閉じてからやり直してください")
                        .arg(folder, root));
        return Result::Failed;
    }
    if (IsReadOnlyOnDisk(table, folder)) {
        ReportError(Tr("%1: the folder is registered read-only", "%1: 読み取り専用で登録されたフォルダーです")
                        .arg(folder));
        return Result::Failed;
    }
    QString password;
    if (ReadPassword(PasswordPrompt(), &password) != 0) {
        return Result::Failed;
    }
    int match = 0;
    QString hint;
    StrongKey::HeldKey strongKey;
    const bool wasStrong = table.StrongParamsOf(root).has_value();
    if (table.VerifyFolderPassword(root, password, &match, &strongKey.bytes) != 0 || match != 1) {
        SecureWipe(password);
        if (match != 1) {
            ReportError(Tr("the password does not open the registered folder %1",
                           "パスワードが登録されたフォルダー %1 のものと違います")
                            .arg(root));
        }
        return Result::Failed;
    }
    if (table.GetFolderHint(root, &hint) != 0) {
        SecureWipe(password);
        return Result::Failed;
    }
    if (m_makeStrong && !wasStrong) {
        QByteArray bytes = CryptEngine::PasswordToBytes(password);
        const int made = table.MakeFolderStrong(root, bytes);
        SecureWipe(bytes);
        if (made != 0) {
            SecureWipe(password);
            return Result::Failed;
        }
    }
    // The folder's metadata is enciphered under the key slot named by its root, as the window
    // keeps it, and lies in the working folder the user chose.
    QByteArray bytes = CryptEngine::PasswordToBytes(password);
    if (engine.SetKeySlot(bytes, root, hint) == 0) {
        m_root = root;
        WorkingFolderChoiceFile choice(engine, DataFolderPath(), DefaultWorkingFolder());
        if (choice.load() == 0 && !choice.folder.isEmpty()) {
            m_workingFolder = choice.folder;
        }
    }
    SecureWipe(bytes);
    m_slot = m_session.TakePassword(password, ShownHint(hint));
    if (m_slot.isEmpty()) {
        return Result::Failed;
    }
    // A folder of the strong format gets its new files in it, with the folder's salt.
    if (const std::optional<StrongKey::Params> strong = table.StrongParamsOf(root)) {
        if (wasStrong) {
            CryptEngine::instance().KeepStrongKey(m_slot, *strong, strongKey.bytes);
        }
        CryptEngine::instance().SetStrongWriting(m_slot, strong);
    }
    return 0;
}

FolderIndexPlace AddKey::indexOf(const QString& folder) const
{
    const QString slot = m_root.isEmpty() ? m_slot : m_root;
    if (!m_root.isEmpty()) {
        // The window's working folder is made by the window; its metadata folders are made here
        // as the window makes them.
        const MetadataLocation location(*m_table, [this] { return m_workingFolder; });
        if (!location.MetadataArea(m_root).isEmpty() && QFileInfo(m_workingFolder).isDir()) {
            const QString file = location.MetadataFileOf(folder);
            if (!MetadataLocation::IsNoLocation(file)) {
                return {file, slot, true};
            }
        }
    }
    // The index is enciphered under the key of the folder's password alone. For files of format
    // 002 that would be a way to test guessed passwords without paying the key derivation: such
    // a folder keeps no index of its own, and its names are read from the headers.
    if (CryptEngine::instance().StrongWriting(m_slot).has_value()) {
        return {QString(), slot, false};
    }
    return {OwnIndexFileOf(folder), slot, false};
}

int AddKey::takeUnregistered(const QString& folder)
{
    ContainerCrypt& crypt = m_session.crypt();
    ContainerInfo info;
    const QString existing = firstContainer(crypt, folder, &info);
    QString password;
    if (existing.isEmpty() && m_makeStrong) {
        // Nothing is written with the password: it is taken as it is.
        return ReadKey(m_session, PasswordPrompt(), &m_slot);
    }
    if (existing.isEmpty()) {
        if (ReadNewPassword(Tr("New password for the folder: ", "フォルダーの新しいパスワード: "),
                            &password) != 0) {
            return Result::Failed;
        }
        if (PasswordRules::CheckNewPassword(password) != 0) {
            SecureWipe(password);
            return Result::Failed;
        }
        m_slot = m_session.TakePassword(password);
        return m_slot.isEmpty() ? Result::Failed : 0;
    }
    if (ReadPassword(PasswordPrompt(), &password) != 0) {
        return Result::Failed;
    }
    // The new files carry the hint that the folder's files carry.
    m_slot = m_session.TakePassword(password, ShownHint(info.hint));
    int status = NotAContainer;
    QString text;
    if (m_slot.isEmpty() || crypt.GetContainerStatus(existing, m_slot, &info, true, &status, &text) != 0) {
        return Result::Failed;
    }
    if (status != ContainerReadable) {
        ReportError(Tr("the password does not open the encrypted files already in %1 (%2)",
                       "パスワードが %1 に既にある暗号ファイルのものと違います（%2）")
                        .arg(folder, existing));
        return Result::Failed;
    }
    // New files take the format of the file found, and its salt.
    StrongFormat::Header header;
    if (info.formatVersion == 2 && StrongFormat::ParseHeaderImage(info.header, &header)) {
        CryptEngine::instance().SetStrongWriting(m_slot, header.params);
    }
    return 0;
}
