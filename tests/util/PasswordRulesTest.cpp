/*
 * Checks PasswordRules with table cases: PasswordStrength scores, the 8-to-32 length range and
 * allowed characters of IsValidPassword, and the wording of RangeText per language.
 */
#include "util/PasswordRules.h"

#include "support/FixedLanguage.h"

#include <gtest/gtest.h>

TEST(PasswordRulesTest, StrengthScores)
{
    // Each row carries a name, so a failing score identifies its case in the test output.
    const struct
    {
        const char* name;
        QString password;
        int score;
    } cases[] = {
        {"too short", QStringLiteral("Ab1!xyz"), 0},
        {"eight identical characters", QStringLiteral("aaaaaaaa"), 2},
        {"one character fills 70 %", QStringLiteral("aaaaaaaaaB"), 10},
        {"eight lower-case letters", QStringLiteral("abcdefgh"), 10},
        {"two classes, 13 characters", QStringLiteral("abcdefghijk12"), 35},
        {"25 characters of all four classes", QStringLiteral("Abcdefghij1234567890!#$%&"), 85},
        {"half-width punctuation counts as a symbol", QStringLiteral("abcdefg\uFF61"), 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordRules::PasswordStrength(c.password), c.score) << c.name;
    }
}

TEST(PasswordRulesTest, OnlyTheFourClassesAreAllowed)
{
    // Boundary rows bracket both ends of the range: 7 and 33 fail, 8 and 32 pass. Characters
    // outside the classes fail even at a valid length.
    const struct
    {
        QString password;
        bool valid;
    } cases[] = {
        {QStringLiteral("abcdefg"), false},      // 7 characters
        {QStringLiteral("abcdefgh"), true},      // 8
        {QString(32, QLatin1Char('a')), true},   // 32
        {QString(33, QLatin1Char('a')), false},  // 33
        {QStringLiteral("abcd efgh"), false},    // a space
        {QStringLiteral("abcdefgＡ"), false},    // a full-width letter
        {QStringLiteral("abcdefg€"), false},     // the euro sign
        {QStringLiteral("abcdefg\""), true},     // the double quote
        {QStringLiteral("abcdefg\uFF61"), true}, // half-width "｡"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordRules::IsValidPassword(c.password), c.valid) << c.password.toStdString();
    }
}

// The length range is put into the length messages: each language writes it its own way.
TEST(PasswordRulesTest, RangeTextFollowsTheLanguage)
{
    {
        const FixedLanguage japanese(TextLanguage::Japanese);
        // Japanese joins the bounds with the full-width tilde U+FF5E, while English writes "8 to
        // 32".
        EXPECT_EQ(PasswordRules::RangeText(), QStringLiteral("8\uFF5E32"));
    }
    const FixedLanguage english(TextLanguage::English);
    EXPECT_EQ(PasswordRules::RangeText(), QStringLiteral("8 to 32"));
}
