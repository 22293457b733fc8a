/*
 * Forwards each QML colour token to the function of the same name in EdgePalette and holds no
 * colour itself. C++ code that asks the palette and views that ask the singleton therefore get the
 * same values, and a colour is changed in the palette alone. A further colour token needs a
 * palette function, a forwarder here and a property in the header.
 */
#include "ui/sidebar/edge_tokens.h"

#include "ui/sidebar/edge_palette.h"

QColor EdgeTokens::bezel()
{
    return EdgePalette::bezel();
}

QColor EdgeTokens::card()
{
    return EdgePalette::card();
}

QColor EdgeTokens::edgeStroke()
{
    return EdgePalette::edgeStroke();
}

QColor EdgeTokens::edgeShadow()
{
    return EdgePalette::edgeShadow();
}

QColor EdgeTokens::activityStroke()
{
    return EdgePalette::activityStroke();
}

QColor EdgeTokens::orbRest()
{
    return EdgePalette::orbRest();
}

QColor EdgeTokens::cardHairline()
{
    return EdgePalette::cardHairline();
}

QColor EdgeTokens::inkPrimary()
{
    return EdgePalette::inkPrimary();
}

QColor EdgeTokens::inkSecondary()
{
    return EdgePalette::inkSecondary();
}

QColor EdgeTokens::inkMuted()
{
    return EdgePalette::inkMuted();
}

QColor EdgeTokens::accent()
{
    return EdgePalette::accent();
}

QColor EdgeTokens::dropHighlight()
{
    return EdgePalette::dropHighlight();
}

QColor EdgeTokens::ringTrack()
{
    return EdgePalette::ringTrack();
}

QColor EdgeTokens::ringAdequate()
{
    return EdgePalette::ringAdequate();
}

QColor EdgeTokens::ringWatch()
{
    return EdgePalette::ringWatch();
}

QColor EdgeTokens::ringCritical()
{
    return EdgePalette::ringCritical();
}
