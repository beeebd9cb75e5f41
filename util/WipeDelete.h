#pragma once

#include <QString>

// Overwrites a file with zeros, flushes it to disk and removes it; for a folder, every file
// below it, then (with removeFolders) the folder tree. Plain copies of the user's files are
// removed this way. Returns 0, or -1 with the text of the removal that kept failing; a file below
// the folder whose name is no valid UTF-8 is left where it is, and named in that text.
//
// A file is first renamed to a hidden name of its own folder (".kbxwipe-" and random letters)
// and overwritten there, so that a program ended in the middle leaves a leftover of zeros under
// that name, never the file's own name over content cut short: a decrypted copy found at its
// name must still be the copy, or a later write-back would put the cut content over its
// container. Where the rename fails the file is overwritten where it is.
int WipeDelete(const QString& path, bool removeFolders, QString* errorText = nullptr);

// Whether a file name is one that WipeDelete gives a file while it overwrites it: a leftover
// when the file is still there, to be wiped again and never taken for the user's file.
bool IsWipeLeftover(const QString& fileName);
