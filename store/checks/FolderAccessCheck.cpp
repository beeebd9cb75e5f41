/*
 * Checks, before an operation, that every file it will touch can be opened, but only on volumes
 * that report persistent ACLs. CheckFolderAccess checks a lone item with checkItem, or walks a
 * folder with checkTree. checkTree recurses through ListFolderEntries and stops at the first file
 * that cannot be opened. That file's refusal text comes back through the shared refusal pointer,
 * and is then either shown or handed back in text.
 */
#include "store/checks/FolderAccessCheck.h"

#include "platform/Platform.h"
#include "store/metadata/FolderEntries.h"
#include "util/EventPump.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Pipes, sockets and devices are no files to check: opening a pipe would wait for a writer.
bool isRegularFile(const QString& path)
{
    // FileExists must report 0 first, so a missing path is never a regular file and passes; stat
    // follows symbolic links, so a link to a regular file is checked as that file.
    struct stat st;
    return FileExists(path) == 0 && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

// 0 when the file opens (or is no file); -1 with the refusal text otherwise.
int checkItem(const QString& path, QString* refusal)
{
    // The event pump runs before every item, so during a long walk it runs once per file and
    // folder.
    PumpMessages();
    if (!isRegularFile(path)) {
        return 0;
    }
    QString cause;
    if (TestOpen(path, &cause) == 0) {
        return 0;
    }
    *refusal = MsgA(Msg::FileNotReachable) + cause + QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
    return Result::Failed;
}

int checkTree(const QString& folder, QString* refusal)
{
    if (checkItem(folder, refusal) != 0) {
        return Result::Failed;
    }
    QList<FolderEntry> entries;
    // A folder that cannot be listed passes instead of refusing the operation.
    if (ListFolderEntries(folder, &entries) != 0) {
        return 0;
    }
    for (const FolderEntry& entry : entries) {
        const int rc = entry.isFolder ? checkTree(entry.path, refusal) : checkItem(entry.path, refusal);
        if (rc != 0) {
            return Result::Failed;
        }
    }
    return 0;
}

} // namespace

int CheckFolderAccess(const QString& path, int show, QString* text)
{
    text->clear();
    QString fileSystem;
    quint32 flags = 0;
    // A volume whose file system cannot be queried passes as well, like one without permissions.
    if (VolumeFileSystem(path, &fileSystem, &flags) != 0 || !(flags & VolumeFlag::PersistentAcls)) {
        return 0;
    }
    QString refusal;
    // DirectoryExists answers nonzero for anything that is not a folder, so a single file, or
    // nothing at all, is checked alone.
    const int rc = DirectoryExists(path) != 0 ? checkItem(path, &refusal) : checkTree(path, &refusal);
    if (rc == 0) {
        return 0;
    }
    if (show == 1) {
        ShowMessage(refusal, MessageStyle::warning());
    } else {
        *text = refusal;
    }
    return Result::Failed;
}
