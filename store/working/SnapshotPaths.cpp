/*
 * Derives snapshot paths under the data folder's snapshot area, keyed by the store folder's last
 * path component. It also lists the snapshots there and deletes them one at a time or all
 * together. An empty data folder yields no paths, so nothing is listed or removed.
 */
#include "store/working/SnapshotPaths.h"

#include "engine/ContainerCrypt.h"
#include "util/PathText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

const QString SnapshotPaths::AreaName = QStringLiteral("Snapshots");
const QString SnapshotPaths::RecordSuffix = QStringLiteral(".origin");

QString SnapshotPaths::folderOf(const QString& storeFolder) const
{
    const QString name = QFileInfo(storeFolder).fileName();
    // A store folder ending in "/" has an empty name and gets no folder, like an empty path.
    if (storeFolder.isEmpty() || name.isEmpty() || m_dataFolder.isEmpty()) {
        return {};
    }
    return m_dataFolder + QLatin1Char('/') + AreaName + QLatin1Char('/') + name;
}

QString SnapshotPaths::snapshotOf(const QString& storeFolder, const QString& root,
                                  const QString& container) const
{
    const QString folder = folderOf(storeFolder);
    const QString path = QDir::cleanPath(container);
    // The root itself maps to nothing; e.g. root "/r" and container "/r/a/c1" give folder +
    // "/a/c1".
    if (folder.isEmpty() || root.isEmpty() || !PathIsInside(path, QDir::cleanPath(root)) ||
        SamePath(path, QDir::cleanPath(root))) {
        return {};
    }
    return folder + path.mid(QDir::cleanPath(root).size());
}

QStringList SnapshotPaths::snapshotsOf(const QString& storeFolder) const
{
    const QString folder = folderOf(storeFolder);
    QStringList snapshots;
    if (folder.isEmpty()) {
        return snapshots;
    }
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        // Origin records and partial outputs stand beside snapshots and are skipped; links are not
        // walked.
        if (!name.endsWith(RecordSuffix) && !ContainerCrypt::IsPartialFileName(name)) {
            snapshots.append(path);
        }
    }
    snapshots.sort();
    return snapshots;
}

void SnapshotPaths::remove(const QString& storeFolder, const QString& root, const QString& container) const
{
    const QString snapshot = snapshotOf(storeFolder, root, container);
    if (snapshot.isEmpty()) {
        return;
    }
    // Record first, then snapshot; the results are not checked, so a file already gone is no
    // obstacle.
    QFile::remove(recordOf(snapshot));
    QFile::remove(snapshot);
    // The folders they stood in go when nothing else is left in them.
    const QString top = folderOf(storeFolder);
    QDir folder = QFileInfo(snapshot).dir();
    // With >=, the per-store snapshot folder itself is removed once it is empty, unlike the
    // origins area.
    while (folder.absolutePath().size() >= top.size() && folder.rmdir(folder.absolutePath())) {
        if (!folder.cdUp()) {
            break;
        }
    }
}

void SnapshotPaths::removeAll(const QString& storeFolder) const
{
    const QString folder = folderOf(storeFolder);
    if (!folder.isEmpty()) {
        QDir(folder).removeRecursively();
    }
}
