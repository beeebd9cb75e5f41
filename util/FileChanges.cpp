/*
 * Carries out file and folder changes with POSIX calls. Each failure gives -1 and, when the caller
 * passes a text pointer, a message that failWith builds from the errno or from a catalogue entry.
 * The program's attribute bits map onto the write-permission bits and a leading dot in the name.
 * Other changes go straight to mkdir, open, utimensat, rename, unlink and rmdir. ShellCopy serves
 * moves across volumes and ShellDelete serves folder deletion.
 */
#include "util/FileChanges.h"

#include "util/DescriptorIo.h"
#include "util/ErrorText.h"
#include "util/FileQueries.h"
#include "util/FileReplace.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"
#include "util/ShellOperations.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// CreateDirectoryTree visits at most this many prefixes of a path.
constexpr int MaxTreeDepth = 100;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Stores the text only when the caller asked for one, and always returns Result::Failed so callers
// can return its value directly.
int failWith(QString* errorText, const QString& text)
{
    if (errorText) {
        *errorText = text;
    }
    return Result::Failed;
}

int failWithCause(QString* errorText, int error)
{
    return failWith(errorText, FileExceptionText(FileErrorCauseFromErrno(error)));
}

int failWithSystemText(QString* errorText, int error)
{
    return failWith(errorText, SystemErrorText(error));
}

// A file counts as read-only only when none of owner, group or others may write.
constexpr mode_t AllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

} // namespace

int FileAttributeBits(const QString& path, quint32* bits)
{
    struct stat st;
    // stat follows links, so the permission bits are those of the file a link leads to.
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0) {
        return Result::Failed;
    }
    quint32 b = 0;
    // Example: mode 0444 gives ReadOnly, while 0644 does not.
    if ((st.st_mode & AllWriteBits) == 0) {
        b |= FileAttribute::ReadOnly;
    }
    // Hidden comes from the name alone, not from the file's state.
    if (FileNamePart(path).startsWith(QLatin1Char('.'))) {
        b |= FileAttribute::Hidden;
    }
    // Every entry that is not a folder gets Archive, devices and sockets included.
    b |= S_ISDIR(st.st_mode) ? FileAttribute::Directory : FileAttribute::Archive;
    *bits = b;
    return 0;
}

int CreateDirectoryTree(const QString& path, QString* errorText, unsigned mode)
{
    // Empty and one-character paths such as "/" need nothing created.
    if (path.size() < 2) {
        return 0;
    }
    // Each prefix up to the next "/" after the root, at most 100 levels.
    qsizetype position = 1;
    for (int level = 0; level < MaxTreeDepth; ++level) {
        // Example: "/a/b" gives the prefix "/a" first, then "/a/b" once no further slash is found,
        // which ends the loop.
        const qsizetype next = path.indexOf(QLatin1Char('/'), position);
        const QString prefix = next < 0 ? path : path.left(next);
        // Only prefixes that are missing are length-checked and created.
        if (!prefix.isEmpty() && DirectoryExists(prefix) != 0) {
            if (CheckFolderPathLength(prefix, errorText) != 0) {
                return Result::Failed;
            }
            if (::mkdir(native(prefix).constData(), mode_t(mode)) != 0) {
                // Something else standing in the way is no folder to build on.
                const int error = errno == EEXIST && DirectoryExists(prefix) != 0 ? ENOTDIR : errno;
                // EEXIST survives only when a folder appeared between the check and mkdir, and
                // that counts as success.
                if (error != EEXIST) {
                    return failWithSystemText(errorText, error);
                }
            }
        }
        if (next < 0) {
            break;
        }
        position = next + 1;
    }
    return 0;
}

int CreateEmptyFile(const QString& path, QString* errorText)
{
    // A link standing at the path, even one that leads nowhere, is never followed.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          PrivateFileMode);
    // O_NOFOLLOW makes open fail on a link, and that errno comes back as file-exception text like
    // any other failure.
    if (fd < 0) {
        return failWithCause(errorText, errno);
    }
    ::close(fd);
    return 0;
}

int WriteWholeFile(const QString& path, const QByteArray& data, QString* errorText)
{
    int error = 0;
    // ReplaceWholeFile reports its errno through `error`, which becomes the file-exception text.
    return ReplaceWholeFile(path, data, &error) == 0 ? 0 : failWithCause(errorText, error);
}

int ReadWholeFile(const QString& path, qint64 length, QByteArray* data, QString* errorText)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return failWithCause(errorText, errno);
    }
    struct stat st;
    // An fstat failure or a size mismatch returns -1 without touching errorText.
    if (::fstat(fd, &st) != 0 || st.st_size != length) {
        ::close(fd);
        return Result::Failed;
    }
    QByteArray buffer(length, Qt::Uninitialized);
    const qint64 done = ReadUpTo(fd, buffer.data(), length);
    if (done != length) {
        // A short read at end of file has no errno, so it is reported as EIO, which maps to
        // HardIO.
        const int error = done < 0 ? errno : EIO;
        ::close(fd);
        return failWithCause(errorText, error);
    }
    ::close(fd);
    *data = buffer;
    return 0;
}

int SetAttributeBits(const QString& path, quint32 bits, bool clear, QString* errorText)
{
    struct stat st;
    // lstat, unlike stat in FileAttributeBits, lets a link be recognised instead of followed; a
    // missing path gives the catalogue text.
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0) {
        return failWith(errorText, MsgA(Msg::FileStateNotRead));
    }
    if (!(bits & FileAttribute::ReadOnly) || S_ISLNK(st.st_mode)) {
        // Hidden, system and archive have no counterpart to change, and a link has no mode of
        // its own: changing it would change the file it points to.
        return 0;
    }
    const bool readOnly = (st.st_mode & AllWriteBits) == 0;
    // Nothing is done when the file is already in the requested state, for example when clearing a
    // file that is already writable.
    if (clear == !readOnly) {
        return 0;
    }
    // Example: 0444 cleared becomes 0644, and 0664 set becomes 0444, because setting removes every
    // write bit.
    const mode_t mode = clear ? (st.st_mode | S_IWUSR) : (st.st_mode & ~AllWriteBits);
    // The 07777 mask drops the file-type bits that st_mode carries above the permission and
    // special bits.
    if (::chmod(native(path).constData(), mode & 07777) != 0) {
        return failWithCause(errorText, errno);
    }
    return 0;
}

int SetModifiedTime(const QString& path, const QDateTime& time, QString* errorText)
{
    struct stat st;
    // The stat only checks that the path can be reached; its result is not used.
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0) {
        return failWith(errorText, MsgA(Msg::FileStateNotReadable));
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    // tv_nsec is 0, so any fraction of a second in `time` is dropped.
    times[1].tv_sec = static_cast<time_t>(time.toSecsSinceEpoch());
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, native(path).constData(), times, 0) != 0) {
        return failWithCause(errorText, errno);
    }
    return 0;
}

int TruncateFile(const QString& path, QString* errorText)
{
    if (::truncate(native(path).constData(), 0) != 0) {
        return failWithCause(errorText, errno);
    }
    return 0;
}

int MovePath(const QString& from, const QString& to, QString* errorText)
{
    if (::rename(native(from).constData(), native(to).constData()) == 0) {
        return 0;
    }
    const int error = errno;
    // Only a cross-device failure on a non-folder goes on to copying; a folder, or any other
    // errno, is reported with the system text.
    if (error != EXDEV || FileExists(from) != 0) {
        return failWithSystemText(errorText, error);
    }
    // Another volume: copy beside the target, then remove the original.
    if (FileExists(to) == 0 || DirectoryExists(to) == 0) {
        return failWithSystemText(errorText, EEXIST);
    }
    // A nonzero result from ShellCopy is treated as an error number for the system text.
    const int rc = ShellCopy({from}, to, false);
    if (rc != 0) {
        return failWithSystemText(errorText, rc);
    }
    // If the original cannot be removed, the copy is unlinked so that only the original remains.
    if (::unlink(native(from).constData()) != 0) {
        const int unlinkError = errno;
        ::unlink(native(to).constData());
        return failWithSystemText(errorText, unlinkError);
    }
    return 0;
}

int RemoveFile(const QString& path, QString* errorText)
{
    // A missing path already fails here, with the catalogue text that SetAttributeBits sets.
    if (SetAttributeBits(path, FileAttribute::ReadOnly, true, errorText) != 0) {
        return Result::Failed;
    }
    if (::unlink(native(path).constData()) != 0) {
        return failWithCause(errorText, errno);
    }
    return 0;
}

int RemoveFolderTree(const QString& folder, QString* errorText)
{
    QStringList folders;
    // Only folders are listed, hidden ones included; any file left inside them makes rmdir fail.
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        folders.append(it.next());
    }
    // Deepest first: a longer path never holds a shorter one.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    // The folder itself goes last, after the sort, so it is removed only once everything below it
    // is gone.
    folders.append(folder);
    for (const QString& f : folders) {
        // The first rmdir failure stops the loop and leaves the folders not yet reached in place.
        if (::rmdir(native(f).constData()) != 0) {
            return failWithSystemText(errorText, errno);
        }
    }
    return 0;
}

int DeleteFolderIfEmpty(const QString& folder, QString* errorText)
{
    // FolderStatistics counts links and other non-folder entries as files, so any such entry
    // blocks the deletion.
    if (FolderStatistics(folder).files > 0) {
        return failWith(errorText, MsgA(Msg::FolderNotEmpty));
    }
    // A nonzero result from ShellDelete is treated as an error number for the system text.
    const int rc = ShellDelete({folder});
    return rc == 0 ? 0 : failWithSystemText(errorText, rc);
}
