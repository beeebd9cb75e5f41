#pragma once

#include "store/metadata/MetadataListing.h"

#include <QHash>
#include <QList>
#include <QString>

class FolderMetadata;

// The names a destination folder shows, read once per operation from its metadata and kept up to
// date in memory while files are brought in, so that bringing in many files does not read and
// write the folder's metadata once per file. The folder's listing taken then is kept as well,
// with the containers written since, so that the metadata can be brought up to date afterwards
// without listing a large folder again.
class DestinationNames
{
public:
    // Brings the folder's metadata up to date and reads its records; -1 on failure.
    int Load(FolderMetadata& metadata, const QString& folder, const QString& root);

    enum Kind
    {
        None = -1,
        Plain = 0,
        Encrypted = 1,
    };
    // The file that shows the name (compared as the folder would hold it, NameOnDisk): the first
    // encrypted file, otherwise the last plain file.
    Kind find(const QString& displayName, QString* path) const;
    // A container written under that name (into this folder).
    void addEncrypted(const QString& displayName, const QString& path);
    // Brings the folder's metadata up to date after files were added only through addEncrypted:
    // the listing taken by Load, with the status of those files, stands for the folder; what
    // others changed meanwhile is taken up by the next synchronisation, which lists the folder.
    // -1 on failure.
    int syncAfterWrites(FolderMetadata& metadata) const;

private:
    struct Entry
    {
        Kind kind = None;
        QString path;
    };
    QString m_folder;
    QString m_root;
    QHash<QString, Entry> m_entries;
    QList<MetadataListing::Entry> m_listing;
};
