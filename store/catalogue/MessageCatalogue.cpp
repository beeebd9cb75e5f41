/*
 * Deciphers the two message catalogues and looks texts up by number. Catalogue A is deciphered
 * under the built-in passphrase and kept parsed as parallel key and text lists. Catalogue B is
 * deciphered under a key text read from A, so A must be loaded first. B is kept only as bytes each
 * raised by one, and every lookup lowers, parses and wipes a fresh copy of it. A lookup that finds
 * nothing shows an error and returns an empty string.
 */
#include "store/catalogue/MessageCatalogue.h"

#include "engine/CryptEngine.h"
#include "engine/FormatConstants.h"
#include "util/MessageService.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFile>

const QString MessageCatalogue::ResourceA = QStringLiteral(":/kurabox/catalogue_a.bin");
const QString MessageCatalogue::ResourceAEnglish = QStringLiteral(":/kurabox/catalogue_a_en.bin");
const QString MessageCatalogue::ResourceB = QStringLiteral(":/kurabox/catalogue_b.bin");

namespace {

void showError(const QString& text)
{
    ShowMessage(text, MessageStyle::error());
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString utf16Text(const QByteArray& bytes)
{
    // Reads bytes.size() / 2 units, so an odd last byte is dropped; the units are taken in the
    // host's byte order.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

MessageCatalogue::MessageCatalogue(CryptEngine& engine) : m_engine(engine) {}

// Example: in `KbxMSGa0001 x "Hi\nthere"` the key is the 11 characters "KbxMSGa0001", and the body
// is "Hi", a line break, then "there". With no opening quote the body is empty; with no closing
// quote it runs to the end of the text.
void MessageCatalogue::ParseEntries(QStringView text, QStringView prefix, QStringList* keys,
                                    QStringList* texts)
{
    qsizetype position = 0;
    for (;;) {
        const qsizetype start = text.indexOf(prefix, position);
        if (start < 0) {
            return;
        }
        const QString key = text.mid(start, KeyLength).toString();
        position = start + KeyLength;
        // The text runs from the next double quote to the one after it. The next key is
        // searched right after this key: texts never contain a key prefix.
        QString body;
        const qsizetype open = text.indexOf(u'"', position);
        if (open >= 0) {
            const qsizetype close = text.indexOf(u'"', open + 1);
            body = text.mid(open + 1, (close < 0 ? text.size() : close) - open - 1).toString();
        }
        body.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        keys->append(key);
        texts->append(body);
    }
}

QByteArray MessageCatalogue::PlainImage(const QString& text)
{
    // Copies the QString's UTF-16 units as bytes, then pads with zeros to a multiple of 16. For
    // example, 5 characters give 10 bytes plus 6 zeros; 8 characters give 16 bytes and (16 - 0) %
    // 16 = 0 zeros.
    QByteArray image(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    image.append(QByteArray((16 - image.size() % 16) % 16, '\0'));
    return image;
}

QString MessageCatalogue::lookup(const QStringList& keys, const QStringList& texts, const QString& key)
{
    QString result;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i) == key) {
            // A missing key and an entry whose text is empty both give an empty result, and
            // callers treat them the same.
            result = texts.at(i); // the last match wins
        }
    }
    return result;
}

QString MessageCatalogue::ResourceAFor(TextLanguage language)
{
    return language == TextLanguage::Japanese ? ResourceA : ResourceAEnglish;
}

int MessageCatalogue::LoadCatalogueA()
{
    return LoadCatalogueA(readResource(ResourceAFor(LanguageInUse())));
}

int MessageCatalogue::LoadCatalogueA(const QByteArray& enciphered)
{
    m_keysA.clear();
    m_textsA.clear();
    // An empty key name means the temporary key could not be set.
    const QString keyName =
        m_engine.SetTemporaryKey(QString::fromUtf16(FormatConstants::kBuiltInPassphrase), {});
    if (keyName.isEmpty()) {
        showError(QStringLiteral("MsgAIN NOT ERROR1"));
        return Result::Failed;
    }
    QByteArray plain = enciphered;
    // Deciphers in place on a copy, so the argument is untouched. An empty input is refused before
    // deciphering.
    if (plain.isEmpty() || m_engine.DecipherBuffer(plain.data(), plain.size(), keyName) != 0) {
        showError(QStringLiteral("MsgAIN NOT ERROR2"));
        return Result::Failed;
    }
    ParseEntries(utf16Text(plain), u"KbxMSGa", &m_keysA, &m_textsA);
    return 0;
}

int MessageCatalogue::LoadCatalogueB()
{
    return LoadCatalogueB(readResource(ResourceB));
}

int MessageCatalogue::LoadCatalogueB(const QByteArray& enciphered)
{
    // Wiped first, so a failed reload leaves B empty and the call fails, rather than keeping the
    // earlier catalogue.
    SecureWipe(m_storedB);
    // Without its key text catalogue B could only be deciphered into noise.
    QString keyText = m_GetMsgA(CatalogueBKeyMessage);
    // When the key text is missing, m_GetMsgA has already shown its own error, and the empty name
    // then adds this one.
    const QString keyName = keyText.isEmpty() ? QString() : m_engine.SetTemporaryKey(keyText, {});
    SecureWipe(keyText);
    if (keyName.isEmpty()) {
        showError(QStringLiteral("MsgBIN NOT ERROR1"));
        return Result::Failed;
    }
    // A catalogue beyond the buffer's size is refused whole rather than read in part.
    QByteArray plain = enciphered;
    // Only a successful decipher fills m_storedB. Adding 1 wraps 255 to 0, and the subtraction in
    // m_GetMsgB turns 0 back into 255.
    if (!plain.isEmpty() && plain.size() <= MaxCatalogueBBytes &&
        m_engine.DecipherBuffer(plain.data(), plain.size(), keyName) == 0) {
        m_storedB = plain;
        for (char& byte : m_storedB) {
            byte = static_cast<char>(static_cast<unsigned char>(byte) + 1);
        }
    }
    // Wiped whether or not deciphering succeeded.
    SecureWipe(plain);
    if (m_storedB.isEmpty()) {
        showError(QStringLiteral("MsgBIN NOT ERROR2"));
        return Result::Failed;
    }
    return 0;
}

QString MessageCatalogue::m_GetMsgA(int number)
{
    const QString result = lookup(m_keysA, m_textsA, MessageKeyA(number));
    if (result.isEmpty()) {
        // The number is padded to four digits in the message, so 7 shows as "0007".
        showError(QStringLiteral("m_GetMsgA NOT KEY ERROR: %1").arg(number, 4, 10, QLatin1Char('0')));
    }
    return result;
}

QString MessageCatalogue::m_GetMsgB(int number)
{
    if (m_storedB.isEmpty()) {
        showError(QStringLiteral("m_GetMsgB NOT ERROR"));
        return {};
    }
    // Each call works on a temporary copy and reparses the whole catalogue, so a lookup costs time
    // in proportion to the size of B.
    QByteArray plain = m_storedB;
    for (char& byte : plain) {
        byte = static_cast<char>(static_cast<unsigned char>(byte) - 1);
    }
    QStringList keys;
    QStringList texts;
    ParseEntries(utf16Text(plain), u"KbxMSGb", &keys, &texts);
    SecureWipe(plain);
    const QString result = lookup(keys, texts, MessageKeyB(number));
    if (result.isEmpty()) {
        showError(QStringLiteral("m_GetMsgB NOT KEY ERROR: %1").arg(number, 4, 10, QLatin1Char('0')));
    }
    return result;
}
