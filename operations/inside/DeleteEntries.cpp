/*
 * Deletes selected files and folders of an encrypted folder, permanently or to the Trash, and
 * records the deletion in the undo history. Run checks access, refuses items with decrypted
 * copies, asks through confirm, checks the copies again, deletes, and then brings the metadata of
 * each affected parent folder in step. m_permanent and m_foldersDeleted are set afresh by each
 * Run. confirm reads m_permanent, so its wording follows the switch to permanent deletion on
 * drives that are not fixed.
 */
#include "operations/inside/DeleteEntries.h"

#include "operations/common/StoreEntries.h"
#include "operations/inside/UndoHistory.h"
#include "operations/open/OpenFiles.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/checks/ContainerChecks.h"
#include "store/checks/DecryptedCopyGuard.h"
#include "store/checks/FolderAccessCheck.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/ShellOperations.h"

#include <QFileInfo>
#include <QSet>

bool DeleteEntries::confirm(const QStringList& items, Asker asker) const
{
    QString text;
    // Three wordings: the folder tree names the first item's folder, a single item shows its
    // display name within its registered root, and several items give only their count.
    if (asker == Asker::FolderTree) {
        text = (m_permanent ? MsgA(Msg::DeleteFolderPermanentlyQuestion)
                            : MsgA(Msg::MoveFolderToTrashQuestion)) +
               QFileInfo(items.first()).fileName();
    } else if (items.size() == 1) {
        QString name;
        m_store.checks().DisplayNameOf(items.first(), m_store.folders().FindRegisteredRoot(items.first(), 0),
                                       &name);
        text = QStringLiteral("'") + name +
               (m_permanent ? MsgA(Msg::DeleteItemPermanentlyQuestion) : MsgA(Msg::MoveItemToTrashQuestion));
    } else {
        text = QString::number(items.size()) + (m_permanent ? MsgA(Msg::DeleteItemsPermanentlyQuestion)
                                                            : MsgA(Msg::MoveItemsToTrashQuestion));
    }
    return ShowMessage(text, MessageStyle::question()) == MsgButton::Yes;
}

int DeleteEntries::Run(const QStringList& items, const QString& folder, bool permanent, Asker asker)
{
    m_permanent = permanent;
    m_foldersDeleted = false;
    // An empty list or a read-only folder fails before any question is asked.
    if (items.isEmpty() || m_store.folders().IsReadOnlyFolder(folder, 1)) {
        return Result::Failed;
    }
    for (const QString& item : items) {
        QString text;
        if (CheckFolderAccess(item, 1, &text) != 0) {
            return Result::Failed;
        }
    }
    if (OpenFiles(m_store).RefuseIfDecrypted(items) != 0) {
        return Result::Failed;
    }
    if (Platform::instance().DriveTypeOf(folder) != DriveFixed) {
        m_permanent = true; // no Trash there
    }
    if (!confirm(items, asker)) {
        return Result::Failed;
    }
    // Looked at again after the question: a copy may have been made while it was open.
    for (const QString& item : items) {
        // A folder counts as having copies when its working-copy folder still holds entries; a
        // file counts when its own working copy exists.
        if (QFileInfo(item).isDir()) {
            if (HasEntriesLeft(m_store.copyPaths().WorkingCopyPathOf(item))) {
                ShowMessage(MsgA(Msg::DeleteFolderHasCopies) + item, MessageStyle::warning());
                return Result::Failed;
            }
        } else if (m_store.copyGuard().WorkingCopyExists(item)) {
            ShowMessage(MsgA(Msg::DeleteFileHasCopy) + item, MessageStyle::warning());
            return Result::Failed;
        }
    }
    UndoRecord record;
    record.kind = UndoRecord::Delete;
    QSet<QString> parents;
    int result = Result::Ok;
    // A permanent deletion hands every item to ShellDelete at once and adds nothing to the record.
    if (m_permanent) {
        for (const QString& item : items) {
            m_foldersDeleted = m_foldersDeleted || QFileInfo(item).isDir();
            parents.insert(QFileInfo(item).path());
        }
        if (ShellDelete(items) != 0) {
            ShowError(MsgA(Msg::DeleteFailed));
            result = Result::Failed;
        }
    } else {
        for (const QString& item : items) {
            QString name;
            const bool isFolder = QFileInfo(item).isDir();
            m_store.checks().DisplayNameOf(item, m_store.folders().FindRegisteredRoot(item, 0), &name);
            QString trashed;
            QString error;
            // Items go to the Trash one at a time; the first failure stops the loop, and the items
            // already moved stay in the record.
            if (!Platform::instance().MoveToTrash(item, &trashed, &error)) {
                ShowError(MsgA(Msg::DeleteToTrashFailed) +
                          (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
                result = Result::Failed;
                break;
            }
            m_foldersDeleted = m_foldersDeleted || isFolder;
            parents.insert(QFileInfo(item).path());
            // The display name was taken before the move, while the item was still at its path;
            // the record keeps the original path, where it went in the Trash, and that name.
            record.items.append({item, QString(), trashed, name, QString()});
        }
    }
    // The set holds each parent once, so three files from one folder cause a single sync; the sync
    // also runs after a failure, for what was removed up to then. Metadata folders are pruned only
    // when a folder was among the deleted items.
    for (const QString& parent : std::as_const(parents)) {
        const QString root = m_store.folders().FindRegisteredRoot(parent, 0);
        m_store.metadata().SyncFolderMetadata(parent, root);
        if (m_foldersDeleted) {
            m_store.metadata().PruneMetadataFolders(root);
        }
    }
    // The record is handed over on every path that reaches here, and it holds no items after a
    // permanent deletion.
    m_history.Record(std::move(record));
    return result;
}
