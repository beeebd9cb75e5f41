// Changing a container without decrypting its body: a new plain name or a new hint. Both write
// a complete new file beside the target and rename it over only when it is whole, so a failure
// never leaves a damaged header behind.

#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/EngineMessages.h"
#include "engine/PosixFile.h"
#include "engine/StrongFormat.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/FileQueries.h"
#include "util/FileReplace.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"
#include "util/TextLists.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Direction = CryptEngine::Direction;

// Copies the rest of `in` to `out` in chunks; -7 on a read error, -8 on a short write.
int copyRest(PosixFile& in, PosixFile& out)
{
    // Unlike runChain, this loop does not stop on a short read; it copies until a read returns 0.
    std::unique_ptr<char[]> buffer(new char[ContainerCrypt::ChunkSize]);
    for (;;) {
        PumpMessages();
        const qint64 n = in.readFull(buffer.get(), ContainerCrypt::ChunkSize);
        if (n < 0) {
            return Result::ReadError;
        }
        if (n == 0) {
            return 0;
        }
        if (!out.writeFull(buffer.get(), n)) {
            return Result::WriteError;
        }
    }
}

// The partial is unlinked only when FileExists reports it present. An error is shown only if that
// unlink fails, so a partial that was never created passes silently.
void removePartial(const QString& partial, Msg failureMessage, const QString& shownPath)
{
    if (FileExists(partial) == 0 && ::unlink(QFile::encodeName(partial).constData()) != 0) {
        ShowEngineError(MsgA(failureMessage) + ErrnoText(errno) + QLatin1Char('\n') + shownPath);
    }
}

// Writes the compatible header with the new hint, everything else of it byte for byte.
int writeCompatibleHint(CryptEngine& engine, const QByteArray& image, ContainerFormat::Header header,
                        const QString& hint, PosixFile& out)
{
    // The header is taken by value, so setting the hint leaves the caller's parsed copy unchanged.
    header.hint = hint;
    QByteArray updated = ContainerFormat::BuildHeaderImage(header);
    // The bytes before the hint are restored from the original deciphered image. Only the hint
    // field itself comes from the rebuilt header.
    updated.replace(0, ContainerFormat::Offset::Hint, image.left(ContainerFormat::Offset::Hint));
    // This is the first byte past the hint field, which holds two bytes per UTF-16 unit.
    // Everything from here to the end is also copied back from the original image.
    const int afterHint = ContainerFormat::Offset::Hint + 2 * ContainerFormat::HintLength;
    updated.replace(afterHint, image.size() - afterHint, image.mid(afterHint));
    // The header is enciphered again with the intrinsic key, the same key it was read with.
    if (engine.EncipherWithIntrinsicKey(updated.data(), updated.size()) != 0) {
        return Result::WriteError;
    }
    if (!out.writeFull(updated.constData(), updated.size())) {
        ShowEngineError(MsgA(Msg::HintHeaderNotWritten) + ErrnoText(out.error()));
        return Result::WriteError;
    }
    return 0;
}

} // namespace

// The container is rewritten into a partial file beside the target: header, new name block, then
// the body unchanged. The partial replaces the target only after its tail compares equal to the
// source's and, for an in-place rewrite, the source is shown unchanged. Every failure returns
// Result::Failed and removes the partial.
int ContainerCrypt::RenameContainer(const QString& source, const QString& target, const QString& newName,
                                    const QString& slot, bool report)
{
    qint64 sourceSize = 0;
    // The free-space check runs only when the source size could be read; if FileSize fails, the
    // check is skipped.
    if (FileSize(source, &sourceSize) == 0 && checkFreeSpace(target, sourceSize) != 0) {
        if (report) {
            ShowMessage(MsgA(Msg::RewriteNoSpace), MessageStyle::warning());
        }
        return Result::Failed;
    }
    // The name block is built before anything is opened, so a name that is too long fails early.
    // An empty block means BuildNameBlock refused the name, and it is reported as ENAMETOOLONG.
    QByteArray newBlock = ContainerFormat::BuildNameBlock(newName);
    if (newBlock.isEmpty()) {
        ShowEngineError(MsgA(Msg::RewriteWriteError) + ErrnoDetail(ENAMETOOLONG, target));
        return Result::Failed;
    }
    PosixFile in;
    if (!in.openForReading(source)) {
        ShowEngineError(MsgA(Msg::RewriteSourceNotOpened) + ErrnoDetail(in.error(), source));
        return Result::Failed;
    }
    const QString partial = PartialPathFor(target);
    // A partial left from an earlier run must be removed first. If it cannot be, EBUSY is reported
    // and nothing is created.
    if (!RemoveLeftoverPartial(partial)) {
        ShowEngineError(MsgA(Msg::RewriteOutputNotCreated) + ErrnoDetail(EBUSY, partial));
        return Result::Failed;
    }
    PosixFile out;
    // The partial is created exclusively with private permissions; the source's permissions are
    // copied onto it only after a successful copy.
    if (!out.createExclusive(partial, PrivateFileMode)) {
        ShowEngineError(MsgA(Msg::RewriteOutputNotCreated) + ErrnoDetail(out.error(), target));
        return Result::Failed;
    }

    // The lambda returns a result code. Faults that need their own wording show it here; plain
    // read and write errors are reported by the caller below.
    auto copy = [&]() -> int {
        // The file is sized by seeking to its end. An empty source is refused, and the file is
        // then rewound so the header can be read from the start.
        const qint64 size = in.seekToEnd();
        if (size < 0) {
            ShowEngineError(MsgA(Msg::RewriteSeekEndFailed) + ErrnoText(in.error()));
            return Result::ReadError;
        }
        if (size == 0) {
            ShowEngineError(MsgA(Msg::RewriteSourceEmpty));
            return Result::ReadError;
        }
        if (!in.seek(0)) {
            ShowEngineError(MsgA(Msg::RewriteSeekStartFailed) + ErrnoText(in.error()));
            return Result::ReadError;
        }
        // The header is read whole and deciphered with the intrinsic key before any field is
        // trusted.
        QByteArray image(ContainerFormat::HeaderSize, '\0');
        if (in.readFull(image.data(), image.size()) != image.size()) {
            ShowEngineError(MsgA(Msg::RewriteHeaderNotRead));
            return Result::ReadError;
        }
        if (m_engine.DecipherWithIntrinsicKey(image.data(), image.size()) != 0) {
            return Result::ReadError;
        }
        ContainerFormat::Header header;
        ContainerFormat::ParseHeaderImage(image, &header);
        // The new name block is enciphered with the given key: a key the body was not written
        // with would leave a container that nothing can read.
        bool match = false;
        if (!ContainerFormat::HasSignature(header, MsgB(FixedText::ContainerSignature))) {
            ShowEngineError(MsgA(Msg::NotAnEncryptedFile));
            return Result::Failed;
        }
        // In the strong format the name is inside the sealed metadata. writeStrongHeader reads
        // past the old metadata and writes a new header and seal, then the body is copied
        // unchanged.
        if (header.version == StrongFormat::Version) {
            if (const int rc = writeStrongHeader(in, out, image, slot, {newName, std::nullopt})) {
                return rc;
            }
            return copyRest(in, out);
        }
        // The password probe checks the header's password check against the given slot. Any
        // nonzero result ends the rewrite before anything is written.
        if (CheckPasswordProbe(header.passwordCheck, slot, true, &match) != 0) {
            return Result::Failed;
        }
        if (ContainerFormat::IsNewerFormat(header.version)) {
            ShowEngineError(MsgA(Msg::NewerFormatFile));
            return Result::Failed;
        }
        // The old length is saved here because the same field in the image is overwritten next
        // with the new block's size.
        const int oldLength = header.nameBlockLength;
        // Only the name-block length field of the compatible header changes. The rest of the
        // deciphered image is kept byte for byte and enciphered again.
        qToLittleEndian<qint16>(qint16(newBlock.size()),
                                image.data() + ContainerFormat::Offset::NameBlockLength);
        if (m_engine.EncipherWithIntrinsicKey(image.data(), image.size()) != 0) {
            return Result::WriteError;
        }
        if (!out.writeFull(image.constData(), image.size())) {
            return Result::WriteError;
        }
        // qMax prevents allocating with a negative length. The validity check on the next line
        // then refuses such a length before any read.
        QByteArray oldBlock(qMax(oldLength, 0), '\0');
        // The old name block is read only to move past it; its bytes are not used.
        if (!ContainerFormat::IsValidNameBlockLength(oldLength) ||
            in.readFull(oldBlock.data(), oldBlock.size()) != oldBlock.size()) {
            ShowEngineError(MsgA(Msg::RewriteNameBlockNotRead));
            return Result::ReadError;
        }
        // The new name block is enciphered with the slot's key, not with the intrinsic key that
        // protects the header.
        if (m_engine.EncipherBuffer(newBlock.data(), newBlock.size(), slot) != 0) {
            return Result::WriteError;
        }
        if (!out.writeFull(newBlock.constData(), newBlock.size())) {
            return Result::WriteError;
        }
        return copyRest(in, out);
    };

    // When the failing file recorded no error, errno is shown instead.
    int rc = copy();
    if (rc == Result::ReadError) {
        ShowEngineError(MsgA(Msg::RewriteReadError) + ErrnoDetail(in.error() ? in.error() : errno, source));
    } else if (rc == Result::WriteError) {
        ShowEngineError(MsgA(Msg::RewriteWriteError) +
                        ErrnoDetail(out.error() ? out.error() : errno, target));
    }
    // The copy under the new name has the permissions of the container it was made from.
    if (rc == 0 && (!out.takePermissionsOf(source) || !out.sync())) {
        ShowEngineError(MsgA(Msg::RewriteWriteError) + ErrnoDetail(out.error(), target));
        rc = Result::WriteError;
    }
    // Both files are closed before the tail comparison and the change check, which work on the
    // paths.
    in.close();
    out.close();
    // A nonzero result from CompareFileTails means the copied body does not match the source's,
    // and the partial is discarded.
    if (rc == 0 && CompareFileTails(source, partial, false) != 0) {
        ShowEngineError(MsgA(Msg::RewriteContentsDiffer) + source);
        rc = -1;
    }
    // For an in-place rewrite, the source must be unchanged since it was opened. Otherwise the
    // rename would drop writes made to it meanwhile.
    if (rc == 0 && source == target && !in.unchangedAt(source)) {
        ShowEngineError(ChangedMeanwhileText(source));
        rc = -1;
    }
    if (rc == 0) {
        // A copy put over its own source replaces it; anything else only when allowed.
        if (const int error = placeOutput(partial, target, m_replaceTargets || source == target)) {
            ShowEngineError(MsgA(Msg::RewriteWriteError) + ErrnoDetail(error, target));
            rc = -1;
        }
    }
    // Every failure, whatever its code, reaches the caller as Result::Failed after the partial is
    // removed.
    if (rc != 0) {
        removePartial(partial, Msg::RewriteFailedOutputNotDeleted, target);
        return Result::Failed;
    }
    return 0;
}

// The hint is changed by writing a full copy of the container to a partial file and renaming it
// over the resolved path. The return value is 0 both when the hint is changed and when it already
// matches; a negative code means failure.
int ContainerCrypt::UpdateContainerHint(const QString& requested, const QString& hint, const QString& slot)
{
    // The new copy replaces the file a link points to, and the link stays.
    QString container;
    if (int error = 0; !ResolveReplacedPath(requested, &container, &error)) {
        ShowEngineError(MsgA(Msg::HintFileNotOpened) + ErrnoDetail(error, requested));
        return Result::Failed;
    }
    // The length is checked before the file is opened. A longer hint would be cut by the
    // fixed-width field, so it is refused.
    if (hint.size() > ContainerFormat::HintLength) {
        ShowMessage(MsgA(Msg::HintLengthBefore) + QString::number(ContainerFormat::HintLength) +
                        MsgA(Msg::HintLengthAfter),
                    MessageStyle::warning());
        return Result::Failed;
    }
    PosixFile in;
    if (!in.openForReadWrite(container)) {
        ShowEngineError(MsgA(Msg::HintFileNotOpened) + ErrnoDetail(in.error(), container));
        return Result::Failed;
    }
    struct stat st;
    // These are the container's permission bits, or 0644 if fstat fails. They are reused for the
    // partial and restored on it after the sync.
    const mode_t mode = ::fstat(in.fd(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    const QString partial = PartialPathFor(container);
    PosixFile out;

    // The lambda returns 1 when the trimmed stored hint already equals the new one. In that case
    // no output file is created.
    auto rewrite = [&]() -> int {
        if (!in.seek(0)) {
            ShowEngineError(MsgA(Msg::HintSeekStartFailed) + ErrnoText(in.error()));
            return Result::ReadError;
        }
        QByteArray image(ContainerFormat::HeaderSize, '\0');
        if (in.readFull(image.data(), image.size()) != image.size()) {
            ShowEngineError(MsgA(Msg::HintHeaderNotRead));
            return Result::ReadError;
        }
        if (m_engine.DecipherWithIntrinsicKey(image.data(), image.size()) != 0) {
            return Result::ReadError;
        }
        ContainerFormat::Header header;
        ContainerFormat::ParseHeaderImage(image, &header);
        // Refusals are told here, without a read error of their own.
        if (!ContainerFormat::HasSignature(header, MsgB(FixedText::ContainerSignature))) {
            ShowEngineError(MsgA(Msg::HintNotChangeable) + MsgA(Msg::NotAnEncryptedFile) +
                            QStringLiteral("\n\n") + container);
            return Result::Failed;
        }
        const bool strong = header.version == StrongFormat::Version;
        if (!strong && ContainerFormat::IsNewerFormat(header.version)) {
            ShowEngineError(MsgA(Msg::HintNotChangeable) + MsgA(Msg::NewerFormatFile) +
                            QStringLiteral("\n\n") + container);
            return Result::Failed;
        }
        // A strong container's hint is covered by the metadata seal, which needs the file's own
        // key. An empty slot or the intrinsic slot is refused before any output exists.
        if (strong && (slot.isEmpty() || slot == CryptEngine::IntrinsicSlotName)) {
            ShowEngineError(MsgA(Msg::HintNotChangeable) +
                            Tr("The hint of a file in the new format (002) is sealed with the file: it "
                               "changes only with the file's password.",
                               "新しい暗号形式（002）のファイルのヒントはファイルと一緒に封印されているため、"
                               "そのファイルのパスワードがなければ変更できません。") +
                            QStringLiteral("\n\n") + container);
            return Result::Failed;
        }
        // The stored hint is padded with spaces to the field width, so it is compared after
        // trimming on the right.
        if (TrimmedRight(header.hint) == hint) {
            return 1; // nothing to change
        }
        if (!RemoveLeftoverPartial(partial)) {
            ShowEngineError(MsgA(Msg::HintOutputNotCreated) + ErrnoText(EBUSY));
            return Result::WriteError;
        }
        // The owner-write bit is added so the partial can be written even when the container's
        // mode lacks it. The exact mode is set again by fchmod after the sync.
        if (!out.createExclusive(partial, int(mode | S_IWUSR))) {
            ShowEngineError(MsgA(Msg::HintOutputNotCreated) + ErrnoText(out.error()));
            return Result::WriteError;
        }
        if (strong) {
            if (const int rc = writeStrongHeader(in, out, image, slot, {std::nullopt, hint})) {
                return rc;
            }
        } else if (const int rc = writeCompatibleHint(m_engine, image, header, hint, out)) {
            return rc;
        }
        if (const int rc = copyRest(in, out)) {
            return rc;
        }
        // The sync comes before fchmod, so the permissions are fixed only once the data is on
        // disk.
        if (!out.sync() || ::fchmod(out.fd(), mode) != 0) {
            return Result::WriteError;
        }
        return 0;
    };

    // A fault that no system call reported (a short or undecipherable header) has no error
    // number: an earlier call's would mislead.
    const auto detail = [&container](int error) {
        return error != 0 ? ErrnoDetail(error, container) : QStringLiteral("\n") + container;
    };
    int rc = rewrite();
    if (rc == Result::ReadError) {
        ShowEngineError(MsgA(Msg::HintReadError) + detail(in.error()));
    } else if (rc == Result::WriteError) {
        ShowEngineError(MsgA(Msg::HintWriteError) + detail(out.error()));
    }
    in.close();
    out.close();
    // The container must be unchanged since it was opened; otherwise the rename would discard
    // changes made meanwhile.
    if (rc == 0 && !in.unchangedAt(container)) {
        ShowEngineError(ChangedMeanwhileText(container));
        rc = Result::Failed;
    }
    // The rename always replaces the container, with no replace flag, because the copy is of that
    // same file.
    if (rc == 0 &&
        ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(container).constData()) != 0) {
        ShowEngineError(MsgA(Msg::HintWriteError) + ErrnoDetail(errno, container));
        rc = Result::WriteError;
    }
    // Only negative codes remove the partial. The "nothing to change" result of 1 skips the rename
    // and still returns 0.
    if (rc < 0) {
        removePartial(partial, Msg::FailedOutputNotDeleted, container);
        return rc;
    }
    return 0;
}
