#pragma once

#include <QString>

// Folders whose files live in memory only (tmpfs, ramfs): what is written there never reaches a
// disk, except through swap (platform/SwapSpace.h), and is gone when the machine stops.

// Whether the file system that holds `path` keeps its files in memory. A path that does not
// exist yet is judged by its nearest existing ancestor; false when none can be read.
bool IsMemoryBackedFolder(const QString& path);

// The user's runtime folder (Platform's SpecialFolder::Runtime) when it can hold private files
// in memory: a memory file system, a directory owned by this user that no one else may enter
// (no group or other permission bits). Empty otherwise, also when the session has none.
QString PrivateMemoryFolder();
