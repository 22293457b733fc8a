#pragma once

#include <QColor>

#include <array>

// The named colours every view draws with, one light and one dark value each.
enum class PaletteEntry {
    zavikBackgroundBase, zavikTopWash, zavikPanel, zavikModalPanel, zavikInsetPanel, zavikPanelStroke,
    zavikControlFill, zavikSelectedFill, zavikSelectedText, zavikInvertedPillFill, zavikInvertedPillText,
    zavikInvertedPillShadow, zavikSecondaryText, zavikSubtleText, zavikFaintText, zavikShadow, zavikAccent,
    zavikSuccess, zavikWarning, zavikDanger, zavikZoneBackground, zavikHairline, zavikAccentText,
};
inline constexpr int paletteEntryCount = 23;

// The appearances a window can be drawn in; the high-contrast ones take their base's colours.
enum class Appearance { light, dark, highContrastLight, highContrastDark };

// Whether the appearance draws with the dark values; anything unknown draws light.
bool drawsDark(Appearance appearance);

QColor paletteColor(PaletteEntry entry, Appearance appearance);
const char *paletteEntryName(PaletteEntry entry);

// The desktop materials (blurred glass elsewhere) drawn as translucent palette fills: Linux offers no
// blur behind a window, and blur inside one only on a hardware scene graph.
enum class Material { ultraThin, thin, regular };
QColor materialFill(Material material, Appearance appearance);

// The platform's own text colours, which the palette leaves out: primary labels and disabled labels.
QColor primaryTextColor(Appearance appearance);
QColor secondaryTextColor(Appearance appearance);

// `colour` with its alpha multiplied by `opacity` (clamped to 0…1): a fainter variant of an entry.
QColor faded(const QColor &colour, double opacity);
