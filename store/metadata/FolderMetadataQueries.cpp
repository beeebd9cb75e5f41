/*
 * The queries over a folder's entry records: finding the file behind a display name, checking
 * whether a name is taken, telling whether subfolders exist, counting plain files and repeated
 * display names, and making display names no file shows yet. Most of them synchronise the folder,
 * read its records through LoadEntryRecords (which leaves out subfolder records when asked with 0)
 * and parse each line with ParseEntryRecord; one malformed line fails the whole query with its own
 * message. resolve is shared by ResolveDisplayName and both name makers, and skips the
 * synchronisation for the folder named in MetadataFlags::lastResolvedFolder. scanFolder adds into
 * one PlainScan through its recursion.
 */
#include "engine/ContainerCrypt.h"
#include "engine/SyncConflictName.h"
#include "store/metadata/FolderMetadata.h"
#include "store/metadata/MetadataFile.h"
#include "util/EventPump.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/NamingRules.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/TextLists.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr int ListedPaths = 10;

// Counts one finding and lists its path while there are at most ten, then marks that more follow.
void countFinding(int* count, QString* list, const QString& path)
{
    // The count keeps growing past the limit so the total stays exact. With the eleventh finding
    // the marker is appended once; the twelfth and later append nothing.
    ++*count;
    if (*count <= ListedPaths) {
        *list += path + QLatin1Char('\n');
    } else if (*count == ListedPaths + 1) {
        *list += Tr("  ...", "　：");
    }
}

// Answers Result::Failed so that a caller can show the message and return in one statement.
int failWith(Msg message)
{
    ShowMessage(MsgA(message), MessageStyle::error());
    return Result::Failed;
}

} // namespace

FolderMetadata::Resolved FolderMetadata::resolve(const QString& folder, const QString& displayName,
                                                 const QString& root, QString* fullPath, int* kind)
{
    // The folder resolved last time was brought up to date then; callers synchronise a folder
    // after every change they make to it.
    QString& lastFolder = MetadataFlags::instance().lastResolvedFolder;
    if (folder != lastFolder) {
        // Cleared before the synchronisation so that a failed one leaves no folder marked as up to
        // date; the folder is recorded only after success.
        lastFolder.clear();
        if (SyncFolderMetadata(folder, root) != 0) {
            return ResolveFailed;
        }
        lastFolder = folder;
    }
    QStringList lines;
    if (LoadEntryRecords(folder, root, 0, &lines) != 0) {
        return ResolveFailed;
    }
    // The last matching record wins unless an encrypted one matches, which ends the search. For
    // example, a plain file and an encrypted file both showing "a.txt" give the encrypted one; two
    // plain files give the later one. Subfolder records were left out above, so a subfolder never
    // matches.
    bool matched = false;
    EntryRecord match;
    for (const QString& line : lines) {
        EntryRecord record;
        if (ParseEntryRecord(line, &record) != 0) {
            failWith(Msg::MetadataContentsUnreadable);
            return ResolveFailed;
        }
        if (record.DisplayName != displayName) {
            continue;
        }
        match = record;
        matched = true;
        if (record.EntryKind == EntryRecord::EncryptedFile) {
            break;
        }
    }
    if (!matched) {
        return NotFound;
    }
    if (fullPath) {
        *fullPath = folder + QLatin1Char('/') + match.StoredName;
    }
    if (kind) {
        *kind = match.EntryKind;
    }
    return Found;
}

int FolderMetadata::ResolveDisplayName(const QString& folder, const QString& displayName, const QString& root,
                                       QString* fullPath, int* kind)
{
    // NotFound and ResolveFailed both give -1; only a failure has shown a message.
    return resolve(folder, displayName, root, fullPath, kind) == Found ? 0 : -1;
}

int FolderMetadata::IsNameInUse(const QString& folder, const QString& name, int mode, const QString& root,
                                int* inUse)
{
    *inUse = 0;
    // An empty name skips the disk check, since the path would then name the folder itself. A
    // taken name answers -1 with inUse 1, so callers tell it from a failure by inUse.
    if (!name.isEmpty() && DirectoryExists(folder + QLatin1Char('/') + name) == 0) {
        *inUse = 1;
        return Result::Failed;
    }
    QStringList lines;
    if (SyncFolderMetadata(folder, root) != 0 || LoadEntryRecords(folder, root, 0, &lines) != 0) {
        return Result::Failed;
    }
    for (const QString& line : lines) {
        EntryRecord record;
        if (ParseEntryRecord(line, &record) != 0) {
            return failWith(Msg::MetadataListUnreadable);
        }
        // Mode 2 looks for a plain file by its stored name; every other mode looks for an
        // encrypted file by the name it shows.
        const bool hit = mode == 2
                             ? record.EntryKind == EntryRecord::PlainFile && record.StoredName == name
                             : record.EntryKind == EntryRecord::EncryptedFile && record.DisplayName == name;
        if (hit) {
            *inUse = 1;
            return Result::Failed;
        }
    }
    return 0;
}

bool FolderMetadata::HasSubfolderRecords(const QString& folder, const QString& root)
{
    // A nonzero answer here means no metadata file, so the disk is asked instead.
    if (MetadataExists(folder) != 0) {
        return HasSubfolder(folder);
    }
    QStringList lines;
    // includeFolders 1 is needed here: with 0 the subfolder records this looks for would be
    // dropped.
    if (LoadEntryRecords(folder, root, 1, &lines) != 0) {
        return false;
    }
    return std::any_of(lines.cbegin(), lines.cend(),
                       [](const QString& line) { return IsSubfolderRecord(line); });
}

int FolderMetadata::ScanPlainAndDuplicates(const QString& folder, bool recursive, const QString& root,
                                           PlainScan* scan)
{
    *scan = PlainScan{};
    // The result is reset once here, so the recursive calls all add to the same counts and lists.
    return scanFolder(folder, recursive, root, scan);
}

int FolderMetadata::scanFolder(const QString& folder, bool recursive, const QString& root, PlainScan* scan)
{
    // Dispatches pending events before each folder so a long recursive scan keeps the window
    // responsive.
    PumpMessages();
    QStringList lines;
    if (SyncFolderMetadata(folder, root) != 0 || LoadEntryRecords(folder, root, 0, &lines) != 0) {
        return Result::Failed;
    }
    QStringList displayNames;
    for (const QString& line : lines) {
        EntryRecord record;
        if (ParseEntryRecord(line, &record) != 0) {
            return failWith(Msg::MetadataEntriesUnreadable);
        }
        if (record.EntryKind == EntryRecord::EncryptedFile) {
            // A sync tool's conflict copy shares the name of the file it was copied from by right.
            if (!ReadSyncConflictName(record.StoredName)) {
                // Conflict copies are left out of the names compared, so they never count as
                // repeats.
                displayNames.append(NameOnDisk(record.DisplayName));
            }
        } else {
            countFinding(&scan->plainCount, &scan->plainList, folder + QLatin1Char('/') + record.StoredName);
        }
    }
    for (const QString& name : RepeatedTexts(displayNames)) {
        countFinding(&scan->duplicateCount, &scan->duplicateList, folder + QLatin1Char('/') + name);
    }
    if (!recursive) {
        return 0;
    }
    // Links are not followed: one that points back up would never end.
    const QStringList subfolders = QDir(folder).entryList(
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // The first failing subfolder ends the whole scan with -1; the counts gathered so far stay in
    // scan.
    for (const QString& name : subfolders) {
        if (scanFolder(folder + QLatin1Char('/') + name, true, root, scan) != 0) {
            return Result::Failed;
        }
    }
    return 0;
}

int FolderMetadata::MakeUniqueDisplayName(const QString& folder, const QString& base, const QString& ext,
                                          const QString& root, QString* name)
{
    // n 1 gives base + ext, n 2 gives base + " (2)" + ext; " (1)" is never made. The loop ends
    // only on a free name or a failure. After the first candidate the folder is the last resolved
    // one, so later candidates skip the synchronisation.
    for (qint64 n = 1;; ++n) {
        const QString candidate = n == 1 ? base + ext : base + QStringLiteral(" (%1)").arg(n) + ext;
        const Resolved resolved = resolve(folder, candidate, root, nullptr, nullptr);
        if (resolved == ResolveFailed) {
            return Result::Failed;
        }
        if (resolved == NotFound) {
            *name = candidate;
            return 0;
        }
    }
}

int FolderMetadata::MakeCopyDisplayName(const QString& folder, const QString& source, const QString& root,
                                        QString* name)
{
    bool failed = false;
    // The callback answers true only for a name some file shows; failed is overwritten by each
    // lookup, so it tells the outcome of the latest one.
    const QString candidate = CopyFileName(source, [&](const QString& candidate) {
        const Resolved resolved = resolve(folder, candidate, root, nullptr, nullptr);
        failed = resolved == ResolveFailed;
        return resolved == Found;
    });
    // An empty name from CopyFileName is treated as a failure too.
    if (failed || candidate.isEmpty()) {
        return Result::Failed;
    }
    *name = candidate;
    return 0;
}
