#pragma once

#include "store/metadata/MetadataListing.h"

#include <QList>
#include <QString>
#include <QStringList>

class ContainerCrypt;
class MetadataCache;

// Bringing one folder metadata file ("_snf.kbxn", MetadataFile.h) up to date with its folder.
// The window keeps one per folder of a registered folder (FolderMetadata); the command-line tool
// keeps the same kind of file as its index of a folder that is not registered. Either reads
// what the other wrote last: a record stands only for an entry of the same stored name and
// write time, and every other entry is read again from its header.

// Brings the file up to date. An unchanged folder costs one listing and one decipher; a changed
// one keeps the records of unchanged entries in their order, drops those of entries that are
// gone or changed and appends records for new or changed entries (reading their container
// headers). With rewriteAfter 1 the file is rewritten whenever it differs from the folder (an
// entry that cannot be opened keeps it differing); with more, only once at least that many records
// were added or dropped, and records still receives the lines of the folder as it stands.
// `slot` names the key the file is enciphered under. listing: the folder's entries taken by
// the caller just before (nullptr: listed here); records: the lines as they stand afterwards
// (subfolders' included). cache: the lines read or written last, answered while the file keeps
// its stamp (nullptr: the file is read every time).
// Msg::EmptyMetadataNotDeleted (an empty file that cannot be deleted), Msg::MetadataFormatInvalid
// (a file that does not begin with the header line), Msg::MetadataBadLinesRemoved for each
// malformed record dropped; -1 without writing when the folder cannot be listed.
int SyncMetadataFile(ContainerCrypt& crypt, const QString& file, const QString& folder, const QString& slot,
                     const QList<MetadataListing::Entry>* listing, QStringList* records, int rewriteAfter = 1,
                     MetadataCache* cache = nullptr);

// Where the records of a metadata text start: after the header line and its line break.
qsizetype MetadataRecordsStart(const QString& text);
