#pragma once

#include "model/zavik_language.h"

#include <QStringList>

#include <functional>

class ZavikStore;

// The font families the views draw with: the Latin face, then a face for the language's own script that
// has a bold weight, then the other scripts' faces for names in them. Fontconfig alone falls back to the
// first face that has a glyph, and bold text then vanishes or thins where that face has no bold.
namespace ScriptFonts {

// A family and whether it is installed with a weight of at least semibold.
struct Installed {
    std::function<bool(const QString &family)> isInstalled;
    std::function<bool(const QString &family)> hasBold;
};

// The families for `language` among what `installed` knows, preferred first; those without a bold face
// come after all that have one.
QStringList families(ZavikLanguage language, const Installed &installed);

// What the font database of this process holds.
Installed installedHere();

// Sets the application font's families for `language` (views made afterwards use them).
void apply(ZavikLanguage language);

// Applies the store's language now and again whenever it changes.
void follow(ZavikStore &store);

} // namespace ScriptFonts
