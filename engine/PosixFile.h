#pragma once

#include "util/DescriptorIo.h"

#include <QByteArray>
#include <QString>

// An open file descriptor of the engine, with the errno of its last failure kept for the
// message that reports it. Reads and writes go straight to the system in the engine's chunk
// sizes; nothing is buffered twice.
class PosixFile
{
public:
    PosixFile() = default;
    ~PosixFile() { close(); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Shared reading: other programs may go on reading and writing the file. Sequential asks
    // the system to read ahead; a reading of a header alone goes without.
    bool openForReading(const QString& path, bool sequential = true);
    bool openForReadWrite(const QString& path);
    // A new file that no one else may use while it is written; it must not exist yet. It is open
    // for reading too, so that what was written can be read back.
    bool createExclusive(const QString& path, int mode);
    // Gives the open file the permissions of the file at `path`; nothing changes when no file
    // is there. False when they cannot be set.
    bool takePermissionsOf(const QString& path);

    // Whether the file at `path` is still the one this object opened for reading, with the size
    // and last-write time it had then: nothing was renamed over it and nothing wrote into it
    // meanwhile. Asked before a file rewritten in place is replaced by its new version, so that
    // what another program or a sync tool put there in the meantime is not overwritten. Holds
    // after close() too; false for a file not opened here.
    bool unchangedAt(const QString& path) const;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }

    // Reads until `length` bytes or the end of the file; -1 on a read error.
    qint64 readFull(void* buffer, qint64 length);
    // Writes everything; false on a short write.
    bool writeFull(const void* buffer, qint64 length);
    bool seek(qint64 offset);
    // The size by seeking to the end (the position is then the end).
    qint64 seekToEnd();
    qint64 size();
    bool sync();
    bool close();

private:
    int fail();
    void noteOpened();

    // What the file opened for reading was at that moment (unchangedAt).
    struct Opened
    {
        bool known = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
    };

    int m_fd = -1;
    int m_error = 0;
    Opened m_opened;
};

// Asks the system to start writing a file's new bytes to disk every few MiB while the file is
// still being written, so that the sync at its end finds little left to wait for. Only a hint:
// nothing waits for the disk here, and a failure is left to that sync to report.
class EarlyWriteBack
{
public:
    explicit EarlyWriteBack(int fd) : m_fd(fd) {}
    // The first `end` bytes of the file are written.
    void written(qint64 end);

private:
    int m_fd;
    qint64 m_started = 0; // writing to disk has been asked for up to here
};
