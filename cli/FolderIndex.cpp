/*
 * Finds where the tool keeps its own index of a folder and answers, through FolderNames, what
 * adding files needs to know of that folder. load resets the object and takes one of three
 * sources: every header when no index file is given, the window's metadata records, or an
 * IndexedListing scan kept in m_scan; a failed metadata sync falls back to the headers. Lookups
 * ask m_containers first, which holds the files noted by added and, without a scan, every
 * encrypted file, and only then the scan, whose name table is built after a few lookups.
 */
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

#include <algorithm>

QString OwnIndexFileOf(const QString& folder)
{
    // No writable cache location means no own index: the caller gets an empty path.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return QString();
    }
    const QString indexFolder = cache + QStringLiteral("/kurabox/folder-index");
    if (CreateDirectoryTree(indexFolder, nullptr, PrivateFolderMode) != 0) {
        return QString();
    }
    // The canonical path resolves links, so two spellings of one folder share one index; it is
    // empty for a folder that does not exist, and the path as given is hashed then.
    QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) {
        real = folder;
    }
    // The SHA-256 digest in hex gives a file name of 64 characters however long the folder's path
    // is.
    const QByteArray id =
        QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha256).toHex();
    const QString base = indexFolder + QLatin1Char('/') + QString::fromLatin1(id);
    // The index of the earlier layout, a text file of the window's kind, goes: an older kbx makes
    // it again for itself, and neither reads the other's.
    QFile::remove(base + QStringLiteral(".kbxn"));
    return base + QStringLiteral(".kbxi");
}

namespace {

// Lookups of names answered by going through the scanned files before they are put in a table.
constexpr int LookupsBeforeTable = 4;

// Of two encrypted files that show one name, the one first in name order answers, as a listing
// shows them.
bool answersBefore(const IndexedFile& file, const IndexedFile& other)
{
    // Compares the stored names decoded as file names.
    return QFile::decodeName(file.storedName.toByteArray()) <
           QFile::decodeName(other.storedName.toByteArray());
}

} // namespace

int FolderNames::load(ContainerCrypt& crypt, const QString& folder, const FolderIndexPlace& index,
                      const QString& slot)
{
    // Every field is reset, so one FolderNames can be loaded again for another folder.
    m_folder = folder;
    m_containers.clear();
    m_containerNames.clear();
    m_scannedByName.clear();
    m_lookups = 0;
    m_scan.reset();
    m_added = 0;
    // Without an index file every header of the folder is read.
    if (index.file.isEmpty()) {
        return loadFromHeaders(crypt, folder, slot);
    }
    if (index.windowMetadata) {
        return loadFromMetadata(crypt, folder, index, slot);
    }
    // The scan is kept for later: lookups, the unencrypted test and the partial cleanup all read
    // from it.
    auto scan = std::make_shared<IndexedListing>();
    if (scan->scan(crypt, folder, slot, index.file, index.slot, RewriteAfterChanges) != 0) {
        ReportError(FolderUnreadableText(folder));
        return Result::Failed;
    }
    m_scan = std::move(scan);
    return 0;
}

int FolderNames::loadFromMetadata(ContainerCrypt& crypt, const QString& folder, const FolderIndexPlace& index,
                                  const QString& slot)
{
    QList<MetadataListing::Entry> listing;
    if (MetadataListing::ListEntries(folder, &listing) != 0) {
        ReportError(FolderUnreadableText(folder));
        return Result::Failed;
    }
    QStringList records;
    // A failed sync is no error here: the folder is read from its headers instead.
    if (SyncMetadataFile(crypt, index.file, folder, index.slot, &listing, &records, RewriteAfterChanges) !=
        0) {
        return loadFromHeaders(crypt, folder, slot);
    }
    QHash<QString, QString> shownName; // NameOnDisk -> the original name it was taken from
    for (const QString& line : std::as_const(records)) {
        EntryRecord record;
        // Records that do not parse, or that are no encrypted file, are passed over.
        if (ParseEntryRecord(line, &record) != 0 || record.EntryKind != EntryRecord::EncryptedFile) {
            continue;
        }
        const QString path = folder + QLatin1Char('/') + record.StoredName;
        const QString key = NameOnDisk(record.DisplayName);
        // Every encrypted stored name is recorded, even one whose record loses the name below.
        m_containerNames.insert(record.StoredName);
        // Of two files that show one name, the one first in name order answers, as a listing shows them.
        const auto found = m_containers.constFind(key);
        // Among records whose display names give one key, the smallest display name wins, and on
        // equal names the smaller path; value() is only read after the find succeeded, so its
        // empty default never decides.
        if (found == m_containers.constEnd() || record.DisplayName < shownName.value(key) ||
            (record.DisplayName == shownName.value(key) && path < found.value())) {
            m_containers.insert(key, path);
            shownName.insert(key, record.DisplayName);
        }
    }
    return 0;
}

QString FolderNames::containerShowing(const QString& nameOnDisk)
{
    // Files noted by added, and every file of a load without a scan, answer first.
    if (const auto found = m_containers.constFind(nameOnDisk); found != m_containers.constEnd()) {
        return found.value();
    }
    if (!m_scan) {
        return QString();
    }
    // The name is encoded as a file name to match the scan's byte names; the answer joins the
    // folder with the winner's decoded stored name.
    const qsizetype at = scannedShowing(QFile::encodeName(nameOnDisk));
    return at < 0 ? QString()
                  : m_folder + QLatin1Char('/') +
                        QFile::decodeName(m_scan->files().at(at).storedName.toByteArray());
}

qsizetype FolderNames::scannedShowing(QByteArrayView name)
{
    const QList<IndexedFile>& files = m_scan->files();
    // m_lookups is raised before the test, so the fifth lookup is the first that builds the table;
    // the first four each pay one pass over the files. With no encrypted file the table stays
    // empty and the pass below keeps answering.
    if (++m_lookups > LookupsBeforeTable && m_scannedByName.isEmpty()) {
        m_scannedByName.reserve(files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (files.at(i).kind != ClassifiedEntry::Encrypted) {
                continue;
            }
            const auto found = m_scannedByName.find(files.at(i).name);
            if (found == m_scannedByName.end()) {
                m_scannedByName.insert(files.at(i).name, i);
            } else if (answersBefore(files.at(i), files.at(found.value()))) {
                found.value() = i;
            }
        }
    }
    if (!m_scannedByName.isEmpty()) {
        return m_scannedByName.value(name, -1);
    }
    qsizetype best = -1;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const IndexedFile& file = files.at(i);
        if (file.kind == ClassifiedEntry::Encrypted && file.name == name &&
            (best < 0 || answersBefore(file, files.at(best)))) {
            best = i;
        }
    }
    return best;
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
            // The stored names of all encrypted files are recorded, also of those that do not
            // answer for their name; the sorted order lets the first insert of a key stand.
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
    // False for a stored name known as encrypted, and for a name under which no file or folder
    // exists.
    if (m_containerNames.contains(storedName) || !(info.isFile() || info.isDir())) {
        return false;
    }
    // Without a scan every encrypted file is in m_containerNames, so whatever exists and is not
    // among them is unencrypted.
    if (!m_scan) {
        return true;
    }
    const QByteArray raw = QFile::encodeName(storedName);
    const QList<IndexedFile>& files = m_scan->files();
    // With a scan the known names hold only files noted by added, so the scan's encrypted files
    // are searched by their stored bytes.
    return std::none_of(files.cbegin(), files.cend(), [&](const IndexedFile& file) {
        return file.kind == ClassifiedEntry::Encrypted && file.storedName == raw;
    });
}

void FolderNames::removeAbandonedPartials()
{
    if (!m_scan) {
        // Without a scan no list of partial files was kept, so the folder as a whole is handed to
        // ContainerCrypt.
        ContainerCrypt::RemovePartialFiles(m_folder);
        return;
    }
    for (const ClassifiedEntry& entry : m_scan->others()) {
        if (entry.kind == ClassifiedEntry::Partial) {
            // Only partial files the load's scan found are considered; files that appeared since
            // are left alone.
            ContainerCrypt::RemoveAbandonedPartial(entry.path);
        }
    }
}

void FolderNames::added(const QString& nameOnDisk, const QString& path)
{
    // Replaces any path noted for the same name, so the latest write answers containerShowing from
    // then on.
    m_containers.insert(nameOnDisk, path);
    m_containerNames.insert(QFileInfo(path).fileName());
    ++m_added;
}
