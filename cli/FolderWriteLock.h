#pragma once

#include <QString>

#include <sys/types.h>

// The right of one kbx process to write encrypted files into one folder. Two commands that
// write into the same folder take turns: the second lists the folder (and so sees the names the
// first added) only once the first has ended, and no original name shows twice.
//
// The lock is an exclusive flock on the folder's own directory: no file of ours lies in the
// user's folder, where listings, checks, backups and sync engines would meet it, and it belongs
// to the inode, so a symbolic link, a bind mount or another user reaching the same folder meets
// the same lock. A file system that refuses flock on a directory (some network file systems)
// gets a lock file in the user's runtime folder named after the folder's device and inode; that
// one keeps apart the writers of this machine only.
//
// A second lock of the same folder in one process shares the first, so a tree that reaches one
// folder twice does not wait on itself. Another process's lock is waited for with one note on
// standard error, polling rather than blocking, and for MaxWaitSeconds at most: two commands
// that each hold a folder the other needs (nested trees reached through links) cannot wait for
// ever. The lock is released by the destructor (or by the end of the process).
class FolderWriteLock
{
public:
    static constexpr int MaxWaitSeconds = 60;

    FolderWriteLock() = default;
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

    // Takes the lock of the existing folder `folder` (at most one per object). 0 once held; -1
    // (reported) when the folder cannot be opened or locked, or another process kept it for
    // MaxWaitSeconds.
    int Take(const QString& folder);

private:
    bool m_held = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
