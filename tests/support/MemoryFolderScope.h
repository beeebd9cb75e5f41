#pragma once

#include <QDir>
#include <QFile>
#include <QUuid>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

// A private folder (mode 0700) in /dev/shm, the memory file system every Linux system mounts,
// removed with everything in it when the scope ends. path() is empty where /dev/shm is missing
// or not in memory: a test then skips.
class MemoryFolderScope
{
public:
    MemoryFolderScope()
    {
        struct statfs fs
        {
        };
        if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC) {
            return;
        }
        const QString folder =
            QStringLiteral("/dev/shm/kurabox-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        if (QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0) {
            m_path = folder;
        }
    }
    ~MemoryFolderScope()
    {
        if (!m_path.isEmpty()) {
            QDir(m_path).removeRecursively();
        }
    }
    MemoryFolderScope(const MemoryFolderScope&) = delete;
    MemoryFolderScope& operator=(const MemoryFolderScope&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};
