// Reading and classifying container headers without decrypting the body.

#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/EngineMessages.h"
#include "engine/FileTail.h"
#include "engine/PosixFile.h"
#include "engine/StrongFormat.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/TextLists.h"
#include "util/TimeText.h"

#include <QtEndian>

namespace {

// An open is tried this many times, this many milliseconds apart, with events pumped in between.
// For example, two failures followed by a success show no message at all.
constexpr int OpenAttempts = 3;
constexpr int OpenRetryMs = 100;

} // namespace

// Fills info as far as it can read. Only a failed open returns Failed, and the strong branch
// passes on whatever readStrongInfo() returns. Every other outcome returns 0, and info's header
// image, damaged flag and keyMatched show how far it got.
int ContainerCrypt::ReadContainerInfo(const QString& container, ContainerInfo* info, const QString& slot,
                                      bool reportOpenFailure)
{
    *info = ContainerInfo{};
    // Any early return leaves this unreadable image in place, so callers can tell a header that
    // could not be read.
    info->header = ContainerFormat::UnreadableHeaderImage();
    PosixFile file;
    // Only the header is read: no read-ahead is asked for, and a new descriptor is at the start.
    for (int attempt = 1; !file.openForReading(container, false); ++attempt) {
        if (attempt == OpenAttempts) {
            if (reportOpenFailure) {
                ShowEngineError(MsgA(Msg::ContainerNotOpened) + ErrnoDetail(file.error(), container));
            }
            return Result::Failed;
        }
        WaitPumping(OpenRetryMs);
    }
    QByteArray image(ContainerFormat::HeaderSize, '\0');
    const qint64 read = file.readFull(image.data(), image.size());
    if (read < 0) {
        ShowEngineError(MsgA(Msg::InspectHeaderNotRead) + ErrnoDetail(file.error(), container));
        return 0;
    }
    // A short header, or one that cannot be deciphered, returns with the unreadable image still
    // set.
    if (read < image.size() || m_engine.DecipherWithIntrinsicKey(image.data(), image.size()) != 0) {
        return 0;
    }
    // From here on info->header is the deciphered image. Its tail-check and times fields are
    // swapped below for forms deciphered under the slot.
    info->header = image;
    ContainerFormat::Header header;
    ContainerFormat::ParseHeaderImage(image, &header);
    if (!ContainerFormat::HasSignature(header, signatureText())) {
        return 0;
    }
    info->formatVersion = header.version.toInt();
    info->fillCount = header.fillCount;
    info->nameBlockLength = header.nameBlockLength;
    info->hint = header.hint;
    info->plainSize = header.plainSize;
    if (header.version == StrongFormat::Version) {
        return readStrongInfo(file, slot, info);
    }
    info->reservedText =
        TrimmedRight(QString::fromLatin1(image.mid(ContainerFormat::Offset::ReservedText, 16)));

    bool match = false;
    // The probe shows no message, so a key that does not match leaves only keyMatched false.
    if (CheckPasswordProbe(header.passwordCheck, slot, false, &match) != 0 || !match) {
        return 0;
    }
    QByteArray tail = header.tailCheck;
    QByteArray times = header.times;
    if (m_engine.DecipherBuffer(tail.data(), tail.size(), slot) != 0 ||
        m_engine.DecipherBuffer(times.data(), times.size(), slot) != 0) {
        return 0;
    }
    info->header.replace(ContainerFormat::Offset::TailCheck, tail.size(), tail);
    info->header.replace(ContainerFormat::Offset::Times, times.size(), times);

    const int length = header.nameBlockLength;
    // An invalid length marks the container damaged and drops the header image that was read.
    if (!ContainerFormat::IsValidNameBlockLength(length)) {
        info->header = ContainerFormat::UnreadableHeaderImage();
        info->damaged = true;
        return 0;
    }
    QByteArray block(length, '\0');
    const qint64 got = file.readFull(block.data(), length);
    if (got < 0) {
        ShowEngineError(MsgA(Msg::InspectNameBlockNotRead) + ErrnoDetail(file.error(), container));
        return 0;
    }
    QString name;
    // A short read, a failed decipher or a block that does not parse all count as damage.
    if (got < length || m_engine.DecipherBuffer(block.data(), block.size(), slot) != 0 ||
        !ContainerFormat::ParseNameBlock(block, &name)) {
        info->header = ContainerFormat::UnreadableHeaderImage();
        info->damaged = true;
        return 0;
    }
    info->nameBlock = block;
    info->nameLength = qint16(name.size());
    info->plainName = name;
    ContainerFormat::ParseTimesPlain(times, &info->encryptionTimeValue, &info->modificationTime);
    describeTimes(info);
    // Set only when everything above deciphered under this slot. GetContainerStatus() relies on it
    // to skip a second check.
    info->keyMatched = true;
    return 0;
}

const QString& ContainerCrypt::signatureText()
{
    // Fetched on first use and cached, and fetched again on each call if it came back empty.
    if (m_signatureText.isEmpty()) {
        m_signatureText = MsgB(FixedText::ContainerSignature);
    }
    return m_signatureText;
}

const QString& ContainerCrypt::passwordCheckText()
{
    if (m_passwordCheckText.isEmpty()) {
        m_passwordCheckText = MsgB(FixedText::PasswordCheckText);
    }
    return m_passwordCheckText;
}

void ContainerCrypt::describeTimes(ContainerInfo* info)
{
    // A time no clock can show is given as the raw value it is stored as. Both are converted
    // without QDateTime's local time, which reads the time zone file again on every call.
    const auto invalid = [](qint64 value) { return QStringLiteral("invalid (%1)").arg(value); };
    // The encryption time is formatted from its stored value. The modification time is turned into
    // local clock text first, and an empty result is treated as invalid too.
    info->encryptedAt = ContainerFormat::IsValidEncryptionTimeValue(info->encryptionTimeValue)
                            ? CompactTimeText(QString::number(info->encryptionTimeValue))
                            : invalid(info->encryptionTimeValue);
    const QString modified = ContainerFormat::IsValidModificationTime(info->modificationTime)
                                 ? LocalClockText(info->modificationTime, "%Y%m%d%H%M%S")
                                 : QString();
    info->modifiedAt = modified.isEmpty() ? invalid(info->modificationTime) : CompactTimeText(modified);
}

// Deciphers a copy of the first PasswordCheckSize bytes under the slot and compares it with the
// plain form of the fixed text. It returns 0 with *match set only on equality. A field too short
// to probe always shows an error, whatever showMessage says.
int ContainerCrypt::CheckPasswordProbe(const QByteArray& passwordCheckField, const QString& slot,
                                       bool showMessage, bool* match)
{
    *match = false;
    QByteArray probe = passwordCheckField.left(ContainerFormat::PasswordCheckSize);
    if (probe.size() != ContainerFormat::PasswordCheckSize ||
        m_engine.DecipherBuffer(probe.data(), probe.size(), slot) != 0) {
        ShowEngineError(MsgA(Msg::InspectPasswordCheckNotDecrypted));
        return Result::Failed;
    }
    if (probe == ContainerFormat::PasswordCheckPlain(passwordCheckText())) {
        *match = true;
        return 0;
    }
    if (showMessage) {
        ShowMessage(MsgA(Msg::PasswordDoesNotMatchFile), MessageStyle::warning());
    }
    return Result::Failed;
}

// Classifies a container in a fixed order: damaged, then no signature, then a newer format, then
// whether the key matches. Only a failure inside ReadContainerInfo() returns Failed; each other
// case returns 0 with *status and *text set.
int ContainerCrypt::GetContainerStatus(const QString& container, const QString& slot, ContainerInfo* info,
                                       bool reportOpenFailure, int* status, QString* text)
{
    if (ReadContainerInfo(container, info, slot, reportOpenFailure) != 0) {
        return Result::Failed;
    }
    if (info->damaged) {
        *status = NotAContainer;
        *text = MsgA(Msg::HeaderDamaged) + QStringLiteral("\n\n") + container;
        return 0;
    }
    ContainerFormat::Header header;
    ContainerFormat::ParseHeaderImage(info->header, &header);
    if (!ContainerFormat::HasSignature(header, signatureText())) {
        *status = NotAContainer;
        *text = MsgA(Msg::NotAnEncryptedFile) + QStringLiteral("\n\n") + container;
        return 0;
    }
    // The strong version is left out of the newer-format test here.
    if (header.version != StrongFormat::Version && ContainerFormat::IsNewerFormat(header.version)) {
        *status = NewerFormat;
        *text = MsgA(Msg::NewerFormatFile) + QStringLiteral("\n\n") + container;
        return 0;
    }
    // The header was read under this key just now: a match there needs no second look.
    bool match = info->keyMatched;
    if (!match && header.version == StrongFormat::Version) {
        match = strongKeyMatches(info->header, slot);
    } else if (!match) {
        // Its result code is ignored; a failure simply leaves match false.
        CheckPasswordProbe(header.passwordCheck, slot, false, &match);
    }
    if (match) {
        *status = ContainerReadable;
        text->clear();
    } else {
        *status = OtherKey;
        *text = WithHint(MsgA(Msg::OtherPasswordFileBefore) + container + MsgA(Msg::OtherPasswordFileHint),
                         TrimmedRight(info->hint), Tr("'.", " 」です。　"));
    }
    return 0;
}

// Opens both files, takes each size from a seek to the end and reads each tail. Sizes are compared
// only when asked, and tails always; it returns 0 only when everything compared is equal.
int ContainerCrypt::CompareFileTails(const QString& first, const QString& second, bool compareSizes)
{
    // Holds a reference to the caller's path, so it must not outlive this call, together with the
    // messages for that side.
    struct Side
    {
        const QString& path;
        Msg notOpened;
        Msg seekFailed;
        qint64 size = 0;
        QByteArray tail;
    };
    Side sides[2] = {{first, Msg::CompareFirstNotOpened, Msg::CompareFirstSeekEndFailed},
                     {second, Msg::CompareSecondNotOpened, Msg::CompareSecondSeekEndFailed}};
    for (Side& side : sides) {
        PosixFile file;
        if (!file.openForReading(side.path)) {
            ShowEngineError(MsgA(side.notOpened) + ErrnoDetail(file.error(), side.path));
            return Result::Failed;
        }
        side.size = file.seekToEnd();
        if (side.size < 0) {
            ShowEngineError(MsgA(side.seekFailed) + ErrnoDetail(file.error(), side.path));
            return Result::Failed;
        }
        if (ReadFileTail(file.fd(), side.size, &side.tail) != 0) {
            return Result::Failed;
        }
    }
    if (compareSizes && sides[0].size != sides[1].size) {
        ShowEngineError(MsgA(Msg::CompareSizesDiffer) + first + QLatin1Char('\n') + second);
        return Result::Failed;
    }
    if (sides[0].tail != sides[1].tail) {
        ShowEngineError(MsgA(Msg::CompareContentsDiffer) + first + QLatin1Char('\n') + second);
        return Result::Failed;
    }
    return 0;
}
