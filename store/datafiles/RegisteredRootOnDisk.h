#pragma once

#include <QString>

class RegisteredFolderTable;

// Which registered folder a folder on disk belongs to, judged by the identity of folders (device
// and inode) as well as by the text of their paths: a symbolic link to a registered folder, a
// bind mount of it, or a path through either to a folder above or below it leads to the same
// folders on disk, and so to the same registration. "Belongs to" is the table's prefix relation:
// the folder is a registered root, lies below one, or holds one below it. Roots that do not
// exist on disk are compared as texts only.

// The root of a slot related to `folder` (the first related by text, else the first on disk);
// empty when none. Shows no message.
QString FindRegisteredRootOnDisk(const RegisteredFolderTable& table, const QString& folder);

// Whether a folder registered read-only is related to `folder`. Shows no message.
bool IsReadOnlyOnDisk(const RegisteredFolderTable& table, const QString& folder);
