/*
 * Renames a container or folder in a registered folder and records the change for undo. Run checks
 * that the path lies in a writable registered folder, still exists, passes the access check and
 * gets a valid name. It then hands a folder to renameFolder, which moves it on disk, and a
 * container to renameContainer, which rewrites the stored name inside it. Both refresh the parent
 * folder's metadata. Only a success is recorded, with the container's final path as newPath.
 */
#include "operations/inside/RenameEntry.h"

#include "engine/ContainerCrypt.h"
#include "engine/ContainerNaming.h"
#include "engine/SyncConflictName.h"
#include "operations/inside/UndoHistory.h"
#include "store/StoreContext.h"
#include "store/checks/ContainerChecks.h"
#include "store/checks/FolderAccessCheck.h"
#include "store/checks/PathChecks.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>

int RenameEntry::Run(const QString& path, const QString& newName, UndoHistory* history)
{
    RegisteredFolderTable& folders = m_store.folders();
    // An empty root means the path lies in no registered folder.
    const QString root = folders.FindRegisteredRoot(path, 1);
    if (root.isEmpty() || folders.IsReadOnlyFolder(path, 1)) {
        return Result::Failed;
    }
    // The existence helpers return 0 when the entry exists.
    const bool folder = DirectoryExists(path) == 0;
    if (!folder && FileExists(path) != 0) {
        ShowMessage(MsgA(Msg::RenameItemMissing), MessageStyle::warning());
        return Result::Failed;
    }
    QString refusal;
    if (CheckFolderAccess(path, 1, &refusal) != 0 || !IsValidItemName(newName)) {
        return Result::Failed;
    }
    QString oldName;
    // Read before the rename so the undo record can give the old display name back; its result is
    // not checked, so oldName may stay empty.
    m_store.checks().DisplayNameOf(path, root, &oldName);
    // For a container this is only a starting value: renameContainer overwrites it with where the
    // container really ends up.
    QString newPath = QFileInfo(path).path() + QLatin1Char('/') + newName;
    const int result =
        folder ? renameFolder(path, newName, root) : renameContainer(path, newName, root, &newPath);
    if (result == 0 && history) {
        UndoRecord record;
        record.kind = UndoRecord::Rename;
        record.items.append({path, newPath, QString(), oldName, newName});
        history->Record(std::move(record));
    }
    return result;
}

int RenameEntry::renameContainer(const QString& path, const QString& newName, const QString& root,
                                 QString* renamed)
{
    const QString copy = m_store.copyPaths().WorkingCopyPathOf(path);
    if (FileExists(copy) == 0) {
        ShowMessage(MsgA(Msg::RenameFileHasCopy), MessageStyle::warning());
        return Result::Failed;
    }
    if (!m_store.checks().IsReadableContainer(path, root)) {
        ShowMessage(MsgA(Msg::RenameNotDecryptableFile), MessageStyle::error());
        return Result::Failed;
    }
    // Taken before the rewrite for the same-second check further down.
    const QDateTime before = QFileInfo(path).lastModified();
    // The container is rewritten beside itself and replaces itself only once the copy is whole.
    // A conflict copy's name would keep it one: it is written under a fresh name, and its own
    // goes only once that is whole.
    QString target = path;
    if (ReadSyncConflictName(FileNamePart(path))) {
        QString fresh;
        if (ContainerName(DirectoryPart(path), &fresh) != 0) {
            return Result::Failed;
        }
        target = DirectoryPart(path) + QLatin1Char('/') + fresh;
    }
    if (m_store.crypt().RenameContainer(path, target, newName, root, true) != 0) {
        ShowMessage(MsgA(Msg::RenameFileFailed), MessageStyle::error());
        return Result::Failed;
    }
    QString detail;
    // When the old conflict copy cannot be removed, the new container is removed too, so only the
    // original remains.
    if (target != path && RemoveFile(path, &detail) != 0) {
        RemoveFile(target, nullptr);
        ShowMessage(MsgA(Msg::RenameFileFailed) + detail, MessageStyle::error());
        return Result::Failed;
    }
    *renamed = target;
    // The metadata knows an entry by its name and its last-write time to the second: a container
    // rewritten within the second it was last written would keep its old record.
    const qint64 beforeSecond = before.toSecsSinceEpoch();
    if (QFileInfo(target).lastModified().toSecsSinceEpoch() == beforeSecond &&
        SetModifiedTime(target, QDateTime::fromSecsSinceEpoch(beforeSecond + 1), &detail) != 0) {
        ShowMessage(MsgA(Msg::RenameContainerNotSaved) + detail, MessageStyle::error());
        return Result::Failed;
    }
    // Leaves the rewritten container read-only, as the program leaves the containers it writes; a
    // failure is reported as not saved.
    if (SetAttributeBits(target, FileAttribute::ReadOnly, false, &detail) != 0) {
        ShowMessage(MsgA(Msg::RenameContainerNotSaved) + detail, MessageStyle::error());
        return Result::Failed;
    }
    if (m_store.metadata().SyncFolderMetadata(DirectoryPart(path), root) != 0) {
        ShowMessage(MsgA(Msg::RenameFileNotRecorded), MessageStyle::error());
        return Result::Failed;
    }
    return Result::Ok;
}

int RenameEntry::renameFolder(const QString& path, const QString& newName, const QString& root)
{
    // Checked before anything moves, so a refusal leaves the folder untouched.
    if (decryptedCopyBelow(path)) {
        ShowMessage(MsgA(Msg::RenameFolderHasCopies), MessageStyle::warning());
        return Result::Failed;
    }
    const QString parent = DirectoryPart(path);
    QString detail;
    if (MovePath(path, parent + QLatin1Char('/') + newName, &detail) != 0) {
        ShowMessage(MsgA(Msg::RenameFolderFailed) + detail, MessageStyle::error());
        return Result::Failed;
    }
    // The parent is synced because the entry it lists now has a new name.
    if (m_store.metadata().SyncFolderMetadata(parent, root) != 0) {
        ShowMessage(MsgA(Msg::RenameFolderNotRecorded), MessageStyle::error());
        return Result::Failed;
    }
    return Result::Ok;
}

bool RenameEntry::decryptedCopyBelow(const QString& folder) const
{
    const QString copies = m_store.copyPaths().WorkingCopyPathOf(folder);
    if (DirectoryExists(copies) != 0) {
        return false;
    }
    // Any file at any depth counts, hidden or system included; empty subfolders alone do not, and
    // a missing working-copy folder already returned false above.
    QDirIterator files(copies, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return files.hasNext();
}
