#pragma once

#include <QColor>

// The sidebar's own colours: a fixed dark surface, whatever the desktop's appearance; the design kit's
// accent, success, warning and danger in their dark variants.
namespace EdgePalette {

QColor bezel();
QColor card();
QColor edgeStroke();
QColor edgeShadow();
QColor activityStroke();
QColor orbRest();
QColor cardHairline();
QColor inkPrimary();
QColor inkSecondary();
QColor inkMuted();
QColor accent();
QColor dropHighlight();
QColor ringTrack();
QColor ringAdequate();
QColor ringWatch();
QColor ringCritical();

} // namespace EdgePalette
