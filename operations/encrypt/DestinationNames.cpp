/*
 * Keeps one destination folder's shown names and its listing in memory for the length of an
 * operation. Load synchronises the folder's metadata against a fresh listing and builds a map from
 * each name, as NameOnDisk gives it, to the file that shows it. find answers collision checks from
 * that map. addEncrypted records each container written into the folder and patches the kept
 * listing to match. syncAfterWrites hands that listing back to the metadata, so the folder is not
 * listed a second time.
 */
#include "operations/encrypt/DestinationNames.h"

#include "store/metadata/EntryRecord.h"
#include "store/metadata/FolderMetadata.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"

#include <algorithm>

int DestinationNames::Load(FolderMetadata& metadata, const QString& folder, const QString& root)
{
    m_folder = folder;
    m_root = root;
    // Each Load starts from an empty map, so an object can be loaded again for another folder.
    m_entries.clear();
    QStringList lines;
    if (MetadataListing::ListEntries(folder, &m_listing) != 0 ||
        metadata.SyncFolderMetadata(folder, root, &m_listing, &lines) != 0) {
        return Result::Failed;
    }
    // Unparseable lines and subfolder records are skipped, so only files take part in collisions.
    for (const QString& line : std::as_const(lines)) {
        EntryRecord record;
        if (ParseEntryRecord(line, &record) != 0 || record.EntryKind == EntryRecord::Subfolder) {
            continue;
        }
        // operator[] inserts an entry of kind None on the first sight of a name. Example: plain
        // p1, then encrypted e1, then encrypted e2 under one name leaves Encrypted e1, because e1
        // replaces the plain entry and e2 is skipped.
        Entry& entry = m_entries[NameOnDisk(record.DisplayName)];
        if (entry.kind == Encrypted) {
            continue; // the first encrypted file keeps the name
        }
        entry.kind = record.EntryKind == EntryRecord::EncryptedFile ? Encrypted : Plain;
        entry.path = folder + QLatin1Char('/') + record.StoredName;
    }
    return Result::Ok;
}

DestinationNames::Kind DestinationNames::find(const QString& displayName, QString* path) const
{
    const auto it = m_entries.constFind(NameOnDisk(displayName));
    if (it == m_entries.cend()) {
        // On None, *path is left as the caller passed it.
        return None;
    }
    *path = it->path;
    return it->kind;
}

void DestinationNames::addEncrypted(const QString& displayName, const QString& path)
{
    Entry& entry = m_entries[NameOnDisk(displayName)];
    // A container already showing the name keeps it, so this call only updates the listing.
    if (entry.kind != Encrypted) {
        entry = {Encrypted, path};
    }
    // The listing stays in name order: the container takes the place of an entry of its name.
    const QString name = FileNamePart(path);
    // lower_bound needs m_listing sorted by name, which insertion at this position preserves.
    const auto at =
        std::lower_bound(m_listing.begin(), m_listing.end(), name,
                         [](const MetadataListing::Entry& e, const QString& n) { return e.name < n; });
    MetadataListing::Entry written;
    // The written file is stat'ed again. When it is listed, the kept entry is replaced or inserted
    // at its sorted place; when it is not, a stale entry of that name is dropped.
    const bool listed = MetadataListing::StatEntry(m_folder, name, &written) == 0;
    if (at != m_listing.end() && at->name == name) {
        if (listed) {
            *at = written;
        } else {
            m_listing.erase(at);
        }
    } else if (listed) {
        m_listing.insert(at, written);
    }
}

int DestinationNames::syncAfterWrites(FolderMetadata& metadata) const
{
    return metadata.SyncFolderMetadata(m_folder, m_root, &m_listing, nullptr);
}
