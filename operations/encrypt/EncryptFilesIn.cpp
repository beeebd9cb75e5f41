/*
 * Brings plain files, containers and folder trees into a store folder. Run resets the per-run
 * state and leaves the work to worker. worker checks that the destination belongs to a logged-in
 * registered folder, loads its DestinationNames and sends each source by type to bringFile or
 * bringFolder. bringFolder recurses through encryptTree, which gives each level its own
 * DestinationNames and synchronises that level's metadata when it is done. bringFile checks the
 * source's container status and then encrypts it, copies it unchanged or adopts it, after checking
 * collisions against m_names and the destination's names.
 */
#include "operations/encrypt/EncryptFilesIn.h"

#include "engine/ContainerCrypt.h"
#include "engine/ContainerNaming.h"
#include "engine/CryptEngine.h"
#include "operations/common/StoreEntries.h"
#include "operations/encrypt/DestinationNames.h"
#include "store/StoreContext.h"
#include "store/checks/ContainerChecks.h"
#include "store/checks/DecryptedCopyGuard.h"
#include "store/checks/FolderAccessCheck.h"
#include "store/checks/ItemComparison.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/StoreAreas.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/BusyState.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/ShellOperations.h"
#include "util/WipeDelete.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// The file or folder a refusal is about, on the line after the message.
QString namedFile(const QString& name)
{
    return Tr("'", "このファイル ’") + name + Tr("'", "’");
}

// Same framing as namedFile, applied to a folder's name.
QString namedFolder(const QString& name)
{
    return Tr("'", "このフォルダー ’") + name + Tr("'", "’");
}

// The characters a name in the store may not hold.
bool IsStoreName(const QString& name)
{
    // Any of these characters makes the name unusable. Example: "a:b" is refused, and so is "" by
    // the final check.
    static const QString refused = QStringLiteral("*?\"|<>\\/:");
    for (const QChar c : name) {
        if (refused.contains(c)) {
            return false;
        }
    }
    return !name.isEmpty();
}

} // namespace

// The messages of the two places a file is brought in from: the sources themselves, and the
// files below a folder being brought in.
struct EncryptFilesIn::Texts
{
    Msg newer;
    Msg noticeBefore;
    Msg noticeAfter;
    Msg inUse;
    Msg recordEncrypted;
    Msg recordCopied;
    // True for top-level sources, which get an overwrite question and the source path in the
    // newer-format message. False inside a tree, where a colliding container is replaced without
    // asking.
    bool askOnCollision;
};

namespace {

// Declared here and defined at the end, because their tables need the complete Texts.
const EncryptFilesIn::Texts* TopLevelTexts();
const EncryptFilesIn::Texts* TreeTexts();

} // namespace

int EncryptFilesIn::Run(Mode mode, const QString& destination, const QStringList& sources)
{
    // Every per-run field is reset, so one object can be run again, as EncryptPlainFiles does for
    // each file.
    m_notice = true;
    m_replaceAllFiles = false;
    m_replaceAllFolders = false;
    m_names.clear();
    m_foldersChanged = false;
    m_stopped = false;
    m_skipped = 0;
    m_written = 0;
    if (m_store.folders().IsReadOnlyFolder(destination, 1)) {
        return Result::Failed;
    }
    // The busy text and the scratch areas are cleaned up whatever worker returned, so adopted
    // plain copies do not remain.
    const int result = worker(mode, destination, sources);
    BusyState::instance().ClearBusyText();
    m_store.areas().CleanScratchAreas(true);
    // The count of identical files skipped is reported only when the setting is on and at least
    // one file was skipped.
    if (m_store.settings().skipIdenticalOnEncryptIn && m_skipped > 0) {
        ShowMessage(MsgA(Msg::IdenticalSkippedBefore) + QString::number(m_skipped) +
                        MsgA(Msg::IdenticalSkippedAfter),
                    MessageStyle::information());
    }
    return result;
}

bool EncryptFilesIn::stopRequested()
{
    // A detected cancel is latched in m_stopped, and Msg::Stopped is shown once each time it is
    // found.
    if (!BusyState::instance().CancelRequested()) {
        return false;
    }
    m_stopped = true;
    ShowMessage(MsgA(Msg::Stopped), MessageStyle::information());
    return true;
}

int EncryptFilesIn::worker(Mode mode, const QString& destination, const QStringList& sources)
{
    m_root = m_store.folders().FindRegisteredRoot(destination, 0);
    // Without a registered root whose key slot is set, nothing can be encrypted, so the run fails
    // before anything is read.
    if (m_root.isEmpty() || !m_store.engine().IsKeySlotSet(m_root)) {
        ShowError(MsgA(Msg::EncryptInFolderOutsideStore) + destination);
        return Result::Failed;
    }
    DestinationNames names;
    if (names.Load(m_store.metadata(), destination, m_root) != 0) {
        return Result::Failed;
    }
    int result = Result::Ok;
    for (const QString& source : sources) {
        // Keeps the interface responsive between sources and lets a cancel request be seen.
        QCoreApplication::processEvents();
        QString text;
        if (CheckFolderAccess(source, 1, &text) != 0) {
            result = Result::Failed;
            break;
        }
        // Missing, special and linked-folder sources each end the whole run after their error, not
        // only that source.
        Step step = Step::Done;
        switch (EntryTypeOf(source)) {
        case EntryType::Missing:
            ShowError(MsgA(Msg::EncryptInSourceMissing) + source);
            step = Step::Stop;
            break;
        case EntryType::Special:
            ShowError(source + Tr("\n\nCannot encrypt this: it is not a regular file.",
                                  "\n\n通常のファイルではないため、暗号化できません。"));
            step = Step::Stop;
            break;
        case EntryType::LinkedFolder:
            ShowError(source + Tr("\n\nA symbolic link to a folder cannot be encrypted.",
                                  "\n\nフォルダーへのシンボリックリンクは暗号化できません。"));
            step = Step::Stop;
            break;
        case EntryType::Folder:
            step = bringFolder(mode, source, destination);
            break;
        case EntryType::File:
            step = bringFile(mode, source, destination, names, *TopLevelTexts());
            break;
        }
        if (step == Step::Stop) {
            // A Stop that came from the user's cancel counts as success, and any other Stop as
            // failure.
            result = m_stopped ? Result::Ok : Result::Failed;
            break;
        }
        if (stopRequested()) {
            break;
        }
    }
    // Folders brought in, or sources moved away, change more than the files written: the folder
    // is listed again.
    const int synced = mode == Copy && !m_foldersChanged
                           ? names.syncAfterWrites(m_store.metadata())
                           : m_store.metadata().SyncFolderMetadata(destination, m_root);
    return synced != 0 ? Result::Failed : result;
}

EncryptFilesIn::Step EncryptFilesIn::bringFile(Mode mode, const QString& source, const QString& folder,
                                               DestinationNames& names, const Texts& texts)
{
    BusyState::instance().SetBusyText(source, true);
    ContainerCrypt& crypt = m_store.crypt();
    ContainerInfo info;
    int status = NotAContainer;
    QString statusText;
    // Classifies the source against the folder's key. A failure of the check itself stops the run.
    if (crypt.GetContainerStatus(source, m_root, &info, true, &status, &statusText) != 0) {
        return Step::Stop;
    }
    QString plain = source; // what is encrypted: the source, or the adopted container's plain copy
    QString name = QFileInfo(source).fileName();
    // Set for a container that is already readable with the folder's key, which is then copied
    // byte for byte instead of being encrypted again.
    bool unchanged = false;
    switch (status) {
    case NewerFormat:
        // Top level shows the source path as a warning; inside a tree only the error text is
        // shown.
        ShowMessage(MsgA(texts.newer) + (texts.askOnCollision ? source : QString()),
                    texts.askOnCollision ? MessageStyle::warning() : MessageStyle::error());
        return Step::Stop;
    case OtherKey: {
        // adopt may point plain and name at a decrypted copy that carries the container's original
        // name. Its Skipped (declined, wrong password, too little space) skips this file only.
        const Step adopted = adopt(source, &plain, &name);
        if (adopted != Step::Done) {
            return adopted;
        }
        break;
    }
    case ContainerReadable:
        // The notice shows until the user ticks "don't show again", which lasts for the rest of
        // the run.
        if (m_notice) {
            NoticeQuestion notice;
            notice.message = MsgA(texts.noticeBefore) + source + MsgA(texts.noticeAfter);
            bool dontShowAgain = false;
            PromptService::instance().ShowNotice(notice, &dontShowAgain);
            if (dontShowAgain) {
                m_notice = false;
            }
        }
        // Collisions are checked against the name the container shows, not its file name.
        name = info.plainName;
        unchanged = true;
        break;
    default:
        break;
    }
    // Whatever happens below, an adopted plain copy does not outlive this file.
    struct Scratch
    {
        QString path;
        ~Scratch()
        {
            if (!path.isEmpty()) {
                // Wipes the adopt folder that holds the copy, not only the file itself.
                WipeDelete(QFileInfo(path).path(), true);
            }
        }
    } scratch{plain != source ? plain : QString()};

    // Keys are compared exactly. Example: /x/a.txt and then /y/a.txt into folder D gives the key
    // D/a.txt twice, so the second source stops the run.
    const QString key = folder + QLatin1Char('/') + name;
    if (m_names.contains(key)) {
        ShowError(MsgA(Msg::EncryptInSameNames) + name + QStringLiteral("\n") + source);
        return Step::Stop;
    }
    QString target;
    const DestinationNames::Kind existing = names.find(name, &target);
    // A plain file showing the same name is never replaced.
    if (existing == DestinationNames::Plain) {
        ShowError(MsgA(Msg::EncryptInPlainFileOfSameName) + source);
        return Step::Stop;
    }
    // A subfolder whose name equals the shown name also blocks the file.
    if (QFileInfo(key).isDir()) {
        ShowError(MsgA(Msg::EncryptInFolderOfSameName) + namedFile(name));
        return Step::Stop;
    }
    const bool collision = existing == DestinationNames::Encrypted;
    bool identical = false;
    if (collision) {
        // A container copied unchanged is never compared with the existing one. A file found
        // identical is not written, but it is still counted, recorded in m_names and, with a move,
        // deleted.
        if (m_store.settings().skipIdenticalOnEncryptIn && !unchanged) {
            identical = CompareWithContainer(m_store.checks(), plain, target, m_root) ==
                        ContainerComparison::Identical;
        }
        // The question is asked only at the top level and until "replace all" has been chosen.
        // AskOverwriteOnce may set m_replaceAllFiles. No skips this file, Yes goes on, and any
        // other answer stops the run.
        if (!identical && texts.askOnCollision && !m_replaceAllFiles) {
            OverwriteQuestion question;
            question.displayName = name;
            question.existingPath = target;
            question.newPath = source;
            question.existingIsContainer = true;
            question.newIsContainer = status != NotAContainer;
            question.existingSlot = m_root;
            // The new file's slot is given only when it is readable with the folder's own key.
            question.newSlot = unchanged ? m_root : QString();
            const OverwriteAnswer answer = AskOverwriteOnce(question, &m_replaceAllFiles);
            if (answer == OverwriteNo) {
                return Step::Skipped;
            }
            if (answer != OverwriteYes) {
                return Step::Stop;
            }
        }
        if (!identical) {
            // A container that has a decrypted working copy open is not replaced.
            if (m_store.copyGuard().WorkingCopyExists(target)) {
                ShowMessage(MsgA(texts.inUse) + namedFile(name), MessageStyle::warning());
                return Step::Stop;
            }
            // A failure to set the bit stops the run before anything is written. The bit is
            // cleared again after the write.
            if (SetAttributeBits(target, FileAttribute::ReadOnly, true) != 0) {
                return Step::Stop;
            }
        }
    } else {
        QString fresh;
        // Without a collision, the container gets a name generated in the destination folder.
        if (ContainerName(folder, &fresh) != 0) {
            return Step::Stop;
        }
        target = folder + QLatin1Char('/') + fresh;
    }

    if (identical) {
        ++m_skipped;
    } else if (unchanged) {
        QString error;
        if (CopyContainer(source, target, &error) != 0) {
            ShowError(MsgA(texts.recordCopied) + source + QStringLiteral("\n\n") + error);
            return Step::Stop;
        }
    } else if (crypt.EncryptIntoFolder(plain, target, m_root) != 0) {
        return Step::Stop;
    }
    if (!identical) {
        // Keeps the in-memory names and listing current, so a later file of the same name collides
        // and the final sync needs no new listing.
        names.addEncrypted(name, target);
        ++m_written;
        SetAttributeBits(target, FileAttribute::ReadOnly, false);
    }
    m_names.insert(key);

    if (mode == Move) {
        // The source is deleted only after its container was written or found identical. If it
        // vanished meanwhile, the run stops.
        if (!ExistsAsEntry(source)) {
            ShowError(MsgA(Msg::EncryptInSourceFileMissing) + source);
            return Step::Stop;
        }
        QFile file(source);
        if (!file.remove()) {
            ShowError(MsgA(Msg::EncryptInSourceFileNotDeleted) + file.errorString() + QStringLiteral("\n\n") +
                      source);
            return Step::Stop;
        }
    }
    return Step::Done;
}

EncryptFilesIn::Step EncryptFilesIn::bringFolder(Mode mode, const QString& source, const QString& folder)
{
    // Set before any check, so even a refused folder makes worker list the destination again at
    // the end.
    m_foldersChanged = true;
    const QString name = QFileInfo(source).fileName();
    if (!IsStoreName(name)) {
        ShowError(MsgA(Msg::EncryptInFolderNameInvalid) + namedFolder(name));
        return Step::Stop;
    }
    if (RefuseNameNotText(source)) {
        return Step::Stop; // nothing of it is brought in, so a move leaves it whole
    }
    const QString target = folder + QLatin1Char('/') + name;
    // An existing folder of that name is asked about once, unless replace-all is set, and its
    // contents are then merged with the source tree's.
    if (QFileInfo(target).isDir()) {
        if (!m_replaceAllFolders) {
            OverwriteQuestion question;
            question.folder = true;
            question.displayName = name;
            question.newPath = source;
            const OverwriteAnswer answer = AskOverwriteOnce(question, &m_replaceAllFolders);
            if (answer == OverwriteNo) {
                return Step::Skipped;
            }
            if (answer != OverwriteYes) {
                return Step::Stop;
            }
        }
        if (m_store.copyGuard().RefuseIfDecryptedCopy(target, m_root) != 0) {
            return Step::Stop;
        }
    }
    // encryptTree returns only Done or Stop.
    const Step step = encryptTree(mode, source, target);
    if (step == Step::Stop) {
        return step;
    }
    // The parent is synchronised again so that it shows the new or changed subfolder.
    if (m_store.metadata().SyncFolderMetadata(folder, m_root) != 0) {
        return Step::Stop;
    }
    if (mode == Move) {
        // Anything left in the source, such as links, special files or skipped files, keeps the
        // folder. This is reported, but it does not stop the run.
        if (HasEntriesLeft(source)) {
            ShowError(MsgA(Msg::EncryptInSourceFolderKept) + source);
            return Step::Done;
        }
        if (ShellDelete({source}) != 0) {
            ShowError(MsgA(Msg::EncryptInSourceFolderNotDeleted) + source);
            return Step::Stop;
        }
    }
    return Step::Done;
}

EncryptFilesIn::Step EncryptFilesIn::encryptTree(Mode mode, const QString& source, const QString& target)
{
    QString error;
    // The target folder is created only when it is missing. An existing one is written into.
    if (!QFileInfo(target).isDir() && CreateDirectoryTree(target, &error) != 0) {
        ShowError(MsgA(Msg::EncryptInFolderNotCreated) + error + QStringLiteral("\n\n") + target);
        return Step::Stop;
    }
    // Each level has its own DestinationNames, separate from the one worker keeps for the
    // destination.
    DestinationNames names;
    if (names.Load(m_store.metadata(), target, m_root) != 0) {
        return Step::Stop;
    }
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    Step result = Step::Done;
    for (const QFileInfo& entry : entries) {
        QCoreApplication::processEvents();
        const QString path = entry.filePath();
        Step step = Step::Done;
        if (entry.isSymLink()) {
            continue; // never followed out of the chosen tree; a move leaves it (and its folder)
        }
        switch (EntryTypeOf(path)) {
        case EntryType::Folder:
            step = encryptTree(mode, path, target + QLatin1Char('/') + entry.fileName());
            m_foldersChanged = true;
            break;
        case EntryType::File:
            step = bringFile(mode, path, target, names, *TreeTexts());
            // After each file brought in, a cancel request turns the result into Stop, unless the
            // file had already stopped the run.
            if (step != Step::Stop && stopRequested()) {
                step = Step::Stop;
            }
            break;
        default:
            continue; // pipes, sockets and devices stay where they are
        }
        // A Skipped file does not end the loop.
        if (step == Step::Stop) {
            result = Step::Stop;
            break;
        }
    }
    // Runs even after a Stop, so the files already written into this level get recorded. A
    // synchronisation failure still returns Stop.
    if (m_store.metadata().SyncFolderMetadata(target, m_root) != 0) {
        return Step::Stop;
    }
    return result;
}

namespace {

const EncryptFilesIn::Texts* TopLevelTexts()
{
    // Field order is newer, noticeBefore, noticeAfter, inUse, recordEncrypted, recordCopied,
    // askOnCollision. This set asks on collision.
    static const EncryptFilesIn::Texts texts{Msg::EncryptInFileNewerFormat,
                                             Msg::EncryptInFileAlreadyEncrypted,
                                             Msg::EncryptInFileCopiedAsItIs,
                                             Msg::EncryptInFileReplacedHasCopy,
                                             Msg::EncryptInFileNotRecorded,
                                             Msg::EncryptInFileCopyNotRecorded,
                                             true};
    return &texts;
}

const EncryptFilesIn::Texts* TreeTexts()
{
    // Same field order as TopLevelTexts, but collisions inside a tree are replaced without asking.
    static const EncryptFilesIn::Texts texts{Msg::EncryptInStoppedNewerFormat,
                                             Msg::EncryptInAlreadyEncryptedNotice,
                                             Msg::EncryptInCopiedAsItIs,
                                             Msg::EncryptInReplacedHasCopy,
                                             Msg::EncryptInNotRecorded,
                                             Msg::EncryptInCopyNotRecorded,
                                             false};
    return &texts;
}

} // namespace
