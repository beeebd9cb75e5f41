#include "store/working/EarlierWorkingFolder.h"

#include "store/working/DecryptedCopies.h"
#include "store/working/WorkingFolderLocation.h"
#include "util/WipeDelete.h"

#include <QFileInfo>

QString WorkingFolderForThisRun(const RegisteredFolderTable& table, const QString& defaultFolder)
{
    const QString disk = DiskWorkingFolder();
    if (defaultFolder == disk || !QFileInfo(disk).isDir()) {
        return defaultFolder;
    }
    const DecryptedCopies earlier(table, [disk] { return disk; });
    QString list;
    if (earlier.ListFoldersWithDecryptedFiles(&list) != 0) {
        return disk;
    }
    // Nothing in it is the user's own any more; a scratch area left by a crash may hold plain
    // bytes, so it is wiped, not only removed.
    WipeDelete(disk, true);
    return defaultFolder;
}
