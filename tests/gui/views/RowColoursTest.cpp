/*
 * Checks the colours that RowColours::of derives from a list's palette, and how the contents list
 * and the decrypted-copy list put them on their rows. Fixed light and dark palettes feed three
 * tests. In a light palette the fixed red, blue and grey must stay as they are. Dark palettes of
 * several kinds must give colours of the same hue that still meet MinimumContrast against their
 * background. Each list must colour rows by their flag column and recolour them when its palette
 * changes, without the rows being added again.
 */
#include "views/common/RowColours.h"

#include "views/contents/ContentsModel.h"
#include "views/contents/ContentsView.h"
#include "views/decrypted/DecryptedFilesModel.h"
#include "views/decrypted/DecryptedFilesView.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Window and WindowText repeat Base and Text, so each palette has a single background and text
// colour whichever of these roles a check reads.
QPalette listPalette(const QColor& base, const QColor& alternate, const QColor& text)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternate);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

const QPalette Light = listPalette(Qt::white, QColor(245, 245, 245), Qt::black);
const QPalette Dark = listPalette(QColor(35, 38, 41), QColor(49, 54, 59), QColor(239, 240, 241));

// Reads the role from the row's first column; where the model gives no data for it,
// value<QColor>() of the empty QVariant is an invalid colour, which the tests use to mean unset.
QColor colourOf(const QAbstractItemModel* model, int row, int role)
{
    return model->data(model->index(row, 0), role).value<QColor>();
}

} // namespace

TEST(RowColoursTest, LightPalettesKeepTheColoursAsTheyAre)
{
    const RowColours colours = RowColours::of(Light);
    EXPECT_EQ(colours.plainText, QColor(255, 0, 0));
    EXPECT_EQ(colours.changedText, QColor(0, 0, 255));
    EXPECT_EQ(colours.changedBackground, QColor(240, 240, 240));
    // The last two checks pin the ratio's scale at both ends: 21 for black on white and 1 for any
    // colour on itself.
    EXPECT_GE(ContrastRatio(colours.conflictText, Qt::white), MinimumContrast);
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::red, Qt::red), 1.0);
}

TEST(RowColoursTest, DarkPalettesGetColoursOfTheSameHueThatRead)
{
    // The expected changed background is the palette's AlternateBase, except where AlternateBase
    // equals Base ("no alternate rows"): then a lighter grey is expected, 60,60,60 for a base of
    // 40,40,40, so a changed row still stands apart.
    const struct
    {
        const char* name;
        QPalette palette;
        QColor changedBackground;
    } rows[] = {
        {"dark grey", Dark, QColor(49, 54, 59)},
        {"black", listPalette(Qt::black, QColor(20, 20, 20), Qt::white), QColor(20, 20, 20)},
        {"mid grey", listPalette(QColor(90, 90, 90), QColor(100, 100, 100), Qt::white),
         QColor(100, 100, 100)},
        {"dark blue", listPalette(QColor(10, 20, 70), QColor(20, 30, 90), QColor(220, 220, 255)),
         QColor(20, 30, 90)},
        {"no alternate rows", listPalette(QColor(40, 40, 40), QColor(40, 40, 40), Qt::white),
         QColor(60, 60, 60)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(IsDarkPalette(row.palette));
        const RowColours colours = RowColours::of(row.palette);
        EXPECT_GE(ContrastRatio(colours.plainText, row.palette.color(QPalette::Base)), MinimumContrast);
        EXPECT_GE(ContrastRatio(colours.changedText, colours.changedBackground), MinimumContrast);
        EXPECT_EQ(colours.changedBackground, row.changedBackground);
        // Red (hue 0) for plain files and blue (hue 240) for changed copies must survive the
        // darkening; the conflict colour may drift by at most 2 degrees from its light-palette
        // hue.
        EXPECT_EQ(colours.plainText.hslHue(), 0);
        EXPECT_EQ(colours.changedText.hslHue(), 240);
        EXPECT_GE(ContrastRatio(colours.conflictText, row.palette.color(QPalette::Base)), MinimumContrast);
        EXPECT_NEAR(colours.conflictText.hslHue(), RowColours::of(Light).conflictText.hslHue(), 2);
    }
    EXPECT_FALSE(IsDarkPalette(Light));
}

TEST(RowColoursTest, ListsMarkTheirRowsAndFollowThePalette)
{
    ContentsView contents;
    contents.setPalette(Light);
    ContentsModel* rows = contents.contentsModel();
    // Rows are as wide as ColumnCount and empty except PlainFlag, so only that flag can decide the
    // colour.
    QStringList plain(ContentsModel::ColumnCount);
    plain[ContentsModel::PlainFlag] = QStringLiteral("1");
    QStringList container(ContentsModel::ColumnCount);
    container[ContentsModel::PlainFlag] = QStringLiteral("0");
    rows->appendRow(plain);
    rows->appendRow(container);
    EXPECT_EQ(colourOf(rows, 0, Qt::ForegroundRole), QColor(255, 0, 0));
    EXPECT_FALSE(colourOf(rows, 1, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(colourOf(rows, 0, Qt::BackgroundRole).isValid());
    // The palette change alone must recolour row 0, since the rows were added under Light.
    contents.setPalette(Dark);
    EXPECT_EQ(colourOf(rows, 0, Qt::ForegroundRole), RowColours::of(Dark).plainText);

    DecryptedFilesView decrypted;
    decrypted.setPalette(Dark);
    DecryptedFilesModel* copies = decrypted.decryptedModel();
    // Row "a.txt" has the flag "1" and is expected in the changed colours, on AlternateBase in
    // Dark and on 240,240,240 in Light; "b.txt" with "0" gets no foreground.
    copies->appendRow({QStringLiteral("a.txt"), QStringLiteral("1")});
    copies->appendRow({QStringLiteral("b.txt"), QStringLiteral("0")});
    EXPECT_EQ(colourOf(copies, 0, Qt::ForegroundRole), RowColours::of(Dark).changedText);
    EXPECT_EQ(colourOf(copies, 0, Qt::BackgroundRole), Dark.color(QPalette::AlternateBase));
    EXPECT_FALSE(colourOf(copies, 1, Qt::ForegroundRole).isValid());
    decrypted.setPalette(Light);
    EXPECT_EQ(colourOf(copies, 0, Qt::ForegroundRole), QColor(0, 0, 255));
    EXPECT_EQ(colourOf(copies, 0, Qt::BackgroundRole), QColor(240, 240, 240));
}
