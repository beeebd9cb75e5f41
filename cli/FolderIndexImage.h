#pragma once

#include "operations/check/ClassifiedFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The plain image of kbx's own index of a folder: a versioned binary layout, read without
// building a text per name, and enciphered as a whole by the caller (IndexedListing.h).
//
// An image begins with a mark that names the layout and the local time zone's offsets (the
// texts of the times depend on it); one of another layout, another zone, or one that does not
// decipher to the mark is no index: the folder is read from the headers and the image made anew.

// One file of a folder as the index keeps it: the status of the version of the file that was
// classified, and what its header said. The texts are views into the image they were read
// from, or into texts the caller keeps, in the file system's encoding (QFile::encodeName).
struct IndexedFile
{
    QByteArrayView storedName; // the name on disk, as the file system holds it
    qint64 modifiedNs = 0;     // the file's status when it was classified: any change in it
    qint64 changedNs = 0;      // means that the file is classified again
    qint64 fileSize = 0;
    quint64 inode = 0;
    ClassifiedEntry::Kind kind = ClassifiedEntry::Plain;
    int formatVersion = 0;
    qint64 size = 0; // the ClassifiedEntry fields of the same names
    qint64 modified = 0;
    qint64 encryptedAt = -1;
    QByteArrayView name; // the original name of an encrypted file, else the stored name
    QByteArrayView encryptedText;
    QByteArrayView modifiedText;
};

// The image of these files, padded with zero bytes to a whole number of cipher blocks.
QByteArray FolderIndexImage(const QList<IndexedFile>& files);

// The files of an image; false when it is no image of this layout and time zone, or is cut short
// (files is then empty). The views point into `image`, which must outlive them.
bool ReadFolderIndexImage(const QByteArray& image, QList<IndexedFile>* files);
