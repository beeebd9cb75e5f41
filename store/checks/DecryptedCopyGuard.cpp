/*
 * Refuses, with a warning, operations on items that have a decrypted working copy.
 * WorkingCopyPaths maps an item to its copy's path and may answer with MetadataLocation's
 * no-location value, which is never treated as a file. RefuseIfEntryDecrypted first resolves a
 * shown name inside a registered folder to its stored file, and only encrypted entries go on to
 * RefuseIfDecryptedCopy.
 */
#include "store/checks/DecryptedCopyGuard.h"

#include "store/checks/ContainerChecks.h"
#include "store/checks/ItemComparison.h"
#include "store/checks/OpenFileChecks.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/EntryRecord.h"
#include "store/metadata/FolderMetadata.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"

#include <QDir>

namespace {

int refuse(const QString& text)
{
    ShowMessage(text, MessageStyle::warning());
    return Result::Failed;
}

} // namespace

DecryptedCopyGuard::DecryptedCopyGuard(const RegisteredFolderTable& table, FolderMetadata& metadata,
                                       ContainerChecks& checks, const WorkingCopyPaths& paths)
    : m_table(table), m_metadata(metadata), m_checks(checks), m_paths(paths)
{
}

bool DecryptedCopyGuard::WorkingCopyExists(const QString& item) const
{
    const QString copy = m_paths.WorkingCopyPathOf(item);
    return !MetadataLocation::IsNoLocation(copy) && FileExists(copy) == 0;
}

bool DecryptedCopyGuard::IsWorkingCopyOpen(const QString& item) const
{
    const QString copy = m_paths.WorkingCopyPathOf(item);
    return !MetadataLocation::IsNoLocation(copy) && IsOpenElsewhere(copy);
}

int DecryptedCopyGuard::RefuseIfDecryptedCopy(const QString& item, const QString& key) const
{
    QString name;
    if (DirectoryExists(item) == 0) {
        const QString copy = m_paths.WorkingCopyPathOf(item);
        // A folder whose copy has no location gives -1 with no message.
        if (MetadataLocation::IsNoLocation(copy)) {
            return Result::Failed;
        }
        QString offending;
        // A folder with no copy folder passes. Otherwise CheckTreeCollisions compares the folder's
        // tree with the copy's, and any collision refuses the whole folder.
        if (DirectoryExists(copy) == 0 &&
            CheckTreeCollisions(m_checks, item, copy, 1, 0, key, &offending) != 0) {
            // The return value is ignored; when no stored name is usable, name keeps the item's
            // own file name.
            m_checks.DisplayNameOf(item, key, &name);
            return refuse(MsgA(Msg::GuardFolderHasCopiesBefore) + name +
                          MsgA(Msg::GuardFolderHasCopiesAfter));
        }
        return 0;
    }
    if (FileExists(item) != 0) {
        // A file that is not there is refused with its path.
        return refuse(MsgA(Msg::FileMissing) + QDir::toNativeSeparators(item));
    }
    if (WorkingCopyExists(item)) {
        m_checks.DisplayNameOf(item, key, &name);
        return refuse(MsgA(Msg::GuardFileHasCopyBefore) + name + MsgA(Msg::GuardFileHasCopyAfter));
    }
    return 0;
}

int DecryptedCopyGuard::RefuseIfEntryDecrypted(const QString& path, const QString& key) const
{
    const QString folder = DirectoryPart(path);
    const QString root = m_table.FindRegisteredRoot(folder, 0);
    // Paths outside any registered folder pass. So do names that cannot be resolved and entries
    // that are not encrypted files.
    if (root.isEmpty()) {
        return 0;
    }
    QString file;
    int kind = EntryRecord::PlainFile;
    if (m_metadata.ResolveDisplayName(folder, FileNamePart(path), root, &file, &kind) != 0 ||
        kind != EntryRecord::EncryptedFile) {
        return 0;
    }
    return RefuseIfDecryptedCopy(file, key);
}
