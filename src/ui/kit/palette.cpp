/*
 * Looks a colour up for the appearance the scheme reports at that moment, and passes the scheme's
 * change signal straight on as the palette's own.
 */
#include "ui/kit/palette.h"

#include "ui/kit/color_scheme.h"

ZavikPalette::ZavikPalette(QObject *parent)
    : ZavikPalette(ZavikColorScheme::shared(), parent)
{
}

ZavikPalette::ZavikPalette(const ZavikColorScheme &scheme, QObject *parent)
    : QObject(parent),
      m_scheme(scheme)
{
    connect(&scheme, &ZavikColorScheme::changed, this, &ZavikPalette::changed);
}

Appearance ZavikPalette::appearance() const
{
    return m_scheme.appearance();
}

QColor ZavikPalette::entry(PaletteEntry entry) const
{
    return paletteColor(entry, appearance());
}
