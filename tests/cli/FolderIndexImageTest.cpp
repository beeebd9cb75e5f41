// The image of kbx's own folder index: what it holds comes back as it was, and an image that is
// cut short, of another layout or garbled gives no files at all rather than some.

#include "cli/FolderIndexImage.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

QList<IndexedFile> twoFiles()
{
    IndexedFile encrypted;
    encrypted.storedName = "0123456789ABCDEF-0123456789ABCDEF.kbxf";
    encrypted.modifiedNs = 1767225600123456789;
    encrypted.changedNs = 1767225601987654321;
    encrypted.fileSize = 4096;
    encrypted.inode = 0xFFFFFFFF00000001;
    encrypted.kind = ClassifiedEntry::Encrypted;
    encrypted.formatVersion = 1;
    encrypted.size = 123;
    encrypted.modified = -86400; // before 1970
    encrypted.encryptedAt = 20260101090000;
    encrypted.name = "日本語の名前.txt";
    encrypted.encryptedText = "2026/01/01 09:00:00";
    encrypted.modifiedText = "1969/12/31 09:00:00";
    IndexedFile plain;
    plain.storedName = "notes.txt";
    plain.kind = ClassifiedEntry::Plain;
    plain.name = "notes.txt";
    return {encrypted, plain};
}

bool same(const IndexedFile& a, const IndexedFile& b)
{
    return a.storedName == b.storedName && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs &&
           a.fileSize == b.fileSize && a.inode == b.inode && a.kind == b.kind &&
           a.formatVersion == b.formatVersion && a.size == b.size && a.modified == b.modified &&
           a.encryptedAt == b.encryptedAt && a.name == b.name && a.encryptedText == b.encryptedText &&
           a.modifiedText == b.modifiedText;
}

} // namespace

TEST(FolderIndexImageTest, FilesComeBackAsTheyWereWritten)
{
    const QList<IndexedFile> files = twoFiles();
    const QByteArray image = FolderIndexImage(files);
    EXPECT_EQ(image.size() % 16, 0);
    EXPECT_EQ(FolderIndexImage({}).size() % 16, 0);
    QList<IndexedFile> read;
    ASSERT_TRUE(ReadFolderIndexImage(image, &read));
    ASSERT_EQ(read.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(same(read.at(i), files.at(i))) << i;
    }
}

TEST(FolderIndexImageTest, AnImageCutShortOrOfAnotherKindGivesNoFiles)
{
    const QByteArray image = FolderIndexImage(twoFiles());
    QList<QByteArray> broken;
    // Every cut that ends inside the records (the padding after them may go).
    const qsizetype end = image.size() - 16;
    for (qsizetype length = 0; length < end; ++length) {
        broken.append(image.left(length));
    }
    QByteArray otherMark = image;
    otherMark[7] = 'X'; // an earlier or later layout
    QByteArray otherZone = image;
    otherZone[10] = char(otherZone.at(10) ^ 1); // written under other time zone rules
    QByteArray hugeCount = image;
    const qsizetype count = image.indexOf(QByteArray("\x02\x00\x00\x00", 4));
    ASSERT_GT(count, 0);
    hugeCount[count + 3] = '\x7F';
    QByteArray badKind = image;
    const qsizetype kind = count + 4 + 7 * 8; // the first record's kind
    badKind[kind] = char(ClassifiedEntry::Partial + 1);
    broken << otherMark << otherZone << hugeCount << badKind;
    for (const QByteArray& bytes : std::as_const(broken)) {
        QList<IndexedFile> read = twoFiles();
        EXPECT_FALSE(ReadFolderIndexImage(bytes, &read)) << bytes.size();
        EXPECT_TRUE(read.isEmpty());
    }
}
