#include "util/MessageText.h"

#include "support/FixedLanguage.h"

#include <gtest/gtest.h>

// A wrong password names the hint it was set with; a hint that was never given is no line of
// the English message, while the Japanese keeps its frame.
TEST(MessageTextTest, EmptyHintLeavesItsLineOutInEnglish)
{
    const QString before =
        QStringLiteral("Wrong password.\n\nThe password hint for this encrypted folder is '");
    const QString after = QStringLiteral("'.");
    {
        const FixedLanguage english(TextLanguage::English);
        EXPECT_EQ(WithHint(before, QStringLiteral("cat"), after),
                  QStringLiteral("Wrong password.\n\nThe password hint for this encrypted folder is 'cat'."));
        EXPECT_EQ(WithHint(before, QString(), after), QStringLiteral("Wrong password."));
        // A frame without a blank line has nothing to leave out.
        EXPECT_EQ(WithHint(QStringLiteral("Hint: '"), QString(), after), QStringLiteral("Hint: ''."));
    }
    const QString japanese = QStringLiteral("違います。\n\nヒントは「");
    EXPECT_EQ(WithHint(japanese, QString(), QStringLiteral(" 」です。")),
              japanese + QStringLiteral(" 」です。"));
}
