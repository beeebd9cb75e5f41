#pragma once

#include "cli/IndexedListing.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

class ContainerCrypt;

// What kbx add needs to know of a folder it adds files to, answered from the folder's index
// instead of from every header: the cost of adding one file does not grow with the folder beyond
// one listing with the status of each entry and one reading of the index.

// The tool's own index of a folder (IndexedListing.h): a file named by a hash of the folder's
// real path in the user's cache folder ($XDG_CACHE_HOME/kurabox/folder-index, private), made on
// first use. Empty when the cache folder cannot be made.
QString OwnIndexFileOf(const QString& folder);

// Where the index of a folder is kept and under which key.
struct FolderIndexPlace
{
    QString file; // empty: the folder has none
    QString slot;
    // The window's own metadata of a folder of a registered folder (MetadataSync.h), which the
    // window reads too; otherwise kbx's own index (IndexedListing.h).
    bool windowMetadata = false;
};

class FolderNames
{
public:
    // Brings the index up to date with the folder and reads the names of its encrypted files.
    // The index is rewritten once enough records changed (a handful of new files are read from
    // their headers until then). When the index cannot be used, every header is read instead.
    // -1 (reported) when the folder cannot be listed.
    int load(ContainerCrypt& crypt, const QString& folder, const FolderIndexPlace& index,
             const QString& slot);

    // The path of the encrypted file that shows this name (as a folder would hold it,
    // NameOnDisk); empty when none does.
    QString containerShowing(const QString& nameOnDisk);
    // Whether a file or folder stored under this very name is no encrypted file of the folder.
    bool unencryptedStoredAs(const QString& folder, const QString& storedName) const;
    // Removes the partial files that killed writes left in the folder (those of writes still
    // running are kept), as the load found them.
    void removeAbandonedPartials();
    // Notes an encrypted file just written.
    void added(const QString& nameOnDisk, const QString& path);
    // How many files were noted since the load.
    int addedCount() const { return m_added; }

    // Records changed since the index was written that make it worth writing again.
    static constexpr int RewriteAfterChanges = IndexedListing::RewriteAfterChanges;

private:
    int loadFromHeaders(ContainerCrypt& crypt, const QString& folder, const QString& slot);
    int loadFromMetadata(ContainerCrypt& crypt, const QString& folder, const FolderIndexPlace& index,
                         const QString& slot);
    // The encrypted file of the scan that shows the name (UTF-8); -1 when none does.
    qsizetype scannedShowing(QByteArrayView name);

    QString m_folder;
    // Files written by this command, and all files when the folder was read without a scan.
    QHash<QString, QString> m_containers; // NameOnDisk(original name) -> path, first in name order
    QSet<QString> m_containerNames;       // stored names of the encrypted files
    // The folder as kbx's own index and the headers show it, when it has that index.
    std::shared_ptr<IndexedListing> m_scan; // shared by copies, as the hash of folders copies
    // The scanned encrypted files by shown name, made once names are looked up more than a few times.
    QHash<QByteArrayView, qsizetype> m_scannedByName;
    int m_lookups = 0;
    int m_added = 0;
};
