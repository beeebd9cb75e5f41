/*
 * Turns a shown folder into the contents list's rows. ScanFolder lists the folder, removes
 * abandoned partial outputs and keeps the visible entries in listing order. LoadIndex brings the
 * folder's metadata up to date with that listing and indexes its record lines by name on disk;
 * Fill then makes a row for each entry from those records. RowFromHeader makes a single row from a
 * container's header instead. Type facts are asked of the desktop once per lowercased extension
 * and cached in m_types.
 */
#include "operations/contents/ContentsRows.h"

#include "engine/ContainerCrypt.h"
#include "engine/SyncConflictName.h"
#include "platform/AppAssociations.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/metadata/MetadataListing.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/SizeText.h"
#include "util/TimeText.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// The extension of a name: the part behind its last dot, empty without one.
QString ExtensionOf(const QString& name)
{
    // Examples: "a.tar.gz" gives "gz", "README" and "notes." give an empty extension, and
    // ".bashrc" gives "bashrc".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString DisplayTimeOf(const QString& path)
{
    QString text;
    FileTimeText(path, FileTimeKind::LastWrite, &text);
    return text;
}

} // namespace

EntryIndex::EntryIndex(QStringList lines) : m_lines(std::move(lines))
{
    m_lineOf.reserve(m_lines.size());
    // The stored name lies between the StoredName marker at the line's start and the first
    // WriteTime marker after it; a line without both markers is not indexed. Only the name is
    // decoded here; find parses the whole record.
    const qsizetype start = EntryMarker::StoredName.size();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        if (!line.startsWith(EntryMarker::StoredName)) {
            continue;
        }
        const qsizetype end = line.indexOf(EntryMarker::WriteTime, start);
        if (end < 0) {
            continue;
        }
        const QString name = DecodeRecordField(line.mid(start, end - start));
        // The first line with a given name wins, so later lines with the same name are never
        // found.
        if (!m_lineOf.contains(name)) {
            m_lineOf.insert(name, i);
        }
    }
}

bool EntryIndex::find(const QString& storedName, FoundEntry* found) const
{
    const auto it = m_lineOf.constFind(storedName);
    EntryRecord record;
    // Both a name that is not indexed and a line that does not parse give false.
    if (it == m_lineOf.cend() || ParseEntryRecord(m_lines.at(it.value()), &record) != 0) {
        return false;
    }
    found->DisplayName = record.DisplayName;
    found->isEncrypted = record.EntryKind == EntryRecord::EncryptedFile;
    found->OriginalSize = record.OriginalSize;
    found->EncryptedAt = record.EncryptedAt;
    found->ModifiedAt = record.ModifiedAt;
    return true;
}

int ContentsRows::ScanFolder(const QString& folder, FolderScan* scan)
{
    QList<MetadataListing::LeftOut> leftOut;
    if (MetadataListing::ListEntries(folder, &scan->listing, &leftOut) != 0) {
        return Result::Failed;
    }
    // What a killed write left behind is removed as soon as the folder is shown.
    for (const MetadataListing::LeftOut& entry : std::as_const(leftOut)) {
        if (entry.partial) {
            ContainerCrypt::RemoveAbandonedPartial(folder + QLatin1Char('/') + entry.name);
        }
    }
    scan->entries.clear();
    scan->entries.reserve(scan->listing.size());
    // The entries keep the listing's order, which holdsEntry and entriesNotIn need to be by name.
    for (const MetadataListing::Entry& entry : std::as_const(scan->listing)) {
        if (entry.name.startsWith(QLatin1Char('.'))) {
            continue; // hidden
        }
        scan->entries.append({entry.name, folder + QLatin1Char('/') + entry.name, entry.writeTime,
                              entry.isFolder, entry.nameIsText});
    }
    return Result::Ok;
}

bool ContentsRows::sameEntries(const QList<ContentsEntry>& a, const QList<ContentsEntry>& b)
{
    // The four-iterator std::equal returns false for lists of different lengths; only time and
    // full path are compared.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const ContentsEntry& x, const ContentsEntry& y) {
                          return x.rawTime == y.rawTime && x.fullPath == y.fullPath;
                      });
}

bool ContentsRows::holdsEntry(const QList<ContentsEntry>& entries, const QString& path,
                              const QString& rawTime)
{
    if (entries.isEmpty()) {
        return false;
    }
    // Every entry lies in one folder: the names decide, compared without the folder in front.
    const QString& first = entries.constFirst().fullPath;
    // The folder prefix comes from the first entry: "/d/a.txt" with the name "a.txt" gives 3, so
    // path must start with "/d/" and have a name after it.
    const qsizetype folderLength = first.size() - entries.constFirst().name.size();
    if (path.size() <= folderLength ||
        QStringView(path).left(folderLength) != QStringView(first).left(folderLength)) {
        return false;
    }
    const QStringView name = QStringView(path).mid(folderLength);
    // The binary search needs the entries sorted by name; it lands on the first entry with that
    // name, and the loop then walks every entry that shares it.
    auto it = std::lower_bound(
        entries.cbegin(), entries.cend(), name,
        [](const ContentsEntry& entry, QStringView n) { return QStringView(entry.name) < n; });
    for (; it != entries.cend() && it->name == name; ++it) {
        if (it->rawTime == rawTime && it->fullPath == path) {
            return true;
        }
    }
    return false;
}

QList<qsizetype> ContentsRows::entriesNotIn(const QList<ContentsEntry>& before,
                                            const QList<ContentsEntry>& now)
{
    QList<qsizetype> found;
    qsizetype b = 0;
    for (qsizetype n = 0; n < now.size(); ++n) {
        const ContentsEntry& entry = now.at(n);
        // Both lists are walked by name in one pass, and b only moves forward, so before must be
        // sorted like now. Every entry of before with the same name is tried. Example: before
        // {a@1, b@1} and now {a@1, b@2, c@1} give {1, 2}.
        while (b < before.size() && before.at(b).name < entry.name) {
            ++b;
        }
        bool held = false;
        for (qsizetype same = b; same < before.size() && before.at(same).name == entry.name; ++same) {
            held = held ||
                   (before.at(same).rawTime == entry.rawTime && before.at(same).fullPath == entry.fullPath);
        }
        if (!held) {
            found.append(n);
        }
    }
    return found;
}

int ContentsRows::LoadIndex(const QString& folder, const FolderScan& scan, EntryIndex* index)
{
    // A folder outside every registered root fails in the same way as a failed metadata sync.
    const QString root = m_store.folders().FindRegisteredRoot(folder, 0);
    QStringList lines;
    if (root.isEmpty() || m_store.metadata().SyncFolderMetadata(folder, root, &scan.listing, &lines) != 0) {
        return Result::Failed;
    }
    *index = EntryIndex(std::move(lines));
    return Result::Ok;
}

int ContentsRows::Fill(const QString& folder, QList<QStringList>* rows, QList<ContentsEntry>* shown)
{
    rows->clear();
    shown->clear();
    FolderScan scan;
    EntryIndex index;
    if (ScanFolder(folder, &scan) != 0 || LoadIndex(folder, scan, &index) != 0) {
        return Result::Failed;
    }
    const QList<ContentsEntry>& entries = scan.entries;
    *shown = entries;
    // Two passes over the same entries put every subfolder row before any file row.
    for (const ContentsEntry& entry : std::as_const(entries)) {
        if (entry.isFolder) {
            rows->append(SubfolderRow(entry));
        }
    }
    for (const ContentsEntry& entry : std::as_const(entries)) {
        if (entry.isFolder) {
            continue;
        }
        QStringList row;
        // A name that is no text gets a plain row without any record lookup.
        if (!entry.nameIsText) {
            rows->append(plainRow(entry.name, entry.rawTime, entry.fullPath));
            continue;
        }
        if (RowFromRecords(entry, index, &row) != 0) {
            ShowMessage(MsgA(Msg::ListMetadataIncomplete), MessageStyle::error());
            return Result::Failed;
        }
        rows->append(row);
    }
    return Result::Ok;
}

QStringList ContentsRows::SubfolderRow(const ContentsEntry& entry) const
{
    // The last two texts tell the row kinds apart: a subfolder has an empty text and "1", a
    // container has "0" and "0", and a plain file has "1" and "0".
    return {entry.name,
            QString(),
            Tr("Folder", "ファイル フォルダー"),
            DisplayTimeOf(entry.fullPath),
            QString(),
            entry.rawTime,
            QString(),
            entry.name,
            entry.fullPath,
            QString(),
            QStringLiteral("1")};
}

int ContentsRows::RowFromRecords(const ContentsEntry& entry, const EntryIndex& index, QStringList* row)
{
    FoundEntry found;
    // Entries are looked up by their name on disk; a file without a record makes Fill stop with
    // Msg::ListMetadataIncomplete.
    if (!index.find(entry.name, &found)) {
        return Result::Failed;
    }
    *row = found.isEncrypted ? containerRow(found.DisplayName, found.OriginalSize, found.ModifiedAt,
                                            found.EncryptedAt, entry.rawTime, entry.fullPath)
                             : plainRow(entry.name, entry.rawTime, entry.fullPath);
    return Result::Ok;
}

int ContentsRows::RowFromHeader(const QString& path, QStringList* row)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return Result::Failed;
    }
    // The raw time is the last-modified time in MetadataListing's compact local form, the same
    // form that scans carry.
    const QString rawTime = MetadataListing::CompactLocalTime(info.lastModified().toSecsSinceEpoch());
    if (info.isDir()) {
        *row = SubfolderRow({info.fileName(), path, rawTime, true});
        return Result::Ok;
    }
    const QString root = m_store.folders().FindRegisteredRoot(path, 0);
    ContainerInfo header;
    int status = NotAContainer;
    QString text;
    // Without a registered root, an empty root is passed. Any status other than ContainerReadable
    // gives a plain row; only a failing status call gives -1.
    if (m_store.crypt().GetContainerStatus(path, root, &header, false, &status, &text) != 0) {
        return Result::Failed;
    }
    *row = status == ContainerReadable ? containerRow(header.plainName, header.plainSize, header.modifiedAt,
                                                      header.encryptedAt, rawTime, path)
                                       : plainRow(info.fileName(), rawTime, path);
    return Result::Ok;
}

const ContentsRows::TypeFacts& ContentsRows::factsOf(const QString& extension)
{
    // The cache is keyed by the lowercased extension, so "PDF" and "pdf" share one entry, and the
    // desktop is asked with whichever spelling comes first.
    const QString key = extension.toLower();
    auto it = m_types.find(key);
    if (it == m_types.end()) {
        TypeFacts facts;
        if (!extension.isEmpty()) {
            facts.hasProgram = !DefaultProgramForExtension(extension).isEmpty();
            facts.typeName = TypeDescriptionForExtension(extension);
        }
        // Without a desktop description the type name falls back: "pdf" gives "PDF file", and no
        // extension gives "File".
        if (facts.typeName.isEmpty()) {
            facts.typeName =
                extension.isEmpty() ? Tr("File", "ファイル") : extension.toUpper() + Tr(" file", " ファイル");
        }
        it = m_types.insert(key, facts);
    }
    return it.value();
}

QString ContentsRows::TitleOf(const QString& originalName)
{
    const QString extension = ExtensionOf(originalName);
    // The extension is hidden only when there is one, a program opens it and showAllExtensions is
    // off; for example, "report.pdf" becomes "report".
    if (extension.isEmpty() || !factsOf(extension).hasProgram || m_store.settings().showAllExtensions) {
        return originalName;
    }
    return originalName.left(originalName.size() - extension.size() - 1);
}

QString ContentsRows::TypeNameOf(const QString& originalName)
{
    return factsOf(ExtensionOf(originalName)).typeName;
}

QStringList ContentsRows::containerRow(const QString& name, qint64 size, const QString& modifiedAt,
                                       const QString& encryptedAt, const QString& rawTime,
                                       const QString& path)
{
    // A sync tool's conflict copy is marked with the moment of its conflict.
    SyncConflictName conflict;
    // The conflict stamp is read from the file's name on disk, not from its original name.
    const QString status =
        ReadSyncConflictName(FileNamePart(path), &conflict) ? SyncConflictStamp(conflict) : QString();
    return {TitleOf(name),
            SizeKbText(size),
            TypeNameOf(name),
            modifiedAt,
            encryptedAt,
            rawTime,
            status,
            name,
            path,
            QStringLiteral("0"),
            QStringLiteral("0")};
}

QStringList ContentsRows::plainRow(const QString& name, const QString& rawTime, const QString& path)
{
    return {name,      QString(), QString(), QString(),           QString(),          rawTime,
            QString(), name,      path,      QStringLiteral("1"), QStringLiteral("0")};
}
