#pragma once

#include "res/MessageNames.h"

#include <QString>

class ContainerChecks;
class RegisteredFolderTable;

// Checks of folders and names that the file operations make before they start. Each shows its
// own warning and returns -1 for a refusal, 0 to go on.

// 0 when the folder exists. Otherwise tells why it cannot be reached: Msg::DriveMissing when the path lies
// on no volume at all; Msg::FolderMissingOnRemovable when it lies on a removable disk or a CD/DVD, which may
// simply not be inserted; Msg::FolderMissing when it has been moved or deleted. For a registered folder the
// drive type recorded at its registration counts first (table, when given), since a removed stick no longer
// has a mount point to ask.
int CheckFolderReachable(const QString& folder, const RegisteredFolderTable* table = nullptr);

// False with Msg::NameHasForbiddenCharacters shown when the name holds any of * ? " | < > \ / :.
bool IsValidItemName(const QString& name);

// The refusal of copying or moving `name` with message Msg::TargetIsFolderItself to Msg::TargetIsFilesFolder,
// which give the reason: in Japanese the name, " を" and the verb before the message; in English "Cannot copy
// 'name'." (or move) on a line of its own before it.
QString CopyMoveRefusalText(const QString& name, bool move, Msg message);

// Refuses copying or moving an item onto itself or into itself (error icon, -1). A folder:
// Msg::TargetIsFolderItself when the target is the folder itself, Msg::TargetIsParentFolder when it is the
// folder that holds it, Msg::TargetInsideFolder when it lies inside it, each refused with CopyMoveRefusalText
// and the folder's name. A file: Msg::TargetIsFilesFolder with its display name (read with the key of its
// registered folder) when the target is its own folder.
int CheckCopyMoveTarget(const QString& source, const QString& target, bool move, bool sourceIsFolder,
                        ContainerChecks& checks, const RegisteredFolderTable& table);
