// Reading the header and metadata of a strong-format container without its body.

#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/EngineMessages.h"
#include "engine/PosixFile.h"
#include "engine/StrongFormat.h"
#include "util/ErrorText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

// This parses the image and derives the key only to compare it with the header's key check; the
// derived key is not handed out.
bool ContainerCrypt::strongKeyMatches(const QByteArray& image, const QString& slot)
{
    StrongFormat::Header header;
    return StrongFormat::ParseHeaderImage(image, &header) && strongKey(header, slot, nullptr);
}

// The result is true only when the slot is set, is not the intrinsic slot, and the derived key's
// check equals header.keyCheck. The key is copied to out only in that case.
bool ContainerCrypt::strongKey(const StrongFormat::Header& header, const QString& slot, StrongKey::Key* out)
{
    // The program's own key opens no user's file: nothing to derive for it.
    if (slot == CryptEngine::IntrinsicSlotName || !m_engine.IsKeySlotSet(slot)) {
        return false;
    }
    StrongKey::HeldKey key;
    // The key is derived from the slot using the parameters stored in the header.
    if (m_engine.StrongKeyFor(slot, header.params, &key.bytes) != 0 ||
        StrongFormat::KeyCheckOf(key.bytes) != header.keyCheck) {
        return false;
    }
    if (out) {
        *out = key.bytes;
    }
    return true;
}

// The return value is always 0; the outcome is carried in info. A header that does not parse sets
// damaged, a wrong key changes nothing, and a good read fills in the name and times and sets
// keyMatched.
int ContainerCrypt::readStrongInfo(PosixFile& file, const QString& slot, ContainerInfo* info)
{
    // Values no writer stores are damage whatever the key; nothing is derived for them.
    StrongFormat::Header header;
    if (!StrongFormat::ParseHeaderImage(info->header, &header)) {
        info->damaged = true;
        return 0;
    }
    StrongKey::HeldKey key;
    // A key that does not match is not damage; info is left as it was.
    if (!strongKey(header, slot, &key.bytes)) {
        return 0;
    }
    QByteArray sealed(header.metadataLength, '\0');
    const qint64 got = file.readFull(sealed.data(), sealed.size());
    // A failed read is reported but not marked as damage, since the file itself may be intact.
    if (got < 0) {
        ShowEngineError(MsgA(Msg::InspectNameBlockNotRead) + ErrnoText(file.error()));
        return 0;
    }
    // The key's check matched: metadata that is cut or whose seal does not hold is damage.
    QByteArray plain;
    StrongFormat::Metadata metadata;
    // A short read counts as damage only after the key matched; with a wrong key the seal could
    // not be judged.
    if (got < sealed.size() ||
        !StrongFormat::OpenMetadata(sealed, info->header, header.metaNonce, key.bytes, &plain) ||
        !StrongFormat::ParseMetadataPlain(plain, &metadata)) {
        info->damaged = true;
        return 0;
    }
    // The plain metadata bytes are wiped once parsed; the parsed fields stay in metadata.
    SecureWipe(plain);
    // What the readers of the compatible format find in the header's protected fields: the
    // plain tail check and times.
    const QByteArray tail = ContainerFormat::TailCheckPlain(metadata.tail);
    const QByteArray times = ContainerFormat::TimesPlain(metadata.encryptionTime, metadata.modificationTime);
    // info->header was passed to OpenMetadata as the sealed data's context, so it is edited only
    // after the seal was checked.
    info->header.replace(ContainerFormat::Offset::TailCheck, tail.size(), tail);
    info->header.replace(ContainerFormat::Offset::Times, times.size(), times);
    // nameBlock keeps the sealed bytes as read, not the plain name.
    info->nameBlock = sealed;
    info->nameLength = qint16(metadata.name.size());
    info->plainName = metadata.name;
    info->encryptionTimeValue = metadata.encryptionTime;
    info->modificationTime = metadata.modificationTime;
    describeTimes(info);
    info->keyMatched = true;
    return 0;
}

// The sealed metadata is read from in's current position, so in must sit just after the header. On
// success in is positioned at the body, ready for copyRest.
int ContainerCrypt::writeStrongHeader(PosixFile& in, PosixFile& out, const QByteArray& image,
                                      const QString& slot, const StrongHeaderChange& change)
{
    StrongFormat::Header header;
    if (!StrongFormat::ParseHeaderImage(image, &header)) {
        ShowEngineError(MsgA(Msg::HeaderDamaged));
        return Result::Failed;
    }
    StrongKey::HeldKey key;
    if (!strongKey(header, slot, &key.bytes)) {
        ShowMessage(MsgA(Msg::PasswordDoesNotMatchFile), MessageStyle::warning());
        return Result::Failed;
    }
    QByteArray sealed(header.metadataLength, '\0');
    QByteArray plain;
    StrongFormat::Metadata metadata;
    // A short read, a failed seal or metadata that does not parse are all reported as a name block
    // that could not be read.
    if (in.readFull(sealed.data(), sealed.size()) != sealed.size() ||
        !StrongFormat::OpenMetadata(sealed, image, header.metaNonce, key.bytes, &plain) ||
        !StrongFormat::ParseMetadataPlain(plain, &metadata)) {
        ShowEngineError(MsgA(Msg::RewriteNameBlockNotRead));
        return Result::ReadError;
    }
    SecureWipe(plain);
    if (change.name) {
        metadata.name = *change.name;
    }
    if (change.hint) {
        header.hint = *change.hint;
    }
    // The metadata length is recomputed because a new name can change the size of the sealed
    // metadata.
    header.metadataLength = qint16(StrongFormat::MetadataLength(int(metadata.name.size())));
    // Every reseal uses a fresh nonce.
    header.metaNonce = StrongFormat::NewNonce();
    QByteArray newImage = StrongFormat::BuildHeaderImage(header);
    QByteArray newPlain = StrongFormat::MetadataPlain(metadata);
    // The metadata is sealed against the new plain header image. Only after sealing is that image
    // enciphered with the intrinsic key for writing.
    const QByteArray newSealed = StrongFormat::SealMetadata(newPlain, newImage, header.metaNonce, key.bytes);
    SecureWipe(newPlain);
    if (m_engine.EncipherWithIntrinsicKey(newImage.data(), newImage.size()) != 0) {
        return Result::WriteError;
    }
    if (!out.writeFull(newImage.constData(), newImage.size()) ||
        !out.writeFull(newSealed.constData(), newSealed.size())) {
        return Result::WriteError;
    }
    return 0;
}
