/*
 * Builds each sidebar colour afresh on every call, from fixed values, from white at a given
 * opacity, or from a kit entry resolved for the dark appearance. Some colours derive from others:
 * a change to bezel() also moves card(), and a change to accent() also moves the drop highlight,
 * the activity stroke and the resting orb.
 */
#include "ui/sidebar/edge_palette.h"

#include "ui/kit/palette_table.h"

namespace {
QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
QColor kit(PaletteEntry entry)
{
    return paletteColor(entry, Appearance::dark);
}
} // namespace

namespace EdgePalette {

QColor bezel()
{
    return QColor(16, 23, 26);
}
QColor card()
{
    return bezel();
}
QColor edgeStroke()
{
    return white(0.16);
}
QColor edgeShadow()
{
    return QColor::fromRgbF(0, 0, 0, 0.45f);
}
QColor activityStroke()
{
    return faded(accent(), 0.6);
}
QColor orbRest()
{
    return faded(accent(), 0.5);
}
QColor cardHairline()
{
    return white(0.12);
}
QColor inkPrimary()
{
    return Qt::white;
}
QColor inkSecondary()
{
    return QColor(153, 153, 153);
}
QColor inkMuted()
{
    return QColor(128, 128, 128);
}
QColor accent()
{
    return kit(PaletteEntry::zavikAccent);
}
QColor dropHighlight()
{
    return accent();
}
QColor ringTrack()
{
    // An alpha of about 48 out of 255.
    return white(0.188);
}
QColor ringAdequate()
{
    return kit(PaletteEntry::zavikSuccess);
}
QColor ringWatch()
{
    return kit(PaletteEntry::zavikWarning);
}
QColor ringCritical()
{
    return kit(PaletteEntry::zavikDanger);
}

} // namespace EdgePalette
