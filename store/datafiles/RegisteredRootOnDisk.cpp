#include "store/datafiles/RegisteredRootOnDisk.h"

#include "store/datafiles/RegisteredFolderTable.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace {

using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> identityOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return Identity{st.st_dev, st.st_ino};
}

// The folder where it really lies (links resolved) and every folder above it, nearest first;
// empty when it does not exist. A bind mount's folder is the folder it shows.
QList<Identity> chainOf(const QString& path)
{
    QList<Identity> chain;
    QString at = QFileInfo(path).canonicalFilePath();
    while (!at.isEmpty()) {
        if (const std::optional<Identity> identity = identityOf(at)) {
            chain.append(*identity);
        }
        if (at == QLatin1String("/")) {
            break;
        }
        at = QFileInfo(at).path();
    }
    return chain;
}

// Whether one of the two folders lies in the other (or both are one) on disk.
bool relatedOnDisk(const QList<Identity>& folderChain, const QString& root)
{
    const QList<Identity> rootChain = chainOf(root);
    if (folderChain.isEmpty() || rootChain.isEmpty()) {
        return false;
    }
    return folderChain.contains(rootChain.first()) || rootChain.contains(folderChain.first());
}

// The first slot with a root that `accepted` takes and that is related to the folder on disk;
// -1 when none.
int firstSlotOnDisk(const RegisteredFolderTable& table, const QString& folder,
                    const std::function<bool(const RegisteredFolderTable::Slot&)>& accepted)
{
    const QList<Identity> folderChain = chainOf(folder);
    for (int i = 0; i < RegisteredFolderTable::MaxFolders; ++i) {
        const RegisteredFolderTable::Slot& slot = table.slot(i);
        if (!slot.rootPath.isEmpty() && accepted(slot) && relatedOnDisk(folderChain, slot.rootPath)) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString FindRegisteredRootOnDisk(const RegisteredFolderTable& table, const QString& folder)
{
    const QString byText = table.FindRegisteredRoot(folder, 0);
    if (!byText.isEmpty()) {
        return byText;
    }
    const int i = firstSlotOnDisk(table, folder, [](const RegisteredFolderTable::Slot&) { return true; });
    return i < 0 ? QString() : table.slot(i).rootPath;
}

bool IsReadOnlyOnDisk(const RegisteredFolderTable& table, const QString& folder)
{
    return table.IsReadOnlyFolder(folder, 0) ||
           firstSlotOnDisk(table, folder, [](const RegisteredFolderTable::Slot& slot) {
               return slot.readOnlyText == QLatin1String("1");
           }) >= 0;
}
