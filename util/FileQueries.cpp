/*
 * Answers questions about paths without changing them. Existence and type come from stat and
 * lstat, entry counts and totals from QDirIterator walks, and free space from statvfs. Volume,
 * drive, mount and process details are handed to the Platform singleton, and program details to
 * the association helpers. Test opens and length checks fill an optional error text in the same
 * two forms FileChanges uses. FindNameNotText walks a tree by descriptors to find the first name
 * whose bytes do not survive a decode and re-encode.
 */
#include "util/FileQueries.h"

#include "platform/AppAssociations.h"
#include "platform/Platform.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SizeText.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Length limits for CheckFolderPathLength and CheckFilePathLength, counted in QString units rather
// than encoded bytes.
constexpr int FolderPathLimit = 217;
constexpr int FilePathLimit = 256;

bool statPath(const QString& path, struct stat* st)
{
    // An empty path counts as missing without any system call; stat follows links.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), st) == 0;
}

QString withoutTrailingSeparator(const QString& path)
{
    // Drops one trailing slash, so "/home/u/" is looked up as "/home/u", while "/" stays whole.
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

int openForReading(const QString& path, int* error)
{
    // Opens only to learn whether reading is allowed; the descriptor is closed at once and the
    // errno is kept for the caller's text.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    *error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return fd < 0 ? -1 : 0;
}

} // namespace

int FileExists(const QString& path)
{
    struct stat st;
    // Anything that is not a folder counts as a file, devices and links to files included; a
    // dangling link counts as missing.
    return statPath(path, &st) && !S_ISDIR(st.st_mode) ? 0 : -1;
}

int DirectoryExists(const QString& path)
{
    struct stat st;
    // The trailing slash is dropped first, so "/tmp/" and "/tmp" both count as a folder.
    return statPath(withoutTrailingSeparator(path), &st) && S_ISDIR(st.st_mode) ? 0 : -1;
}

bool HasSubfolder(const QString& folder)
{
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Only the first entry is sought; hidden folders count.
    return it.hasNext();
}

int CountEntries(const QString& folder, qint64* count)
{
    if (DirectoryExists(folder) != 0) {
        return Result::Failed;
    }
    qint64 n = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Counts direct entries only, files and folders alike, hidden ones included.
    for (; it.hasNext(); it.next()) {
        ++n;
    }
    *count = n;
    return 0;
}

qint64 CountEntriesBelow(const QString& folder)
{
    qint64 count = 0;
    // Unlike CountEntries, this descends into subfolders and does not check that the folder
    // exists, so a missing folder gives 0.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

FolderTotals FolderStatistics(const QString& path)
{
    FolderTotals totals;
    const QFileInfo root(path);
    // A plain file is its own total: one file with its size, and no folders.
    if (root.isFile()) {
        totals.files = 1;
        totals.bytes = root.size();
        return totals;
    }
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // A link to a folder counts as a file, and without FollowSymlinks the walk does not enter
        // it.
        if (info.isDir() && !info.isSymLink()) {
            ++totals.folders;
        } else {
            ++totals.files;
            totals.bytes += info.size();
        }
    }
    return totals;
}

void ListFilesRecursive(const QString& folder, QStringList* files)
{
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files->append(it.next());
        // Events are dispatched after each file found, so a long walk leaves the window
        // responsive.
        PumpMessages();
    }
}

int FileSize(const QString& path, qint64* size)
{
    struct stat st;
    if (!statPath(path, &st)) {
        return Result::Failed;
    }
    *size = st.st_size;
    return 0;
}

int FreeSpace(const QString& path, qint64* bytes, QString* sizeText)
{
    struct statvfs st;
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &st) != 0) {
        return Result::Failed;
    }
    *bytes = static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize);
    if (sizeText) {
        *sizeText = SizeText(*bytes);
    }
    return 0;
}

int DriveType(const QString& path, int* type)
{
    const int code = Platform::instance().DriveTypeOf(path);
    // Only the five known drive kinds are passed on; any other code fails and leaves *type
    // unchanged.
    switch (code) {
    case DriveRemovable:
    case DriveFixed:
    case DriveRemote:
    case DriveOptical:
    case DriveRamDisk:
        *type = code;
        return 0;
    default:
        return Result::Failed;
    }
}

int VolumeFileSystem(const QString& path, QString* name, quint32* flags)
{
    VolumeInfo volume;
    if (!Platform::instance().VolumeOf(path, &volume)) {
        return Result::Failed;
    }
    *name = volume.fileSystemName;
    *flags = volume.flags;
    return 0;
}

int TestOpen(const QString& path, QString* errorText)
{
    int error = 0;
    const int rc = openForReading(path, &error);
    if (rc != 0 && errorText) {
        *errorText = FileExceptionText(FileErrorCauseFromErrno(error));
    }
    return rc;
}

int TestOpenSystemText(const QString& path, QString* errorText)
{
    int error = 0;
    const int rc = openForReading(path, &error);
    // Same test as TestOpen, but the text is the system's own description of the errno.
    if (rc != 0 && errorText) {
        *errorText = SystemErrorText(error);
    }
    return rc;
}

int ClassifyPath(const QString& path)
{
    if (FileExists(path) == 0) {
        // 3 for an existing non-folder, 1 for a mount point, 2 for anything else, a missing path
        // included.
        return 3;
    }
    MountInfo mount;
    const QString clean = withoutTrailingSeparator(path);
    // The mount found must sit exactly at the path: "/mnt/usb/" compares as "/mnt/usb", while a
    // folder inside that mount gives 2.
    return Platform::instance().MountOf(clean, &mount) && mount.mountPoint == clean ? 1 : 2;
}

int CheckFolderPathLength(const QString& path, QString* errorText)
{
    // Example: a folder path of 217 units passes, and one of 218 fails, with the limit placed
    // between the two catalogue parts.
    if (path.size() <= FolderPathLimit) {
        return 0;
    }
    if (errorText) {
        *errorText = MsgA(Msg::FolderPathTooLongBefore) + QString::number(FolderPathLimit) +
                     MsgA(Msg::FolderPathTooLongAfter);
    }
    return Result::Failed;
}

int CheckFilePathLength(const QString& path, QString* errorText)
{
    if (path.size() <= FilePathLimit) {
        return 0;
    }
    if (errorText) {
        *errorText = MsgA(Msg::FilePathTooLongBefore) + QString::number(FilePathLimit) +
                     MsgA(Msg::FilePathTooLongAfter);
    }
    return Result::Failed;
}

QString ModuleDirectory()
{
    return QCoreApplication::applicationDirPath();
}

int AssociatedProgram(const QString& extension, QString* programPath)
{
    // An empty path means no program, and *programPath is then left unchanged.
    const QString path = DefaultProgramForExtension(extension);
    if (path.isEmpty()) {
        return Result::Failed;
    }
    *programPath = path;
    return 0;
}

QString ProgramDescription(const QString& programPath)
{
    return ProgramDisplayName(programPath);
}

qint64 FindProcessByExeName(const QString& name)
{
    return Platform::instance().FindProcessByExeName(name);
}

QString SpecialFolderPath(int csidl)
{
    // Only these two codes map to a folder; any other code gives an empty path.
    constexpr int Documents = 5;
    constexpr int Desktop = 16;
    switch (csidl) {
    case Documents:
        return Platform::instance().SpecialFolderPath(SpecialFolder::Documents);
    case Desktop:
        return Platform::instance().SpecialFolderPath(SpecialFolder::Desktop);
    default:
        return {};
    }
}

EntryType EntryTypeOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        return EntryType::Missing;
    }
    const bool link = S_ISLNK(st.st_mode);
    // A link, once known to be one, is followed; a dangling link counts as Missing.
    if (link && ::stat(name.constData(), &st) != 0) {
        return EntryType::Missing;
    }
    if (S_ISREG(st.st_mode)) {
        return EntryType::File;
    }
    if (S_ISDIR(st.st_mode)) {
        // A folder reached through a link is told apart from a real one, while a link to a file is
        // simply File.
        return link ? EntryType::LinkedFolder : EntryType::Folder;
    }
    // Devices, pipes and sockets end up here.
    return EntryType::Special;
}

bool IsTextName(const char* raw)
{
    // A name is text when decoding and re-encoding give back the same bytes; bytes the decoding
    // cannot represent come back changed.
    return QFile::encodeName(QFile::decodeName(raw)) == QByteArrayView(raw);
}

namespace {

// Walks the folder open at `fd` (taken over and closed) by descriptors, so that no path in text
// is needed below a name that is no text.
QString findNameNotText(int fd, const QString& shownFolder)
{
    // On success fdopendir takes over fd, so closedir closes it later; on failure fd is closed
    // here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return {};
    }
    QString found;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        // Skips "." and ".." by comparing bytes.
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) {
            continue;
        }
        const QString shown = shownFolder + QLatin1Char('/') + QFile::decodeName(raw);
        // The shown path is decoded even for a bad name, so it can appear in a message.
        if (!IsTextName(raw)) {
            found = shown;
            break;
        }
        struct stat st;
        // fstatat without following links means only real subfolders are entered, so a link cannot
        // lead the walk around in a loop.
        if (::fstatat(::dirfd(dir), raw, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
            continue;
        }
        // O_NOFOLLOW refuses an entry that turned into a link after fstatat; a child that fails to
        // open is skipped.
        const int child = ::openat(::dirfd(dir), raw, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            // The recursion takes over the child descriptor, and the first bad name found anywhere
            // ends the search.
            found = findNameNotText(child, shown);
            if (!found.isEmpty()) {
                break;
            }
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

QString FindNameNotText(const QString& folder)
{
    // The top folder may itself be reached through a link, since no O_NOFOLLOW is given here; a
    // folder that fails to open gives an empty result.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? QString() : findNameNotText(fd, folder);
}
