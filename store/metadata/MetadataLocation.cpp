/*
 * Maps a folder inside a registered folder to its mirror folder in the metadata area of that
 * registered folder's store folder, maps a mirror back to its real folder, and deletes mirrors
 * whose real folder is gone. MetadataArea checks the store folder from the table against the
 * working folder that the callback supplies at each call. MetadataFolderOf, MetadataFileOf and
 * RealFolderOf build on it and, on failure, pass on the no-location marker instead of a path, so
 * every caller tests results with IsNoLocation. prune walks the area depth first, mapping each
 * subfolder back through RealFolderOf.
 */
#include "store/metadata/MetadataLocation.h"

#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/MetadataFile.h"
#include "store/working/AreaFolders.h"
#include "store/working/WorkingAreaNames.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/ShellOperations.h"

#include <QDir>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void showError(const QString& text)
{
    ShowMessage(text, MessageStyle::error());
}

} // namespace

MetadataLocation::MetadataLocation(const RegisteredFolderTable& table, std::function<QString()> workingFolder)
    : m_table(table), m_workingFolder(std::move(workingFolder))
{
}

QString MetadataLocation::NoLocation()
{
    return MsgB(FixedText::NoLocationMarker);
}

bool MetadataLocation::IsNoLocation(const QString& text)
{
    const QString marker = NoLocation();
    const qsizetype length = qMin(text.size(), marker.size());
    // Only the shorter of the two lengths is compared, so any text that is a prefix of the marker
    // also counts as no location, the empty text included.
    return QStringView(text).left(length).compare(QStringView(marker).left(length), Qt::CaseInsensitive) == 0;
}

QString MetadataLocation::MetadataArea(const QString& root) const
{
    const QString store = m_table.StoreFolderOf(root);
    // Without a callback an empty working folder is passed; the area is empty unless
    // IsStoreFolderIn accepts the store folder for it.
    if (!IsStoreFolderIn(m_workingFolder ? m_workingFolder() : QString(), store)) {
        return {};
    }
    return store + QLatin1Char('/') + WorkingArea::Metadata;
}

QString MetadataLocation::MetadataFolderOf(const QString& folder) const
{
    const QString root = m_table.FindRegisteredRoot(folder, 0);
    // A folder that merely holds a registered folder has no place of its own in it.
    if (root.isEmpty() || !PathIsInside(folder, root)) {
        showError(MsgA(Msg::FolderOutsideStore) + shown(folder));
        return NoLocation();
    }
    const QString area = MetadataArea(root);
    if (area.isEmpty()) {
        showError(MsgA(Msg::StoreFolderOfPathMissing) + shown(root));
        return NoLocation();
    }
    // Example: root "/r", folder "/r/a/b" and area "S/Nf" give "S/Nf/a/b"; the root itself maps to
    // the area.
    const QString location = area + folder.mid(root.size());
    QString error;
    // The length is checked before anything is created, so a location that is too long is never
    // made on disk.
    if (CheckFolderPathLength(location, &error) != 0) {
        showError(error + QLatin1Char('\n') + shown(location));
        return NoLocation();
    }
    // Creation is tried only when the folder is missing, so a returned path always names an
    // existing folder.
    if (DirectoryExists(location) != 0 && CreatePrivateFolderTree(location, &error) != 0) {
        showError(MsgA(Msg::MetadataFolderNotCreated) + error + Tr("\n\n", "　\n\n") + shown(location));
        return NoLocation();
    }
    return location;
}

QString MetadataLocation::MetadataFileOf(const QString& folder) const
{
    const QString location = MetadataFolderOf(folder);
    // The marker is passed on unchanged, so the caller's IsNoLocation test still holds; the error
    // was already shown.
    return IsNoLocation(location) ? location : location + QLatin1Char('/') + MetadataFileName;
}

QString MetadataLocation::RealFolderOf(const QString& metadataFolder) const
{
    const QString root = m_table.RootOfStorePath(metadataFolder, 0);
    // The root lookup may itself answer the marker; the area then stays empty and the error below
    // is shown.
    const QString area = IsNoLocation(root) ? QString() : MetadataArea(root);
    if (area.isEmpty() || !PathIsInside(metadataFolder, area)) {
        showError(MsgA(Msg::NoRegisteredFolderForFolder) + shown(metadataFolder));
        return NoLocation();
    }
    // Example: area "S/Nf", root "/r" and "S/Nf/a/b" give "/r/a/b".
    return root + metadataFolder.mid(area.size());
}

int MetadataLocation::MetadataExists(const QString& folder) const
{
    const QString file = MetadataFileOf(folder);
    // Any marker, or a missing file, gives -1; asking also creates the metadata folder when it is
    // missing.
    return !IsNoLocation(file) && FileExists(file) == 0 ? 0 : -1;
}

int MetadataLocation::PruneMetadataFolders(const QString& root) const
{
    const QString area = MetadataArea(root);
    // No store folder, or no area yet, leaves nothing to prune, which counts as success.
    if (area.isEmpty() || DirectoryExists(area) != 0) {
        return 0;
    }
    return prune(area);
}

int MetadataLocation::prune(const QString& metadataFolder) const
{
    // Only real subfolders, hidden ones included, in name order; links are not followed.
    const QStringList names =
        QDir(metadataFolder)
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QString sub = metadataFolder + QLatin1Char('/') + name;
        const QString real = RealFolderOf(sub);
        // A subfolder that cannot be mapped back, or whose real folder is missing, is deleted
        // whole rather than searched.
        if (IsNoLocation(real) || DirectoryExists(real) != 0) {
            if (ShellDelete({sub}) != 0) {
                // The first failed deletion ends the walk, so later folders are left unvisited.
                return Result::Failed;
            }
        } else if (prune(sub) != 0) {
            return Result::Failed;
        }
    }
    return 0;
}
