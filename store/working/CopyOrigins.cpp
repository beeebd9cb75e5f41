/*
 * Keeps a small text record for each decrypted copy: the size, nanosecond write time, device,
 * inode and SHA-256 of both the copy and its container. The record's path below the origins area
 * mirrors the copy's path below the copies area. remember reads both files and writes the record,
 * recall parses it back, and forget deletes it and prunes emptied folders. FileState::read and
 * sameContentAs do the reading and comparing, hashing through OpenSSL.
 */
#include "store/working/CopyOrigins.h"

#include "store/working/AreaFolders.h"
#include "store/working/WorkingAreaNames.h"
#include "util/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <openssl/evp.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray RecordHeader = QByteArrayLiteral("kurabox copy origin 1");
constexpr qsizetype HashBufferSize = 1 << 20;

struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

bool HashDescriptor(int fd, QByteArray* digest)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return false;
    }
    QByteArray buffer(HashBufferSize, Qt::Uninitialized);
    // Reads until end of file and retries a read cut short by a signal; any other read error or
    // digest failure yields false and leaves digest untouched.
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), buffer.constData(), size_t(got)) != 1) {
            return false;
        }
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), out, &length) != 1) {
        return false;
    }
    *digest = QByteArray(reinterpret_cast<const char*>(out), int(length));
    return true;
}

QByteArray StateLine(const char* label, const CopyOrigins::FileState& state)
{
    // One space-separated line per file: label, size, nanosecond time, device, inode and lowercase
    // hex digest, e.g. "copy 12 5000000250 2049 77" followed by 64 hex digits.
    return QByteArray(label) + ' ' + QByteArray::number(state.size) + ' ' +
           QByteArray::number(state.modifiedNs) + ' ' + QByteArray::number(state.device) + ' ' +
           QByteArray::number(state.inode) + ' ' + state.sha256.toHex() + '\n';
}

bool ParseStateLine(const QByteArray& line, const char* label, CopyOrigins::FileState* state)
{
    const QList<QByteArray> fields = line.split(' ');
    // Exactly six fields with the expected label; a digest that does not decode to 32 bytes is
    // rejected.
    if (fields.size() != 6 || fields[0] != label) {
        return false;
    }
    bool ok[4] = {};
    state->size = fields[1].toLongLong(&ok[0]);
    state->modifiedNs = fields[2].toLongLong(&ok[1]);
    state->device = fields[3].toULongLong(&ok[2]);
    state->inode = fields[4].toULongLong(&ok[3]);
    state->sha256 = QByteArray::fromHex(fields[5]);
    return ok[0] && ok[1] && ok[2] && ok[3] && state->size >= 0 && state->sha256.size() == 32;
}

} // namespace

bool CopyOrigins::FileState::read(const QString& path, FileState* state)
{
    // O_NOFOLLOW makes a link at path fail to open, and fstat on the open descriptor ties the
    // metadata to the very file that is hashed.
    const Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    state->size = st.st_size;
    state->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    state->device = st.st_dev;
    state->inode = st.st_ino;
    return HashDescriptor(file.fd, &state->sha256);
}

bool CopyOrigins::FileState::sameContentAs(const QString& path) const
{
    struct stat st;
    // Size is checked first as a cheap rejection; only when time, device or inode differ is the
    // file hashed again and compared by size and digest.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size) {
        return false;
    }
    const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (modified == modifiedNs && st.st_dev == device && st.st_ino == inode) {
        return true;
    }
    FileState now;
    return read(path, &now) && now.size == size && now.sha256 == sha256;
}

QString CopyOrigins::area() const
{
    return m_storeFolder + QLatin1Char('/') + WorkingArea::CopyOrigins;
}

QString CopyOrigins::recordPathOf(const QString& copy) const
{
    const QString copies = m_storeFolder + QLatin1Char('/') + WorkingArea::WorkingCopies + QLatin1Char('/');
    // Only a path strictly below the store's copies area maps. An empty store folder, another
    // path, or the area itself gives an empty answer, which remember, recall and forget each treat
    // as failure.
    if (m_storeFolder.isEmpty() || !copy.startsWith(copies) || copy.size() == copies.size()) {
        return {};
    }
    return area() + QLatin1Char('/') + copy.mid(copies.size());
}

bool CopyOrigins::remember(const QString& copy, const QString& container) const
{
    const QString record = recordPathOf(copy);
    Record states;
    if (record.isEmpty() || !FileState::read(container, &states.container) ||
        !FileState::read(copy, &states.copy) || CreatePrivateFolderTree(QFileInfo(record).path()) != 0) {
        // Removing any record left from an earlier copy keeps recall from returning states that no
        // longer match this copy.
        forget(copy);
        return false;
    }
    int error = 0;
    const QByteArray text =
        RecordHeader + '\n' + StateLine("container", states.container) + StateLine("copy", states.copy);
    if (ReplaceWholeFile(record, text, &error) != 0) {
        forget(copy);
        return false;
    }
    return true;
}

bool CopyOrigins::recall(const QString& copy, Record* record) const
{
    const QString path = recordPathOf(copy);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The header and two state lines fit well within 4096 bytes. Fields may already be written
    // into record when a later line fails to parse.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    return lines.size() >= 3 && lines[0] == RecordHeader &&
           ParseStateLine(lines[1], "container", &record->container) &&
           ParseStateLine(lines[2], "copy", &record->copy);
}

void CopyOrigins::forget(const QString& copy) const
{
    const QString record = recordPathOf(copy);
    if (record.isEmpty() || !QFile::remove(record)) {
        return;
    }
    // The folders the record stood in go when nothing else is left in them.
    QDir folder = QFileInfo(record).dir();
    // Climbs from the record's folder, removing each folder while it is empty, and stops at the
    // area itself, which is kept, or at the first folder rmdir refuses.
    while (folder.absolutePath().size() > area().size() && folder.rmdir(folder.absolutePath())) {
        if (!folder.cdUp()) {
            break;
        }
    }
}
