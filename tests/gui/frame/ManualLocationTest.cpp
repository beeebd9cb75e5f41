/*
 * Checks how `ManualPath` finds the help page for a language from the program's bin folder. Each
 * case builds a temporary prefix holding only the listed pages. The expected rule is that the
 * folder beside the program wins over the installed share folder. Within the chosen folder, the
 * page in the language is taken, with the Japanese page as the fallback; with no page at all, the
 * result is empty.
 */
#include "frame/ManualLocation.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The pages a prefix may hold, relative to it: beside the program in bin, and installed.
const QString BesideJa = QStringLiteral("bin/manual/index.html");
// The English pages sit in an en subfolder of each manual folder.
const QString BesideEn = QStringLiteral("bin/manual/en/index.html");
const QString InstalledJa = QStringLiteral("share/doc/kurabox/manual/index.html");
const QString InstalledEn = QStringLiteral("share/doc/kurabox/manual/en/index.html");

struct ManualCase
{
    const char* name;
    TextLanguage language;
    QStringList pages;
    QString expected; // empty: no manual, Help says it is missing
};

} // namespace

TEST(ManualLocationTest, LanguagePageInTheFirstFolderThatHoldsTheManual)
{
    const TextLanguage ja = TextLanguage::Japanese;
    const TextLanguage en = TextLanguage::English;
    // For example, in "beside Japanese before installed English" the English page is missing
    // beside bin, so the Japanese page beside it is chosen over the installed English one. The
    // folder wins over the language.
    const ManualCase cases[] = {
        {"Japanese, none", ja, {}, {}},
        {"Japanese, installed", ja, {InstalledJa, InstalledEn}, InstalledJa},
        {"Japanese, beside before installed", ja, {BesideJa, BesideEn, InstalledJa}, BesideJa},
        {"English, none", en, {}, {}},
        {"English, beside", en, {BesideJa, BesideEn, InstalledJa, InstalledEn}, BesideEn},
        {"English, installed", en, {InstalledJa, InstalledEn}, InstalledEn},
        {"English missing beside: Japanese", en, {BesideJa}, BesideJa},
        {"English missing installed: Japanese", en, {InstalledJa}, InstalledJa},
        {"beside Japanese before installed English", en, {BesideJa, InstalledJa, InstalledEn}, BesideJa},
        {"English only beside", en, {BesideEn, InstalledJa}, BesideEn},
    };
    for (const ManualCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        // The bin folder is created even when a case has no pages, because `ManualPath` starts
        // from it.
        ASSERT_TRUE(QDir().mkpath(bin));
        for (const QString& page : c.pages) {
            WriteTestFile(prefix.filePath(page), "<html></html>");
        }
        // `cleanPath` normalises the expected path, so it compares equal to the returned one
        // however the parts were joined.
        const QString expected =
            c.expected.isEmpty() ? QString() : QDir::cleanPath(prefix.filePath(c.expected));
        EXPECT_EQ(ManualPath(bin, c.language), expected);
    }
}
