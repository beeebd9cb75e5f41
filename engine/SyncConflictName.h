#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The conflict copies that file-synchronising tools leave beside an encrypted file when two
// devices changed it: the losing side is kept under a changed container name while its header
// still holds the same original name. Two forms are known:
//   NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.kbxf     (DEVICE: 7 upper-case letters or digits)
//   NAME (conflicted copy YYYY-MM-DD[ HHMMSS]).kbxf    (optionally "AUTHOR's conflicted copy")
// The recognition reads the name alone; whether the file NAME.kbxf still exists is not asked.

struct SyncConflictName
{
    QString originalFileName; // the container name it was copied from, "NAME.kbxf"
    QDate date;               // when the tool kept the copy, in the tool's local time
    QTime time;               // invalid when the name gives the date alone
    QString device;           // the device's short id, when the name gives one
    QString author;           // the person named before "conflicted copy", when given
};

// True when fileName (a name, not a path) is a conflict copy of a container; *conflict (when
// given) is then filled. A name that merely contains "conflict", or whose date or time is no
// real one, is none.
bool ReadSyncConflictName(const QString& fileName, SyncConflictName* conflict = nullptr);

// The moment of the conflict as names and lists show it: "2026-12-13 10.10.10", or "2026-12-13"
// for a name that gives only the date (dots, as a colon is no character of a portable file name).
QString SyncConflictStamp(const SyncConflictName& conflict);

// The same moment in ISO 8601 for scripts: "2026-12-13T10:10:10" or "2026-12-13" (no time zone:
// the tool wrote its local time).
QString SyncConflictIsoTime(const SyncConflictName& conflict);

// Whether fileName is a file a synchronising tool is still writing and will rename when it is
// done: ".syncthing.NAME.tmp" and "~syncthing~NAME.tmp", other tools' "~NAME.tmp" and
// "NAME.part". Such a file is neither listed nor taken for a file to encrypt: its content is
// an unfinished copy of an encrypted file.
bool IsSyncToolTemporaryName(const QString& fileName);
