/*
 * Turns a list of indexed files into one byte image and reads it back. The image holds the mark, a
 * text of local clock readings, a record count, then for each file fixed-size little-endian
 * numbers and four length-prefixed texts, padded with zeros to a multiple of 16 bytes. Reading
 * refuses the whole image and leaves the list empty on a wrong mark, another time zone, an
 * implausible count, a short record, an unknown kind or an empty stored name. The texts read back
 * are views into the image, which must outlive the list.
 */
#include "cli/FolderIndexImage.h"

#include "util/TimeText.h"

#include <QtEndian>

#include <cstring>

namespace {

// The layout's name and version; a change of layout takes a new one.
constexpr char Mark[] = "KBXFIDX2";
// The terminating NUL of the literal is no part of the mark.
constexpr qsizetype MarkSize = sizeof(Mark) - 1;
constexpr qsizetype CipherBlock = 16;

// The local texts of a winter and a summer moment: they differ between zones and between zones'
// rules, and every time text of the index is written in them.
QByteArray timeZoneTrace()
{
    constexpr qint64 Winter = 1767225600; // 2026-01-01 00:00 UTC
    constexpr qint64 Summer = 1782864000; // 2026-07-01 00:00 UTC
    // An image written under other zone rules fails the comparison in ReadFolderIndexImage, as its
    // stored time texts would not match this zone.
    return (LocalClockText(Winter, "%Y%m%d%H%M%S %z") + QLatin1Char(' ') +
            LocalClockText(Summer, "%Y%m%d%H%M%S %z"))
        .toUtf8();
}

template <typename T>
void put(QByteArray* image, T value)
{
    char bytes[sizeof(T)];
    // Little-endian bytes make the image read the same on any host.
    qToLittleEndian<T>(value, bytes);
    image->append(bytes, sizeof(T));
}

void putText(QByteArray* image, QByteArrayView text)
{
    // The length comes first, then the bytes, with no terminator.
    put<quint16>(image, quint16(text.size()));
    image->append(text.data(), text.size());
}

class Reader
{
public:
    Reader(const QByteArray& image, qsizetype from) : m_image(image), m_at(from) {}

    template <typename T>
    bool get(T* value)
    {
        // With too few bytes left it answers false, and the position does not move.
        if (m_image.size() - m_at < qsizetype(sizeof(T))) {
            return false;
        }
        *value = qFromLittleEndian<T>(m_image.constData() + m_at);
        m_at += sizeof(T);
        return true;
    }
    bool getText(QByteArrayView* text)
    {
        quint16 size = 0;
        if (!get(&size) || m_image.size() - m_at < size) {
            return false;
        }
        *text = QByteArrayView(m_image.constData() + m_at, size);
        m_at += size;
        return true;
    }

private:
    const QByteArray& m_image;
    qsizetype m_at;
};

} // namespace

QByteArray FolderIndexImage(const QList<IndexedFile>& files)
{
    QByteArray image;
    image.reserve(64 + files.size() * 160);
    image.append(Mark, MarkSize);
    putText(&image, timeZoneTrace());
    put<quint32>(&image, quint32(files.size()));
    for (const IndexedFile& file : files) {
        put<qint64>(&image, file.modifiedNs);
        put<qint64>(&image, file.changedNs);
        put<qint64>(&image, file.fileSize);
        put<quint64>(&image, file.inode);
        put<qint64>(&image, file.size);
        put<qint64>(&image, file.modified);
        put<qint64>(&image, file.encryptedAt);
        put<quint8>(&image, quint8(file.kind));
        put<quint8>(&image, quint8(file.formatVersion));
        putText(&image, file.storedName);
        putText(&image, file.name);
        putText(&image, file.encryptedText);
        putText(&image, file.modifiedText);
    }
    // Between 1 and 16 zero bytes: an image of 100 bytes gets 12 and reaches 112, while one of 112
    // bytes gets a full 16.
    image.append(CipherBlock - image.size() % CipherBlock, '\0');
    return image;
}

bool ReadFolderIndexImage(const QByteArray& image, QList<IndexedFile>* files)
{
    files->clear();
    if (image.size() < MarkSize || std::memcmp(image.constData(), Mark, MarkSize) != 0) {
        return false;
    }
    Reader reader(image, MarkSize);
    QByteArrayView zone;
    quint32 count = 0;
    if (!reader.getText(&zone) || zone != timeZoneTrace() || !reader.get(&count)) {
        return false;
    }
    // Each record takes more than 64 bytes: a count beyond that is no count of this image.
    if (count > quint32(image.size() / 64)) {
        return false;
    }
    files->reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        IndexedFile& file = files->emplace_back();
        quint8 kind = 0;
        quint8 format = 0;
        const bool read = reader.get(&file.modifiedNs) && reader.get(&file.changedNs) &&
                          reader.get(&file.fileSize) && reader.get(&file.inode) && reader.get(&file.size) &&
                          reader.get(&file.modified) && reader.get(&file.encryptedAt) && reader.get(&kind) &&
                          reader.get(&format) && reader.getText(&file.storedName) &&
                          reader.getText(&file.name) && reader.getText(&file.encryptedText) &&
                          reader.getText(&file.modifiedText);
        // Kinds above Partial are refused, and one bad record empties the whole list.
        if (!read || kind > ClassifiedEntry::Partial || file.storedName.isEmpty()) {
            files->clear();
            return false;
        }
        file.kind = ClassifiedEntry::Kind(kind);
        file.formatVersion = format;
    }
    return true;
}
