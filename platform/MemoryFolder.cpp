/*
 * Judges a path by the statfs type of its nearest existing ancestor, where tmpfs or ramfs means
 * memory-backed. The runtime folder is offered only when it also passes ownership and permission
 * checks.
 */
#include "platform/MemoryFolder.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// The path itself or the closest ancestor of it that exists.
QString nearestExisting(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // This climbs one parent at a time; once the parent stops changing, nothing existing was found
    // and the result is empty.
    while (!QFileInfo::exists(current)) {
        const QString parent = QFileInfo(current).path();
        if (parent == current) {
            return QString();
        }
        current = parent;
    }
    return current;
}

} // namespace

bool IsMemoryBackedFolder(const QString& path)
{
    const QString existing = nearestExisting(path);
    struct statfs fs
    {
    };
    if (existing.isEmpty() || ::statfs(QFile::encodeName(existing).constData(), &fs) != 0) {
        return false;
    }
    return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

QString PrivateMemoryFolder()
{
    const QString runtime = Platform::instance().SpecialFolderPath(SpecialFolder::Runtime);
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        return QString();
    }
    struct stat st
    {
    };
    // stat follows links, so the target is the one judged. Mode 0700 passes, while 0750 fails on
    // its group bits.
    if (::stat(QFile::encodeName(runtime).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return QString();
    }
    return IsMemoryBackedFolder(runtime) ? QDir::cleanPath(runtime) : QString();
}
