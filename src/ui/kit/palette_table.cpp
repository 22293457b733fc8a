/*
 * Holds the light and dark value of each palette entry and derives the other colours from them or
 * from plain black and white. An entry's enumerator is its index into the table, so the rows and
 * the enum must keep the same order. An appearance is first reduced to light or dark, which is how
 * the high-contrast ones come to share their base's colours.
 */
#include "ui/kit/palette_table.h"

#include <algorithm>

namespace {

struct PaletteRow {
    const char *name;
    QColor light;
    QColor dark;
};

QColor grey(float white, float alpha)
{
    return QColor::fromRgbF(white, white, white, alpha);
}

QColor rgb(float red, float green, float blue, float alpha)
{
    return QColor::fromRgbF(red, green, blue, alpha);
}

// Has to stand above `rows`, which copies it while being initialised: objects in one file are
// initialised in the order they are defined. `zavikSelectedFill` repeats these channels with an
// alpha of 0.94, so a new accent must be entered there as well.
const QColor accent = rgb(0.282f, 0.698f, 0.576f, 1.0f);

// In the order of PaletteEntry.
const std::array<PaletteRow, paletteEntryCount> rows{{
    {"zavikBackgroundBase", grey(0.975f, 0.94f), grey(0.03f, 0.98f)},
    {"zavikTopWash", grey(1.0f, 0.34f), grey(1.0f, 0.045f)},
    {"zavikPanel", grey(0.965f, 0.92f), grey(1.0f, 0.082f)},
    {"zavikModalPanel", grey(0.975f, 1.0f), grey(0.105f, 1.0f)},
    {"zavikInsetPanel", grey(1.0f, 0.3f), grey(1.0f, 0.07f)},
    {"zavikPanelStroke", grey(0.0f, 0.1f), grey(1.0f, 0.115f)},
    {"zavikControlFill", grey(1.0f, 0.66f), grey(1.0f, 0.095f)},
    {"zavikSelectedFill", rgb(0.282f, 0.698f, 0.576f, 0.94f), rgb(0.282f, 0.698f, 0.576f, 0.94f)},
    {"zavikSelectedText", grey(1.0f, 1.0f), grey(1.0f, 0.96f)},
    {"zavikInvertedPillFill", grey(0.06f, 0.96f), grey(1.0f, 0.96f)},
    {"zavikInvertedPillText", grey(1.0f, 0.96f), grey(0.0f, 0.92f)},
    {"zavikInvertedPillShadow", grey(0.0f, 0.18f), grey(0.0f, 0.12f)},
    {"zavikSecondaryText", grey(0.0f, 0.68f), grey(1.0f, 0.68f)},
    {"zavikSubtleText", grey(0.0f, 0.56f), grey(1.0f, 0.58f)},
    {"zavikFaintText", grey(0.0f, 0.42f), grey(1.0f, 0.42f)},
    {"zavikShadow", grey(0.0f, 0.12f), grey(0.0f, 0.54f)},
    {"zavikAccent", accent, accent},
    {"zavikSuccess", accent, accent},
    {"zavikWarning", rgb(0.643f, 0.456f, 0.129f, 1.0f), rgb(0.918f, 0.71f, 0.298f, 1.0f)},
    {"zavikDanger", rgb(0.761f, 0.231f, 0.227f, 1.0f), rgb(0.851f, 0.325f, 0.31f, 1.0f)},
    {"zavikZoneBackground", grey(0.955f, 0.76f), grey(1.0f, 0.046f)},
    {"zavikHairline", grey(0.0f, 0.075f), grey(1.0f, 0.09f)},
    {"zavikAccentText", accent, accent},
}};

} // namespace

bool drawsDark(Appearance appearance)
{
    return appearance == Appearance::dark || appearance == Appearance::highContrastDark;
}

QColor paletteColor(PaletteEntry entry, Appearance appearance)
{
    // The enumerator is the row number, `zavikPanel` being 2; `at` throws for a value beyond the
    // last row.
    const PaletteRow &row = rows.at(static_cast<std::size_t>(entry));
    return drawsDark(appearance) ? row.dark : row.light;
}

const char *paletteEntryName(PaletteEntry entry)
{
    return rows.at(static_cast<std::size_t>(entry)).name;
}

QColor materialFill(Material material, Appearance appearance)
{
    static constexpr double opacities[] = {0.55, 0.7, 0.82}; // ultra-thin, thin, regular
    // Indexed by the enumerator, so the opacities must follow the order of `Material`. Thin in
    // dark gives the modal panel's grey 0.105 with alpha 1.0 × 0.7 = 0.7.
    return faded(paletteColor(PaletteEntry::zavikModalPanel, appearance), opacities[int(material)]);
}

QColor primaryTextColor(Appearance appearance)
{
    return drawsDark(appearance) ? grey(1.0f, 0.85f) : grey(0.0f, 0.85f);
}

QColor secondaryTextColor(Appearance appearance)
{
    return drawsDark(appearance) ? grey(1.0f, 0.55f) : grey(0.0f, 0.5f);
}

QColor faded(const QColor &colour, double opacity)
{
    QColor result = colour;
    // An alpha of 0.92 faded by 0.5 becomes 0.46. An opacity above 1 counts as 1, so a colour
    // never gets more solid than it was.
    result.setAlphaF(float(colour.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return result;
}
