/*
 * Opens encrypted containers by decrypting each to a private working copy and optionally starting
 * a program on it. OpenEncryptedFile does all the work: it checks access and the container, finds
 * the copy's place, checks free space, decrypts, sets the time and attributes, records the origin
 * and launches. DecryptSelection and DecryptFolderTree go through decryptFileOnly, which turns off
 * launching and refreshing, so the decrypted-files list is told once at the end. The window
 * receives results through the programStarted and copiesChanged callbacks, and RefuseIfDecrypted
 * is the check it uses for items that already have copies.
 */
#include "operations/open/OpenFiles.h"

#include "engine/ContainerCrypt.h"
#include "operations/common/StoreEntries.h"
#include "platform/AppAssociations.h"
#include "platform/ProgramLaunch.h"
#include "store/StoreContext.h"
#include "store/checks/FolderAccessCheck.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/CopyOrigins.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/EventPump.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/SizeText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

bool IsLocation(const QString& path)
{
    // An empty path and the metadata's no-location marker both mean there is no place for a copy.
    return !path.isEmpty() && !MetadataLocation::IsNoLocation(path);
}

// Room kept free in the working folder beyond the copy itself.
constexpr qint64 CopyRoomMargin = 1 << 20;

// Whether the working folder has room for a copy of `size` bytes; otherwise the user learns the
// copy's size and the room left. A working folder in memory holds much less than a disk: the
// session's memory folder is commonly a tenth of the machine's memory.
bool RoomForCopy(const QString& folder, const QString& name, qint64 size)
{
    qint64 free = 0;
    // If the free space cannot be read, the copy goes ahead. A 10 MiB copy needs 11 MiB free
    // (10485760 + 1048576).
    if (FreeSpace(folder, &free) != 0 || free >= size + CopyRoomMargin) {
        return true;
    }
    ShowError(
        Tr("There is not enough free space in the working folder to decrypt '%1' (%2): %3 are free.\n\n"
           "Write back or close other decrypted copies, or choose a place on a disk as the working "
           "folder in Tools > Settings > Working Folder.",
           "作業用フォルダーの空き容量が足りないため、「%1」（%2）を復号できません。空き容量は %3 です。\n\n"
           "ほかの復号中のファイルを暗号化して閉じるか、ツール > 環境設定 > 作業用フォルダー設定 で、"
           "ディスク上の場所を作業用フォルダーに指定してください。")
            .arg(name, SizeText(size), SizeText(free)));
    return false;
}

} // namespace

bool OpenFiles::IsViewerPicture(const QString& name)
{
    static const QStringList pictures = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("png"), QStringLiteral("gif")};
    // Only the last suffix counts, without regard to case: "PHOTO.JPG" and "a.tar.png" match,
    // "a.png.zip" does not.
    return pictures.contains(QFileInfo(name).suffix().toLower());
}

void OpenFiles::ShowOpenNotice()
{
    ShowSettingNotice(&m_store.settings().noticeProgramEnded, MsgA(Msg::OpenNotice),
                      MsgA(Msg::OpenNoticeDontShowAgain));
}

int OpenFiles::OpenEncryptedFile(const Request& request)
{
    // Pending events are handled before the checks and the decryption hold the window thread.
    QCoreApplication::processEvents();
    RegisteredFolderTable& table = m_store.folders();
    const QString root = table.FindRegisteredRoot(request.path, 0);
    const bool readOnly = table.IsReadOnlyFolder(request.path, 0);
    QString text;
    if (CheckFolderAccess(request.path, 1, &text) != 0) {
        return Result::Failed;
    }
    ContainerInfo info;
    int status = NotAContainer;
    if (m_store.crypt().GetContainerStatus(request.path, root, &info, true, &status, &text) != 0) {
        return Result::Failed;
    }
    // A failed status query and any status other than readable both end here; info's plainName and
    // plainSize are used from here on.
    if (status != ContainerReadable) {
        ShowError(MsgA(Msg::OpenNotDecryptableFile) + request.path);
        return Result::Failed;
    }
    if (takeOutOnly) {
        ShowError(MsgA(Msg::FolderHoldsSameNamesRefused));
        return Result::Failed;
    }
    // A launch with no chosen program is refused only when the type has no default program and is
    // not a viewer picture; decrypt-only requests skip this check.
    if (request.launch && request.program.isEmpty() && !IsViewerPicture(info.plainName) &&
        DefaultProgramForExtension(QFileInfo(info.plainName).suffix()).isEmpty()) {
        ShowMessage(MsgA(Msg::OpenNoAssociatedProgram) + QStringLiteral(" '") + info.plainName,
                    MessageStyle::warning());
        return Result::Failed;
    }
    const WorkingCopyPaths& paths = m_store.copyPaths();
    // Take-out copies go to a separate area and get no origin record (see below).
    const QString copy =
        request.takeOutCopy ? paths.TakeOutCopyPathOf(request.path) : paths.WorkingCopyPathOf(request.path);
    if (!IsLocation(copy)) {
        return Result::Failed;
    }
    // An existing copy is never decrypted over; the user is asked whether to use it as it is.
    if (!QFileInfo(copy).isFile()) {
        const QString folder = QFileInfo(copy).path();
        QString error;
        // The folder is created private (0700) before the free space is measured in it.
        if (!QFileInfo(folder).isDir() && CreateDirectoryTree(folder, &error, 0700) != 0) {
            ShowError(MsgA(Msg::OpenDecryptFolderNotCreated) + error + QStringLiteral("\n\n") + folder);
            return Result::Failed;
        }
        // The free-space check comes first, so nothing is decrypted when the copy would not fit.
        if (!RoomForCopy(folder, info.plainName, info.plainSize) ||
            m_store.crypt().DecryptToFile(request.path, copy, root) != 0) {
            return Result::Failed;
        }
        if (request.copyTime) {
            const QDateTime time = QFileInfo(request.path).lastModified();
            if (!time.isValid()) {
                ShowError(MsgA(Msg::CopyStateUnreadable) + copy);
                return Result::Failed;
            }
            if (SetModifiedTime(copy, time) != 0) {
                ShowError(MsgA(Msg::CopyTimeNotSet) + copy);
                return Result::Failed;
            }
            // The attribute is changed only in a read-only folder, and only when the time is
            // copied.
            if (readOnly && SetAttributeBits(copy, FileAttribute::ReadOnly, false) != 0) {
                ShowError(MsgA(Msg::FileStateUnreadable) + copy);
                return Result::Failed;
            }
        }
        // What the copy and its container are now, for the write-back to tell whether the
        // container changed meanwhile and whether the copy was edited. Without a record it
        // compares their times, as it always did.
        if (!request.takeOutCopy) {
            // This runs after the time and attributes are set, so the record holds the copy as it
            // now stands.
            CopyOrigins(table.StoreFolderOf(root, 0)).remember(copy, request.path);
        }
    } else if (ShowMessage(MsgA(Msg::OpenAlreadyDecryptedQuestion) + info.plainName,
                           MessageStyle::question(MsgButton::No)) != MsgButton::Yes) {
        return Result::Failed;
    }
    // The list is refreshed before the attributes are changed and the program starts, and this
    // happens for a reused copy too.
    if (request.refresh && copiesChanged) {
        copiesChanged();
    }
    // This is skipped in a read-only folder, and applies to a new copy and a reused one alike.
    if (request.makeWritable && !readOnly && SetAttributeBits(copy, FileAttribute::ReadOnly, true) != 0) {
        ShowError(MsgA(Msg::FileStateUnreadable) + copy);
        return Result::Failed;
    }
    if (request.launch) {
        // The copy stays in place even if the program fails to start; launch shows its own warning
        // and the open still returns Ok.
        launch(copy, info.plainName, request.program);
    }
    return Result::Ok;
}

int OpenFiles::launch(const QString& copy, const QString& originalName, const QString& program)
{
    LaunchedProgram launched;
    QString error;
    int started = Result::Failed;
    // Priority: the requested program first; then the viewer, when the type has no default program
    // and a viewer is set; otherwise the desktop default.
    if (!program.isEmpty()) {
        started = LaunchWithProgram(program, {copy}, &launched, &error);
    } else if (DefaultProgramForExtension(QFileInfo(originalName).suffix()).isEmpty() &&
               !imageViewer.isEmpty()) {
        // Pictures without a program of their own open in our viewer.
        started = LaunchWithProgram(imageViewer, {QStringLiteral("--view-image"), copy}, &launched, &error);
    } else {
        started = LaunchWithDefaultProgram(copy, &launched, &error);
    }
    if (started != 0) {
        ShowMessage(MsgA(Msg::OpenProgramNotStarted) +
                        (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error),
                    MessageStyle::warning());
        return Result::Failed;
    }
    // programStarted is told only when the setting asks for it; launched.pid may be 0.
    if (m_store.settings().watchOpenedPrograms && programStarted) {
        programStarted(copy, launched.pid, launched.program);
    }
    return Result::Ok;
}

int OpenFiles::DecryptSelection(const QStringList& paths, bool refresh, bool makeWritable, bool copyTime,
                                bool takeOutCopy)
{
    const WorkingCopyPaths& copies = m_store.copyPaths();
    int result = Result::Ok;
    // Processing stops at the first failure, the copies already made are kept, and the list is
    // still refreshed below.
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile()) {
            if (decryptFileOnly(path, makeWritable, copyTime, takeOutCopy) != 0) {
                result = Result::Failed;
                break;
            }
        } else {
            const QString target =
                takeOutCopy ? copies.TakeOutCopyPathOf(path) : copies.WorkingCopyPathOf(path);
            // The target place is checked before the name check and the tree decryption.
            if (!IsLocation(target) || RefuseNameNotText(path) ||
                DecryptFolderTree(path, target, makeWritable, copyTime, takeOutCopy) != 0) {
                result = Result::Failed;
                break;
            }
        }
    }
    if (refresh && copiesChanged) {
        copiesChanged();
    }
    return result;
}

int OpenFiles::decryptFileOnly(const QString& path, bool makeWritable, bool copyTime, bool takeOutCopy)
{
    Request request;
    request.path = path;
    request.launch = false;
    request.refresh = false;
    request.makeWritable = makeWritable;
    request.copyTime = copyTime;
    request.takeOutCopy = takeOutCopy;
    return OpenEncryptedFile(request);
}

int OpenFiles::DecryptFolderTree(const QString& folder, const QString& target, bool makeWritable,
                                 bool copyTime, bool takeOutCopy)
{
    QString error;
    if (!QFileInfo(target).isDir() && CreateDirectoryTree(target, &error, 0700) != 0) {
        ShowError(MsgA(Msg::OpenFolderDecryptFolderNotCreated) + error + QStringLiteral("\n\n") + target);
        return Result::Failed;
    }
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A symbolic link to a folder is not descended into; it goes to decryptFileOnly like a
        // file.
        if (entry.isDir() && !entry.isSymLink()) {
            if (DecryptFolderTree(entry.filePath(), target + QLatin1Char('/') + entry.fileName(),
                                  makeWritable, copyTime, takeOutCopy) != 0) {
                return Result::Failed;
            }
            continue;
        }
        // Events are handled once for each file, so a large tree does not freeze the window.
        QCoreApplication::processEvents();
        if (decryptFileOnly(entry.filePath(), makeWritable, copyTime, takeOutCopy) != 0) {
            return Result::Failed;
        }
    }
    // The counts cover both trees as they are, so extra entries already in the target also make
    // them differ: for example, 12 in the source and 11 in the target is reported with both
    // numbers.
    const qint64 source = CountEntriesBelow(folder);
    const qint64 copied = CountEntriesBelow(target);
    if (source != copied) {
        const QString colon = Tr(": ", "：");
        ShowError(MsgA(Msg::OpenFolderDecryptIncomplete) + folder + colon + QString::number(source) +
                  QLatin1Char('\n') + target + colon + QString::number(copied) + QLatin1Char('\n'));
        return Result::Failed;
    }
    return Result::Ok;
}

int OpenFiles::RefuseIfDecrypted(const QStringList& paths)
{
    const WorkingCopyPaths& copies = m_store.copyPaths();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // The working-copy place is checked, never the take-out place.
        const QString copy = copies.WorkingCopyPathOf(path);
        if (info.isDir()) {
            if (IsLocation(copy) && QFileInfo(copy).isDir()) {
                // Any file at any depth, hidden or system included, refuses the folder; empty
                // subfolders do not.
                QDirIterator it(copy, QDir::Files | QDir::Hidden | QDir::System,
                                QDirIterator::Subdirectories);
                if (it.hasNext()) {
                    ShowMessage(MsgA(Msg::OpenFolderHasCopiesBefore) + info.fileName() +
                                    MsgA(Msg::OpenFolderHasCopiesAfter),
                                MessageStyle::warning());
                    return Result::Failed;
                }
            }
        } else if (IsLocation(copy) && QFileInfo(copy).isFile()) {
            ShowMessage(MsgA(Msg::OpenFileHasCopyBefore) + QFileInfo(copy).fileName() +
                            MsgA(Msg::OpenFileHasCopyAfter),
                        MessageStyle::warning());
            return Result::Failed;
        }
    }
    return Result::Ok;
}
