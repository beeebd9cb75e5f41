// Whole-file encryption and decryption: opening both files, running the stream under the
// engine lock, checking and verifying the result, and putting it in place only when it is good.

#include "engine/ContainerCrypt.h"

#include "engine/ContainerFormat.h"
#include "engine/EngineLock.h"
#include "engine/EngineMessages.h"
#include "engine/FileTail.h"
#include "engine/PosixFile.h"
#include "util/ErrorText.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/FileReplace.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const QString ContainerCrypt::PartialSuffix = QStringLiteral(".kbxpart");

namespace {

constexpr qint64 FreeSpaceMargin = 4096;
constexpr int TargetPathLimit = 256;

bool removeIfPresent(const QString& path, QString* errorText)
{
    if (FileExists(path) != 0) {
        return true;
    }
    if (::unlink(QFile::encodeName(path).constData()) == 0) {
        return true;
    }
    *errorText = ErrnoText(errno);
    return false;
}

} // namespace

ContainerCrypt::ContainerCrypt(CryptEngine& engine) : m_engine(engine) {}

ContainerCrypt& ContainerCrypt::instance()
{
    static ContainerCrypt crypt;
    return crypt;
}

QString ContainerCrypt::PartialPathFor(const QString& target)
{
    const QString name = FileNamePart(target);
    // The name must fit with a leading dot and the suffix. For example, with NAME_MAX 255 and the
    // 8-character suffix, a name of 246 bytes gives 246 + 1 + 8 = 255 and is kept, while a name of
    // 247 bytes is hashed.
    if (QFile::encodeName(name).size() + 1 + PartialSuffix.size() <= NAME_MAX) {
        return DirectoryPart(target) + QStringLiteral("/.") + name + PartialSuffix;
    }
    // A name near the file system's limit has no room for the additions.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The first 32 hex digits of the name's SHA-256 give a 41-character name. The same target
    // always maps to the same partial path, so a leftover from an earlier run is found again.
    return DirectoryPart(target) + QStringLiteral("/.") + QString::fromLatin1(digest.left(32)) +
           PartialSuffix;
}

bool ContainerCrypt::RemoveLeftoverPartial(const QString& partial)
{
    // O_NOFOLLOW makes the open fail on a symbolic link instead of following it, and O_NONBLOCK
    // keeps the open from waiting on a FIFO. Any open error other than absence leads to the name
    // being unlinked, and the call reports success.
    const int fd =
        ::open(QFile::encodeName(partial).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            ::unlink(QFile::encodeName(partial).constData()); // a link or the like, never ours
        }
        return true;
    }
    // The writer of a partial file holds its lock until it is renamed or removed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        errno = EBUSY;
        return false;
    }
    ::unlink(QFile::encodeName(partial).constData());
    ::close(fd);
    return true;
}

bool ContainerCrypt::CreatePartialOutput(const QString& target, QString* partial, PosixFile* out)
{
    // A target name longer than NAME_MAX bytes cannot be created at all, so it is refused before
    // any partial file is made.
    if (QFile::encodeName(FileNamePart(target)).size() > NAME_MAX) {
        ShowMessage(MsgA(Msg::OutputNotCreated) + QStringLiteral("%1 bytes at most: ").arg(NAME_MAX) + target,
                    MessageStyle::warning());
        return false;
    }
    *partial = PartialPathFor(target);
    if (!RemoveLeftoverPartial(*partial)) {
        ShowEngineError(MsgA(Msg::OutputNotCreated) + ErrnoDetail(EBUSY, *partial));
        return false;
    }
    // A plain copy for its content, a container for the name and size it tells: the user's alone.
    if (!out->createExclusive(*partial, PrivateFileMode)) {
        ShowEngineError(MsgA(Msg::OutputNotCreated) + ErrnoDetail(out->error(), target));
        return false;
    }
    return true;
}

// The result of RenameInto is 0 on success. TransformFile passes any other value to ErrnoDetail as
// an errno.
int ContainerCrypt::placeOutput(const QString& partial, const QString& target, bool replace) const
{
    return RenameInto(partial, target, replace);
}

bool ContainerCrypt::IsPartialFileName(const QString& fileName)
{
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(PartialSuffix);
}

int ContainerCrypt::RemovePartialFiles(const QString& folder)
{
    int removed = 0;
    // The filter also matches visible names such as "x.kbxpart", and IsPartialFileName then drops
    // them because they lack the leading dot.
    const QStringList names =
        QDir(folder).entryList({QLatin1Char('*') + PartialSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString partial = folder + QLatin1Char('/') + name;
        if (IsPartialFileName(name) && RemoveAbandonedPartial(partial)) {
            ++removed;
        }
    }
    return removed;
}

bool ContainerCrypt::RemoveAbandonedPartial(const QString& partial)
{
    struct stat st;
    // lstat does not follow links, so only a regular file at this very name is considered.
    if (::lstat(QFile::encodeName(partial).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    constexpr time_t JustBegun = 60;
    // An empty file modified less than a minute ago is left alone, because its writing may have
    // just begun.
    if (st.st_size == 0 && std::time(nullptr) - st.st_mtime < JustBegun) {
        return false;
    }
    // The call counts as a removal only if the file is really gone afterwards.
    return RemoveLeftoverPartial(partial) && !QFileInfo::exists(partial);
}

int ContainerCrypt::checkFreeSpace(const QString& target, qint64 needed)
{
    qint64 free = 0;
    // If the free space cannot be read, nothing is refused. Otherwise the target needs 4096 bytes
    // beyond the need. For example, 1,003,000 bytes free for a need of 1,000,000 is refused,
    // because 1,003,000 < 1,004,096.
    if (FreeSpace(DirectoryPart(target), &free) != 0 || free >= needed + FreeSpaceMargin) {
        return 0;
    }
    // The working-folder message is chosen when the target lies inside the working folder, or the
    // working folder lies inside the target.
    const bool working = !m_workingFolder.isEmpty() &&
                         (PathIsInside(target, m_workingFolder) || PathIsInside(m_workingFolder, target));
    ShowEngineError(MsgA(working ? Msg::NoSpaceInWorkingFolder : Msg::NoSpaceAtDestination));
    return Result::Failed;
}

int ContainerCrypt::EncryptIntoFolder(const QString& source, const QString& container, const QString& slot)
{
    qint64 size = 0;
    // If the source size cannot be read, the space check is skipped and TransformFile reports the
    // problem when it opens the file.
    if (FileSize(source, &size) == 0 && checkFreeSpace(container, size) != 0) {
        return Result::Failed;
    }
    const int rc = TransformFile(Direction::Encrypt, source, container, slot);
    if (rc == Result::Cancelled) {
        ShowMessage(MsgA(Msg::EngineStopped), MessageStyle::information());
    } else if (rc != 0) {
        ShowEngineError(MsgA(Msg::EncryptFailed) + source);
    }
    return rc;
}

int ContainerCrypt::DecryptToFile(const QString& container, const QString& target, const QString& slot)
{
    // The limit counts the characters of the QString, not encoded bytes: a path of 257 characters
    // is refused and one of 256 passes.
    if (target.size() > TargetPathLimit) {
        ShowMessage(MsgA(Msg::FilePathTooLongBefore) + QString::number(TargetPathLimit) +
                        MsgA(Msg::FilePathTooLongAfter) + QLatin1Char('\n') + target,
                    MessageStyle::warning());
        return Result::Failed;
    }
    // The room needed is what the header says the plain file holds; the output is never let
    // grow past that. The size is taken only from a header that opened with the key (the strong
    // format authenticates it then) and only when the container can hold that much: deflate
    // shrinks no more than about 1032 to 1. Any other size is for the decryption to refuse.
    constexpr qint64 MaxDeflateRatio = 1032;
    ContainerInfo info;
    qint64 size = 0;
    // Any condition that fails here skips the space check, and the decryption goes ahead. For
    // example, a header claiming 10,320,000 plain bytes is trusted only if the container holds at
    // least 10,320,000 / 1032 = 10,000 bytes.
    if (FileSize(container, &size) == 0 && ReadContainerInfo(container, &info, slot, false) == 0 &&
        info.keyMatched && info.plainSize > 0 && info.plainSize / MaxDeflateRatio <= size &&
        checkFreeSpace(target, info.plainSize) != 0) {
        return Result::Failed;
    }
    const int rc = TransformFile(Direction::Decrypt, container, target, slot);
    if (rc == Result::Cancelled) {
        ShowMessage(MsgA(Msg::EngineStopped), MessageStyle::information());
    } else if (rc != 0) {
        ShowEngineError(MsgA(Msg::DecryptFailed) + container);
    }
    return rc;
}

int ContainerCrypt::TransformFile(Direction direction, const QString& source, const QString& target,
                                  const QString& slot)
{
    const bool encrypt = direction == Direction::Encrypt;
    PosixFile in;
    if (!in.openForReading(source)) {
        ShowEngineError(MsgA(Msg::SourceNotOpened) + ErrnoDetail(in.error(), source));
        return Result::Failed;
    }
    // The output is written beside the target and renamed over it once it is known to be good.
    QString partial;
    PosixFile out;
    if (!CreatePartialOutput(target, &partial, &out)) {
        return Result::Failed;
    }

    qint64 count = 0;
    int rc = 0;
    {
        // The engine lock is held only for the stream. It is released when this block ends, before
        // the checks and the renaming below.
        EngineLock lock(m_engine, encrypt ? Msg::EncryptEngineBusy : Msg::DecryptEngineBusy);
        // This is reset on every run, so that verifyWrittenContainer judges only what this stream
        // recorded.
        m_followedBody = FollowedBody::NotFollowed;
        if (!lock.acquired()) {
            rc = -1;
        } else if (encrypt) {
            rc = encryptStream(in.fd(), out.fd(), FileNamePart(source), slot, &count);
        } else {
            rc = decryptStream(in.fd(), out.fd(), slot, false, &count);
        }
    }
    // errno is saved at once, because the messages shown below may change it.
    const int streamError = errno;
    if (rc == Result::ReadError) {
        ShowEngineError(MsgA(Msg::ReadError) + ErrnoDetail(streamError, source));
    } else if (rc == Result::WriteError) {
        ShowEngineError(MsgA(Msg::WriteError) + ErrnoDetail(streamError, target));
    }
    // A container that replaces a file keeps the permissions the user gave that file.
    if (rc == 0 && ((encrypt && !out.takePermissionsOf(target)) || !out.sync())) {
        ShowEngineError(MsgA(Msg::WriteError) + ErrnoDetail(out.error(), target));
        rc = Result::WriteError;
    }
    in.close();
    // A failed close is reported only when nothing failed before it, so the first error is the one
    // shown.
    if (!out.close() && rc == 0) {
        ShowEngineError(MsgA(Msg::WriteError) + ErrnoDetail(out.error(), target));
        rc = Result::WriteError;
    }

    if (rc == 0) {
        qint64 actual = 0;
        // These checks run after both files are closed. The source must still exist, and the
        // partial file must exist with exactly the byte count the stream reported.
        if (FileExists(source) != 0) {
            ShowEngineError(MsgA(Msg::SourceVanished) + source);
            rc = -1;
        } else if (FileExists(partial) != 0) {
            ShowEngineError(MsgA(Msg::OutputMissing) + target);
            rc = -1;
        } else if (FileSize(partial, &actual) != 0) {
            ShowEngineError(MsgA(Msg::OutputSizeUnreadable) + target);
            rc = -1;
        } else if (actual != count) {
            ShowEngineError(MsgA(Msg::OutputSizeWrong) +
                            Tr(" (%1: %2)", "（%1：%2）").arg(count).arg(actual) + QStringLiteral("\n\n") +
                            target);
            rc = -1;
        } else if (encrypt) {
            rc = verifyWrittenContainer(source, partial, slot) == 0 ? 0 : -1;
        } else if (VerifyDecryptedCopy(source, partial, slot) != 0 ||
                   RestoreModifiedTime(source, partial, slot) != 0) {
            rc = -1;
        }
    }
    if (rc == 0) {
        // An existing target is replaced by a decryption only when m_replaceTargets is set; an
        // encryption always replaces it.
        const bool replace = m_replaceTargets || encrypt;
        if (const int error = placeOutput(partial, target, replace)) {
            ShowEngineError(MsgA(Msg::OutputNotCreated) + ErrnoDetail(error, target));
            rc = -1;
        }
    }
    // Every failure, including a failed rename, removes the partial file, so no unverified output
    // is left behind.
    if (rc != 0) {
        QString error;
        if (!removeIfPresent(partial, &error)) {
            ShowEngineError(MsgA(Msg::FailedOutputNotDeleted) + error + QLatin1Char('\n') + partial);
        }
    }
    return rc;
}

int ContainerCrypt::VerifyEncryptedCopy(const QString& source, const QString& container, const QString& slot)
{
    PosixFile in;
    if (!in.openForReading(container)) {
        ShowEngineError(MsgA(Msg::VerifyContainerNotOpened) + ErrnoDetail(in.error(), container));
        return Result::Failed;
    }
    // The record is cleared before the stream runs, so the comparison below uses only the offset
    // and bytes left by this stream.
    m_lastChunk = LastChunkRecord{};
    qint64 produced = 0;
    int rc = -1;
    {
        EngineLock lock(m_engine, Msg::DecryptEngineBusy);
        if (lock.acquired()) {
            // With -1 as output, the stream only reads the container; this run writes nothing.
            rc = decryptStream(in.fd(), -1, slot, true, &produced);
        }
    }
    in.close();
    if (rc != 0) {
        ShowEngineError(MsgA(Msg::VerifyContainerNotDecrypted) + QStringLiteral("\n\n") + container);
        return Result::Failed;
    }
    PosixFile plain;
    if (!plain.openForReading(source)) {
        ShowEngineError(MsgA(Msg::VerifySourceNotOpened) + ErrnoDetail(plain.error(), source));
        return Result::Failed;
    }
    if (!plain.seek(m_lastChunk.offset)) {
        ShowEngineError(MsgA(Msg::VerifySourceSeekFailed) + ErrnoDetail(plain.error(), source));
        return Result::Failed;
    }
    QByteArray bytes(ChunkSize, Qt::Uninitialized);
    const qint64 read = plain.readFull(bytes.data(), ChunkSize);
    // The count read from the source at the recorded offset must equal the recorded length before
    // the contents are compared.
    if (read != m_lastChunk.bytes.size()) {
        ShowEngineError(MsgA(Msg::VerifySizeDiffers) + source);
        return Result::Failed;
    }
    bytes.truncate(read);
    if (bytes != m_lastChunk.bytes) {
        ShowEngineError(MsgA(Msg::VerifyContentsDiffer) + source);
        return Result::Failed;
    }
    return 0;
}

int ContainerCrypt::VerifyContainer(const QString& container, const QString& slot, qint64* plainSize)
{
    PosixFile in;
    if (!in.openForReading(container)) {
        ShowEngineError(MsgA(Msg::SourceNotOpened) + ErrnoDetail(in.error(), container));
        return Result::Failed;
    }
    m_lastChunk = LastChunkRecord{};
    qint64 produced = 0;
    int rc = Result::Failed;
    {
        EngineLock lock(m_engine, Msg::DecryptEngineBusy);
        if (lock.acquired()) {
            rc = decryptStream(in.fd(), -1, slot, true, &produced);
        }
    }
    // errno is saved right after the stream, before any message can change it.
    const int readError = errno;
    if (rc == Result::ReadError) {
        ShowEngineError(MsgA(Msg::ReadError) + ErrnoDetail(readError, container));
    }
    if (rc != 0) {
        return rc;
    }
    // The stream does not read the name block; the header reader parses it.
    ContainerInfo info;
    if (ReadContainerInfo(container, &info, slot, true) != 0) {
        return Result::Failed;
    }
    if (!info.keyMatched) {
        ShowEngineError(MsgA(Msg::NameBlockUnreadable));
        return Result::Failed;
    }
    // Two things must match the header. The stream's output length must equal the plain size
    // stored there, and the first 16 bytes of TailCheckPlain computed on the recorded tail must
    // equal the 16 bytes stored at TailCheck.
    const QByteArray tail = ContainerFormat::TailCheckPlain(m_lastChunk.tail).left(16);
    if (info.plainSize != produced || tail != info.header.mid(ContainerFormat::Offset::TailCheck, 16)) {
        ShowEngineError(MsgA(Msg::VerifyPlainContentsDiffer) + container);
        return Result::Failed;
    }
    *plainSize = produced;
    return 0;
}

int ContainerCrypt::verifyWrittenContainer(const QString& source, const QString& container,
                                           const QString& slot)
{
    // If the body was not followed during writing, the whole container is decrypted again. Only
    // Matched is accepted without that, and then only with a header that opens with the key and
    // whose plain size and fill count equal what the follower saw; any other state fails.
    if (m_followedBody == FollowedBody::NotFollowed) {
        return VerifyEncryptedCopy(source, container, slot);
    }
    ContainerInfo info;
    if (m_followedBody == FollowedBody::Matched && ReadContainerInfo(container, &info, slot, true) == 0 &&
        info.keyMatched && info.plainSize == m_followedPlainSize && info.fillCount == m_followedFillCount) {
        return Result::Ok;
    }
    ShowEngineError(MsgA(Msg::VerifyContainerNotDecrypted) + QStringLiteral("\n\n") + container);
    return Result::Failed;
}

int ContainerCrypt::VerifyDecryptedCopy(const QString& container, const QString& plain, const QString& slot)
{
    ContainerInfo info;
    if (ReadContainerInfo(container, &info, slot, true) != 0) {
        return Result::Failed;
    }
    PosixFile file;
    if (!file.openForReading(plain)) {
        ShowEngineError(MsgA(Msg::VerifyPlainNotOpened) + ErrnoDetail(file.error(), plain));
        return Result::Failed;
    }
    // The end offset gives the plain file's size, which ReadFileTail uses to find the tail.
    const qint64 size = file.seekToEnd();
    if (size < 0) {
        ShowEngineError(MsgA(Msg::VerifyPlainSeekEndFailed) + ErrnoDetail(file.error(), plain));
        return Result::Failed;
    }
    QByteArray tail;
    if (ReadFileTail(file.fd(), size, &tail) != 0) {
        return Result::Failed;
    }
    // The message shows the name stored in the header, placed in the container's folder.
    const QString shownPath = DirectoryPart(container) + QLatin1Char('/') + info.plainName;
    if (!info.keyMatched || size != info.plainSize) {
        ShowEngineError(MsgA(Msg::VerifyPlainSizeDiffers) + shownPath);
        return Result::Failed;
    }
    if (tail != info.header.mid(ContainerFormat::Offset::TailCheck, 16)) {
        ShowEngineError(MsgA(Msg::VerifyPlainContentsDiffer) + shownPath);
        return Result::Failed;
    }
    return 0;
}

int ContainerCrypt::RestoreModifiedTime(const QString& container, const QString& plain, const QString& slot)
{
    ContainerInfo info;
    if (ReadContainerInfo(container, &info, slot, true) != 0) {
        return Result::Failed;
    }
    QString text;
    // An invalid stored time counts as success only when the key matched; otherwise the unreadable
    // header is reported below.
    if (info.keyMatched && !ContainerFormat::IsValidModificationTime(info.modificationTime)) {
        return 0; // no time a file can have: the output keeps the time it was written
    }
    if (!info.keyMatched) {
        text = MsgA(Msg::FileStateNotReadable);
    } else if (SetModifiedTime(plain, QDateTime::fromSecsSinceEpoch(info.modificationTime), &text) == 0) {
        return 0;
    }
    ShowEngineError(MsgA(Msg::DecryptedTimeNotSet) + text + QStringLiteral("\n\n") + plain);
    return Result::Failed;
}
