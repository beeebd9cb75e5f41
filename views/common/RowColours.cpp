/*
 * Works out the list panes' meaningful colours from a palette and keeps a view's colours in step
 * with palette changes. RowColours::of keeps the fixed light colours unless IsDarkPalette says
 * otherwise, and then passes each one through LegibleOn. LegibleOn measures with ContrastRatio,
 * which is built on luminance, the weighted sum of linearised sRGB channels. FollowRowColours
 * hangs a PaletteWatch object on the view; it applies the colours once and again on each
 * PaletteChange.
 */
#include "views/common/RowColours.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include <cmath>

namespace {

const QColor PlainRed(255, 0, 0);
const QColor ChangedBlue(0, 0, 255);
const QColor ChangedGrey(240, 240, 240);
const QColor ConflictAmber(166, 83, 0);

double linear(double channel)
{
    // sRGB channel in 0..1 to linear light: 1.0 stays 1.0, 0.5 gives about 0.214, and small values
    // are scaled linearly.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    // The weights sum to 1, so white gives 1 and black 0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

class PaletteWatch : public QObject
{
public:
    // Parented to the view, so it is deleted with it; `apply` runs once before the filter is
    // installed.
    PaletteWatch(QWidget* view, std::function<void(const RowColours&)> apply)
        : QObject(view), m_view(view), m_apply(std::move(apply))
    {
        m_apply(RowColours::of(view->palette()));
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::PaletteChange) {
            m_apply(RowColours::of(m_view->palette()));
        }
        // Never consumes the event, so the view still handles its own palette change.
        return false;
    }

private:
    QWidget* m_view;
    std::function<void(const RowColours&)> m_apply;
};

} // namespace

void FollowRowColours(QWidget* view, std::function<void(const RowColours&)> apply)
{
    // The watcher is owned by the view through its QObject parent; no handle is kept.
    new PaletteWatch(view, std::move(apply));
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Symmetric in its arguments; white against black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

bool IsDarkPalette(const QPalette& palette)
{
    // Relative, not a fixed threshold: dark means the Base colour is darker than the Text colour.
    return luminance(palette.color(QPalette::Base)) < luminance(palette.color(QPalette::Text));
}

QColor LegibleOn(const QColor& wanted, const QColor& ground)
{
    if (ContrastRatio(wanted, ground) >= MinimumContrast) {
        return wanted;
    }
    // A ground below luminance 0.18 gets the colour lightened; any other ground gets it darkened.
    const bool darkGround = luminance(ground) < 0.18;
    const QColor hsl = wanted.toHsl();
    // Lightness in steps of 1/100 towards white or black; at the end of the scale the
    // contrast is the largest the ground allows.
    for (int step = 1; step <= 100; ++step) {
        // For example, lightness 0.5 on a dark ground becomes 0.6 at step 10; values past 0 or 1
        // are clamped, so the last steps repeat white or black.
        const float lightness = float(hsl.lightnessF() + (darkGround ? step : -step) / 100.0);
        const QColor candidate =
            QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), qBound(0.0f, lightness, 1.0f)).toRgb();
        if (ContrastRatio(candidate, ground) >= MinimumContrast) {
            return candidate;
        }
    }
    // Reached when no step met the minimum; white or black is then returned even though it may
    // still fall short.
    return darkGround ? QColor(Qt::white) : QColor(Qt::black);
}

RowColours RowColours::of(const QPalette& palette)
{
    if (!IsDarkPalette(palette)) {
        return {PlainRed, ChangedBlue, ChangedGrey, ConflictAmber};
    }
    const QColor ground = palette.color(QPalette::Base);
    // A palette whose alternate rows look like the others gets a lighter shade of its ground.
    const QColor alternate = palette.color(QPalette::AlternateBase);
    // Compared by value; an alternate colour equal to the ground would hide changed rows, so the
    // ground lightened by 50% is used instead.
    const QColor changedGround = alternate != ground ? alternate : ground.lighter(150);
    // The changed text is measured against changedGround, the colour it is drawn on, not against
    // the base.
    return {LegibleOn(PlainRed, ground), LegibleOn(ChangedBlue, changedGround), changedGround,
            LegibleOn(ConflictAmber, ground)};
}
