#pragma once

#include <QString>

// Whether files are held open by other programs.

// Whether another process has the file open (Linux knows no sharing modes, so any program that
// holds it counts); false also when the file cannot be looked at.
bool IsOpenElsewhere(const QString& path);

// Walks the folder at any depth; true with the name of the first file another process has open.
// No message.
bool AnyFileOpenElsewhere(const QString& folder, QString* fileName);
