#pragma once

#include <QList>
#include <QString>

#include <ctime>

// One directory listing of a folder as its metadata sees it.
namespace MetadataListing {

struct Entry
{
    QString name;
    QString writeTime; // local last-write time, "YYYYMMDDhhmmss"
    bool isFolder = false;
    // False for a name whose bytes are no valid text in the file system's encoding: `name`
    // shows a replacement mark and cannot be used to reach the entry.
    bool nameIsText = true;
    qint64 size = 0;            // of a file, in bytes
    qint64 modifiedSeconds = 0; // the last-write time, seconds since 1970 UTC
};

// The files and subfolders of a folder, hidden ones included, in ascending order of their names;
// symbolic links count as what they point to. Left out: "." and "..", entries that are neither
// file nor folder (pipes, sockets, devices, dangling links) and the partial outputs of the engine
// that a running or crashed write leaves beside its target. -1 when the folder cannot be listed.
// What is left out, but for "." and "..", goes to leftOut when given (a check names it). A sync
// tool's file in the making (IsSyncToolTemporaryName) is passed by without a word.
struct LeftOut
{
    QString name;
    bool partial = false; // a partial output; otherwise neither file nor folder
};
int ListEntries(const QString& folder, QList<Entry>* entries, QList<LeftOut>* leftOut = nullptr);

// The entry of that name in the folder as ListEntries would list it; -1 when it would not.
int StatEntry(const QString& folder, const QString& name, Entry* entry);

// A time as the local "YYYYMMDDhhmmss" digits.
QString CompactLocalTime(std::time_t time);

} // namespace MetadataListing
