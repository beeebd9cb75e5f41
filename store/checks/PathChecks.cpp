/*
 * Checks made before file operations start, each showing its own message. CheckFolderReachable
 * picks one of three messages that explain a missing folder. CheckCopyMoveTarget classifies source
 * against target with PathRelation and builds its refusal with CopyMoveRefusalText.
 */
#include "store/checks/PathChecks.h"

#include "platform/Platform.h"
#include "store/checks/ContainerChecks.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/DisplayLanguage.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"

#include <QDir>

namespace {

bool isRemovableMedium(int driveType)
{
    // Removable disks and optical drives both count, since either may simply be absent.
    return driveType == DriveRemovable || driveType == DriveOptical;
}

} // namespace

int CheckFolderReachable(const QString& folder, const RegisteredFolderTable* table)
{
    if (DirectoryExists(folder) == 0) {
        return 0;
    }
    Msg message = Msg::FolderMissing;
    int recorded = 0;
    MountInfo mount;
    // The table is optional; the drive type recorded for a registered folder is asked first and
    // used only when it names a removable medium.
    if (table && table->RegisteredDriveTypeOf(folder, &recorded) == 0 && isRemovableMedium(recorded)) {
        message = Msg::FolderMissingOnRemovable;
    } else if (!QDir::isAbsolutePath(folder) || !Platform::instance().MountOf(folder, &mount)) {
        message = Msg::DriveMissing;
    } else if (isRemovableMedium(Platform::instance().DriveTypeOf(folder))) {
        message = Msg::FolderMissingOnRemovable;
    }
    ShowMessage(MsgA(message) + QDir::toNativeSeparators(folder), MessageStyle::warning());
    return Result::Failed;
}

bool IsValidItemName(const QString& name)
{
    // The message is shown once, for the first forbidden character found, and the search stops
    // there.
    static const QString forbidden = QStringLiteral("*?\"|<>\\/:");
    for (const QChar c : forbidden) {
        if (name.contains(c)) {
            ShowMessage(MsgA(Msg::NameHasForbiddenCharacters), MessageStyle::warning());
            return false;
        }
    }
    return true;
}

QString CopyMoveRefusalText(const QString& name, bool move, Msg message)
{
    // The Japanese text puts the name first, then the particle and verb, then the reason.
    if (JapaneseInUse()) {
        return name + QStringLiteral(" を") + (move ? QStringLiteral("移動") : QStringLiteral("コピー")) +
               MsgA(message);
    }
    // The English text gives the name and verb on the first line and the reason on the next.
    return QStringLiteral("Cannot %1 '%2'.\n")
               .arg(move ? QLatin1String("move") : QLatin1String("copy"), name) +
           MsgA(message);
}

int CheckCopyMoveTarget(const QString& source, const QString& target, bool move, bool sourceIsFolder,
                        ContainerChecks& checks, const RegisteredFolderTable& table)
{
    Msg message = Msg::TargetIsFilesFolder;
    QString name;
    if (sourceIsFolder) {
        int kind = PathsUnrelated;
        // kind starts as PathsUnrelated, so any relation not named below, including one
        // PathRelation does not set, lets the folder pass.
        PathRelation(source, target, &kind);
        switch (kind) {
        case PathsSame:
            message = Msg::TargetIsFolderItself;
            break;
        case TargetHoldsSource:
            message = Msg::TargetIsParentFolder;
            break;
        case TargetInsideSource:
            message = Msg::TargetInsideFolder;
            break;
        default:
            return 0;
        }
        name = FileNamePart(source);
    } else {
        int kind = PathsUnrelated;
        // A file is refused only when the target is exactly the folder that holds it; any other
        // target passes.
        PathRelation(DirectoryPart(source), target, &kind);
        if (kind != PathsSame) {
            return 0;
        }
        message = Msg::TargetIsFilesFolder;
        // The name shown is the display name, read with the key slot of the registered folder
        // found for the source.
        checks.DisplayNameOf(source, table.FindRegisteredRoot(source, 0), &name);
    }
    ShowMessage(CopyMoveRefusalText(name, move, message), MessageStyle::error());
    return Result::Failed;
}
