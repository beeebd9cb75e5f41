// One entry of a transfer: a container renamed or copied within its registered folder or
// re-encrypted into another, and a folder with everything below it.

#include "engine/ContainerCrypt.h"
#include "operations/common/StoreEntries.h"
#include "operations/inside/InsideTransfer.h"
#include "operations/inside/TransferHelpers.h"
#include "store/StoreContext.h"
#include "store/checks/ContainerChecks.h"
#include "store/checks/DecryptedCopyGuard.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/StoreAreas.h"
#include "util/BusyState.h"
#include "util/ErrorText.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/FileReplace.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/NamingRules.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/WipeDelete.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

using namespace TransferHelpers;

namespace {

// Extra bytes that must be free beyond the container's size before decrypting. A 10,000-byte
// container needs at least 14,096 free bytes.
constexpr qint64 ScratchMargin = 4096;

qint64 SizeOf(const QString& path)
{
    // QFileInfo reports 0 for a file that does not exist, so a missing target fails the size
    // comparisons.
    return QFileInfo(path).size();
}

// A plain scratch copy never outlives the step that needed it.
struct ScratchCopy
{
    QString path;
    // Wipes the plain copy on every way out of copyAcrossFolders, including a failed encryption.
    // An empty path, or a file that was never written, is skipped.
    ~ScratchCopy()
    {
        if (!path.isEmpty() && ExistsAsEntry(path)) {
            WipeDelete(path, false);
        }
    }
};

} // namespace

int InsideTransfer::transferOneFile(bool move, const QString& source, const QString& target,
                                    UndoRecord* record)
{
    // A container whose decrypted copy is out is never replaced: the copy would be written back
    // over what was moved in.
    if (ExistsAsEntry(target) && m_store.copyGuard().WorkingCopyExists(target)) {
        ShowMessage(MsgA(Msg::TransferTargetFileHasCopy) + ParentOf(target) + QLatin1Char('/') +
                        displayNameOf(target),
                    MessageStyle::warning());
        return Result::Failed;
    }
    // The display name is read before the transfer, because after a move the source is gone.
    const QString shown = displayNameOf(source);
    const int result = TransferFile(move, source, target);
    // Only a successful transfer is recorded. A move keeps both ends so that it can be undone, and
    // a copy keeps only the new container.
    if (result == 0 && record) {
        if (move) {
            record->items.append({source, target, QString(), shown, QString()});
        } else {
            record->items.append({target, QString(), QString(), shown, QString()});
        }
    }
    return result;
}

int InsideTransfer::TransferFile(bool move, const QString& source, const QString& target)
{
    // The stop is checked before each file, so a stop always falls between two whole files and
    // returns Stopped.
    if (BusyState::instance().CancelRequested()) {
        ShowMessage(MsgA(Msg::TransferStopped), MessageStyle::information());
        return Stopped;
    }
    const QString sourceRoot = m_store.folders().FindRegisteredRoot(source, 0);
    const QString targetRoot = m_store.folders().FindRegisteredRoot(target, 0);
    // Both the registered folder and the cleaned roots must match. Only then can the container's
    // bytes move unchanged.
    const bool sameFolder = m_store.folders().SameRegisteredFolder(source, target) &&
                            QDir::cleanPath(sourceRoot) == QDir::cleanPath(targetRoot);
    const qint64 size = SizeOf(source);
    if (move) {
        if (sameFolder) {
            // The container itself goes: the rename replaces an existing target in one step.
            int failed = RenameInto(source, target, true);
            if (failed == EXDEV) {
                QString error;
                if (CopyContainer(source, target, &error) != 0) {
                    ShowError(MsgA(Msg::TransferMoveSizeDiffers) + error + QStringLiteral("\n") + source);
                    return Result::Failed;
                }
                if (SizeOf(target) != size || m_store.crypt().CompareFileTails(target, source, true) != 0) {
                    ShowError(MsgA(Msg::TransferMoveSizeDiffers) + source);
                    return Result::Failed;
                }
                failed = QFile::remove(source) ? 0 : EIO;
            }
            if (failed != 0) {
                ShowError(MsgA(Msg::TransferSourceFolderNotDeleted) + ErrnoText(failed) + Tr("\n", "　\n") +
                          source);
                return Result::Failed;
            }
            // The size was taken before the move, so a rename that left a different file behind is
            // still caught.
            if (SizeOf(target) != size) {
                ShowError(MsgA(Msg::TransferMoveSizeDiffers) + source);
                return Result::Failed;
            }
            return Result::Ok;
        }
        // The source is removed only after the re-encrypted target was written. A failure before
        // that leaves the item at its source.
        if (copyAcrossFolders(source, target, sourceRoot, targetRoot) != 0) {
            return Result::Failed;
        }
        QFile file(source);
        if (!file.remove()) {
            ShowError(MsgA(Msg::TransferSourceNotDeleted) + file.errorString() + QStringLiteral("\n") +
                      source);
            return Result::Failed;
        }
        return Result::Ok;
    }
    if (sameFolder) {
        QString error;
        if (CopyContainer(source, target, &error) != 0) {
            ShowError(MsgA(Msg::TransferCopySizeDiffers) + error + QStringLiteral("\n") + source);
            return Result::Failed;
        }
    } else if (copyAcrossFolders(source, target, sourceRoot, targetRoot) != 0) {
        return Result::Failed;
    }
    // The byte comparisons run only for same-folder copies. A copy across folders is a new
    // encryption, which the engine verifies itself.
    MakeReadOnly(target);
    if (sameFolder) {
        if (SizeOf(target) != size) {
            ShowError(MsgA(Msg::TransferCopySizeDiffers) + source);
            return Result::Failed;
        }
        if (m_store.crypt().CompareFileTails(target, source, true) != 0) {
            ShowError(MsgA(Msg::TransferCopyContentDiffers) + source);
            return Result::Failed;
        }
    }
    return Result::Ok;
}

int InsideTransfer::copyAcrossFolders(const QString& source, const QString& target, const QString& sourceRoot,
                                      const QString& targetRoot)
{
    // A source that vanished counts as success and writes nothing.
    if (!ExistsAsEntry(source)) {
        return Result::Ok;
    }
    QString scratch;
    if (m_store.areas().ScratchAreaOf(source, &scratch) != 0) {
        return Result::Failed;
    }
    const QString folder = scratch + QStringLiteral("/C");
    if (!QDir().mkpath(folder)) {
        ShowError(MsgA(Msg::TransferTargetFolderNotCreated) + Tr("\n", "　\n") + folder);
        return Result::Failed;
    }
    qint64 free = 0;
    // Checked only when FreeSpace succeeds. The message names the working folder when the scratch
    // area lies inside it, and the destination otherwise.
    if (FreeSpace(folder, &free) == 0 && free < SizeOf(source) + ScratchMargin) {
        const bool inWorkingFolder = folder.startsWith(m_store.workingFolder() + QLatin1Char('/'));
        ShowError(MsgA(inWorkingFolder ? Msg::NoSpaceInWorkingFolder : Msg::NoSpaceAtDestination));
        return Result::Failed;
    }
    // The plain copy takes the display name, inside the scratch area's "C" folder.
    ScratchCopy plain{folder + QLatin1Char('/') + displayNameOf(source)};
    if (m_store.crypt().DecryptToFile(source, plain.path, sourceRoot) != 0) {
        return Result::Failed;
    }
    // The engine writes beside the target, verifies and only then renames over it.
    if (ExistsAsEntry(target)) {
        SetAttributeBits(target, FileAttribute::ReadOnly, true);
    }
    if (m_store.crypt().EncryptIntoFolder(plain.path, target, targetRoot) != 0) {
        // A failed encryption restores the read-only flag on a target that is still there.
        if (ExistsAsEntry(target)) {
            MakeReadOnly(target);
        }
        return Result::Failed;
    }
    MakeReadOnly(target);
    return Result::Ok;
}

int InsideTransfer::transferFolder(bool move, const QString& source, const QString& target,
                                   UndoRecord* record)
{
    // Checked again here, as not every way in checks first: a moved folder must never leave such
    // a file behind unnoticed.
    if (RefuseNameNotText(source)) {
        return Result::Failed;
    }
    const int walked = transferFolderTree(move, source, target, record);
    if (walked == Result::Failed) {
        return Result::Failed;
    }
    // Synced even after a stop, so the target shows what arrived. A stop then returns before the
    // source folder is touched.
    if (m_store.metadata().SyncFolderMetadata(target, m_store.folders().FindRegisteredRoot(target, 0)) != 0) {
        return Result::Failed;
    }
    if (walked == Stopped) {
        return Stopped;
    }
    if (move) {
        QString error;
        // Only on a full move. The source folder is removed and its registered root's metadata
        // pruned.
        if (DeleteFolderIfEmpty(source, &error) != 0) {
            ShowError(MsgA(Msg::TransferSourceFolderNotDeleted) + error + Tr("\n", "　\n") + source);
            return Result::Failed;
        }
        m_store.metadata().PruneMetadataFolders(m_store.folders().FindRegisteredRoot(source, 0));
    }
    return Result::Ok;
}

int InsideTransfer::transferFolderTree(bool move, const QString& source, const QString& target,
                                       UndoRecord* record)
{
    const QString targetRoot = m_store.folders().FindRegisteredRoot(target, 0);
    bool created = false;
    if (!QFileInfo(target).isDir()) {
        if (!QDir().mkpath(target)) {
            ShowError(MsgA(Msg::TransferTargetFolderNotCreated) + ErrnoText(errno) + Tr("\n", "　\n") +
                      target);
            return Result::Failed;
        }
        created = true;
    }
    if (m_store.metadata().SyncFolderMetadata(target, targetRoot) != 0) {
        return Result::Failed;
    }
    // A created folder on a move is recorded before its contents, and on a copy only after a
    // complete walk. A failed or stopped copy therefore does not record the folder.
    if (created && move && record) {
        record->items.append({source, target, QString(), NameOf(source), QString()});
    }
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString from = entry.filePath();
        if (entry.isSymLink()) {
            continue; // never followed, never moved: the source folder keeps it
        }
        // Subfolders keep their names on disk. Only files are matched by display name.
        if (entry.isDir()) {
            const QString to = target + QLatin1Char('/') + entry.fileName();
            const int walked = transferFolderTree(move, from, to, record);
            if (walked == Result::Failed || m_store.metadata().SyncFolderMetadata(to, targetRoot) != 0) {
                return Result::Failed;
            }
            if (walked == Stopped) {
                return Stopped;
            }
            continue;
        }
        if (!entry.isFile()) {
            continue;
        }
        const QString shown = displayNameOf(from);
        bool collision = false;
        // Unlike transferItem, no question is asked here: a container showing the same name in the
        // target is replaced.
        const QString to = targetFor(target, shown, &collision);
        if (to.isEmpty()) {
            return Result::Failed;
        }
        BusyState::instance().SetBusyText(shown);
        const int moved = transferOneFile(move, from, to, record);
        if (moved != 0) {
            // A non-zero result, Stopped included, is passed up at once and ends the walk.
            return moved;
        }
    }
    if (created && !move && record) {
        record->items.append({target, QString(), QString(), NameOf(target), QString()});
    }
    return Result::Ok;
}
