#pragma once

#include "cli/FolderIndexImage.h"
#include "operations/check/ClassifiedFiles.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <list>

class ContainerCrypt;
struct ListedStatus;

// One listing of a folder with its files classified under a key (ClassifiedFiles.h), as kbx
// takes it with its own index of the folder (a private file in the user's cache, FolderIndex.h):
// a file whose status (last-write and change times, size, inode) is the one the index recorded
// is taken from the index; every other file, and every file when there is no usable index, is
// read from its header. So the index never speaks for a file that another writer (the window,
// another kbx, a sync tool) changed, added or replaced after it was written.
class IndexedListing
{
public:
    IndexedListing() = default;
    IndexedListing(const IndexedListing&) = delete;
    IndexedListing& operator=(const IndexedListing&) = delete;
    ~IndexedListing(); // wipes the names it read

    // Lists the folder and classifies its files under `slot`. The index (enciphered under
    // indexSlot; none when indexFile is empty) is written again once at least rewriteAfter files
    // were read from their headers or left the folder since it was written; never while the
    // folder holds a file of format 002 (an index of it is removed), nor when no file opens
    // with the key but some are of another password. -1 when the folder cannot be listed (not
    // reported). A file that cannot be read is never taken from the index.
    int scan(ContainerCrypt& crypt, const QString& folder, const QString& slot, const QString& indexFile,
             const QString& indexSlot, int rewriteAfter);

    // Files read from their headers or gone since the index was written that make it worth
    // writing again.
    static constexpr int RewriteAfterChanges = 64;

    // The regular files with names that are text, in the order the folder lists them.
    const QList<IndexedFile>& files() const { return m_files; }
    // The entries that are no such file: subfolders, files whose names are no text, partial
    // files of writes that did not finish.
    const QList<ClassifiedEntry>& others() const { return m_others; }
    // What is neither file nor folder (a pipe, a socket, a device, a dangling link), by path.
    const QStringList& notFiles() const { return m_notFiles; }
    // The entry a listing shows of the file at that place of files().
    ClassifiedEntry entryOf(qsizetype at) const;

private:
    bool readIndex(ContainerCrypt& crypt, const QString& indexFile, const QString& indexSlot);
    void writeIndex(ContainerCrypt& crypt, const QString& indexFile, const QString& indexSlot) const;
    void classifyAnew(ContainerCrypt& crypt, const QString& name, const ListedStatus& status,
                      const QString& slot);
    QByteArrayView kept(const QByteArray& text);

    QString m_folder;
    QByteArray m_image;            // the deciphered index, that the views of its files point into
    std::list<QByteArray> m_texts; // the texts of files read from their headers
    QList<IndexedFile> m_files;
    QList<bool> m_indexable;                   // per file: whether the index may speak for it next time
    QHash<qsizetype, ClassifiedEntry> m_exact; // files whose names the index cannot carry
    QList<ClassifiedEntry> m_others;
    QStringList m_notFiles;
};
