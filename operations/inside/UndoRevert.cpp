/*
 * Undoes the newest undo record according to its kind and trims the history. RevertNewest
 * dispatches to one revert per kind. Each revert removes from the record the items it has brought
 * back, so a failure leaves only the rest for another attempt, and a reverted or emptied record is
 * dropped. The reverts restore items from the Trash, delete copies, move items back through
 * InsideTransfer or rename back through RenameEntry, and sync the metadata of each folder they
 * touch. m_foldersChanged is reset on each call.
 */
#include "operations/inside/UndoRevert.h"

#include "operations/common/StoreEntries.h"
#include "operations/inside/InsideTransfer.h"
#include "operations/inside/RenameEntry.h"
#include "operations/inside/UndoHistory.h"
#include "store/StoreContext.h"
#include "store/checks/DecryptedCopyGuard.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "util/FileChanges.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/ShellOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

bool Ask(Msg message)
{
    // Only an explicit Yes counts as consent; any other answer declines.
    return ShowMessage(MsgA(message), MessageStyle::question()) == MsgButton::Yes;
}

} // namespace

bool UndoRevert::CanRevert(const UndoRecord& record)
{
    if (record.isEmpty()) {
        return false;
    }
    return std::all_of(record.items.cbegin(), record.items.cend(), [&record](const UndoItem& item) {
        switch (record.kind) {
        case UndoRecord::Delete:
            return ExistsAsEntry(item.trashed);
        case UndoRecord::Copy:
            return ExistsAsEntry(item.path);
        case UndoRecord::Move:
        case UndoRecord::Rename:
            return ExistsAsEntry(item.newPath);
        case UndoRecord::None:
            break;
        }
        return false;
    });
}

int UndoRevert::RevertNewest()
{
    m_foldersChanged = false;
    UndoRecord* record = m_history.newestToRevert();
    if (!record) {
        return Result::Failed;
    }
    int result = Result::Failed;
    switch (record->kind) {
    case UndoRecord::Delete:
        result = revertDelete(*record);
        break;
    case UndoRecord::Copy:
        result = revertCopy(*record);
        break;
    case UndoRecord::Move:
        result = revertMove(*record);
        break;
    case UndoRecord::Rename:
        result = revertRename(*record);
        break;
    case UndoRecord::None:
        break;
    }
    // A failed revert that nevertheless brought every item back leaves an empty record, which is
    // dropped as well.
    if (result == 0 || record->items.isEmpty()) {
        m_history.DropNewest();
    }
    return result;
}

bool UndoRevert::recreateParent(const QString& path)
{
    const QString parent = QFileInfo(path).path();
    // Either an existing parent or one that mkpath creates, missing ancestors included, lets the
    // item go back.
    if (QFileInfo(parent).isDir() || QDir().mkpath(parent)) {
        return true;
    }
    ShowError(MsgA(Msg::UndoFolderNotCreated));
    return false;
}

void UndoRevert::syncFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    // Syncs the folder holding path, and skips it when that folder no longer exists.
    if (QFileInfo(folder).isDir()) {
        m_store.metadata().SyncFolderMetadata(folder, m_store.folders().FindRegisteredRoot(folder, 0));
    }
}

int UndoRevert::revertDelete(UndoRecord& record)
{
    // Newest first, so that a folder comes back before anything deleted from it later.
    for (qsizetype i = record.items.size() - 1; i >= 0; --i) {
        const UndoItem item = record.items.at(i);
        // Checked for each item just before it is touched, so a failure stops at the first item
        // that cannot return and keeps it and those before it in the record.
        if (!ExistsAsEntry(item.trashed) || ExistsAsEntry(item.path)) {
            // Gone from the Trash, or something else stands at the former path now: it stays.
            ShowError(MsgA(Msg::UndoItemNotRestored) + item.path);
            return Result::Failed;
        }
        if (!recreateParent(item.path)) {
            return Result::Failed;
        }
        QString error;
        // The restore's own result is not enough: the entry must also stand at its old path
        // afterwards.
        if (RestoreFromRecycleBin(item.trashed, &error) != 0 || !ExistsAsEntry(item.path)) {
            ShowError(MsgA(Msg::UndoItemNotRestored) + item.path +
                      (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
            return Result::Failed;
        }
        m_foldersChanged = m_foldersChanged || QFileInfo(item.path).isDir();
        syncFolderOf(item.path);
        record.items.removeAt(i);
    }
    return Result::Ok;
}

int UndoRevert::revertCopy(UndoRecord& record)
{
    for (const UndoItem& item : std::as_const(record.items)) {
        if (!ExistsAsEntry(item.path)) {
            ShowMessage(MsgA(Msg::UndoCopiedItemsMissing), MessageStyle::warning());
            return Result::Failed;
        }
        if (m_store.folders().IsReadOnlyFolder(item.path, 1)) {
            return Result::Failed;
        }
    }
    const UndoItem& first = record.items.first();
    const QString what = record.items.size() == 1
                             ? Tr("Delete '%1'", "'%1' を").arg(first.name)
                             : Tr("Delete %2 items including '%1'", "'%1' を含む%2個の項目を")
                                   .arg(first.name, QString::number(record.items.size()));
    if (ShowMessage(what + MsgA(Msg::UndoCopyQuestionAfter), MessageStyle::question()) != MsgButton::Yes) {
        return Result::Failed;
    }
    for (const UndoItem& item : std::as_const(record.items)) {
        // Every copy is checked before any is deleted, so a refusal leaves all of them in place.
        if (m_store.copyGuard().RefuseIfDecryptedCopy(
                item.path, m_store.folders().FindRegisteredRoot(item.path, 0)) != 0) {
            return Result::Failed;
        }
    }
    // The copied files first, then the folders made for them, deepest first. A folder that holds
    // something put there since the copy stays.
    QStringList folders;
    // Walks backwards so that removeAt(i) does not shift the items still to be visited.
    for (qsizetype i = record.items.size() - 1; i >= 0; --i) {
        const QString path = record.items.at(i).path;
        if (QFileInfo(path).isDir()) {
            folders.append(path);
            continue;
        }
        QFile file(path);
        if (!file.remove()) {
            ShowError(MsgA(Msg::UndoFailed) + path + QStringLiteral("\n\n") + file.errorString());
            return Result::Failed;
        }
        syncFolderOf(path);
        record.items.removeAt(i);
    }
    // A child path is always longer than its parent, so sorting by length puts /a/b/c before /a/b,
    // and each folder has lost its subfolders before its own turn.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : std::as_const(folders)) {
        DeleteFolderIfEmpty(folder);
        syncFolderOf(folder);
        m_foldersChanged = true;
    }
    // Folders leave the record even when DeleteFolderIfEmpty kept them because they held newer
    // entries.
    record.items.clear();
    return Result::Ok;
}

int UndoRevert::revertMove(UndoRecord& record)
{
    for (const UndoItem& item : std::as_const(record.items)) {
        if (!ExistsAsEntry(item.newPath)) {
            ShowMessage(MsgA(Msg::UndoMovedItemsMissing), MessageStyle::warning());
            return Result::Failed;
        }
        if (m_store.folders().IsReadOnlyFolder(item.newPath, 1) ||
            m_store.folders().IsReadOnlyFolder(item.path, 1)) {
            return Result::Failed;
        }
        // Only files are checked for a decrypted copy; folders are handled after all files are
        // back.
        if (QFileInfo(item.newPath).isFile() &&
            m_store.copyGuard().RefuseIfDecryptedCopy(
                item.newPath, m_store.folders().FindRegisteredRoot(item.newPath, 0)) != 0) {
            return Result::Failed;
        }
    }
    InsideTransfer transfer(m_store, m_history);
    QStringList roots;
    // The files first, newest first; then the folders the move made, which are empty by then.
    for (qsizetype i = record.items.size() - 1; i >= 0; --i) {
        const UndoItem item = record.items.at(i);
        if (QFileInfo(item.newPath).isDir()) {
            continue;
        }
        if (!recreateParent(item.path)) {
            return Result::Failed;
        }
        if (ExistsAsEntry(item.path)) {
            // The former place is taken: a file being edited there is never replaced; another is
            // replaced only when the user says so twice.
            const bool inUse = m_store.copyGuard().WorkingCopyExists(item.path);
            if (inUse || !(Ask(Msg::UndoFileExistsQuestion) && Ask(Msg::UndoReplacedNotRestorableQuestion))) {
                // Declining the skip question aborts the revert; accepting it leaves the item in
                // the record and goes on to the next.
                if (!Ask(inUse ? Msg::UndoFileHasCopySkipQuestion : Msg::UndoSkipFileQuestion)) {
                    return Result::Failed;
                }
                continue;
            }
        }
        const int moved = transfer.TransferFile(true, item.newPath, item.path);
        if (moved != 0) {
            // -9 is TransferHelpers::Stopped: the user stopped the transfer, so no further error
            // is shown.
            if (moved != -9) {
                ShowError(MsgA(Msg::UndoFailed) + item.newPath);
            }
            return Result::Failed;
        }
        syncFolderOf(item.path);
        syncFolderOf(item.newPath);
        roots.append(m_store.folders().FindRegisteredRoot(item.newPath, 0));
        record.items.removeAt(i);
    }
    for (qsizetype i = record.items.size() - 1; i >= 0; --i) {
        const UndoItem item = record.items.at(i);
        if (!QFileInfo(item.newPath).isDir()) {
            continue;
        }
        // The folder is recreated at its former place first, so it comes back even when its new
        // copy must stay.
        QDir().mkpath(item.path);
        m_foldersChanged = true;
        QString error;
        // If the deletion failed but the folder is gone anyway, the item still counts as reverted.
        if (DeleteFolderIfEmpty(item.newPath, &error) != 0 && ExistsAsEntry(item.newPath)) {
            // Something was put there since the move: the folder stays, and so does the item.
            continue;
        }
        syncFolderOf(item.path);
        syncFolderOf(item.newPath);
        roots.append(m_store.folders().FindRegisteredRoot(item.newPath, 0));
        record.items.removeAt(i);
    }
    // Several items can share a registered folder; each root's metadata is pruned once.
    roots.removeDuplicates();
    for (const QString& root : std::as_const(roots)) {
        m_store.metadata().PruneMetadataFolders(root);
    }
    // Skipped or kept items stay in record.items, yet this 0 makes RevertNewest drop the whole
    // record.
    return Result::Ok;
}

int UndoRevert::revertRename(UndoRecord& record)
{
    const UndoItem item = record.items.first();
    if (!ExistsAsEntry(item.newPath)) {
        ShowMessage(MsgA(Msg::UndoRenamedItemMissing), MessageStyle::warning());
        return Result::Failed;
    }
    const bool folder = QFileInfo(item.newPath).isDir();
    // A folder takes back its former file name; a container keeps its generated file name and
    // takes the old display name back inside it.
    const QString oldName = folder ? QFileInfo(item.path).fileName() : item.name;
    // Run without a history, so the revert itself adds no new undo record.
    if (RenameEntry(m_store).Run(item.newPath, oldName) != 0) {
        return Result::Failed;
    }
    // A conflict copy left its name on disk when it was renamed: it takes that name back, and is
    // a conflict copy again rather than a second file of its original's name. Should the name
    // have been taken meanwhile, the file keeps its generated one (its name is back all the same).
    if (!folder && item.newPath != item.path && !ExistsAsEntry(item.path) &&
        MovePath(item.newPath, item.path) == 0) {
        syncFolderOf(item.path);
    }
    m_foldersChanged = folder;
    record.items.clear();
    return Result::Ok;
}
