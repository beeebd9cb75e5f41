#include "engine/CryptEngine.h"
#include "engine/FormatConstants.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/FixedLanguage.h"
#include "support/RecordingMessageService.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Entries of catalogue A that are data rather than text: the same in both languages.
const QList<int> DataEntries{MessageCatalogue::CatalogueBKeyMessage};

struct CatalogueA
{
    QStringList keys;
    QStringList texts;
};

// The catalogue A the program ships in a language, deciphered and parsed.
CatalogueA shippedCatalogueA(TextLanguage language)
{
    CatalogueA catalogue;
    QFile file(MessageCatalogue::ResourceAFor(language));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QByteArray plain = file.readAll();
    CryptEngine engine;
    const QString slot = engine.SetTemporaryKey(QString::fromUtf16(FormatConstants::kBuiltInPassphrase), {});
    EXPECT_EQ(engine.DecipherBuffer(plain.data(), plain.size(), slot), 0);
    MessageCatalogue::ParseEntries(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(plain.constData()), plain.size() / 2),
        u"KbxMSGa", &catalogue.keys, &catalogue.texts);
    return catalogue;
}

qsizetype trailingLineBreaks(const QString& text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(text.size() - 1 - count) == QLatin1Char('\n')) {
        ++count;
    }
    return count;
}

} // namespace

// The English catalogue answers every key the Japanese one does, in the same order, with a text
// that is English and ends the way callers that append a path or a detail rely on.
TEST(CatalogueLanguageTest, EnglishCatalogueMatchesTheJapaneseOne)
{
    const CatalogueA japanese = shippedCatalogueA(TextLanguage::Japanese);
    const CatalogueA english = shippedCatalogueA(TextLanguage::English);
    ASSERT_GT(japanese.keys.size(), 500);
    ASSERT_EQ(english.keys, japanese.keys);

    const QRegularExpression japaneseCharacter(
        QStringLiteral("[\\x{3000}-\\x{30FF}\\x{31F0}-\\x{31FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    for (qsizetype i = 0; i < english.keys.size(); ++i) {
        const QString& key = english.keys.at(i);
        const QString& text = english.texts.at(i);
        const QString& original = japanese.texts.at(i);
        if (DataEntries.contains(key.right(4).toInt())) {
            EXPECT_EQ(text, original) << key.toStdString();
            continue;
        }
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        EXPECT_FALSE(japaneseCharacter.match(text).hasMatch())
            << key.toStdString() << ": " << text.toStdString();
        EXPECT_EQ(trailingLineBreaks(text), trailingLineBreaks(original)) << key.toStdString();
    }
}

// The engine starts in either language: catalogue A in that language, catalogue B (keyed by the
// data entry A-588) the same.
TEST(CatalogueLanguageTest, EngineLoadsTheCatalogueOfTheLanguageInUse)
{
    struct Case
    {
        TextLanguage language;
        const char* wrongPassword;
        const char* trashQuestion; // A-44, after a count
    };
    const Case cases[] = {
        {TextLanguage::English, "Wrong password.", " items will be moved to the Trash. Continue?"},
        {TextLanguage::Japanese, "パスワードが違います。", "個の項目をごみ箱に移動しますか？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LanguageCode(c.language));
        const FixedLanguage fixed(c.language);
        RecordingMessageService messages;
        CryptEngine engine;
        MessageCatalogue catalogue(engine);
        ASSERT_EQ(StartEngine(engine, catalogue), 0)
            << messages.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(MsgA(80), QString::fromUtf8(c.wrongPassword));
        EXPECT_EQ(MsgA(44), QString::fromUtf8(c.trashQuestion));
        EXPECT_EQ(MsgB(1), QStringLiteral("KbxIntrinsic#Kurabox@2026!key"));
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    }
}
