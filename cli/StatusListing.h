#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>
#include <vector>

// The entries of a folder with their status, as kbx's own index compares them (IndexedListing.h).
struct ListedStatus
{
    QByteArray name;   // as the file system holds it
    bool read = false; // false: the status could not be read (a dangling link, an entry gone)
    mode_t mode = 0;   // links followed
    qint64 modifiedSeconds = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    qint64 size = 0;
    quint64 inode = 0;
};

// Every entry of the folder but "." and "..", in the order the folder lists them, each with its
// status. The status calls, one per entry, are shared between two threads. -1 when the folder
// cannot be listed.
int ListWithStatus(const QString& folder, std::vector<ListedStatus>* entries);
