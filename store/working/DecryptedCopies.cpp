/*
 * Finds each registered folder's copies area through the folder table and the current working
 * folder, refusing any store folder that is not a single name directly inside it. Listing walks
 * every table slot. Clearing adjusts the read-only attribute of every entry that is not a link,
 * wipes the area, then wipes the origin records and removes the snapshots. Discarding adds a
 * read-only folder's warning before clearing, and mode Silent suppresses every message.
 */
#include "store/working/DecryptedCopies.h"

#include "store/datafiles/RegisteredFolderTable.h"
#include "store/working/AreaFolders.h"
#include "store/working/SnapshotPaths.h"
#include "store/working/WorkingAreaNames.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/TimeText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

constexpr auto Everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool holdsFiles(const QString& area)
{
    // When DirectoryExists reports anything but 0 the area counts as empty; otherwise one file at
    // any depth is enough, and empty subfolders alone do not count.
    if (DirectoryExists(area) != 0) {
        return false;
    }
    QDirIterator it(area, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    return it.hasNext();
}

bool entryExists(const QString& path)
{
    // lstat, so that a link standing at the area still counts as present and is then unlinked by
    // the wipe.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Gives the area and everything below it back its write permission, so that nothing in it
// resists removal. Links are left alone: their targets are not ours.
int makeWritable(const QString& area)
{
    // A link at the area is left as it is; WipeArea later unlinks it without following it.
    if (QFileInfo(area).isSymLink()) {
        return 0;
    }
    if (SetAttributeBits(area, FileAttribute::ReadOnly, true) != 0) {
        return Result::Failed;
    }
    QDirIterator it(area, Everything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (!entry.isSymLink() && SetAttributeBits(entry.filePath(), FileAttribute::ReadOnly, true) != 0) {
            return Result::Failed;
        }
    }
    return 0;
}

} // namespace

DecryptedCopies::DecryptedCopies(const RegisteredFolderTable& table, std::function<QString()> workingFolder,
                                 RecordedTime recordedTime)
    : m_table(table), m_workingFolder(std::move(workingFolder)), m_recordedTime(std::move(recordedTime))
{
}

QString DecryptedCopies::WorkingCopyArea(const QString& root, int warn) const
{
    const QString store = m_table.StoreFolderOf(root, warn);
    // An unset working-folder callback gives an empty path, which IsStoreFolderIn rejects, so no
    // area is returned.
    if (!IsStoreFolderIn(m_workingFolder ? m_workingFolder() : QString(), store)) {
        return {};
    }
    return store + QLatin1Char('/') + WorkingArea::WorkingCopies;
}

bool DecryptedCopies::HasDecryptedFiles(const QString& root) const
{
    const QString area = WorkingCopyArea(root, 1);
    return !area.isEmpty() && holdsFiles(area);
}

int DecryptedCopies::ListFoldersWithDecryptedFiles(QString* list, QStringList* roots,
                                                   bool withSnapshots) const
{
    const SnapshotPaths snapshots(m_dataFolder);
    // Consulted only when the copies area holds no files and withSnapshots is set; snapshots are
    // looked up under the area's parent, the store folder.
    auto hasSnapshots = [&](const QString& root) {
        const QString area = WorkingCopyArea(root, 0);
        return withSnapshots && !area.isEmpty() && snapshots.hasSnapshots(QFileInfo(area).path());
    };
    list->clear();
    if (roots) {
        roots->clear();
    }
    for (int i = 0; i < RegisteredFolderTable::MaxFolders; ++i) {
        const QString& root = m_table.slot(i).rootPath;
        if (root.isEmpty() || (!HasDecryptedFiles(root) && !hasSnapshots(root))) {
            continue;
        }
        *list += shown(root) + QStringLiteral("\r\n");
        if (roots) {
            roots->append(root);
        }
    }
    // Here -1 means "some were found", not a failure.
    return list->isEmpty() ? 0 : -1;
}

int DecryptedCopies::ClearDecryptedFiles(const QString& root, int mode) const
{
    const bool report = mode != Silent;
    const QString area = WorkingCopyArea(root, report ? 1 : 0);
    // Nothing present means nothing to clear, which is success; an empty area path also covers a
    // root without a store folder of its own.
    if (area.isEmpty() || !entryExists(area)) {
        return 0;
    }
    if (makeWritable(area) != 0) {
        if (report) {
            ShowMessage(MsgA(Msg::CopyReadOnlyNotCleared), MessageStyle::warning());
        }
        return Result::Failed;
    }
    QString error;
    if (WipeArea(area, true, &error) != 0) {
        if (report) {
            ShowMessage(MsgA(Msg::CopyNotDeleted) + error + QLatin1Char('\n') + shown(area),
                        MessageStyle::error());
        }
        return Result::Failed;
    }
    // The records of what the copies were made from go with them, and their snapshots.
    WipeArea(QFileInfo(area).path() + QLatin1Char('/') + WorkingArea::CopyOrigins, true);
    // Reached only after the copies are wiped, so a failed wipe keeps records and snapshots;
    // neither result here is checked.
    SnapshotPaths(m_dataFolder).removeAll(QFileInfo(area).path());
    return 0;
}

int DecryptedCopies::DiscardDecryptedFiles(const QString& root, int mode) const
{
    const bool report = mode != Silent;
    const QString area = WorkingCopyArea(root, report ? 1 : 0);
    // holdsFiles rather than mere existence: an area with only empty folders is left in place and
    // reported as success.
    if (area.isEmpty() || !holdsFiles(area)) {
        return 0;
    }
    // The warnings come before the erase, since anyCopyChanged has to see the copies that are
    // about to go.
    if (m_table.IsReadOnlyFolder(root, 0)) {
        if (mode == AnnounceLoss) {
            ShowMessage(MsgA(Msg::ReadOnlyCopiesEraseNotice) + shown(root), MessageStyle::warning());
        } else if (mode == WarnIfChanged && anyCopyChanged(area)) {
            ShowMessage(MsgA(Msg::ReadOnlyChangesLostNotice) + shown(root), MessageStyle::warning());
        }
    }
    if (ClearDecryptedFiles(root, mode) != 0) {
        if (report) {
            ShowMessage(MsgA(Msg::FolderCopiesNotErased) + shown(root), MessageStyle::error());
        }
        return Result::Failed;
    }
    return 0;
}

bool DecryptedCopies::anyCopyChanged(const QString& area) const
{
    // Without a recorded-time source no copy can be compared, so each counts as changed.
    if (!m_recordedTime) {
        return true;
    }
    QStringList copies;
    ListFilesRecursive(area, &copies);
    for (const QString& copy : copies) {
        QDateTime recorded;
        QDateTime modified;
        // A copy whose time cannot be told, or differs at whole-second granularity, counts as
        // changed; e.g. a recorded 10.2 s and a modified 10.9 s agree.
        if (m_recordedTime(copy, &recorded) != 0 || !recorded.isValid() ||
            FileTimeText(copy, FileTimeKind::LastWrite, nullptr, &modified) != 0 ||
            modified.toSecsSinceEpoch() != recorded.toSecsSinceEpoch()) {
            return true;
        }
    }
    return false;
}
