/*
 * Copies and moves store items through one path. InsidePaste and DragTransfer check every item
 * before anything changes, then hand the list to TransferItems. TransferItems sends each entry
 * through transferItem, which refuses a target inside or equal to the source, asks about name
 * collisions through askCollision, and passes the entry on to transferFolder or transferOneFile.
 * Everything done is collected in one UndoRecord for m_history. The replace-all flags last for one
 * TransferItems call, and m_foldersInvolved for one paste or drag. A copy pasted back into its own
 * folder goes to duplicateInPlace instead.
 */
#include "operations/inside/InsideTransfer.h"

#include "engine/ContainerCrypt.h"
#include "engine/ContainerNaming.h"
#include "operations/common/StoreEntries.h"
#include "operations/inside/TransferHelpers.h"
#include "store/StoreContext.h"
#include "store/checks/ContainerChecks.h"
#include "store/checks/DecryptedCopyGuard.h"
#include "store/checks/PathChecks.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/StoreAreas.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/BusyState.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/NamingRules.h"
#include "util/PathText.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/WipeDelete.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

using namespace TransferHelpers;

namespace {

// The kind that ResolveDisplayName reports for an encrypted container. targetFor and DragTransfer
// treat a match of any other kind as no collision.
constexpr int EncryptedEntry = 1;

} // namespace

// Asks the checks for the name shown for the container, using the registered root the path lies
// in. The return code of DisplayNameOf is not checked, so the result is whatever it wrote into
// name.
QString InsideTransfer::displayNameOf(const QString& path)
{
    QString name;
    m_store.checks().DisplayNameOf(path, m_store.folders().FindRegisteredRoot(path, 0), &name);
    return name;
}

// Files are found by display name, not by path. If the folder's metadata already shows displayName
// for an encrypted container, that container is returned and will be replaced. Otherwise a new
// container name is generated, e.g. folder "/r/a" gives "/r/a/" plus the fresh name. An empty
// result means ContainerName failed, and every caller treats it as a failure.
QString InsideTransfer::targetFor(const QString& folder, const QString& displayName, bool* collision)
{
    *collision = false;
    const QString root = m_store.folders().FindRegisteredRoot(folder, 0);
    QString existing;
    int kind = 0;
    if (m_store.metadata().ResolveDisplayName(folder, displayName, root, &existing, &kind) == 0 &&
        kind == EncryptedEntry) {
        *collision = true;
        return existing;
    }
    QString fresh;
    if (ContainerName(folder, &fresh) != 0) {
        return QString();
    }
    return folder + QLatin1Char('/') + fresh;
}

int InsideTransfer::checkTransferTarget(const QString& source, const QString& target, bool move, bool folder)
{
    // Starts as unrelated, so a PathRelation call that does not set kind lets the transfer go
    // ahead. A folder is compared with the target itself, and a file is compared by its parent
    // folder.
    int kind = PathsUnrelated;
    PathRelation(folder ? source : ParentOf(source), target, &kind);
    std::optional<Msg> message;
    if (folder) {
        // A folder may not go onto itself, into the folder that already holds it, or anywhere
        // below itself. A file is refused only when the target is the folder it already lies in,
        // e.g. /r/a/x into /r/a.
        message = kind == PathsSame            ? std::optional(Msg::TargetIsFolderItself)
                  : kind == TargetHoldsSource  ? std::optional(Msg::TargetIsParentFolder)
                  : kind == TargetInsideSource ? std::optional(Msg::TargetInsideFolder)
                                               : std::nullopt;
    } else if (kind == PathsSame) {
        message = Msg::TargetIsFilesFolder;
    }
    if (!message) {
        return Result::Ok;
    }
    // The refusal names a folder by its name on disk and a file by its display name, since
    // container names are generated.
    const QString name = folder ? NameOf(source) : displayNameOf(source);
    ShowError(CopyMoveRefusalText(name, move, *message));
    return Result::Failed;
}

int InsideTransfer::InsidePaste(const InsideClipboard& clipboard, const QString& target)
{
    // Reset first, so that a refusal in any check reports no folders to the tree.
    m_foldersInvolved = false;
    if (clipboard.isEmpty()) {
        return Result::Failed;
    }
    // First pass: every item must still exist as a file or folder before any other check runs.
    for (const QString& item : clipboard.paths) {
        const EntryType type = EntryTypeOf(item);
        if (type != EntryType::File && type != EntryType::Folder) {
            ShowError(MsgA(Msg::PasteItemsMissing));
            return Result::Failed;
        }
    }
    // Second pass, for folders only: the name check and the readability of every container below
    // the folder. failing receives the path that is shown with the warning.
    for (const QString& item : clipboard.paths) {
        QString failing;
        if (EntryTypeOf(item) == EntryType::Folder && RefuseNameNotText(item)) {
            return Result::Failed;
        }
        if (EntryTypeOf(item) == EntryType::Folder &&
            m_store.checks().AllContainersReadable(item, m_store.folders().FindRegisteredRoot(item, 0),
                                                   &failing) != 0) {
            ShowMessage(MsgA(Msg::PasteNotDecryptable) + failing, MessageStyle::warning());
            return Result::Failed;
        }
    }
    // Third pass: the decrypted-copy refusal, which shows its own message. processEvents keeps the
    // window responsive while these checks walk large folders.
    for (const QString& item : clipboard.paths) {
        QCoreApplication::processEvents();
        if (m_store.copyGuard().RefuseIfDecryptedCopy(item, m_store.folders().FindRegisteredRoot(item, 0)) !=
            0) {
            return Result::Failed;
        }
        m_foldersInvolved = m_foldersInvolved || EntryTypeOf(item) == EntryType::Folder;
    }
    // Both paths are cleaned before comparing, so "/r/a/" and "/r/a" count as the same folder and
    // do not start a transfer onto itself.
    if (QDir::cleanPath(clipboard.sourceFolder) != QDir::cleanPath(target)) {
        return TransferItems(clipboard.cut, clipboard.paths, target, true);
    }
    // Into the folder they came from: a cut has nothing to do; a copy makes duplicates.
    return clipboard.cut ? Result::Ok : duplicateInPlace(clipboard.paths, target);
}

// Each item gets a fresh container and a copy display name from MakeCopyDisplayName, so nothing is
// overwritten. Folders go through transferFolder as a copy under CopyName. The loop ends at the
// first failure, and what was made before it is still recorded.
int InsideTransfer::duplicateInPlace(const QStringList& items, const QString& target)
{
    BusyState& services = BusyState::instance();
    const QString root = m_store.folders().FindRegisteredRoot(target, 0);
    UndoRecord record;
    record.kind = UndoRecord::Copy;
    int result = Result::Ok;
    for (const QString& item : items) {
        if (EntryTypeOf(item) == EntryType::Folder) {
            const QString copy = target + QLatin1Char('/') + CopyName(target, NameOf(item));
            const int copied = transferFolder(false, item, copy, &record);
            services.ClearBusyText();
            // A stop inside a folder copy ends the loop but keeps the result Ok. Only a failure
            // returns -1.
            if (copied == Stopped) {
                break;
            }
            if (copied != 0) {
                result = Result::Failed;
                break;
            }
            continue;
        }
        const QString shown = displayNameOf(item);
        QString name;
        QString fresh;
        if (m_store.metadata().MakeCopyDisplayName(target, shown, root, &name) != 0 ||
            ContainerName(target, &fresh) != 0) {
            result = Result::Failed;
            break;
        }
        const QString copy = target + QLatin1Char('/') + fresh;
        services.SetBusyText(shown);
        // The copy is written by RenameContainer to the fresh path with the new display name. The
        // busy text names the file while that runs.
        if (m_store.crypt().RenameContainer(item, copy, name, root, false) != 0) {
            services.ClearBusyText();
            result = Result::Failed;
            break;
        }
        services.ClearBusyText();
        MakeReadOnly(copy);
        record.items.append({copy, QString(), QString(), name, QString()});
        // The metadata learns the new name before the next copy looks for a free one.
        m_store.metadata().SyncFolderMetadata(target, root);
        // A stop is checked only after each finished file, so a file is never left half copied.
        // Folders check it inside TransferFile.
        if (services.CancelRequested()) {
            ShowMessage(MsgA(Msg::Stopped), MessageStyle::information());
            break;
        }
    }
    // Synced once more after the loop, because a break skips the sync inside it.
    m_store.metadata().SyncFolderMetadata(target, root);
    m_history.Record(std::move(record));
    return result;
}

InsideTransfer::Step InsideTransfer::askCollision(const OverwriteQuestion& question, bool* replaceAll)
{
    // Yes goes on and replaces, No skips only this item, and any other answer ends the whole
    // transfer. Files and folders keep separate replace-all flags, so a "replace all" given for
    // files does not answer for folders.
    const OverwriteAnswer answer = AskOverwriteOnce(question, replaceAll);
    return answer == OverwriteYes ? Step::Done : answer == OverwriteNo ? Step::Skipped : Step::Ended;
}

InsideTransfer::Step InsideTransfer::transferItem(bool move, const QString& item, const QString& target,
                                                  UndoRecord* done)
{
    const EntryType type = EntryTypeOf(item);
    if (type != EntryType::Folder && type != EntryType::File) {
        ShowError(MsgA(Msg::TransferItemMissing) + item);
        return Step::Failed;
    }
    const bool isFolder = type == EntryType::Folder;
    if (checkTransferTarget(item, target, move, isFolder) != 0) {
        return Step::Failed;
    }
    OverwriteQuestion question;
    question.single = false;
    question.newPath = item;
    int moved = Result::Failed;
    if (isFolder) {
        // When the target folder exists, the folder goes inside it under its own name. Otherwise
        // target itself becomes the new folder's path. Example: /r/a/docs into the existing /r/b
        // gives /r/b/docs.
        const bool targetExists = QFileInfo(target).isDir();
        const QString folder = targetExists ? target + QLatin1Char('/') + NameOf(item) : target;
        // The question is asked only when that folder already exists. Replacing it merges the
        // contents into the existing folder.
        if (targetExists && QFileInfo(folder).isDir()) {
            question.folder = true;
            question.displayName = NameOf(item);
            if (const Step answer = askCollision(question, &m_replaceAllFolders); answer != Step::Done) {
                return answer;
            }
        }
        moved = transferFolder(move, item, folder, done);
    } else {
        const QString shown = displayNameOf(item);
        bool collision = false;
        // The collision is looked up by display name, and existing becomes the container to
        // replace or the fresh path.
        const QString existing = targetFor(target, shown, &collision);
        if (existing.isEmpty()) {
            return Step::Failed;
        }
        BusyState::instance().SetBusyText(shown);
        if (collision) {
            question.displayName = shown;
            question.existingPath = existing;
            question.existingIsContainer = true;
            question.newIsContainer = true;
            // The registered roots of both containers go into the question, so each side can be
            // read with its own folder's key.
            question.existingSlot = m_store.folders().FindRegisteredRoot(existing, 0);
            question.newSlot = m_store.folders().FindRegisteredRoot(item, 0);
            if (const Step answer = askCollision(question, &m_replaceAllFiles); answer != Step::Done) {
                return answer;
            }
        }
        moved = transferOneFile(move, item, existing, done);
    }
    // A stop becomes Ended, any other non-zero result becomes Failed.
    return moved == Stopped ? Step::Ended : moved != 0 ? Step::Failed : Step::Done;
}

int InsideTransfer::TransferItems(bool move, const QStringList& items, const QString& target, bool record)
{
    // Reset, so that a "replace all" from an earlier transfer does not answer this one.
    m_replaceAllFiles = false;
    m_replaceAllFolders = false;
    UndoRecord done;
    done.kind = move ? UndoRecord::Move : UndoRecord::Copy;
    QSet<QString> sourceFolders;
    int result = Result::Ok;
    // Skipped items are passed over. A failure sets -1 and ends the loop, while a cancel or stop
    // ends it with 0. Only items actually done add their parent to the folders whose metadata is
    // synced.
    for (const QString& item : items) {
        const Step step = transferItem(move, item, target, &done);
        if (step == Step::Failed) {
            result = Result::Failed;
        }
        if (step == Step::Failed || step == Step::Ended) {
            break;
        }
        if (step == Step::Done) {
            sourceFolders.insert(ParentOf(item));
        }
    }
    BusyState::instance().ClearBusyText();
    // Both ends show what happened at once, whatever ended the loop.
    if (QFileInfo(target).isDir()) {
        m_store.metadata().SyncFolderMetadata(target, m_store.folders().FindRegisteredRoot(target, 0));
    }
    if (move) {
        for (const QString& folder : std::as_const(sourceFolders)) {
            if (QFileInfo(folder).isDir()) {
                m_store.metadata().SyncFolderMetadata(folder,
                                                      m_store.folders().FindRegisteredRoot(folder, 0));
            }
        }
    }
    // What was done is recorded even when a later item failed: it can be reverted like the rest.
    if (record) {
        m_history.Record(std::move(done));
    }
    return result;
}

// The target's metadata is synced first, so that the display-name lookups below see its current
// contents. The second sync at the end runs after the scratch area is wiped. A failure in that
// sync returns -1 even when the transfer itself succeeded.
int InsideTransfer::DragTransfer(bool move, const QStringList& dragged, const QString& target)
{
    m_foldersInvolved = false;
    const QString targetRoot = m_store.folders().FindRegisteredRoot(target, 0);
    if (m_store.metadata().SyncFolderMetadata(target, targetRoot) != 0) {
        return Result::Failed;
    }
    for (const QString& item : dragged) {
        QCoreApplication::processEvents();
        // A move out of a folder registered read-only is refused before anything else is looked
        // at. A copy from it is allowed.
        if (move && m_store.folders().IsReadOnlyFolder(item, 1)) {
            return Result::Failed;
        }
        const QString root = m_store.folders().FindRegisteredRoot(item, 0);
        const EntryType type = EntryTypeOf(item);
        if (type == EntryType::Folder) {
            m_foldersInvolved = true;
            if (RefuseNameNotText(item)) {
                return Result::Failed;
            }
            QString failing;
            if (m_store.checks().AllContainersReadable(item, root, &failing) != 0) {
                ShowMessage(MsgA(Msg::TransferFolderNotDecryptable) + failing, MessageStyle::warning());
                return Result::Failed;
            }
            // A folder is refused if decrypted copies remain under its working-copy path, or under
            // that of the same-named folder it would merge into.
            if (HasEntriesLeft(m_store.copyPaths().WorkingCopyPathOf(item))) {
                ShowMessage(MsgA(Msg::TransferFolderHasCopies) + item, MessageStyle::warning());
                return Result::Failed;
            }
            const QString existing = target + QLatin1Char('/') + NameOf(item);
            if (QFileInfo(existing).isDir() &&
                HasEntriesLeft(m_store.copyPaths().WorkingCopyPathOf(existing))) {
                ShowMessage(MsgA(Msg::TransferTargetFolderHasCopies) + existing, MessageStyle::warning());
                return Result::Failed;
            }
            continue;
        }
        if (type != EntryType::File) {
            ShowError(MsgA(Msg::TransferItemMissing) + item);
            return Result::Failed;
        }
        if (!m_store.checks().IsReadableContainer(item, root)) {
            ShowMessage(MsgA(Msg::TransferNotDecryptableFile) + item, MessageStyle::warning());
            return Result::Failed;
        }
        const QString shown = displayNameOf(item);
        if (m_store.copyGuard().WorkingCopyExists(item)) {
            ShowMessage(MsgA(Msg::TransferFileHasCopy) + ParentOf(item) + QLatin1Char('/') + shown,
                        MessageStyle::warning());
            return Result::Failed;
        }
        QString existing;
        int kind = 0;
        // Checked with the same lookup targetFor uses, so the container that would be replaced
        // must not have a decrypted copy out either.
        if (m_store.metadata().ResolveDisplayName(target, shown, targetRoot, &existing, &kind) == 0 &&
            kind == EncryptedEntry && m_store.copyGuard().WorkingCopyExists(existing)) {
            ShowMessage(MsgA(Msg::TransferTargetFileHasCopy) + target + QLatin1Char('/') + shown,
                        MessageStyle::warning());
            return Result::Failed;
        }
    }
    const int result = TransferItems(move, dragged, target, true);
    BusyState::instance().ClearBusyText();
    if (!dragged.isEmpty()) {
        QString scratch;
        // Only the scratch area found for the last dragged item is wiped, together with its
        // folder. copyAcrossFolders creates its plain copies inside a scratch area.
        if (m_store.areas().ScratchAreaOf(dragged.last(), &scratch) == 0 && QFileInfo(scratch).isDir()) {
            WipeDelete(scratch, true);
        }
    }
    if (m_store.metadata().SyncFolderMetadata(target, targetRoot) != 0) {
        return Result::Failed;
    }
    return result;
}
