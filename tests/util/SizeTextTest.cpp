/*
 * Table-driven checks that SizeText picks a unit and a decimal count from a byte size, that
 * SizeKbText rounds up to whole KB in a grouped, right-aligned column, and that GroupedNumberText
 * puts commas every three digits. The default language gives Japanese unit words with no space,
 * while a FixedLanguage object switches to English for its scope, giving binary unit names after a
 * space. Each row runs under SCOPED_TRACE with its index, so a failure names the row.
 */
#include "util/SizeText.h"

#include "support/FixedLanguage.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct SizeCase
{
    qint64 size;
    const char* expected; // UTF-8
};

// 2^30 bytes; the GB boundary rows are built from it so they read plainly.
constexpr qint64 kGiga = 1073741824;

} // namespace

TEST(SizeTextTest, PicksUnitAndPrecision)
{
    // A bigger unit is used only once the size exceeds 1024 of the smaller one: 1024 stays bytes,
    // 1025 becomes 1.00KB. Below 10 there are two decimals, below 100 one (10240 gives 10.0KB),
    // and none above (102400 gives 100KB). Negative sizes print as zero, and the maximum is 2^33
    // GB.
    const SizeCase cases[] = {
        {std::numeric_limits<qint64>::min(), "0バイト"},
        {-5, "0バイト"},
        {0, "0バイト"},
        {1, "1バイト"},
        {512, "512バイト"},
        {1024, "1024バイト"},
        {1025, "1.00KB"},
        {1536, "1.50KB"},
        {10239, "10.00KB"}, // 9.999 KB keeps two decimals, then rounds up
        {10240, "10.0KB"},
        {102400, "100KB"},
        {1048576, "1024KB"},
        {1048577, "1.00MB"},
        {kGiga, "1024MB"},
        {kGiga + 1, "1.00GB"},
        {5000 * kGiga, "5000GB"},
        {std::numeric_limits<qint64>::max(), "8589934592GB"},
    };
    for (const SizeCase& c : cases) {
        // &c - std::data(cases) is the index of the current element, so the trace points at its
        // table row.
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        EXPECT_EQ(SizeText(c.size), QString::fromUtf8(c.expected)) << c.size;
    }
}

TEST(SizeTextTest, EnglishWritesBinaryUnitsAfterASpace)
{
    const FixedLanguage english(TextLanguage::English);
    EXPECT_EQ(SizeText(0), QStringLiteral("0 bytes"));
    EXPECT_EQ(SizeText(512), QStringLiteral("512 bytes"));
    EXPECT_EQ(SizeText(1536), QStringLiteral("1.50 KiB"));
    // 79 GiB plus a tenth gives 79.1, with one decimal because the value lies between 10 and 100.
    EXPECT_EQ(SizeText(kGiga * 79 + kGiga / 10), QStringLiteral("79.1 GiB"));
    // 2^31 bytes is 2,097,152 KiB, which fills the nine-character number field exactly, so no
    // padding shows.
    EXPECT_EQ(SizeKbText(2147483648LL), QStringLiteral("2,097,152 KiB"));
}

TEST(SizeTextTest, KbColumnRoundsUpGroupsAndAligns)
{
    // Sizes round up to whole KB, so 1025 bytes gives 2 and negative sizes give 0. The number is
    // padded on the left to nine characters, making twelve with " KB". The maximum qint64 rounds
    // up to 2^53 KB.
    const SizeCase cases[] = {
        {-1, "        0 KB"},
        {0, "        0 KB"},
        {1, "        1 KB"},
        {1024, "        1 KB"},
        {1025, "        2 KB"},
        {1048576, "    1,024 KB"},
        {2147483648LL, "2,097,152 KB"},
        {1099511627776LL, "1,073,741,824 KB"}, // longer than the column: nothing cut
        {std::numeric_limits<qint64>::max(), "9,007,199,254,740,992 KB"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        EXPECT_EQ(SizeKbText(c.size), QString::fromUtf8(c.expected)) << c.size;
    }
}

TEST(SizeTextTest, GroupedNumberPutsCommasFromTheRight)
{
    // The sign stays outside the grouping, and the minimum qint64 is printed in full even though
    // its magnitude has no positive qint64.
    const SizeCase cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {1234567890, "1,234,567,890"},
        {1234567890123LL, "1,234,567,890,123"},
        {-123, "-123"},
        {-1000, "-1,000"},
        {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        EXPECT_EQ(GroupedNumberText(c.size), QString::fromUtf8(c.expected)) << c.size;
    }
}
