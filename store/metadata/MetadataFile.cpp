/*
 * Reads and writes the enciphered metadata text files. A read waits while the writing flag of
 * MetadataFlags is set and holds the reading flag throughout; a write does the reverse, so a call
 * re-entered from a dispatched event never reads a file half replaced or replaces one being read.
 * Writes pad the text to whole cipher blocks, encipher it and replace the file whole, clearing the
 * read-only attribute before and setting it again after.
 */
#include "store/metadata/MetadataFile.h"

#include "engine/CryptEngine.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/FileReplace.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QDir>
#include <QtEndian>

#include <cerrno>

namespace {

// 100 waits of 100 ms: about ten seconds.
constexpr int FlagWaitTries = 100;
constexpr int FlagWaitMs = 100;
// Three attempts, 300 ms apart.
constexpr int WriteAttempts = 3;
constexpr int WriteRetryMs = 300;

void showFailure(Msg message, const QString& cause, const QString& path)
{
    ShowMessage(MsgA(message) + cause + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                MessageStyle::error());
}

// Waits while the other side's flag is set, dispatching events; false when it stays set.
bool waitWhileSet(const bool& flag)
{
    // The flag is a reference: events dispatched during the wait can clear it, so it is tested
    // again each time.
    for (int i = 0; flag && i < FlagWaitTries; ++i) {
        WaitPumping(FlagWaitMs);
    }
    return !flag;
}

QString causeOf(int error)
{
    return FileExceptionText(FileErrorCauseFromErrno(error));
}

} // namespace

MetadataFlags& MetadataFlags::instance()
{
    static MetadataFlags flags;
    return flags;
}

QString MetadataHeaderLine()
{
    return MsgB(FixedText::MetadataHeaderLine);
}

QByteArray MetadataImage(const QString& text)
{
    // The text's length is even, so the padding is 2 to 16 zero bytes and the image always ends in
    // at least one zero code unit. For example 5 units (10 bytes) get 6 bytes to reach 16; 8 units
    // (16 bytes) get a whole 16 more, 32 in all.
    qsizetype length = 2 * text.size();
    length += MetadataCipherBlock - length % MetadataCipherBlock;
    // The array starts zero-filled, so the padding after the copied units stays zero.
    QByteArray image(length, '\0');
    qToLittleEndian<char16_t>(text.utf16(), text.size(), image.data());
    return image;
}

int ReadEncipheredText(CryptEngine& engine, const QString& path, const QString& root, QString* text)
{
    MetadataFlags& flags = MetadataFlags::instance();
    if (!waitWhileSet(flags.writing)) {
        return Result::Failed;
    }
    MetadataFlags::Hold reading(flags.reading);

    qint64 size = 0;
    // errno here is the one FileSize left behind.
    if (FileSize(path, &size) != 0) {
        showFailure(Msg::MetadataNotRead, causeOf(errno), path);
        return Result::Failed;
    }
    QByteArray bytes;
    QString cause;
    if (ReadWholeFile(path, size, &bytes, &cause) != 0) {
        showFailure(Msg::MetadataNotRead, cause, path);
        return Result::Failed;
    }
    // Deciphers in place; the buffer is wiped before returning either way.
    if (engine.DecipherBuffer(bytes.data(), bytes.size(), root) != 0) {
        SecureWipe(bytes);
        return Result::Failed;
    }
    // The text ends at the first zero code unit.
    const qsizetype units = bytes.size() / 2;
    // An odd last byte is dropped by the halving.
    QString plain(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData(), units, plain.data());
    SecureWipe(bytes);
    const qsizetype end = plain.indexOf(QChar(0));
    if (end >= 0) {
        plain.truncate(end);
    }
    qsizetype kept = plain.size();
    // Trailing spaces are removed after the zero cut, so spaces before the padding go too.
    while (kept > 0 && plain[kept - 1] == QLatin1Char(' ')) {
        --kept;
    }
    plain.truncate(kept);
    *text = plain;
    return 0;
}

int WriteEncipheredText(CryptEngine& engine, const QString& path, const QString& text, const QString& root)
{
    MetadataFlags& flags = MetadataFlags::instance();
    if (!waitWhileSet(flags.reading)) {
        return Result::Failed;
    }
    MetadataFlags::Hold writing(flags.writing);

    QString cause;
    // The attribute is cleared only on a file that is already there.
    const bool existed = FileExists(path) == 0;
    if (existed && SetAttributeBits(path, FileAttribute::ReadOnly, true, &cause) != 0) {
        showFailure(Msg::MetadataReadOnlyNotCleared, cause, path);
        return Result::Failed;
    }

    QByteArray image = MetadataImage(text);
    bool written = false;
    if (engine.EncipherBuffer(image.data(), image.size(), root) == 0) {
        // Each failed attempt keeps its cause, so the message shows the last one. Nothing is
        // written when enciphering fails.
        for (int attempt = 1; attempt <= WriteAttempts && !written; ++attempt) {
            int error = 0;
            written = ReplaceWholeFile(path, image, &error) == 0;
            if (!written) {
                cause = causeOf(error);
                WaitPumping(WriteRetryMs);
            }
        }
    }
    if (!written) {
        showFailure(Msg::MetadataNotSaved, cause, path);
    }

    // A failed first write leaves no file to mark.
    if ((written || existed) && SetAttributeBits(path, FileAttribute::ReadOnly, false, &cause) != 0) {
        showFailure(Msg::MetadataReadOnlyNotSet, cause, path);
        return Result::Failed;
    }
    // A written file whose attribute cannot be set again still answers -1, from the check above.
    return written ? 0 : -1;
}
