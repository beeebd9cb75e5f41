#include "cli/IndexedListing.h"

#include "cli/StatusListing.h"
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "engine/SyncConflictName.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/FileReplace.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file changed so shortly before it is read might change again within the same tick of the
// file system's clock without its times showing it: it is read from its header next time. A
// file system that keeps whole seconds only (no nanoseconds in either time) gets two of them.
constexpr qint64 SettledNs = 100'000'000;
constexpr qint64 CoarseSettledNs = 2'000'000'000;

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool sameStatus(const IndexedFile& file, const ListedStatus& status)
{
    return file.modifiedNs == status.modifiedNs && file.changedNs == status.changedNs &&
           file.fileSize == status.size && file.inode == status.inode;
}

} // namespace

IndexedListing::~IndexedListing()
{
    SecureWipe(m_image);
    for (QByteArray& text : m_texts) {
        SecureWipe(text);
    }
}

QByteArrayView IndexedListing::kept(const QByteArray& text)
{
    m_texts.push_back(text);
    return QByteArrayView(m_texts.back());
}

bool IndexedListing::readIndex(ContainerCrypt& crypt, const QString& indexFile, const QString& indexSlot)
{
    qint64 size = 0;
    if (indexFile.isEmpty() || FileSize(indexFile, &size) != 0 || size == 0 || size % 16 != 0) {
        return false;
    }
    if (ReadWholeFile(indexFile, size, &m_image) != 0 ||
        crypt.engine().DecipherBuffer(m_image.data(), m_image.size(), indexSlot) != 0) {
        return false;
    }
    QList<IndexedFile> files;
    if (!ReadFolderIndexImage(m_image, &files)) {
        return false;
    }
    m_files = std::move(files); // taken over below, file by file
    return true;
}

void IndexedListing::classifyAnew(ContainerCrypt& crypt, const QString& name, const ListedStatus& status,
                                  const QString& slot)
{
    const ClassifiedEntry entry = ClassifyListedFile(crypt, m_folder + QLatin1Char('/') + name, slot,
                                                     status.size, status.modifiedSeconds);
    IndexedFile file;
    file.storedName = kept(status.name);
    file.modifiedNs = status.modifiedNs;
    file.changedNs = status.changedNs;
    file.fileSize = status.size;
    file.inode = status.inode;
    file.kind = entry.kind;
    file.formatVersion = entry.formatVersion;
    file.size = entry.size;
    file.modified = entry.modified;
    file.encryptedAt = entry.encryptedAt;
    // The name as a folder would hold it (NameOnDisk): what names are compared by.
    const QByteArray shown = QFile::encodeName(entry.name);
    file.name = kept(shown);
    file.encryptedText = kept(entry.encryptedText.toUtf8());
    file.modifiedText = kept(entry.modifiedText.toUtf8());
    // A name that the file system's encoding does not carry unchanged is shown as the header has it.
    const bool nameKept = QFile::decodeName(shown) == entry.name;
    if (!nameKept) {
        m_exact.insert(m_files.size(), entry);
    }
    m_files.append(file);
    // What cannot be read now may be readable next time; an inexact name would come back as
    // another name.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool coarse = status.changedNs % 1000000000 == 0 && status.modifiedNs % 1000000000 == 0;
    const qint64 settled = nanoseconds(now) - (coarse ? CoarseSettledNs : SettledNs);
    m_indexable.append(entry.kind != ClassifiedEntry::Unreadable && nameKept && file.changedNs < settled &&
                       file.modifiedNs < settled);
}

int IndexedListing::scan(ContainerCrypt& crypt, const QString& folder, const QString& slot,
                         const QString& indexFile, const QString& indexSlot, int rewriteAfter)
{
    m_folder = folder;
    m_files.clear();
    SecureWipe(m_image);
    m_image.clear();
    for (QByteArray& text : m_texts) {
        SecureWipe(text);
    }
    m_texts.clear();
    m_indexable.clear();
    m_exact.clear();
    m_others.clear();
    m_notFiles.clear();
    readIndex(crypt, indexFile, indexSlot);
    QList<IndexedFile> recorded = std::move(m_files);
    m_files.clear();
    m_indexable.reserve(recorded.size());
    // While every file is the recorded one at its own place, the files are the index's first
    // `inPlace` ones, and are taken as they are at the end instead of copied one by one.
    qsizetype inPlace = 0;
    bool keptInPlace = true;
    const auto leavePlace = [&] {
        if (keptInPlace) {
            keptInPlace = false;
            m_files = recorded.first(inPlace);
            m_files.reserve(recorded.size());
        }
    };

    std::vector<ListedStatus> listed;
    listed.reserve(size_t(recorded.size()) + 64); // a folder holds about what it held
    if (ListWithStatus(folder, &listed) != 0) {
        return Result::Failed;
    }
    // The folder lists its entries in the order the index holds them while nothing changed: each
    // is looked for at the place after the last one found, and by name only when it is not there.
    qsizetype next = 0;
    QHash<QByteArrayView, qsizetype> recordOf;
    qsizetype taken = 0;
    qsizetype anew = 0;
    for (const ListedStatus& item : listed) {
        const QByteArrayView rawName(item.name);
        if (item.read && S_ISREG(item.mode)) {
            qsizetype at = -1;
            if (next < recorded.size() && recorded.at(next).storedName == rawName) {
                at = next;
            } else if (!recorded.isEmpty()) {
                if (recordOf.isEmpty()) {
                    recordOf.reserve(recorded.size());
                    for (qsizetype i = 0; i < recorded.size(); ++i) {
                        recordOf.insert(recorded.at(i).storedName, i);
                    }
                }
                at = recordOf.value(rawName, -1);
            }
            if (at >= 0) {
                next = at + 1;
                if (sameStatus(recorded.at(at), item)) {
                    if (keptInPlace && at == inPlace) {
                        ++inPlace;
                    } else {
                        leavePlace();
                        m_files.append(recorded.at(at));
                    }
                    m_indexable.append(true);
                    ++taken;
                    continue;
                }
            }
        }
        // Anything the index does not speak for is taken as a listing of the folder takes it
        // (MetadataListing::ListEntries).
        const QString name = QFile::decodeName(item.name);
        if (IsSyncToolTemporaryName(name)) {
            continue;
        }
        const QString path = folder + QLatin1Char('/') + name;
        if (!item.read || !(S_ISREG(item.mode) || S_ISDIR(item.mode))) {
            m_notFiles.append(path);
            continue;
        }
        if (S_ISDIR(item.mode)) {
            m_others.append(UnclassifiedEntry(ClassifiedEntry::Subfolder, path, name));
        } else if (ContainerCrypt::IsPartialFileName(name)) {
            m_others.append(UnclassifiedEntry(ClassifiedEntry::Partial, path, name));
        } else if (QFile::encodeName(name) != rawName) {
            ClassifiedEntry entry;
            entry.kind = ClassifiedEntry::Unreadable;
            entry.path = path;
            entry.storedName = name;
            entry.name = name;
            entry.nameIsText = false;
            m_others.append(entry);
        } else {
            leavePlace();
            classifyAnew(crypt, name, item, slot);
            ++anew;
        }
    }
    if (keptInPlace) {
        recorded.resize(inPlace);
        m_files = std::move(recorded);
    }
    std::sort(m_notFiles.begin(), m_notFiles.end());

    const qsizetype changes = anew + (recorded.size() - taken);
    if (!indexFile.isEmpty() && changes >= rewriteAfter && changes > 0) {
        writeIndex(crypt, indexFile, indexSlot);
    }
    return 0;
}

void IndexedListing::writeIndex(ContainerCrypt& crypt, const QString& indexFile,
                                const QString& indexSlot) const
{
    const auto strong = [](const IndexedFile& file) { return file.formatVersion >= 2; };
    if (std::any_of(m_files.cbegin(), m_files.cend(), strong)) {
        // An index under the password's plain key would let guesses skip the key derivation
        // that guards these files.
        QFile::remove(indexFile);
        return;
    }
    const auto opens = [](const IndexedFile& file) { return file.kind == ClassifiedEntry::Encrypted; };
    const auto otherKey = [](const IndexedFile& file) {
        return file.kind == ClassifiedEntry::OtherPassword || file.kind == ClassifiedEntry::NewerFormat;
    };
    // A password that opens none of the folder's encrypted files keeps the index of the right one.
    if (std::none_of(m_files.cbegin(), m_files.cend(), opens) &&
        std::any_of(m_files.cbegin(), m_files.cend(), otherKey)) {
        return;
    }
    QList<IndexedFile> indexed;
    indexed.reserve(m_files.size());
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (m_indexable.at(i)) {
            indexed.append(m_files.at(i));
        }
    }
    QByteArray image = FolderIndexImage(indexed);
    if (crypt.engine().EncipherBuffer(image.data(), image.size(), indexSlot) != 0) {
        SecureWipe(image);
        return;
    }
    int error = 0;
    ReplaceWholeFile(indexFile, image, &error); // a cache: what is not written is read again
}

ClassifiedEntry IndexedListing::entryOf(qsizetype at) const
{
    if (const auto exact = m_exact.constFind(at); exact != m_exact.constEnd()) {
        return exact.value();
    }
    const IndexedFile& file = m_files.at(at);
    ClassifiedEntry entry;
    entry.kind = file.kind;
    entry.storedName = QFile::decodeName(file.storedName.toByteArray());
    entry.path = m_folder + QLatin1Char('/') + entry.storedName;
    entry.name = QFile::decodeName(file.name.toByteArray());
    entry.size = file.size;
    entry.modified = file.modified;
    entry.encryptedAt = file.encryptedAt;
    entry.encryptedText = QString::fromUtf8(file.encryptedText);
    entry.modifiedText = QString::fromUtf8(file.modifiedText);
    entry.formatVersion = file.formatVersion;
    if (entry.kind == ClassifiedEntry::Encrypted) {
        entry.conflict = ReadSyncConflictName(entry.storedName, &entry.conflictName);
    }
    return entry;
}
