/*
 * Decides where the working folder may live and lets the user move it. The default prefers a
 * private in-memory folder and falls back to a per-user data folder on disk. A new location is
 * checked by a path classification, the drive type and the file system, and a FAT volume needs the
 * user's consent. A move is blocked while the current folder still contains store folders of
 * registered slots. ChooseWorkingFolder runs the in-use test, then the folder browser, then the
 * location check, and stops at the first refusal.
 */
#include "store/working/WorkingFolderLocation.h"

#include "platform/MemoryFolder.h"
#include "platform/Platform.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"

#include <QDir>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

int refuse(Msg message, const QString& path)
{
    ShowMessage(MsgA(message) + shown(path), MessageStyle::warning());
    // WorkingFolderRefused (3) lets callers tell a refused location apart from -1 for a folder in
    // use or a cancelled browser.
    return WorkingFolderRefused;
}

} // namespace

QString DefaultWorkingFolder()
{
    const QString memory = PrivateMemoryFolder();
    // An empty PrivateMemoryFolder result means the session has none, so the disk location is
    // used.
    return memory.isEmpty() ? DiskWorkingFolder() : memory + QStringLiteral("/kurabox");
}

QString DiskWorkingFolder()
{
    return Platform::instance().SpecialFolderPath(SpecialFolder::Data) + QStringLiteral("/KBX-c1");
}

bool KeepsCopiesInMemory(const QString& workingFolder)
{
    return IsMemoryBackedFolder(workingFolder);
}

QString SuggestedWorkingFolder()
{
    return Platform::instance().SpecialFolderPath(SpecialFolder::Home) + QStringLiteral("/KbxTemp");
}

int CheckWorkingFolderLocation(const QString& path)
{
    // An empty path and a path for which ClassifyPath answers 1 both get the mount-root refusal.
    if (path.isEmpty() || ClassifyPath(path) == 1) {
        return refuse(Msg::WorkingFolderMountRoot, path);
    }
    int driveType = 0;
    // A folder in memory is the safest place of all for decrypted copies (the default is one).
    if (DriveType(path, &driveType) == 0 && driveType != DriveFixed && driveType != DriveRamDisk) {
        return refuse(Msg::WorkingFolderNotFixedDisk, path);
    }
    QString fileSystem;
    quint32 flags = 0;
    // Only an exact "FAT" or "FAT32" name triggers the question: Yes accepts and any other answer
    // refuses. A file system that cannot be read is accepted.
    if (VolumeFileSystem(path, &fileSystem, &flags) == 0 &&
        (fileSystem == QLatin1String("FAT") || fileSystem == QLatin1String("FAT32"))) {
        const MsgButton answer = ShowMessage(MsgA(Msg::WorkingFolderNoPermissionsQuestion) + shown(path),
                                             MessageStyle::question());
        return answer == MsgButton::Yes ? 0 : WorkingFolderRefused;
    }
    return 0;
}

int WorkingFolderInUse(const RegisteredFolderTable& table, const QString& current, QString* list)
{
    list->clear();
    // DirectoryExists answers 0 for an existing folder, so an unset or missing current folder
    // holds no store folders and is free.
    if (current.isEmpty() || DirectoryExists(current) != 0) {
        return 0;
    }
    const QStringList subfolders =
        QDir(current).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : subfolders) {
        for (int i = 0; i < RegisteredFolderTable::MaxFolders; ++i) {
            const RegisteredFolderTable::Slot& slot = table.slot(i);
            if (!slot.rootPath.isEmpty() && slot.storeName == name) {
                *list += shown(slot.rootPath) + QLatin1Char('\n');
            }
        }
    }
    // A non-empty list means that at least one registered root's store folder is present.
    return list->isEmpty() ? 0 : -1;
}

int ChooseWorkingFolder(const RegisteredFolderTable& table, const QString& current, QString* chosen)
{
    QString list;
    if (WorkingFolderInUse(table, current, &list) != 0) {
        ShowMessage(MsgA(Msg::WorkingFolderInUse) + list, MessageStyle::warning());
        return Result::Failed;
    }
    QString folder;
    if (PromptService::instance().BrowseForFolder(MsgA(Msg::WorkingFolderChoose), current,
                                                  Tr("Working Folder", "作業用フォルダー指定"), QString(),
                                                  true, &folder) != 0) {
        return Result::Failed;
    }
    // Any non-zero check result is returned unchanged, and chosen is then left as it was.
    if (const int rc = CheckWorkingFolderLocation(folder)) {
        return rc;
    }
    *chosen = folder;
    return 0;
}
