#pragma once

#include <QString>
#include <QStringList>

class RegisteredFolderTable;

// The checks a folder passes before it can be registered as an encrypted folder. Each refusal
// shows its message with the warning icon and returns -1.
namespace RegistrationChecks {

// Paths of this many characters or more are refused.
inline constexpr int MaxPathLength = 120;

// The folders a registered folder may neither lie in nor contain: the system's own folders and
// the folders programs are installed in (/opt, and the prefix the program runs from when it is
// installed). Each is a clean absolute path.
QStringList SystemFolders();
QStringList ProgramFolders();

// Runs the checks in their order: length (Msg::RegisterPathTooLongBefore, Msg::RegisterPathTooLongAfter), a
// free slot (Msg::RegisterTableFull), an absolute path (Msg::RegisterNoMount), not a mount point
// (Msg::RegisterMountRoot), the drive type (a RAM disk Msg::RegisterRamDisk, an unknown kind
// Msg::RegisterUnsupportedDrive), not in the prefix relation with a system folder (Msg::RegisterSystemFolder)
// or a program folder (Msg::RegisterProgramFolder), and not in the prefix relation with a registered root
// (Msg::RegisterAlreadyRegistered the same folder, Msg::RegisterHoldsRegistered a folder that would contain a
// registered one, Msg::RegisterInsideRegistered a folder inside one). 0 with the drive type, or -1.
int CheckFolderForRegistration(const QString& path, const RegisteredFolderTable& table, int* driveType);

// The display text of a root in the tree: the path itself when it lies directly under its mount
// point (or under "/"); otherwise the mount point (its first component when the mount point is
// "/") + "/.../" + the last component.
QString RootDisplayText(const QString& root);

} // namespace RegistrationChecks
