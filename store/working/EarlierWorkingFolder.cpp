#include "store/working/EarlierWorkingFolder.h"

#include "store/working/WorkingAreaNames.h"
#include "store/working/WorkingFolderLocation.h"
#include "util/WipeDelete.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// Whether any store folder in the working folder holds a file in its copies' area, whoever it
// belongs to: such a file may be the only one of an edit.
bool HoldsCopies(const QString& workingFolder)
{
    const QStringList stores =
        QDir(workingFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& store : stores) {
        const QString area =
            workingFolder + QLatin1Char('/') + store + QLatin1Char('/') + WorkingArea::WorkingCopies;
        QDirIterator files(area, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        if (files.hasNext()) {
            return true;
        }
    }
    return false;
}

} // namespace

QString WorkingFolderForThisRun(const QString& defaultFolder)
{
    const QString disk = DiskWorkingFolder();
    if (defaultFolder == disk || !QFileInfo(disk).isDir()) {
        return defaultFolder;
    }
    if (HoldsCopies(disk)) {
        return disk;
    }
    // Nothing in it is the user's own any more; a scratch area left by a crash may hold plain
    // bytes, so it is wiped, not only removed.
    WipeDelete(disk, true);
    return defaultFolder;
}
