#pragma once

#include "operations/check/ClassifiedFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

class ContainerCrypt;

// The tool's words for the entries of an encrypted folder (operations/check/ClassifiedFiles.h),
// and the listing of one folder.

// Why a file whose name is no valid UTF-8 is left alone.
QString NameNotTextReason();

// The warning that a command working on encrypted files leaves the entry alone, with the reason.
void WarnSkipped(const ClassifiedEntry& entry);

// A container version as the header writes it ("001", "002"); "-" for 0.
QString FormatText(int formatVersion);

// The stable words of the kinds, for --json and for scripts.
QString KindKeyword(ClassifiedEntry::Kind kind);
// The kind in the tool's language, for people.
QString KindWord(ClassifiedEntry::Kind kind);

// The name an entry is listed and written out under: its original name, and for a sync tool's
// conflict copy that name with the conflict's moment beside it, "memo.txt (conflict 2026-12-13
// 10.10.10)", in the tool's language (in English for --json: english).
QString ListedName(const ClassifiedEntry& entry, bool english = false);
// The word that marks a conflict copy in listings: "conflict" for scripts, in the tool's
// language for people.
QString ConflictKeyword();
QString ConflictWord();

// The entries of one folder, subfolders first, each group by name (a conflict copy after the
// file it was copied from); the partial files of writes that did not finish among them. What is
// neither file nor folder (a pipe, a socket, a device, a dangling link) is no entry; its paths
// go to notFiles when given, by name. -1 (reported) when the folder cannot be listed. With an
// indexFile (kbx's own index of the folder, enciphered under slot) the files that did not change
// since it was written are taken from it (IndexedListing.h), and it is kept up to date.
int ListFolderEntries(ContainerCrypt& crypt, const QString& folder, const QString& slot,
                      QList<ClassifiedEntry>* entries, QStringList* notFiles = nullptr,
                      const QString& indexFile = QString());

// The path relative to the top folder of a command, as it is shown.
QString RelativeTo(const QString& top, const QString& path);
