/*
 * Reports whether files are held open by other processes by asking the Platform singleton file by
 * file; the folder walk recurses and stops at the first such file.
 */
#include "store/checks/OpenFileChecks.h"

#include "platform/Platform.h"
#include "store/metadata/FolderEntries.h"
#include "util/ResultCodes.h"

bool IsOpenElsewhere(const QString& path)
{
    return Platform::instance().IsOpenByOtherProcess(path);
}

bool AnyFileOpenElsewhere(const QString& folder, QString* fileName)
{
    QList<FolderEntry> entries;
    // A folder that cannot be listed gives no entries, so it reports false.
    ListFolderEntries(folder, &entries);
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) {
            if (AnyFileOpenElsewhere(entry.path, fileName)) {
                return true;
            }
        } else if (IsOpenElsewhere(entry.path)) {
            *fileName = entry.name;
            return true;
        }
    }
    return false;
}
