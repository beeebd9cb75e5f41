#include "operations/check/ClassifiedFiles.h"

#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/TextLists.h"
#include "util/TimeText.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

QString localText(qint64 seconds)
{
    return LocalClockText(seconds, "%Y/%m/%d %H:%M:%S");
}

// The entry's size and last-write time from one status call (links followed); both 0 when the
// status cannot be read. QFileInfo's times would convert through the local time zone per file.
void fillSizeAndTime(const QString& path, ClassifiedEntry* entry, bool withSize)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return;
    }
    entry->size = withSize ? qint64(st.st_size) : 0;
    entry->modified = qint64(st.st_mtime);
}

// A file the engine would not call an encrypted file may still be one that was damaged: it
// bears a generated container name, or its header opens with the program's key alone.
bool looksLikeContainer(ContainerCrypt& crypt, const QString& path, const QString& storedName)
{
    if (ContainerFormat::IsContainerFileName(storedName)) {
        return true;
    }
    ContainerInfo info;
    int status = NotAContainer;
    QString text;
    return crypt.GetContainerStatus(path, CryptEngine::IntrinsicSlotName, &info, false, &status, &text) ==
               0 &&
           (status != NotAContainer || info.damaged);
}

} // namespace

ClassifiedEntry ClassifyFile(ContainerCrypt& crypt, const QString& path, const QString& slot)
{
    ClassifiedEntry status;
    fillSizeAndTime(path, &status, true);
    return ClassifyListedFile(crypt, path, slot, status.size, status.modified);
}

ClassifiedEntry ClassifyListedFile(ContainerCrypt& crypt, const QString& path, const QString& slot,
                                   qint64 size, qint64 modified)
{
    ClassifiedEntry entry;
    entry.path = path;
    entry.storedName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    entry.name = entry.storedName;
    entry.size = size;
    entry.modified = modified;
    entry.modifiedText = localText(entry.modified);

    ContainerInfo info;
    int status = NotAContainer;
    QString text;
    if (crypt.GetContainerStatus(path, slot, &info, false, &status, &text) != 0) {
        entry.kind = ClassifiedEntry::Unreadable; // it could not even be opened
        return entry;
    }
    if (status == ContainerReadable || status == OtherKey || status == NewerFormat || info.damaged) {
        entry.formatVersion = info.formatVersion;
    }
    if (info.damaged) {
        entry.kind = ClassifiedEntry::Unreadable;
        entry.damaged = true;
        return entry;
    }
    switch (status) {
    case ContainerReadable:
        entry.kind = ClassifiedEntry::Encrypted;
        entry.name = info.plainName;
        entry.size = info.plainSize;
        entry.modified = info.modificationTime;
        entry.modifiedText = info.modifiedAt;
        entry.encryptedAt = info.encryptionTimeValue;
        entry.encryptedText = info.encryptedAt;
        entry.conflict = ReadSyncConflictName(entry.storedName, &entry.conflictName);
        break;
    case OtherKey:
        entry.kind = ClassifiedEntry::OtherPassword;
        break;
    case NewerFormat:
        entry.kind = ClassifiedEntry::NewerFormat;
        break;
    default:
        entry.kind = looksLikeContainer(crypt, path, entry.storedName) ? ClassifiedEntry::Unreadable
                                                                       : ClassifiedEntry::Plain;
        break;
    }
    return entry;
}

ClassifiedEntry UnclassifiedEntry(ClassifiedEntry::Kind kind, const QString& path, const QString& name)
{
    ClassifiedEntry entry;
    entry.kind = kind;
    entry.path = path;
    entry.storedName = name;
    entry.name = name;
    fillSizeAndTime(path, &entry, kind != ClassifiedEntry::Subfolder);
    entry.modifiedText = localText(entry.modified);
    return entry;
}

QStringList SubfoldersOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                  QDir::Name);
}

int VisitFolders(const QString& folder, bool recursive, const std::function<int(const QString&)>& visit)
{
    if (visit(folder) != 0) {
        return Result::Failed;
    }
    if (!recursive) {
        return 0;
    }
    for (const QString& name : SubfoldersOf(folder)) {
        if (VisitFolders(folder + QLatin1Char('/') + name, true, visit) != 0) {
            return Result::Failed;
        }
    }
    return 0;
}

QStringList DuplicateNames(const QList<ClassifiedEntry>& entries)
{
    QStringList names;
    for (const ClassifiedEntry& entry : entries) {
        if (entry.kind == ClassifiedEntry::Encrypted && !entry.conflict) {
            names.append(NameOnDisk(entry.name));
        }
    }
    QStringList repeated = RepeatedTexts(names);
    repeated.removeDuplicates();
    return repeated;
}
