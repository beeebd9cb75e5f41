/*
 * Maps items of registered folders to their copy paths in the working folder, and copies back to
 * their containers. The forward mapping cleans the path, finds the registered root and checks the
 * root's store folder against the working-folder callback. It then appends the area name and the
 * path below the root, replacing a file's stored name with its display name from ContainerChecks.
 * The reverse mapping finds the root from the store path, strips the first of three copy areas
 * that holds the copy, and asks FolderMetadata which container in the matching folder shows that
 * name. Path-length checking reuses the forward mapping and recurses through folder contents.
 */
#include "store/working/WorkingCopyPaths.h"

#include "engine/ContainerNaming.h"
#include "store/checks/ContainerChecks.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderEntries.h"
#include "store/metadata/FolderMetadata.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/AreaFolders.h"
#include "store/working/WorkingAreaNames.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/NamingRules.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"

#include <QDir>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Adds the path only when one is given, and returns the no-location marker so that callers can
// return this result directly.
QString fail(Msg message, const QString& path, const MessageStyle& style)
{
    ShowMessage(MsgA(message) + (path.isEmpty() ? QString() : shown(path)), style);
    return MetadataLocation::NoLocation();
}

} // namespace

WorkingCopyPaths::WorkingCopyPaths(const RegisteredFolderTable& table, FolderMetadata& metadata,
                                   ContainerChecks& checks, std::function<QString()> workingFolder)
    : m_table(table), m_metadata(metadata), m_checks(checks), m_workingFolder(std::move(workingFolder))
{
}

QString WorkingCopyPaths::storeFolderOf(const QString& root, Msg message, const QString& path) const
{
    const QString store = m_table.StoreFolderOf(root, 0);
    // Rejects both a root without a store folder (the marker) and a store folder outside the
    // current working folder. The empty result tells callers that a warning has already been
    // shown.
    if (MetadataLocation::IsNoLocation(store) || !IsStoreFolderIn(m_workingFolder(), store)) {
        fail(message, path, MessageStyle::warning());
        return {};
    }
    return store;
}

QString WorkingCopyPaths::copyPathOf(const QString& item, const QString& area) const
{
    const QString path = QDir::cleanPath(item);
    const QString root = m_table.FindRegisteredRoot(path, 0);
    // An empty root from FindRegisteredRoot, a relative path, or a path outside the root found all
    // count as outside the store.
    if (root.isEmpty() || !QDir::isAbsolutePath(path) || !PathIsInside(path, root)) {
        return fail(Msg::ItemOutsideStore, item, MessageStyle::error());
    }
    const QString store = storeFolderOf(root, Msg::StoreFolderOfPathMissing, root);
    if (store.isEmpty()) {
        return MetadataLocation::NoLocation();
    }
    // Everything after the root, starting with its separator: for example, root /r and item
    // /r/a/x.kbxf give /a/x.kbxf.
    QString relative = path.mid(root.size());
    // DirectoryExists answers 0 for an existing folder, so this branch handles anything that is
    // not a folder. A missing path ends with the marker and no message; a file has its last name
    // part replaced by the display name, so /a/x.kbxf with display name note.txt becomes
    // /a/note.txt.
    if (DirectoryExists(path) != 0) {
        if (FileExists(path) != 0) {
            return MetadataLocation::NoLocation();
        }
        QString name;
        if (m_checks.DisplayNameOf(path, root, &name) < 0) {
            return fail(Msg::NameHasForbiddenCharacters, path, MessageStyle::warning());
        }
        relative = DirectoryPart(relative) + QLatin1Char('/') + name;
    }
    // For example, store S, area Ac and relative /a/note.txt give S/Ac/a/note.txt.
    return store + QLatin1Char('/') + area + relative;
}

QString WorkingCopyPaths::WorkingCopyPathOf(const QString& item) const
{
    return copyPathOf(item, WorkingArea::WorkingCopies);
}

QString WorkingCopyPaths::TakeOutCopyPathOf(const QString& item) const
{
    return copyPathOf(item, WorkingArea::TakeOut);
}

QString WorkingCopyPaths::ContainerPathOf(const QString& copy, bool propose, QString* proposal) const
{
    // Cleared first so that the caller never sees a stale proposal after a failure or after a
    // container is found.
    if (proposal) {
        proposal->clear();
    }
    const QString path = QDir::cleanPath(copy);
    const QString root = m_table.RootOfStorePath(path, 0);
    // RootOfStorePath answers the marker, or an empty string, when no store folder holds the copy.
    if (MetadataLocation::IsNoLocation(root) || root.isEmpty()) {
        return fail(Msg::CopyOutsideStoreFolder, copy, MessageStyle::warning());
    }
    const QString store = storeFolderOf(root, Msg::CopyStoreFolderMissing, copy);
    if (store.isEmpty()) {
        return MetadataLocation::NoLocation();
    }
    QString relative;
    // Tries the working-copy, take-out and staging areas in that order. An area folder itself does
    // not match, so relative stays empty for it and the copy is reported as outside the working
    // areas.
    for (const QString& area : {WorkingArea::WorkingCopies, WorkingArea::TakeOut, WorkingArea::Staging}) {
        const QString areaPath = store + QLatin1Char('/') + area;
        if (path != areaPath && PathIsInside(path, areaPath)) {
            relative = path.mid(areaPath.size());
            break;
        }
    }
    if (relative.isEmpty()) {
        return fail(Msg::CopyOutsideWorkingAreas, copy, MessageStyle::warning());
    }
    // Rebuilds the item's place in the registered root: root R and relative /a/note.txt give
    // R/a/note.txt, whose folder R/a must still exist.
    const QString inFolder = root + relative;
    const QString folder = DirectoryPart(inFolder);
    if (DirectoryExists(folder) != 0) {
        return fail(Msg::StoreFolderMissing, QString(), MessageStyle::warning());
    }
    QString container;
    int kind = 0;
    // Looks in that folder for a container whose shown name equals the copy's file name; on 0,
    // that container path is the result.
    if (m_metadata.ResolveDisplayName(folder, FileNamePart(inFolder), root, &container, &kind) == 0) {
        return container;
    }
    // Without propose, a missing container is an error. With propose, the caller gets an empty
    // string, which is distinct from the marker, and proposal receives a new name from
    // ContainerName in that folder.
    if (!propose) {
        return fail(Msg::ContainerMissing, QString(), MessageStyle::error());
    }
    QString name;
    if (ContainerName(folder, &name) != 0) {
        return MetadataLocation::NoLocation();
    }
    if (proposal) {
        *proposal = folder + QLatin1Char('/') + name;
    }
    return {};
}

QStringList WorkingCopyPaths::TakeOutCopiesOf(const QStringList& items) const
{
    QStringList copies;
    // One entry per item, markers included, so that positions match the input list.
    copies.reserve(items.size());
    for (const QString& item : items) {
        copies.append(TakeOutCopyPathOf(item));
    }
    return copies;
}

namespace {

// The copy paths below a folder's copy, as the take-out will write them.
int checkBelow(const QString& folder, const QString& copy, ContainerChecks& checks, const QString& root,
               QString* errorText)
{
    QList<FolderEntry> entries;
    // Walks depth-first. Each entry's future copy path is checked, files under their display names
    // and folders under their own names, before the walk descends into the folder.
    ListFolderEntries(folder, &entries);
    for (const FolderEntry& entry : entries) {
        QString name = entry.name;
        if (!entry.isFolder) {
            // For a file, name starts as the stored entry name, and DisplayNameOf may replace it
            // with the display name.
            checks.DisplayNameOf(entry.path, root, &name);
        }
        const QString target = copy + QLatin1Char('/') + name;
        QString text;
        const int rc =
            entry.isFolder ? CheckFolderPathLength(target, &text) : CheckFilePathLength(target, &text);
        if (rc != 0) {
            *errorText = text + QLatin1Char('\n') + shown(target);
            return Result::Failed;
        }
        if (entry.isFolder && checkBelow(entry.path, target, checks, root, errorText) != 0) {
            return Result::Failed;
        }
    }
    return 0;
}

} // namespace

int WorkingCopyPaths::CheckTakeOutPathLengths(const QStringList& items, QString* errorText) const
{
    // errorText must not be null. It is cleared so that a failure from an item that cannot be
    // mapped leaves it empty, since the mapping has already shown its own message.
    errorText->clear();
    for (const QString& item : items) {
        const QString copy = TakeOutCopyPathOf(item);
        if (MetadataLocation::IsNoLocation(copy)) {
            return Result::Failed;
        }
        // FileExists answering 0 selects the file limit. Anything else, such as a folder, is
        // checked against the folder limit and then walked.
        const bool isFile = FileExists(item) == 0;
        QString text;
        const int rc = isFile ? CheckFilePathLength(copy, &text) : CheckFolderPathLength(copy, &text);
        if (rc != 0) {
            *errorText = text + QLatin1Char('\n') + shown(copy);
            return Result::Failed;
        }
        if (!isFile &&
            checkBelow(item, copy, m_checks, m_table.FindRegisteredRoot(item, 0), errorText) != 0) {
            return Result::Failed;
        }
    }
    return 0;
}
