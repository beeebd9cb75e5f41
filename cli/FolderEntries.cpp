/*
 * Gives the tool's words for classified folder entries and builds the sorted listing of one
 * folder. ListFolderEntries takes one of two paths: with an index file, listScanned lets
 * IndexedListing supply the entries and keep the index current; without one, the metadata listing
 * is walked and each file with a text name is classified from its header. Both paths end in
 * sortListed, so callers see subfolders first and names in order. WarnSkipped, KindWord,
 * KindKeyword and ListedName turn those entries into warnings, words for people and stable
 * keywords for scripts.
 */
#include "cli/FolderEntries.h"

#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "cli/IndexedListing.h"
#include "cli/SharedTexts.h"
#include "store/metadata/MetadataListing.h"
#include "util/ResultCodes.h"

#include <QDir>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Why a command that works on encrypted files leaves a file of this kind alone.
QString SkippedReason(ClassifiedEntry::Kind kind)
{
    switch (kind) {
    case ClassifiedEntry::Plain:
        return Tr("not an encrypted file", "暗号ファイルではありません");
    case ClassifiedEntry::OtherPassword:
        return Tr("encrypted with a different password", "別のパスワードで暗号化されています");
    case ClassifiedEntry::NewerFormat:
        return Tr("written by a newer version", "新しいプログラムで書かれています");
    case ClassifiedEntry::Partial:
        return Tr("a partial file of a write that did not finish", "書き込みが終わらずに残ったファイルです");
    // Unreadable, and any other kind not named above, gets this reason.
    default:
        return Tr("cannot be read", "読めません");
    }
}

} // namespace

QString NameNotTextReason()
{
    return Tr("the name is not valid UTF-8; rename the file in a file manager",
              "名前が UTF-8 として読めません。ファイルマネージャーで名前を変更してください");
}

void WarnSkipped(const ClassifiedEntry& entry)
{
    // A name that is not valid UTF-8 gives the name reason whatever the kind of the entry.
    ReportWarning(Tr("%1: skipped: %2", "%1: 飛ばしました: %2")
                      .arg(entry.path, entry.nameIsText ? SkippedReason(entry.kind) : NameNotTextReason()));
}

QString FormatText(int formatVersion)
{
    // The width 3 is a minimum padded with zeros: 1 gives 001, 12 gives 012 and 1234 stays 1234; 0
    // and negative versions give -.
    return formatVersion > 0 ? QStringLiteral("%1").arg(formatVersion, 3, 10, QLatin1Char('0'))
                             : QStringLiteral("-");
}

QString KindKeyword(ClassifiedEntry::Kind kind)
{
    switch (kind) {
    case ClassifiedEntry::Subfolder:
        return QStringLiteral("folder");
    case ClassifiedEntry::Encrypted:
        return QStringLiteral("encrypted");
    case ClassifiedEntry::Plain:
        return QStringLiteral("plain");
    case ClassifiedEntry::OtherPassword:
        return QStringLiteral("other-password");
    case ClassifiedEntry::NewerFormat:
        return QStringLiteral("newer-format");
    case ClassifiedEntry::Unreadable:
        return QStringLiteral("unreadable");
    case ClassifiedEntry::Partial:
        return QStringLiteral("partial");
    }
    // Reached only for a value outside the enum; the empty text is the answer then.
    return QString();
}

QString KindWord(ClassifiedEntry::Kind kind)
{
    switch (kind) {
    case ClassifiedEntry::Subfolder:
        return Tr("folder", "フォルダー");
    case ClassifiedEntry::Encrypted:
        return Tr("encrypted", "暗号ファイル");
    case ClassifiedEntry::Plain:
        return Tr("unencrypted", "平文ファイル");
    case ClassifiedEntry::OtherPassword:
        return Tr("other password", "別のパスワード");
    case ClassifiedEntry::NewerFormat:
        return Tr("newer version", "新しい形式");
    case ClassifiedEntry::Unreadable:
        return Tr("unreadable", "読めない");
    case ClassifiedEntry::Partial:
        return Tr("partial file", "書きかけのファイル");
    }
    return QString();
}

QString ListedName(const ClassifiedEntry& entry, bool english)
{
    if (!entry.conflict) {
        return entry.name;
    }
    const QString stamp = SyncConflictStamp(entry.conflictName);
    // The english form keeps the fixed word for --json; the other passes through Tr like the rest
    // of the tool's texts.
    return english ? QStringLiteral("%1 (conflict %2)").arg(entry.name, stamp)
                   : Tr("%1 (conflict %2)", "%1 (競合 %2)").arg(entry.name, stamp);
}

QString ConflictKeyword()
{
    return QStringLiteral("conflict");
}

QString ConflictWord()
{
    return Tr("conflict", "競合");
}

namespace {

// Subfolders first, each group by name (a conflict copy after the file it was copied from, oldest
// first), partial files after the rest of their name, and the stored name last.
void sortListed(QList<ClassifiedEntry>* entries)
{
    // Each test counts only when the earlier ones tie: folder before file, then name, then the
    // non-conflict entry before its conflict copies, then the copies by the text
    // SyncConflictIsoTime gives, then complete before partial, and last the stored name. A folder
    // b, a file a.txt and a conflict copy of a.txt come out as b, a.txt, then the copy.
    const auto before = [](const ClassifiedEntry& a, const ClassifiedEntry& b) {
        const bool aFolder = a.kind == ClassifiedEntry::Subfolder;
        const bool bFolder = b.kind == ClassifiedEntry::Subfolder;
        if (aFolder != bFolder) {
            return aFolder;
        }
        if (const int order = QString::compare(a.name, b.name); order != 0) {
            return order < 0;
        }
        if (a.conflict != b.conflict) {
            return b.conflict;
        }
        if (a.conflict) {
            if (const int order = QString::compare(SyncConflictIsoTime(a.conflictName),
                                                   SyncConflictIsoTime(b.conflictName));
                order != 0) {
                return order < 0;
            }
        }
        const bool aPartial = a.kind == ClassifiedEntry::Partial;
        const bool bPartial = b.kind == ClassifiedEntry::Partial;
        if (aPartial != bPartial) {
            return bPartial;
        }
        return a.storedName < b.storedName;
    };
    // The entries are large: their places are sorted, then they are moved once.
    std::vector<qsizetype> order(entries->size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return before(entries->at(a), entries->at(b)); });
    QList<ClassifiedEntry> sorted;
    sorted.reserve(entries->size());
    for (const qsizetype at : order) {
        // After the loop the old list holds moved-from entries, and the assignment below replaces
        // it as a whole.
        sorted.append(std::move((*entries)[at]));
    }
    *entries = std::move(sorted);
}

int listScanned(ContainerCrypt& crypt, const QString& folder, const QString& slot, const QString& indexFile,
                QList<ClassifiedEntry>* entries, QStringList* notFiles)
{
    IndexedListing scan;
    // slot goes in twice: once as the key of the folder's files and once as the key the index is
    // enciphered under; RewriteAfterChanges sets how many changed records make rewriting the index
    // worthwhile.
    if (scan.scan(crypt, folder, slot, indexFile, slot, IndexedListing::RewriteAfterChanges) != 0) {
        ReportError(FolderUnreadableText(folder));
        return Result::Failed;
    }
    // The scanned files come first, by position through entryOf, then the scan's other entries;
    // the caller sorts them afterwards.
    entries->reserve(scan.files().size() + scan.others().size());
    for (qsizetype i = 0; i < scan.files().size(); ++i) {
        entries->append(scan.entryOf(i));
    }
    entries->append(scan.others());
    if (notFiles) {
        *notFiles = scan.notFiles();
    }
    return 0;
}

} // namespace

int ListFolderEntries(ContainerCrypt& crypt, const QString& folder, const QString& slot,
                      QList<ClassifiedEntry>* entries, QStringList* notFiles, const QString& indexFile)
{
    // Both outputs are cleared first, so a failed listing leaves them empty instead of holding
    // another folder's entries.
    entries->clear();
    if (notFiles) {
        notFiles->clear();
    }
    if (!indexFile.isEmpty()) {
        const int result = listScanned(crypt, folder, slot, indexFile, entries, notFiles);
        // Sorted even when the scan failed; the list is empty then.
        sortListed(entries);
        return result;
    }
    QList<MetadataListing::Entry> listing;
    QList<MetadataListing::LeftOut> leftOut;
    if (MetadataListing::ListEntries(folder, &listing, &leftOut) != 0) {
        ReportError(FolderUnreadableText(folder));
        return Result::Failed;
    }
    for (const MetadataListing::Entry& item : listing) {
        const QString path = folder + QLatin1Char('/') + item.name;
        if (item.isFolder) {
            // Subfolders are not classified: no header is read for them.
            entries->append(UnclassifiedEntry(ClassifiedEntry::Subfolder, path, item.name));
        } else if (!item.nameIsText) {
            // A file whose name is not valid UTF-8 is marked Unreadable without reading its
            // header, and nameIsText false makes WarnSkipped give the name reason.
            ClassifiedEntry entry;
            entry.kind = ClassifiedEntry::Unreadable;
            entry.path = path;
            entry.storedName = item.name;
            entry.name = item.name;
            entry.nameIsText = false;
            entries->append(entry);
        } else {
            // The size and modification time from the listing go along with the path for
            // classifying the file from its header.
            entries->append(ClassifyListedFile(crypt, path, slot, item.size, item.modifiedSeconds));
        }
    }
    // Partial files are listed (their write may have been killed); what is no file is not.
    for (const MetadataListing::LeftOut& item : std::as_const(leftOut)) {
        const QString path = folder + QLatin1Char('/') + item.name;
        // Left-out entries that are partial become Partial entries; every other one goes to
        // notFiles only when the caller asked for it, and is dropped otherwise.
        if (item.partial) {
            entries->append(UnclassifiedEntry(ClassifiedEntry::Partial, path, item.name));
        } else if (notFiles) {
            notFiles->append(path);
        }
    }
    sortListed(entries);
    return 0;
}

QString RelativeTo(const QString& top, const QString& path)
{
    // Example: top /d and path /d/x/y give x/y.
    return QDir(top).relativeFilePath(path);
}
