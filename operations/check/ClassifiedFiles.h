#pragma once

#include "engine/SyncConflictName.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ContainerCrypt;

// What the files of an encrypted folder are, read from their headers alone: the folder's
// metadata files are neither needed nor written. The command-line tool lists these entries and
// both the tool and the window check folders through them; the window's contents list reads the
// same headers, so all show a folder alike.

struct ClassifiedEntry
{
    enum Kind
    {
        Subfolder,
        Encrypted,     // opens with the key
        Plain,         // not an encrypted file
        OtherPassword, // an encrypted file of another password
        NewerFormat,   // an encrypted file of a newer program
        Unreadable,    // named or signed as an encrypted file, but its header or name block cannot be read
        Partial,       // the partial output of a write that is running or did not finish
    };

    Kind kind = Plain;
    QString path;            // the file or folder on disk
    QString storedName;      // its name on disk
    QString name;            // the original name of an encrypted file, otherwise the stored name
    qint64 size = 0;         // the original size of an encrypted file, otherwise the file's size
    qint64 modified = 0;     // seconds since 1970 UTC: the original file's time, or the file's own
    qint64 encryptedAt = -1; // the YYYYMMDDhhmmss digits of an encrypted file's writing, else -1
    QString encryptedText;   // "YYYY/MM/DD hh:mm:ss" as the window shows it
    QString modifiedText;
    // The container version of an encrypted file (1, or 2 for the strong format) when its
    // header can be read, whatever the key; 0 for anything else.
    int formatVersion = 0;
    // False for a name on disk that is no valid UTF-8: listed with replacement marks as
    // unreadable, never opened, as its path in text leads to no file or to another one.
    bool nameIsText = true;
    // An unreadable encrypted file whose header shows damage (values no writer stores, or a name
    // block or seal that does not hold under the key whose check matched): a check counts it as
    // damaged.
    bool damaged = false;
    // An encrypted file of the key whose name on disk is a sync tool's conflict copy of another
    // container: it legitimately shows the original's name, and is listed, checked and written
    // out under that name with the conflict's moment beside it (conflictName says which).
    bool conflict = false;
    SyncConflictName conflictName;
};

// One file classified under the key slot. Its size and times are filled for every kind.
ClassifiedEntry ClassifyFile(ContainerCrypt& crypt, const QString& path, const QString& slot);
// The same for a file of a listing just taken, whose size and last-write time (seconds since
// 1970 UTC) the listing read: only its header is read here.
ClassifiedEntry ClassifyListedFile(ContainerCrypt& crypt, const QString& path, const QString& slot,
                                   qint64 size, qint64 modified);

// An entry of the folder listing that is not classified by its header (a subfolder, a partial
// file), with its size and time.
ClassifiedEntry UnclassifiedEntry(ClassifiedEntry::Kind kind, const QString& path, const QString& name);

// The folder's subfolders by name; links to folders are not followed.
QStringList SubfoldersOf(const QString& folder);

// The folder and, when recursive, every folder below it (parents before children); stops and
// returns -1 as soon as visit does.
int VisitFolders(const QString& folder, bool recursive, const std::function<int(const QString&)>& visit);

// The original names that more than one encrypted file of one folder shows, compared as a folder
// would hold them (NameOnDisk) and given in that form: the folder is then one whose files can
// only be taken out. Each name once, in order. Conflict copies are left out: they share the
// name of the file they were copied from by their nature.
QStringList DuplicateNames(const QList<ClassifiedEntry>& entries);
