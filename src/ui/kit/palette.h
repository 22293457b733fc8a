/*
 * Gives QML one property per palette entry, plus the material fills, the platform text colours and
 * a dark flag. A getter asks the colour scheme for its appearance and looks the colour up in the
 * palette table at each read, so no colour is stored here that could go stale. When the scheme
 * changes, the one `changed` signal makes the bindings read their properties again.
 */
#pragma once

#include "ui/kit/palette_table.h"

#include <QColor>
#include <QPointer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The palette as the views read it (`Colors`: Qt Quick already names a type Palette): every entry
// resolved for the current colour scheme, with one
// change signal when the scheme flips.
class ZavikColorScheme;

class ZavikPalette : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Colors)
    QML_SINGLETON
    Q_PROPERTY(QColor zavikBackgroundBase READ zavikBackgroundBase NOTIFY changed)
    Q_PROPERTY(QColor zavikTopWash READ zavikTopWash NOTIFY changed)
    Q_PROPERTY(QColor zavikPanel READ zavikPanel NOTIFY changed)
    Q_PROPERTY(QColor zavikModalPanel READ zavikModalPanel NOTIFY changed)
    Q_PROPERTY(QColor zavikInsetPanel READ zavikInsetPanel NOTIFY changed)
    Q_PROPERTY(QColor zavikPanelStroke READ zavikPanelStroke NOTIFY changed)
    Q_PROPERTY(QColor zavikControlFill READ zavikControlFill NOTIFY changed)
    Q_PROPERTY(QColor zavikSelectedFill READ zavikSelectedFill NOTIFY changed)
    Q_PROPERTY(QColor zavikSelectedText READ zavikSelectedText NOTIFY changed)
    Q_PROPERTY(QColor zavikInvertedPillFill READ zavikInvertedPillFill NOTIFY changed)
    Q_PROPERTY(QColor zavikInvertedPillText READ zavikInvertedPillText NOTIFY changed)
    Q_PROPERTY(QColor zavikInvertedPillShadow READ zavikInvertedPillShadow NOTIFY changed)
    Q_PROPERTY(QColor zavikSecondaryText READ zavikSecondaryText NOTIFY changed)
    Q_PROPERTY(QColor zavikSubtleText READ zavikSubtleText NOTIFY changed)
    Q_PROPERTY(QColor zavikFaintText READ zavikFaintText NOTIFY changed)
    Q_PROPERTY(QColor zavikShadow READ zavikShadow NOTIFY changed)
    Q_PROPERTY(QColor zavikAccent READ zavikAccent NOTIFY changed)
    Q_PROPERTY(QColor zavikSuccess READ zavikSuccess NOTIFY changed)
    Q_PROPERTY(QColor zavikWarning READ zavikWarning NOTIFY changed)
    Q_PROPERTY(QColor zavikDanger READ zavikDanger NOTIFY changed)
    Q_PROPERTY(QColor zavikZoneBackground READ zavikZoneBackground NOTIFY changed)
    Q_PROPERTY(QColor zavikHairline READ zavikHairline NOTIFY changed)
    Q_PROPERTY(QColor zavikAccentText READ zavikAccentText NOTIFY changed)
    Q_PROPERTY(QColor materialUltraThin READ materialUltraThin NOTIFY changed)
    Q_PROPERTY(QColor materialThin READ materialThin NOTIFY changed)
    Q_PROPERTY(QColor materialRegular READ materialRegular NOTIFY changed)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)

public:
    // The QML engine builds its singleton through this constructor, which takes the shared scheme;
    // the other one lets C++ code supply a scheme of its own.
    explicit ZavikPalette(QObject *parent = nullptr);
    // A palette that follows `scheme` rather than the desktop's.
    explicit ZavikPalette(const ZavikColorScheme &scheme, QObject *parent = nullptr);

    // Resolved at the time of the call: a caller that keeps the returned colour has to ask again
    // after `changed`.
    QColor entry(PaletteEntry entry) const;
    Appearance appearance() const;

    // The colour with its alpha multiplied by `opacity` (an entry's own alpha is kept, not replaced).
    Q_INVOKABLE QColor fade(const QColor &colour, double opacity) const { return faded(colour, opacity); }

    // Each of these getters passes the enumerator that bears its own name. A new entry therefore
    // needs an enumerator, a row at the same position in the table, a raised `paletteEntryCount`,
    // and a property with its getter here.
    QColor zavikBackgroundBase() const { return entry(PaletteEntry::zavikBackgroundBase); }
    QColor zavikTopWash() const { return entry(PaletteEntry::zavikTopWash); }
    QColor zavikPanel() const { return entry(PaletteEntry::zavikPanel); }
    QColor zavikModalPanel() const { return entry(PaletteEntry::zavikModalPanel); }
    QColor zavikInsetPanel() const { return entry(PaletteEntry::zavikInsetPanel); }
    QColor zavikPanelStroke() const { return entry(PaletteEntry::zavikPanelStroke); }
    QColor zavikControlFill() const { return entry(PaletteEntry::zavikControlFill); }
    QColor zavikSelectedFill() const { return entry(PaletteEntry::zavikSelectedFill); }
    QColor zavikSelectedText() const { return entry(PaletteEntry::zavikSelectedText); }
    // The pill runs against the scheme: nearly black with white text in light, white with black
    // text in dark. Fill and text have to change together to stay readable.
    QColor zavikInvertedPillFill() const { return entry(PaletteEntry::zavikInvertedPillFill); }
    QColor zavikInvertedPillText() const { return entry(PaletteEntry::zavikInvertedPillText); }
    QColor zavikInvertedPillShadow() const { return entry(PaletteEntry::zavikInvertedPillShadow); }
    QColor zavikSecondaryText() const { return entry(PaletteEntry::zavikSecondaryText); }
    QColor zavikSubtleText() const { return entry(PaletteEntry::zavikSubtleText); }
    QColor zavikFaintText() const { return entry(PaletteEntry::zavikFaintText); }
    QColor zavikShadow() const { return entry(PaletteEntry::zavikShadow); }
    // Accent, success and accent text read the same table colour, in light and dark alike, so the
    // three cannot be told apart on screen.
    QColor zavikAccent() const { return entry(PaletteEntry::zavikAccent); }
    QColor zavikSuccess() const { return entry(PaletteEntry::zavikSuccess); }
    QColor zavikWarning() const { return entry(PaletteEntry::zavikWarning); }
    QColor zavikDanger() const { return entry(PaletteEntry::zavikDanger); }
    QColor zavikZoneBackground() const { return entry(PaletteEntry::zavikZoneBackground); }
    QColor zavikHairline() const { return entry(PaletteEntry::zavikHairline); }
    QColor zavikAccentText() const { return entry(PaletteEntry::zavikAccentText); }

    // The materials are the modal panel's colour made translucent. That panel is opaque in both
    // schemes, so the alpha comes out as the material's own opacity: 0.55 here, 0.7 for thin and
    // 0.82 for regular.
    QColor materialUltraThin() const { return materialFill(Material::ultraThin, appearance()); }
    QColor materialThin() const { return materialFill(Material::thin, appearance()); }
    QColor materialRegular() const { return materialFill(Material::regular, appearance()); }
    QColor primaryText() const { return primaryTextColor(appearance()); }
    // Not the same as `zavikSecondaryText`: this one has an alpha of 0.5 in light and 0.55 in
    // dark, the palette entry 0.68 in both.
    QColor secondaryText() const { return secondaryTextColor(appearance()); }
    // Also true for the high-contrast dark appearance, not just the plain dark one.
    bool dark() const { return drawsDark(appearance()); }

Q_SIGNALS:
    // Carries no value and does not say which colours differ; it notifies for all the properties
    // at once.
    void changed();

private:
    // Held by reference and not owned, so the scheme has to outlive the palette: each colour read
    // goes through it.
    const ZavikColorScheme &m_scheme;
};
