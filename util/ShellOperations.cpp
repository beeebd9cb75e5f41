/*
 * Copies, moves and deletes files and folder trees with POSIX calls, and hands trash requests to
 * the platform layer. copyAll decides whether the copies go into `to` as a folder. copyItem then
 * walks each source depth-first, and copyFile writes every file through CopyFileVia, which fills a
 * uniquely named temporary file beside the target and renames it into place only once all of it is
 * written. ShellMove tries rename first and falls back to copyItem followed by deleteItem. The
 * copy, move and delete calls return 0 or an errno value at the first failure, leaving earlier
 * items done, and call PumpMessages between items so events keep being handled.
 */
#include "util/ShellOperations.h"

#include "platform/Platform.h"
#include "util/DescriptorIo.h"
#include "util/EventPump.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/PathText.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"
#include "util/TimeText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One mebibyte (1 << 20 = 1,048,576 bytes) per read and write in CopyFileVia.
constexpr qsizetype CopyChunk = 1 << 20;

// Copies either keep their sources' permissions, or are the user's alone: a file keeps only the
// owner's read and write bits of its source's, a folder made for the copies is 0700.
enum class CopyAccess
{
    AsSource,
    Private,
};

// Paths in Qt's file-name encoding, for the POSIX calls below.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Copies one file to `target` through a temporary file beside it.
int copyFile(const QString& source, const QString& target, CopyAccess access)
{
    // The temporary file sits in the target's folder so the final rename stays on one file system,
    // and a fresh UUID keeps two copies into the same folder from picking the same name, which
    // CopyFileVia's O_EXCL would refuse.
    const QString temporary = DirectoryPart(target) + QStringLiteral("/.kbx-copy-") +
                              QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    // 07777 keeps every permission bit of the source, set-id and sticky bits included; Private
    // keeps only what PrivateFileMode lets through.
    return CopyFileVia(source, target, temporary, access == CopyAccess::Private ? PrivateFileMode : 07777);
}

int copyItem(const QString& source, const QString& target, CopyAccess access)
{
    const QFileInfo info(source);
    // A dangling symbolic link does not exist to QFileInfo but still goes on to copyFile, where
    // opening it fails with open's error.
    if (!info.exists() && !info.isSymLink()) {
        return ENOENT;
    }
    // Files and links, even links to folders, are copied as files; open follows a link, so the
    // copy holds the contents of what the link points at.
    if (!info.isDir() || info.isSymLink()) {
        return copyFile(source, target, access);
    }
    const mode_t folderMode = access == CopyAccess::Private ? PrivateFolderMode : 0777;
    // DirectoryExists gives 0 for an existing folder, which is then merged into: entries already
    // there that the source lacks are kept.
    if (DirectoryExists(target) != 0 && ::mkdir(native(target).constData(), folderMode) != 0) {
        return errno;
    }
    // Hidden and system entries are included and taken in name order; the first failing entry
    // stops the walk, and what was copied so far stays.
    const QStringList entries = QDir(source).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : entries) {
        if (const int rc =
                copyItem(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name, access)) {
            return rc;
        }
    }
    return 0;
}

int deleteItem(const QString& path)
{
    const QFileInfo info(path);
    // Symbolic links are unlinked and never followed, so deleting a tree does not reach through
    // them; a folder is emptied depth-first before rmdir.
    if (info.isDir() && !info.isSymLink()) {
        const QStringList entries =
            QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& name : entries) {
            if (const int rc = deleteItem(path + QLatin1Char('/') + name)) {
                return rc;
            }
        }
        return ::rmdir(native(path).constData()) == 0 ? 0 : errno;
    }
    return ::unlink(native(path).constData()) == 0 ? 0 : errno;
}

bool makeFolder(const QString& folder, CopyAccess access = CopyAccess::AsSource)
{
    if (DirectoryExists(folder) == 0) {
        return true;
    }
    // Private folders come from CreateDirectoryTree with PrivateFolderMode; otherwise QDir::mkpath
    // creates the folder and any missing parents with its defaults.
    return access == CopyAccess::Private ? CreateDirectoryTree(folder, nullptr, PrivateFolderMode) == 0
                                         : QDir().mkpath(folder);
}

int copyAll(const QStringList& from, const QString& to, CopyAccess access)
{
    PumpMessages();
    // Copies go into `to` as a folder unless there is exactly one source, it is not a folder and
    // `to` is not an existing folder. Example: from = {"a.txt"} with an absent "b.txt" copies to
    // b.txt, while from = {"a.txt", "c.txt"} makes b.txt a folder holding both.
    const bool intoFolder = from.size() != 1 || DirectoryExists(to) == 0 || QFileInfo(from.first()).isDir();
    if (intoFolder && !makeFolder(to, access)) {
        // QDir::mkpath sets no errno of its own, so a failure without one is reported as EACCES.
        return errno ? errno : EACCES;
    }
    for (const QString& source : from) {
        const QString target = intoFolder ? to + QLatin1Char('/') + FileNamePart(source) : to;
        // An item copied onto itself is refused with EINVAL before anything is written.
        if (SamePath(source, target)) {
            return EINVAL;
        }
        if (const int rc = copyItem(source, target, access)) {
            return rc;
        }
        PumpMessages();
    }
    return 0;
}

} // namespace

// Copies one regular file to target. The data first goes into partial, which then gets the
// source's mode masked by keptModeBits and the source's times, is synced, and is renamed onto
// target, so target never holds a half-written copy. step, when set, gets the running byte count
// after each chunk and cancels with ECANCELED by returning false. On any error partial is removed
// and the errno value is returned.
int CopyFileVia(const QString& source, const QString& target, const QString& partial, unsigned keptModeBits,
                const std::function<bool(qint64)>& step)
{
    // O_NONBLOCK keeps the open from waiting when source is a FIFO with no writer; the type check
    // that follows then refuses it.
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        return errno;
    }
    // Cleared so that a source that opens and stats but is not a regular file reports EINVAL
    // instead of a stale errno.
    errno = 0;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Only regular files have contents to copy; a pipe or a device is refused.
        const int error = errno ? errno : EINVAL;
        ::close(in);
        return error;
    }
    // O_EXCL refuses a partial file that already exists, and PrivateFileMode keeps the
    // half-written data private until fchmod sets the final mode.
    const int out =
        ::open(native(partial).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    // Held while the file is written, so that a clean-up of leftovers leaves it alone.
    ::flock(out, LOCK_EX | LOCK_NB);
    int error = 0;
    qint64 copied = 0;
    QByteArray buffer(CopyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = ReadUpTo(in, buffer.data(), buffer.size());
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        if (!WriteAll(out, buffer.constData(), n)) {
            error = errno;
            break;
        }
        copied += n;
        if (step && !step(copied)) {
            error = ECANCELED;
            break;
        }
        // A read that fills less than the chunk ends the copy without a further read.
        if (n < buffer.size()) {
            break;
        }
        PumpMessages();
    }
    ::close(in);
    // Example: a source of mode 0100644 with keptModeBits 07777 gives 0644; the file-type bits
    // never pass the mask.
    const mode_t mode = st.st_mode & keptModeBits;
    if (!error && ::fchmod(out, mode) != 0) {
        error = errno;
    }
    if (!error) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        // The copy gets the source's access and modification times, and fsync puts its data on
        // disk before the rename gives it the target's name.
        if (::futimens(out, times) != 0 || ::fsync(out) != 0) {
            error = errno;
        }
    }
    // close can report a delayed write error; it counts only when nothing failed before.
    if (::close(out) != 0 && !error) {
        error = errno;
    }
    // rename replaces an existing target in one step.
    if (!error && ::rename(native(partial).constData(), native(target).constData()) != 0) {
        error = errno;
    }
    if (error) {
        ::unlink(native(partial).constData());
    }
    return error;
}

int ShellCopy(const QStringList& from, const QString& to, bool showUi)
{
    Q_UNUSED(showUi); // the window supplies the variant with progress and questions
    return copyAll(from, to, CopyAccess::AsSource);
}

int ShellCopyPrivate(const QStringList& from, const QString& to)
{
    return copyAll(from, to, CopyAccess::Private);
}

// Moves each source into the folder `to`, created when missing; unlike copyAll, `to` is always a
// folder. A source that is already at its target is skipped.
int ShellMove(const QStringList& from, const QString& to, bool showUi)
{
    Q_UNUSED(showUi);
    PumpMessages();
    if (!makeFolder(to)) {
        return errno ? errno : EACCES;
    }
    for (const QString& source : from) {
        const QString target = to + QLatin1Char('/') + FileNamePart(source);
        if (SamePath(source, target)) {
            continue;
        }
        if (::rename(native(source).constData(), native(target).constData()) == 0) {
            continue;
        }
        // Any other rename error ends the move at once.
        if (errno != EXDEV && errno != ENOTEMPTY && errno != EEXIST && errno != EISDIR) {
            return errno;
        }
        // Another volume, or a folder merging into an existing one: copy, then delete.
        if (const int rc = copyItem(source, target, CopyAccess::AsSource)) {
            return rc;
        }
        // The source is deleted only after its whole copy has succeeded.
        if (const int rc = deleteItem(source)) {
            return rc;
        }
        PumpMessages();
    }
    return 0;
}

int ShellDelete(const QStringList& paths)
{
    PumpMessages();
    // Empty paths are skipped; the first failure stops the loop and is returned.
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            continue;
        }
        if (const int rc = deleteItem(path)) {
            return rc;
        }
        PumpMessages();
    }
    return 0;
}

int ShellDeleteToRecycleBin(const QStringList& paths, QString* errorText)
{
    PumpMessages();
    // Items trashed before a failure stay in the trash; the platform's text comes back with EIO.
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            continue;
        }
        QString error;
        if (!Platform::instance().MoveToTrash(path, nullptr, &error)) {
            if (errorText) {
                *errorText = error;
            }
            return EIO;
        }
    }
    return 0;
}

// Takes the first trash item listed near `near` whose name matches and whose last-write time, in
// LocalTimeText form, equals timeText; trashedPath is written only on success.
int FindInRecycleBin(const QString& name, const QString& timeText, QString* trashedPath, const QString& near)
{
    for (const TrashItem& item : Platform::instance().TrashItems(near)) {
        if (!SameNameOrWithExtension(name, item.displayName())) {
            continue;
        }
        QString text;
        if (FileTimeText(item.trashedPath, FileTimeKind::LastWrite, &text) == 0 && text == timeText) {
            *trashedPath = item.trashedPath;
            return 0;
        }
    }
    return Result::Failed;
}

int RestoreFromRecycleBin(const QString& trashedPath, QString* errorText)
{
    // Looks for the exact trashed path among the items listed for it. errorText gets the
    // platform's text when restoring fails, and is emptied when no item matches.
    for (const TrashItem& item : Platform::instance().TrashItems(trashedPath)) {
        if (item.trashedPath == trashedPath) {
            QString error;
            if (Platform::instance().RestoreFromTrash(item, &error)) {
                return 0;
            }
            if (errorText) {
                *errorText = error;
            }
            return Result::Failed;
        }
    }
    if (errorText) {
        *errorText = QString();
    }
    return Result::Failed;
}
