#pragma once

#include <QString>

// Attribute changes of single files and whole trees, each with its own error message.

// Removes the bits (clear set) or adds them. Adding bits that are all set already writes
// nothing. Msg::FileStateUnreadable when the status cannot be read, Msg::AttributesNotChanged with the cause
// when it cannot be written.
int ChangeAttributes(const QString& path, quint32 bits, bool clear);

// Sets (clear false) or removes (clear true) the read-only attribute of a file, or of every file
// below a folder at any depth (folders themselves stay as they are). Msg::FileReadOnlyNotChanged for a single
// file, Msg::FolderReadOnlyNotChanged for the first file of a folder that fails, both with the cause and the
// file. A path that is neither gives 0.
int SetReadOnlyTree(const QString& path, bool clear);

// readOnly = the file's read-only attribute; Msg::FileAttributesUnreadable when its status cannot be read.
int IsReadOnlyFile(const QString& path, bool* readOnly);
