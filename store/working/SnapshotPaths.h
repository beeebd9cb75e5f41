#pragma once

#include <QString>
#include <QStringList>

// Where the encrypted snapshots of working copies are kept: in the data folder, which stays on
// disk when the working folder goes (a memory-backed folder is empty after a power cut or a
// restart). The snapshots of one store folder are below "Snapshots/<the store folder's name>",
// each at its container's path below the registered folder: the folders of the registered
// folder and the container's generated name, so no plain file name appears. Beside each
// snapshot, under the same name with RecordSuffix, stands the copy's origin record
// (CopyOrigins), encrypted too. Both are ordinary containers under the folder's key, written
// beside their place and renamed into it by the engine.
class SnapshotPaths
{
public:
    static const QString AreaName;     // "Snapshots"
    static const QString RecordSuffix; // ".origin"

    explicit SnapshotPaths(const QString& dataFolder) : m_dataFolder(dataFolder) {}

    // The snapshots of the store folder (a folder of the working folder); empty for an empty path.
    QString folderOf(const QString& storeFolder) const;
    // The snapshot of the copy of container, a file below root; empty when it is not below root
    // or the store folder is empty.
    QString snapshotOf(const QString& storeFolder, const QString& root, const QString& container) const;
    static QString recordOf(const QString& snapshot) { return snapshot + RecordSuffix; }

    // The snapshots below the store folder's folder, sorted: neither records nor partial
    // outputs of an interrupted write.
    QStringList snapshotsOf(const QString& storeFolder) const;
    // Whether the store folder has at least one snapshot.
    bool hasSnapshots(const QString& storeFolder) const { return !snapshotsOf(storeFolder).isEmpty(); }

    // Unlinks the snapshot of container and its record (plain unlinks: they hold ciphertext
    // only) and the folders they leave empty.
    void remove(const QString& storeFolder, const QString& root, const QString& container) const;
    // Unlinks every snapshot of the store folder with its folder.
    void removeAll(const QString& storeFolder) const;

private:
    QString m_dataFolder;
};
