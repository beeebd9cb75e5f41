#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <list>

class CryptEngine;

// What the status of a file says about its contents: it stands for one image of the file while
// the inode, size and both times (in nanoseconds) stay the same. Metadata files are only ever
// replaced whole through a new file, so every write gives another inode and a new change time.
struct FileStamp
{
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file as it stands (links are not followed); false when it cannot be had.
bool StampOfFile(const QString& path, FileStamp* stamp);

// The record lines of the metadata files read or written last, each kept with the stamp of its
// file, so that reading a large folder's metadata again costs one status call while nothing
// changed it. A file changed by anyone (this process, the command-line tool, a sync tool) no
// longer matches its stamp and is read again. Lines are answered only while their key slot is
// set, as a read would be, and are wiped when the folder is logged out (forgetSlot). Holds a few
// files, the least recently used leaving first.
class MetadataCache
{
public:
    explicit MetadataCache(CryptEngine& engine) : m_engine(engine) {}

    // The lines kept for the file when it still has that stamp and was read under that slot.
    bool find(const QString& file, const QString& slot, const FileStamp& stamp, QStringList* lines);
    // Keeps the lines the file held when it had that stamp (an invalid stamp keeps nothing).
    void keep(const QString& file, const QString& slot, const FileStamp& stamp, const QStringList& lines);
    void forget(const QString& file);
    // Drops (wiped) every file kept under this slot: the folder's key is gone.
    void forgetSlot(const QString& slot);

private:
    struct Kept
    {
        QString file;
        QString slot;
        FileStamp stamp;
        QStringList lines;
    };
    static constexpr std::size_t KeptFiles = 4;

    CryptEngine& m_engine;
    std::list<Kept> m_kept; // most recently used first
};
