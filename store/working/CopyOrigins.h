#pragma once

#include <QByteArray>
#include <QString>

// What a container and its decrypted working copy were at the moment the copy was made, kept
// until the copy is written back or erased, so that a write-back can tell whether the container
// changed meanwhile (another device's edit that a sync tool or a shared folder brought in) and
// whether the copy was edited at all.
//
// A record lives in the "Or" area of the store folder, at the copy's path below "Ac": one small
// private text file per copy. A copy without a record (made before records were kept, or by a
// path that keeps none) is compared as before, by its time alone.
class CopyOrigins
{
public:
    // The state of one file: its size, last-write time to the nanosecond, device and inode, and
    // the SHA-256 of its content.
    struct FileState
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 device = 0;
        quint64 inode = 0;
        QByteArray sha256;

        // Reads the state of the file at path; false when it cannot be read.
        static bool read(const QString& path, FileState* state);
        // Whether the file at path still holds what this state describes: the same size, time,
        // device and inode; or, when any of them differ (a copy put back, a time touched), the
        // same content. A file that is gone or unreadable differs.
        bool sameContentAs(const QString& path) const;
    };

    struct Record
    {
        FileState container;
        FileState copy;
    };

    // storeFolder is the store folder of the copy's registered folder.
    explicit CopyOrigins(const QString& storeFolder) : m_storeFolder(storeFolder) {}

    // Records the container and the copy just decrypted from it, replacing the file safely.
    // False (with nothing recorded) when the copy is not below the "Ac" area or a file cannot be
    // read or the record cannot be written.
    bool remember(const QString& copy, const QString& container) const;
    // The copy's record; false when there is none or it cannot be read.
    bool recall(const QString& copy, Record* record) const;
    // Removes the copy's record, and the folders it leaves empty up to the area.
    void forget(const QString& copy) const;

    // The record's path for a copy below the "Ac" area; empty for any other path.
    QString recordPathOf(const QString& copy) const;
    // The "Or" area of the store folder.
    QString area() const;

private:
    QString m_storeFolder;
};
