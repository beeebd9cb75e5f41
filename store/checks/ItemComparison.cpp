/*
 * Compares plain files and containers by size, last-write time and stored original name. Container
 * details come from ContainerChecks::StatusOf with the caller's key. writeTimeOf and comparedSize
 * are the shared readers behind the public comparisons. CheckTreeCollisions walks the source tree
 * recursively and builds the matching target path for each level, so each source file is looked up
 * under its would-be name in the target.
 */
#include "store/checks/ItemComparison.h"

#include "store/checks/ContainerChecks.h"
#include "store/metadata/FolderEntries.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/TimeText.h"

#include <QDir>

namespace {

// Containers store their modification time as text, so the plain file's time is formatted this way
// and compared as a string, to whole seconds.
const QString StoredTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

bool writeTimeOf(const QString& path, QDateTime* time)
{
    // An empty path fails at once without asking the file system.
    return !path.isEmpty() && FileTimeText(path, FileTimeKind::LastWrite, nullptr, time) == 0;
}

// The size SameSize compares: -1 when it cannot be told.
qint64 comparedSize(ContainerChecks& checks, const QString& path, bool container, const QString& key)
{
    if (container) {
        ContainerInfo info;
        // A negative status means the container could not be read (-1); ContainerReadable gives
        // the stored original size; any other status, such as a key that does not open it, counts
        // as size 0.
        const int status = checks.StatusOf(path, key, &info);
        if (status < 0) {
            return Result::Failed;
        }
        return status == ContainerReadable ? info.plainSize : 0;
    }
    qint64 size = 0;
    // A plain file whose size cannot be read gives -1.
    return FileSize(path, &size) == 0 ? size : -1;
}

} // namespace

int FolderStatisticsChecked(const QString& path, int show, qint64* files, qint64* bytes, qint64* folders)
{
    *files = 0;
    *bytes = 0;
    *folders = 0;
    // Only a path that is neither a folder nor a file is refused.
    if (DirectoryExists(path) != 0 && FileExists(path) != 0) {
        if (show == 1) {
            ShowMessage(MsgA(Msg::ItemMissing) + QDir::toNativeSeparators(path), MessageStyle::error());
        }
        return Result::Failed;
    }
    const FolderTotals totals = FolderStatistics(path);
    *files = totals.files;
    *bytes = totals.bytes;
    *folders = totals.folders;
    return 0;
}

bool SameModifiedTime(const QString& a, const QString& b)
{
    QDateTime timeA;
    QDateTime timeB;
    // Short-circuits, so b is not read once a has failed.
    return writeTimeOf(a, &timeA) && writeTimeOf(b, &timeB) && timeA == timeB;
}

bool SameSize(ContainerChecks& checks, const QString& a, const QString& b, int kind, const QString& keyA,
              const QString& keyB)
{
    // Maps the kind onto the two sides: OnlyBContainer (1) makes a plain and b a container,
    // BothContainers (2) makes both containers.
    const bool aIsContainer = kind == BothContainers || kind == OnlyAContainer;
    const bool bIsContainer = kind == BothContainers || kind == OnlyBContainer;
    const qint64 sizeA = comparedSize(checks, a, aIsContainer, keyA);
    const qint64 sizeB = comparedSize(checks, b, bIsContainer, keyB);
    // The sizeA >= 0 test keeps two unreadable sides (-1 and -1) from counting as equal. Two
    // containers that neither key opens both give 0 and do count as the same size.
    return sizeA >= 0 && sizeA == sizeB;
}

ContainerComparison CompareWithContainer(ContainerChecks& checks, const QString& plainFile,
                                         const QString& container, const QString& key)
{
    QDateTime written;
    qint64 size = 0;
    // The container must exist as a file; FileExists answers nonzero otherwise.
    if (!writeTimeOf(plainFile, &written) || FileSize(plainFile, &size) != 0 || FileExists(container) != 0) {
        return ContainerComparison::Unreadable;
    }
    ContainerInfo info;
    if (checks.StatusOf(container, key, &info) < 0) {
        return ContainerComparison::Unreadable;
    }
    // All four must hold. Because the time is compared as text without fractions, two writes
    // within the same second count as the same time.
    const bool identical = info.keyMatched && info.plainName == FileNamePart(plainFile) &&
                           info.plainSize == size && info.modifiedAt == written.toString(StoredTimeFormat);
    return identical ? ContainerComparison::Identical : ContainerComparison::Different;
}

int CheckTreeCollisions(ContainerChecks& checks, const QString& source, const QString& target,
                        int useOriginalNames, int sameTime, const QString& key, QString* offending)
{
    QList<FolderEntry> entries;
    // The listing result is ignored; a folder that cannot be listed yields no entries and so no
    // collision.
    ListFolderEntries(source, &entries);
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) {
            if (CheckTreeCollisions(checks, entry.path, target + QLatin1Char('/') + entry.name,
                                    useOriginalNames, sameTime, key, offending) != 0) {
                return Result::Failed;
            }
            continue;
        }
        QString targetName = entry.name;
        if (useOriginalNames == 1) {
            ContainerInfo info;
            const int status = checks.StatusOf(entry.path, key, &info);
            // A stored name that could not act as a single file name would place the copy outside
            // the target folder, so it ends the check like an unreadable container.
            if (status < 0 || (status == ContainerReadable && !IsSingleFileName(info.plainName))) {
                *offending = entry.path;
                return Result::Failed;
            }
            if (status != ContainerReadable) {
                continue; // no original name, so nothing it could overwrite
            }
            targetName = info.plainName;
        }
        const QString existing = target + QLatin1Char('/') + targetName;
        // No file under that name in the target, so nothing would be overwritten.
        if (FileExists(existing) != 0) {
            continue;
        }
        // Without sameTime, every existing file is a collision.
        if (sameTime != 1) {
            *offending = entry.path;
            return Result::Failed;
        }
        QDateTime targetTime;
        QDateTime sourceTime;
        if (!writeTimeOf(existing, &targetTime)) {
            ShowMessage(MsgA(Msg::CompareTimeUnreadable) + QDir::toNativeSeparators(existing),
                        MessageStyle::error());
            *offending = entry.name;
            return Result::Failed;
        }
        if (!writeTimeOf(entry.path, &sourceTime)) {
            ShowMessage(MsgA(Msg::CompareOtherTimeUnreadable) + QDir::toNativeSeparators(entry.path),
                        MessageStyle::error());
            *offending = entry.name;
            return Result::Failed;
        }
        // Equal times let the existing file stand as a copy of the same data.
        if (targetTime != sourceTime) {
            *offending = entry.name;
            return Result::Failed;
        }
    }
    return 0;
}
