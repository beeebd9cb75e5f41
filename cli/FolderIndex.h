#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class ContainerCrypt;

// What kbx add needs to know of a folder it adds files to, answered from the folder's index (a
// folder metadata file kept up to date with the folder, store/metadata/MetadataSync.h) instead
// of from every header: the cost of adding one file does not grow with the folder beyond one
// listing and one reading of the index.

// The tool's own index of a folder that is not registered: a file named by a hash of the
// folder's real path in the user's cache folder ($XDG_CACHE_HOME/kurabox/folder-index, private),
// made on first use. Empty when the cache folder cannot be made.
QString OwnIndexFileOf(const QString& folder);

class FolderNames
{
public:
    // Brings the index up to date with the folder and reads the names of its encrypted files.
    // The index is rewritten once enough records changed (a handful of new files are read from
    // their headers until then). When the index cannot be used, every header is read instead.
    // -1 (reported) when the folder cannot be listed.
    int load(ContainerCrypt& crypt, const QString& folder, const QString& indexFile, const QString& indexSlot,
             const QString& slot);

    // The path of the encrypted file that shows this name (as a folder would hold it,
    // NameOnDisk); empty when none does.
    QString containerShowing(const QString& nameOnDisk) const { return m_containers.value(nameOnDisk); }
    // Whether a file or folder stored under this very name is no encrypted file of the folder.
    bool unencryptedStoredAs(const QString& folder, const QString& storedName) const;
    // Notes an encrypted file just written.
    void added(const QString& nameOnDisk, const QString& path);
    // How many files were noted since the load.
    int addedCount() const { return m_added; }

    // Records changed since the index was written that make it worth writing again.
    static constexpr int RewriteAfterChanges = 64;

private:
    int loadFromHeaders(ContainerCrypt& crypt, const QString& folder, const QString& slot);

    QHash<QString, QString> m_containers; // NameOnDisk(original name) -> path, first in name order
    QSet<QString> m_containerNames;       // stored names of the encrypted files
    int m_added = 0;
};
