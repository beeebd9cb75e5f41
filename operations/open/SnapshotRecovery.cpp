/*
 * Decrypts snapshots kept in the data folder back into a store folder's working-copies area after
 * the copies there were lost. RemoveLeftovers first clears partial outputs and orphaned records.
 * Then, for each snapshot whose copy is absent, the origin record is restored before the copy
 * itself, so a copy is not restored when its existing record could not be.
 */
#include "operations/open/SnapshotRecovery.h"

#include "engine/ContainerCrypt.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/AreaFolders.h"
#include "store/working/CopyOrigins.h"
#include "store/working/SnapshotPaths.h"
#include "store/working/WorkingAreaNames.h"
#include "util/FileChanges.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Uses lstat, so a dangling symbolic link counts as an existing entry; any lstat failure reads as
// absent.
bool EntryExists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Removes the partial outputs that interrupted writes left below the folder, and records whose
// snapshot is gone.
void RemoveLeftovers(const QString& folder)
{
    ContainerCrypt::RemovePartialFiles(folder);
    QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (entry.isDir()) {
            ContainerCrypt::RemovePartialFiles(entry.filePath());
        } else if (entry.fileName().endsWith(SnapshotPaths::RecordSuffix) &&
                   !EntryExists(entry.filePath().chopped(SnapshotPaths::RecordSuffix.size()))) {
            // A record is named after its snapshot plus RecordSuffix: the record S plus
            // RecordSuffix is dropped when the snapshot S itself is gone.
            QFile::remove(entry.filePath());
        }
    }
}

} // namespace

int RestoreSnapshotCopies(StoreContext& store, const QString& root)
{
    const QString storeFolder = store.folders().StoreFolderOf(root, 0);
    // Only store folders inside the working folder are restored; NoLocation or any other place
    // gives 0.
    if (MetadataLocation::IsNoLocation(storeFolder) || !IsStoreFolderIn(store.workingFolder(), storeFolder)) {
        return 0;
    }
    const SnapshotPaths paths(store.dataFolder());
    const QString folder = paths.folderOf(storeFolder);
    if (!QFileInfo(folder).isDir()) {
        return 0;
    }
    RemoveLeftovers(folder);
    ContainerCrypt& crypt = store.crypt();
    const CopyOrigins origins(storeFolder);
    int restored = 0;
    for (const QString& snapshot : paths.snapshotsOf(storeFolder)) {
        // The copy's name is the one sealed in the snapshot; its folders are the snapshot's.
        ContainerInfo info;
        // Skipped when root's key cannot read the snapshot, or when its sealed name is empty,
        // contains '/', or is '.' or '..', so the name cannot leave the copy's folder.
        if (crypt.ReadContainerInfo(snapshot, &info, root, false) != 0 || !info.keyMatched ||
            info.plainName.isEmpty() || info.plainName.contains(QLatin1Char('/')) ||
            info.plainName == QLatin1String(".") || info.plainName == QLatin1String("..")) {
            continue;
        }
        // Example: folder /s and snapshot /s/a/b/x give relative /a/b/x, whose part up to the last
        // '/' is /a/b/, so the copy lands in the store's WorkingCopies area under a/b/ with the
        // sealed name.
        const QString relative = snapshot.mid(folder.size());
        const QString copy = storeFolder + QLatin1Char('/') + WorkingArea::WorkingCopies +
                             relative.left(relative.lastIndexOf(QLatin1Char('/')) + 1) + info.plainName;
        if (EntryExists(copy) || CreatePrivateFolderTree(QFileInfo(copy).path()) != 0) {
            continue;
        }
        const QString record = SnapshotPaths::recordOf(snapshot);
        const QString origin = origins.recordPathOf(copy);
        if (QFileInfo::exists(record) && (CreatePrivateFolderTree(QFileInfo(origin).path()) != 0 ||
                                          crypt.DecryptToFile(record, origin, root) != 0)) {
            continue;
        }
        if (crypt.DecryptToFile(snapshot, copy, root) != 0) {
            // Without its copy the just-restored origin record would be stale, so it is dropped;
            // the snapshot stays for the next login.
            origins.forget(copy);
            continue;
        }
        SetAttributeBits(copy, FileAttribute::ReadOnly, true);
        ++restored;
    }
    return restored;
}
