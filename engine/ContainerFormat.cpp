/*
 * Converts between the fixed-size compatible header image and its field structure, and builds and
 * parses the smaller pieces kept with it: name blocks, the tail check, stored times, the password
 * check and container file names. Text is stored as UTF-16LE code units at fixed offsets, padded
 * to the field width, and integers are little-endian. ParseHeaderImage reads back every field
 * BuildHeaderImage writes, padding included, so callers trim text themselves. Everything here
 * works on plain images; enciphering is left to callers. Encryption times are numbers whose
 * decimal digits read as the date and clock fields.
 */
#include "engine/ContainerFormat.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cstring>

namespace ContainerFormat {

namespace {

// Writes up to `units` code units of text as UTF-16LE at offset, padding with `pad`.
void putText(QByteArray& image, int offset, const QString& text, int units, char16_t pad)
{
    // Text longer than the field is cut to units; shorter text is filled with pad.
    for (int i = 0; i < units; ++i) {
        const char16_t unit = i < text.size() ? text.at(i).unicode() : pad;
        qToLittleEndian<quint16>(unit, image.data() + offset + 2 * i);
    }
}

QString getText(const QByteArray& image, int offset, int units)
{
    // Exactly units characters are read, so any padding stays in the result.
    QString text(units, Qt::Uninitialized);
    for (int i = 0; i < units; ++i) {
        text[i] = QChar(qFromLittleEndian<quint16>(image.constData() + offset + 2 * i));
    }
    return text;
}

void putBytes(QByteArray& image, int offset, const QByteArray& bytes, int size)
{
    // At most size bytes are copied. If bytes is shorter, the rest of the field keeps what the
    // image already held, which is zero in a fresh image.
    std::memcpy(image.data() + offset, bytes.constData(),
                static_cast<size_t>(qMin<qsizetype>(bytes.size(), size)));
}

} // namespace

QByteArray BuildHeaderImage(const Header& header)
{
    QByteArray image(HeaderSize, '\0');
    putText(image, Offset::Signature, header.signature, SignatureLength, u'\0');
    putText(image, Offset::Version, header.version, 3, u'\0');
    qToLittleEndian<quint16>(header.fillCount, image.data() + Offset::FillCount);
    putText(image, Offset::Hint, header.hint, HintLength, u' ');
    // 128-143 stay zero.
    qToLittleEndian<qint64>(header.plainSize, image.data() + Offset::PlainSize);
    qToLittleEndian<qint16>(header.nameBlockLength, image.data() + Offset::NameBlockLength);
    // The bytes from the reserved text up to the tail check are filled with spaces.
    std::memset(image.data() + Offset::ReservedText, 0x20, Offset::TailCheck - Offset::ReservedText);
    putBytes(image, Offset::TailCheck, header.tailCheck, TailCheckSize);
    // 278-279 stay zero.
    putBytes(image, Offset::Times, header.times, TimesSize);
    putBytes(image, Offset::PasswordCheck, header.passwordCheck, PasswordCheckSize);
    // Everything from the second filler to the end of the header is spaces.
    std::memset(image.data() + Offset::Filler2, 0x20, HeaderSize - Offset::Filler2);
    return image;
}

bool ParseHeaderImage(const QByteArray& image, Header* header)
{
    // Only the size is checked; the fields are read without validation, so callers check the
    // signature and version themselves.
    if (image.size() != HeaderSize) {
        return false;
    }
    header->signature = getText(image, Offset::Signature, SignatureLength);
    header->version = getText(image, Offset::Version, 3);
    header->fillCount = qFromLittleEndian<quint16>(image.constData() + Offset::FillCount);
    header->hint = getText(image, Offset::Hint, HintLength);
    header->plainSize = qFromLittleEndian<qint64>(image.constData() + Offset::PlainSize);
    header->nameBlockLength = qFromLittleEndian<qint16>(image.constData() + Offset::NameBlockLength);
    header->tailCheck = image.mid(Offset::TailCheck, TailCheckSize);
    header->times = image.mid(Offset::Times, TimesSize);
    header->passwordCheck = image.mid(Offset::PasswordCheck, PasswordCheckSize);
    return true;
}

QByteArray UnreadableHeaderImage()
{
    return QByteArray(HeaderSize, UnreadableByte);
}

QString SignatureOf(const QString& signatureText)
{
    return signatureText.left(SignatureLength);
}

bool HasSignature(const Header& header, const QString& signatureText)
{
    const QString expected = SignatureOf(signatureText);
    // A signature text shorter than SignatureLength never matches, whatever the header holds.
    return expected.size() == SignatureLength && header.signature == expected;
}

// Units are compared one at a time over the length of FormatVersion, and missing units count as
// zero. Units past that length are ignored, so a version equal to the current one plus extra units
// compares as 0.
int CompareFormatVersion(QStringView version)
{
    const QStringView current(FormatVersion);
    for (int i = 0; i < current.size(); ++i) {
        const char16_t unit = i < version.size() ? version.at(i).unicode() : u'\0';
        if (unit != current.at(i).unicode()) {
            return unit < current.at(i).unicode() ? -1 : 1;
        }
    }
    return 0;
}

QByteArray TailCheckPlain(const QByteArray& plainTail)
{
    QByteArray block(TailCheckSize, 0x20);
    // The first 16 bytes start as zero and the rest stay spaces. The last 16 bytes of the tail go
    // at the front; a 10-byte tail fills bytes 0 to 9 and leaves 10 to 15 zero.
    std::memset(block.data(), 0, 16);
    const QByteArray tail = plainTail.right(16);
    std::memcpy(block.data(), tail.constData(), static_cast<size_t>(tail.size()));
    return block;
}

QByteArray TailOfTailCheck(const QByteArray& tailCheckPlain)
{
    return tailCheckPlain.left(16);
}

QByteArray TimesPlain(qint64 encryptionTime, qint64 modificationTime)
{
    QByteArray times(TimesSize, '\0');
    qToLittleEndian<qint64>(encryptionTime, times.data());
    qToLittleEndian<qint64>(modificationTime, times.data() + 8);
    return times;
}

bool ParseTimesPlain(const QByteArray& times, qint64* encryptionTime, qint64* modificationTime)
{
    if (times.size() != TimesSize) {
        return false;
    }
    *encryptionTime = qFromLittleEndian<qint64>(times.constData());
    *modificationTime = qFromLittleEndian<qint64>(times.constData() + 8);
    return true;
}

QByteArray PasswordCheckPlain(const QString& checkText)
{
    QByteArray block(PasswordCheckSize, '\0');
    putText(block, 0, checkText.left(PasswordCheckLength), PasswordCheckLength, u'\0');
    return block;
}

qint64 EncryptionTimeValue(const QDateTime& localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    // Each field takes two decimal digits with the year leading. For example, year 1, month 2, day
    // 3 at 04:05:06 gives 10203040506.
    return ((((qint64(d.year()) * 100 + d.month()) * 100 + d.day()) * 100 + t.hour()) * 100 + t.minute()) *
               100 +
           t.second();
}

namespace {

// The fields of a stored encryption time, whose digits read YYYYMMDDhhmmss.
struct TimeDigits
{
    // The number is split back into fields by dividing by powers of ten. 10203040506 yields year
    // 1, month 2, day 3 and clock 4, 5, 6.
    explicit TimeDigits(qint64 value)
        : year(value / 10000000000LL),
          date(int(year), int(value / 100000000 % 100), int(value / 1000000 % 100)),
          clock(int(value / 10000 % 100), int(value / 100 % 100), int(value % 100))
    {
    }
    qint64 year;
    QDate date;
    QTime clock;
};

} // namespace

QDateTime EncryptionTimeFromValue(qint64 value)
{
    const TimeDigits digits(value);
    return QDateTime(digits.date, digits.clock, Qt::LocalTime);
}

bool IsValidEncryptionTimeValue(qint64 value)
{
    const TimeDigits digits(value);
    // Negative values, years above 9999 and out-of-range fields such as month 13 or hour 24 are
    // refused through the QDate and QTime validity checks.
    return value >= 0 && digits.year <= 9999 && digits.date.isValid() && digits.clock.isValid();
}

bool IsValidModificationTime(qint64 seconds)
{
    return seconds >= 0 && seconds <= 253402300799LL; // 9999-12-31 23:59:59 UTC
}

int NameBlockLength(int nameUnits)
{
    // A block holds a two-byte count plus two bytes per unit, rounded up to 16. So 5 units give 12
    // → 16, 7 give 16 → 16, and 8 give 18 → 32.
    const int raw = 2 + 2 * nameUnits;
    return (raw + 15) / 16 * 16;
}

bool IsValidNameBlockLength(int length)
{
    return length >= MinNameBlockLength && length <= MaxNameBlockLength && length % 16 == 0;
}

QByteArray BuildNameBlock(const QString& fileName)
{
    const int length = NameBlockLength(int(fileName.size()));
    // An empty array is the refusal signal that callers test for.
    if (fileName.size() > MaxFileNameLength || !IsValidNameBlockLength(length)) {
        return {};
    }
    QByteArray block(length, '\0');
    qToLittleEndian<qint16>(qint16(fileName.size()), block.data());
    // The true count goes in the first two bytes; the rest of the block is filled with spaces.
    putText(block, 2, fileName, (length - 2) / 2, u' ');
    return block;
}

bool ParseNameBlock(const QByteArray& block, QString* fileName)
{
    if (block.size() < 2) {
        return false;
    }
    const qint16 units = qFromLittleEndian<qint16>(block.constData());
    // A negative count or one that runs past the block is refused. Only count units are returned,
    // so padding is dropped.
    if (units < 0 || 2 + 2 * qsizetype(units) > block.size()) {
        return false;
    }
    *fileName = getText(block, 2, units);
    return true;
}

QString ContainerFileName(const QUuid& guid)
{
    // Hex is uppercase: the first three fields make 16 digits, then a hyphen, then 16 digits from
    // the eight trailing bytes.
    QString text = QString::asprintf("%08X%04X%04X-", guid.data1, guid.data2, guid.data3);
    for (int i = 0; i < 8; ++i) {
        text += QString::asprintf("%02X", guid.data4[i]);
    }
    return text + QLatin1Char('.') + Extension;
}

bool IsContainerFileName(const QString& fileName)
{
    // Only uppercase hex in the layout 16 digits, hyphen, 16 digits matches, the same layout
    // ContainerFileName produces.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{16}-[0-9A-F]{16}\\.kbxf$"));
    return pattern.match(fileName).hasMatch();
}

} // namespace ContainerFormat
