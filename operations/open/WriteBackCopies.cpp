/*
 * Ends the life of decrypted working copies: each copy is encrypted back into its container,
 * diverted into a conflict container, or wiped, and its origin record and snapshot are forgotten
 * afterwards. OnWatchedProgramEnded, WriteBackSelected and writeBackTree (through WriteBackAll)
 * resolve a copy's container and root and, for copies to be written, call WriteBackFile.
 * WriteBackFile uses copyEdited and containerReplaced to choose between skipping, overwriting and
 * writeConflictCopy. Paths that wipe a copy call forgetOrigin only after the wipe succeeded, so a
 * failed wipe keeps the record and snapshot. Batch entry points first check with heldOpen before
 * touching any copy.
 */
#include "operations/open/WriteBackCopies.h"

#include "engine/ContainerCrypt.h"
#include "engine/ContainerNaming.h"
#include "engine/EngineMessages.h"
#include "operations/common/StoreEntries.h"
#include "operations/open/ConflictCopyName.h"
#include "operations/open/ProgramMonitor.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/AreaFolders.h"
#include "store/working/CopyOrigins.h"
#include "store/working/SnapshotPaths.h"
#include "store/working/WorkingAreaNames.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/BusyState.h"
#include "util/EventPump.h"
#include "util/FileChanges.h"
#include "util/FileReplace.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/WipeDelete.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Every file below folder at any depth, hidden and system ones included, sorted by path;
// WriteBackAll uses it both to check what is in use and to see what a write-back left.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    files.sort();
    return files;
}

// A plain copy is overwritten with zeros before its name goes, so that nothing that still holds
// it open, nor the disk's free space, keeps its content.
int wipeCopy(const QString& copy, QString* error)
{
    QString text;
    const int rc = WipeDelete(copy, false, &text);
    if (error) {
        *error = text.trimmed();
    }
    return rc;
}

} // namespace

// An empty container means the copy has none yet, so it counts as changed, as does a missing copy
// or container.
bool WriteBackCopies::IsChanged(const QString& copy, const QString& container)
{
    if (container.isEmpty()) {
        return true;
    }
    const QFileInfo a(copy);
    const QFileInfo b(container);
    if (!a.exists() || !b.exists()) {
        return true;
    }
    // Times are compared in whole seconds: last writes at 10:00:05.9 and 10:00:05.1 count as
    // equal.
    return a.lastModified().toSecsSinceEpoch() != b.lastModified().toSecsSinceEpoch();
}

bool WriteBackCopies::copyEdited(const QString& copy, const QString& container, const QString& root) const
{
    CopyOrigins::Record origin;
    // Without a container or an origin record the decision falls back to times; with a record, the
    // copy's current content is compared with the state recorded when it was made.
    if (container.isEmpty() || !CopyOrigins(m_store.folders().StoreFolderOf(root, 0)).recall(copy, &origin)) {
        return IsChanged(copy, container);
    }
    return !origin.copy.sameContentAs(copy);
}

bool WriteBackCopies::containerReplaced(const QString& copy, const QString& container,
                                        const QString& root) const
{
    CopyOrigins::Record origin;
    // Both a record and a content difference are needed, so a copy without a record is never sent
    // to writeConflictCopy.
    return CopyOrigins(m_store.folders().StoreFolderOf(root, 0)).recall(copy, &origin) &&
           !origin.container.sameContentAs(container);
}

void WriteBackCopies::forgetOrigin(const QString& copy, const QString& container, const QString& root) const
{
    const QString store = m_store.folders().StoreFolderOf(root, 0);
    // The record goes with the copy; an empty container, as writeConflictCopy passes, is the
    // header's case in which no snapshot is removed.
    CopyOrigins(store).forget(copy);
    SnapshotPaths(m_store.dataFolder()).remove(store, root, container);
}

int WriteBackCopies::writeConflictCopy(const QString& copy, const QString& container, const QString& root)
{
    const QString folder = QFileInfo(container).path();
    const QString name = QFileInfo(copy).fileName();
    const QString copyFolder = QFileInfo(copy).path();
    const QDateTime now = QDateTime::currentDateTime();
    // A name that no file of the folder shows and no other copy has.
    constexpr int MaxOrdinal = 100;
    QString conflictName;
    // Ordinals 1 to 100 are tried for the same timestamp. A candidate is taken when
    // ResolveDisplayName finds nothing showing that name in the container's folder (non-zero) and
    // no file of that name sits beside the copy. If all 100 are taken, the write-back fails and
    // the copy stays as it is.
    for (int ordinal = 1; ordinal <= MaxOrdinal && conflictName.isEmpty(); ++ordinal) {
        const QString candidate = ConflictCopyName(name, now, ordinal);
        QString shownBy;
        int kind = 0;
        if (m_store.metadata().ResolveDisplayName(folder, candidate, root, &shownBy, &kind) != 0 &&
            !QFileInfo::exists(copyFolder + QLatin1Char('/') + candidate)) {
            conflictName = candidate;
        }
    }
    QString containerName;
    // ContainerName picks the stored name for the new container in the container's folder; failing
    // either step reports the copy as not encrypted.
    if (conflictName.isEmpty() || ContainerName(folder, &containerName) != 0) {
        ShowError(MsgA(Msg::EncryptFailed) + copy);
        return Result::Failed;
    }
    // Renamed first: should the encryption fail, the copy stays under the name it will get.
    const QString renamed = copyFolder + QLatin1Char('/') + conflictName;
    if (const int error = RenameInto(copy, renamed, false); error != 0) {
        ShowError(MsgA(Msg::EncryptFailed) + ErrnoDetail(error, copy));
        return Result::Failed;
    }
    // Only the record is dropped here: the snapshot of the original container stays until the
    // conflict container is written.
    forgetOrigin(copy, QString(), root);
    // Written as a new container with no announcement or question; on success WriteBackFile wipes
    // the renamed copy and forgets its record, and on failure it keeps them.
    if (WriteBackFile(renamed, folder + QLatin1Char('/') + containerName, root, NewContainer, false, false) !=
        0) {
        return Result::Failed;
    }
    // The edit is safe in its own container now: its snapshot goes.
    SnapshotPaths(m_store.dataFolder()).remove(m_store.folders().StoreFolderOf(root, 0), root, container);
    // The untouched original container gets the same attribute call as an unedited copy's
    // container in OnWatchedProgramEnded.
    SetAttributeBits(container, FileAttribute::ReadOnly, false);
    ShowMessage(
        Tr("While '%1' was open, another device or program changed its encrypted file. Nothing was "
           "overwritten: your edit is saved beside it as '%2'.\n\n%3",
           "「%1」を開いている間に、その暗号化ファイルが別の機器またはプログラムによって変更されました。"
           "上書きはせず、あなたの編集を同じフォルダーに「%2」として保存しました。\n\n%3")
            .arg(name, conflictName, QDir::toNativeSeparators(folder)),
        MessageStyle::warning());
    return Result::Ok;
}

int WriteBackCopies::erase(const QString& copy, Msg failureMessage)
{
    BusyState& services = BusyState::instance();
    services.SetBusyText(MsgA(Msg::ErasingCopies));
    QString error;
    const int wiped = wipeCopy(copy, &error);
    services.ClearBusyText();
    if (wiped != 0) {
        ShowError(MsgA(failureMessage) + error + QLatin1Char('\n') + copy);
        return Result::Failed;
    }
    return Result::Ok;
}

int WriteBackCopies::OnWatchedProgramEnded(const QString& copy)
{
    // Events are pumped for a short while before the copy is looked at; a copy already gone needs
    // nothing.
    WaitPumping(50);
    if (!QFileInfo(copy).isFile()) {
        return Result::Ok;
    }
    QString proposal;
    // Gives the existing container, an empty string when there is none (proposal then names a new
    // one), or NoLocation when the copy belongs nowhere.
    QString container = m_store.copyPaths().ContainerPathOf(copy, true, &proposal);
    if (MetadataLocation::IsNoLocation(container)) {
        return Result::Failed;
    }
    RegisteredFolderTable& table = m_store.folders();
    const QString target = container.isEmpty() ? proposal : container;
    const QString root = table.FindRegisteredRoot(target, 0);
    const bool readOnly = table.IsReadOnlyFolder(target, 0);
    // For a registered root whose target folder has vanished, the copy is kept and the write-back
    // fails; the warning is skipped for read-only folders.
    if (!root.isEmpty() && !QFileInfo(QFileInfo(target).path()).isDir()) {
        if (!readOnly) {
            ShowMessage(MsgA(Msg::WriteBackStoreFolderMissing) + QFileInfo(target).path(),
                        MessageStyle::warning());
        }
        return Result::Failed;
    }
    if (copyEdited(copy, container, root)) {
        // An edited copy of a read-only folder cannot be written back: the user is told, the copy
        // is wiped, and its record and snapshot are dropped.
        if (readOnly) {
            ShowMessage(MsgA(Msg::WriteBackFolderReadOnly) + MsgA(Msg::WriteBackDiscardNotice) + copy,
                        MessageStyle::warning());
            if (erase(copy, Msg::DiscardCopyNotErased) != 0) {
                return Result::Failed;
            }
            forgetOrigin(copy, container, root);
            return Result::Ok;
        }
        BusyState& services = BusyState::instance();
        services.SetBusyText(MsgA(Msg::WritingBack));
        const int result =
            WriteBackFile(copy, target, root, container.isEmpty() ? NewContainer : Existing, true, true);
        services.ClearBusyText();
        return result;
    }
    // An unedited copy is wiped; its record is forgotten only after the wipe succeeded.
    if (erase(copy, Msg::WriteBackCopyNotErased) != 0) {
        return Result::Failed;
    }
    forgetOrigin(copy, container, root);
    if (!readOnly) {
        // Per the header, this false attribute call is what makes a container read-only again;
        // read-only folders are left untouched.
        SetAttributeBits(container, FileAttribute::ReadOnly, false);
    }
    return Result::Ok;
}

int WriteBackCopies::WriteBackFile(const QString& copy, const QString& container, const QString& root,
                                   Mode mode, bool announce, bool ask)
{
    const QString name = QFileInfo(copy).fileName();
    bool write = true;
    // Existing mode picks one of four cases. A missing container is recreated when the user
    // agrees, or without asking when announce is false. An unedited copy only resets the
    // container's attribute and is not written. A replaced container diverts to writeConflictCopy.
    // Otherwise the container's attribute bits decide whether to ask.
    if (mode == Existing) {
        if (!QFileInfo::exists(container)) {
            write = !announce ||
                    ShowMessage(MsgA(Msg::WriteBackContainerMissingQuestion) + QStringLiteral("’ ") + name,
                                MessageStyle::question()) == MsgButton::Yes;
        } else if (!copyEdited(copy, container, root)) {
            SetAttributeBits(container, FileAttribute::ReadOnly, false);
            write = false;
        } else if (containerReplaced(copy, container, root)) {
            return writeConflictCopy(copy, container, root);
        } else {
            quint32 bits = 0;
            if (FileAttributeBits(container, &bits) != 0) {
                ShowError(MsgA(Msg::FileAttributesUnreadable) + container);
                return Result::Failed;
            }
            // With the ReadOnly bit set and ask true, the user is asked (a remote drive gets its
            // own question); answering No leaves write false, so the copy is wiped below without
            // being encrypted. With ask false the write goes ahead.
            if (bits & FileAttribute::ReadOnly) {
                if (ask) {
                    int driveType = 0;
                    m_store.folders().RegisteredDriveTypeOf(container, &driveType);
                    const Msg question = driveType == DriveRemote ? Msg::NetworkFolderWriteBackQuestion
                                                                  : Msg::WriteBackChangedQuestion;
                    write = ShowMessage(MsgA(question) + QStringLiteral("’ ") + name,
                                        MessageStyle::question()) == MsgButton::Yes;
                }
                if (write && SetAttributeBits(container, FileAttribute::ReadOnly, true) != 0) {
                    return Result::Failed;
                }
            }
        }
    } else {
        const QString folder = QFileInfo(container).path();
        QString error;
        if (!QFileInfo(folder).isDir() && CreateDirectoryTree(folder, &error) != 0) {
            ShowError(MsgA(Msg::WriteBackStoreFolderNotCreated) + folder + Tr("\n\n", "　\n\n") + container);
            return Result::Failed;
        }
    }
    if (write) {
        if (m_store.crypt().EncryptIntoFolder(copy, container, root) != 0) {
            return Result::Failed; // the copy stays: nothing is lost
        }
        if (SetAttributeBits(container, FileAttribute::ReadOnly, false) != 0) {
            return Result::Failed;
        }
        m_store.metadata().SyncFolderMetadata(QFileInfo(container).path(), root);
        if (announce) {
            ShowMessage(MsgA(Msg::WriteBackDone) + copy, MessageStyle::information());
        }
    }
    QString error;
    // The copy is wiped whether or not it was written (write is false after an unedited copy or a
    // No); its record and snapshot go only after that.
    if (wipeCopy(copy, &error) != 0) {
        ShowError(MsgA(Msg::WriteBackCopyNotDeleted) + error + QLatin1Char('\n') + copy);
        return Result::Failed;
    }
    forgetOrigin(copy, container, root);
    return Result::Ok;
}

int WriteBackCopies::heldOpen(const QStringList& copies, Msg message)
{
    // The first copy found in use refuses the whole list, naming the file and, when one is
    // watched, its program; nothing is written back then.
    for (const QString& copy : copies) {
        // A program that still runs on its copy may save into it again, even without holding it.
        const QString program = ProgramMonitor::ProgramRunningOn(copy);
        if (!program.isEmpty() || Platform::instance().IsOpenByOtherProcess(copy)) {
            ShowMessage(MsgA(message) + Tr("'", "’ ") + QFileInfo(copy).fileName() + Tr("'", "") +
                            (program.isEmpty() ? QString() : Tr(" (%1)", "（%1）").arg(program)),
                        MessageStyle::warning());
            return Result::Failed;
        }
    }
    return Result::Ok;
}

int WriteBackCopies::WriteBackAll(const QString& root, bool silent)
{
    if (!silent && ShowSettingNotice(&m_store.settings().confirmWriteBack, MsgA(Msg::WriteBackAllNotice),
                                     MsgA(Msg::WriteBackAllDontShowAgain)) != 0) {
        return Result::Failed;
    }
    const QString store = m_store.folders().StoreFolderOf(root, 0);
    // A root with no store folder, or an empty one, has no copies, which counts as success.
    if (MetadataLocation::IsNoLocation(store) || store.isEmpty()) {
        return Result::Ok;
    }
    const QString area = store + QLatin1Char('/') + WorkingArea::WorkingCopies;
    if (!QFileInfo(area).isDir()) {
        return Result::Ok;
    }
    if (heldOpen(FilesBelow(area), Msg::WriteBackFileInUse) != 0) {
        return Result::Failed;
    }
    // writeBackTree's own result is not used: any file left in the area, whether a failed copy or
    // one not reached after writeBackTree stopped, makes the whole call fail.
    writeBackTree(area, root, root);
    if (!FilesBelow(area).isEmpty()) {
        ShowError(MsgA(Msg::WriteBackSomeFailed));
        return Result::Failed;
    }
    // The folders the copies stood in go too; the area itself stays.
    const QFileInfoList folders = QDir(area).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        WipeArea(folder.filePath(), true);
    }
    // No copy is left, so no snapshot is needed (one whose container was renamed meanwhile included).
    SnapshotPaths(m_store.dataFolder()).removeAll(store);
    return Result::Ok;
}

int WriteBackCopies::writeBackTree(const QString& area, const QString& folder, const QString& root)
{
    QString error;
    // folder mirrors area inside the registered root. At the top call, area is the working-copies
    // area and folder is root. Each subfolder of area maps to the same-named subfolder of folder,
    // which is created when missing.
    if (!QFileInfo(folder).isDir() && CreateDirectoryTree(folder, &error) != 0) {
        ShowError(MsgA(Msg::WriteBackFolderNotCreated) + folder);
        return Result::Failed;
    }
    const QFileInfoList entries = QDir(area).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        QCoreApplication::processEvents();
        if (entry.isDir()) {
            if (writeBackTree(entry.filePath(), folder + QLatin1Char('/') + entry.fileName(), root) != 0) {
                return Result::Failed;
            }
            continue;
        }
        // What an interrupted wipe or decryption left is no copy of the user's: it goes.
        if (IsWipeLeftover(entry.fileName())) {
            WipeDelete(entry.filePath(), false);
            continue;
        }
        if (ContainerCrypt::IsPartialFileName(entry.fileName())) {
            ContainerCrypt::RemoveAbandonedPartial(entry.filePath());
            continue;
        }
        QString container;
        int kind = 0;
        int result = Result::Failed;
        // A name that resolves to kind 1 is written over its existing container; any other name
        // gets a new container with a fresh stored name in folder.
        if (m_store.metadata().ResolveDisplayName(folder, entry.fileName(), root, &container, &kind) == 0 &&
            kind == 1) {
            result = WriteBackFile(entry.filePath(), container, root, Existing, true, true);
        } else {
            QString name;
            if (ContainerName(folder, &name) != 0) {
                return Result::Failed;
            }
            result = WriteBackFile(entry.filePath(), folder + QLatin1Char('/') + name, root, NewContainer,
                                   true, true);
        }
        // The first failure stops the walk, leaving the remaining copies in place for WriteBackAll
        // to detect.
        if (result != 0) {
            return Result::Failed;
        }
    }
    return Result::Ok;
}

int WriteBackCopies::WriteBackSelected(const QStringList& copies)
{
    if (heldOpen(copies, Msg::WriteBackSelectedInUse) != 0) {
        return Result::Failed;
    }
    for (const QString& copy : copies) {
        // Paths that are no longer files are skipped; a copy that belongs nowhere, or whose
        // write-back fails, stops the loop and leaves later copies as they are.
        if (!QFileInfo(copy).isFile()) {
            continue;
        }
        QString proposal;
        const QString container = m_store.copyPaths().ContainerPathOf(copy, true, &proposal);
        if (MetadataLocation::IsNoLocation(container)) {
            return Result::Failed;
        }
        const QString target = container.isEmpty() ? proposal : container;
        const QString root = m_store.folders().FindRegisteredRoot(target, 0);
        if (WriteBackFile(copy, target, root, container.isEmpty() ? NewContainer : Existing, true, true) !=
            0) {
            return Result::Failed;
        }
    }
    return Result::Ok;
}

int WriteBackCopies::EraseSelected(const QStringList& copies)
{
    if (ShowMessage(MsgA(Msg::DiscardSelectedQuestion), MessageStyle::question()) != MsgButton::Yes ||
        heldOpen(copies, Msg::WriteBackSelectedInUse) != 0) {
        return Result::Failed;
    }
    int result = Result::Ok;
    for (const QString& copy : copies) {
        QString proposal;
        const QString container = m_store.copyPaths().ContainerPathOf(copy, true, &proposal);
        if (!container.isEmpty() && !MetadataLocation::IsNoLocation(container)) {
            // The container's attribute is reset before the wipe, even if the wipe then fails.
            SetAttributeBits(container, FileAttribute::ReadOnly, false);
        }
        // A failed wipe is reported and the loop goes on, returning Failed at the end with that
        // copy's record and snapshot kept; proposal is used as the target when the copy had no
        // container.
        if (wipeCopy(copy, nullptr) != 0) {
            ShowError(MsgA(Msg::DiscardCopyNotDeleted) + QStringLiteral("\n\n") + copy);
            result = Result::Failed;
        } else if (!MetadataLocation::IsNoLocation(container)) {
            const QString target = container.isEmpty() ? proposal : container;
            forgetOrigin(copy, target, m_store.folders().FindRegisteredRoot(target, 0));
        }
    }
    return result;
}
