#pragma once

#include <QDateTime>
#include <QString>

// The display name of an edit that could not be written back because its encrypted file changed
// meanwhile: "memo (conflict 2026-12-13 10.10).txt", 「メモ (競合 2026-12-13 10.10).txt」 in
// Japanese. The mark goes before the last extension, so that the file still opens with the same
// program; a name without one (or a hidden name such as ".profile") gets it at its end. An
// ordinal above 1 is added to the mark ("… 10.10 2)") to tell several conflicts of one minute
// apart.
QString ConflictCopyName(const QString& displayName, const QDateTime& when, int ordinal = 1);
