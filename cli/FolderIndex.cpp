#include "cli/FolderIndex.h"

#include "cli/CliMessageService.h"
#include "cli/FolderEntries.h"
#include "cli/SharedTexts.h"
#include "engine/ContainerCrypt.h"
#include "store/metadata/EntryRecord.h"
#include "store/metadata/MetadataListing.h"
#include "store/metadata/MetadataSync.h"
#include "util/FileChanges.h"
#include "util/PathText.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString OwnIndexFileOf(const QString& folder)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return QString();
    }
    const QString indexFolder = cache + QStringLiteral("/kurabox/folder-index");
    if (CreateDirectoryTree(indexFolder, nullptr, PrivateFolderMode) != 0) {
        return QString();
    }
    QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) {
        real = folder;
    }
    const QByteArray id =
        QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha256).toHex();
    return indexFolder + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".kbxn");
}

int FolderNames::load(ContainerCrypt& crypt, const QString& folder, const QString& indexFile,
                      const QString& indexSlot, const QString& slot)
{
    m_containers.clear();
    m_containerNames.clear();
    m_added = 0;
    QList<MetadataListing::Entry> listing;
    if (MetadataListing::ListEntries(folder, &listing) != 0) {
        ReportError(FolderUnreadableText(folder));
        return Result::Failed;
    }
    QStringList records;
    if (indexFile.isEmpty() ||
        SyncMetadataFile(crypt, indexFile, folder, indexSlot, &listing, &records, RewriteAfterChanges) != 0) {
        return loadFromHeaders(crypt, folder, slot);
    }
    QHash<QString, QString> shownName; // NameOnDisk -> the original name it was taken from
    for (const QString& line : std::as_const(records)) {
        EntryRecord record;
        if (ParseEntryRecord(line, &record) != 0 || record.EntryKind != EntryRecord::EncryptedFile) {
            continue;
        }
        const QString path = folder + QLatin1Char('/') + record.StoredName;
        const QString key = NameOnDisk(record.DisplayName);
        m_containerNames.insert(record.StoredName);
        // Of two files that show one name, the one first in name order answers, as a listing shows them.
        const auto found = m_containers.constFind(key);
        if (found == m_containers.constEnd() || record.DisplayName < shownName.value(key) ||
            (record.DisplayName == shownName.value(key) && path < found.value())) {
            m_containers.insert(key, path);
            shownName.insert(key, record.DisplayName);
        }
    }
    return 0;
}

int FolderNames::loadFromHeaders(ContainerCrypt& crypt, const QString& folder, const QString& slot)
{
    QList<ClassifiedEntry> entries;
    if (ListFolderEntries(crypt, folder, slot, &entries) != 0) {
        return Result::Failed;
    }
    // The entries come in name order: the first of a name answers.
    for (const ClassifiedEntry& entry : std::as_const(entries)) {
        if (entry.kind == ClassifiedEntry::Encrypted) {
            m_containerNames.insert(entry.storedName);
            const QString key = NameOnDisk(entry.name);
            if (!m_containers.contains(key)) {
                m_containers.insert(key, entry.path);
            }
        }
    }
    return 0;
}

bool FolderNames::unencryptedStoredAs(const QString& folder, const QString& storedName) const
{
    const QFileInfo info(folder + QLatin1Char('/') + storedName);
    return !m_containerNames.contains(storedName) && (info.isFile() || info.isDir());
}

void FolderNames::added(const QString& nameOnDisk, const QString& path)
{
    m_containers.insert(nameOnDisk, path);
    m_containerNames.insert(QFileInfo(path).fileName());
    ++m_added;
}
