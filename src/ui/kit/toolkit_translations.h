#pragma once

#include "model/zavik_language.h"

#include <QString>

class ZavikStore;

// The texts Qt draws itself (the file dialog's buttons and labels, a text field's context menu) come from
// Qt's own translation files, not from Zavik's tables: they follow Zavik's language through these.
namespace ToolkitTranslations {

// The name of Qt's translation file installed for `language` ("qtbase_de"); empty for English or where
// no file for it is installed.
QString installedFile(ZavikLanguage language);

// Puts Qt's translations for `language` in place of the ones applied before, and makes the language's locale
// the default one.
void apply(ZavikLanguage language);

// Applies the store's language now and again whenever it changes.
void follow(ZavikStore &store);

} // namespace ToolkitTranslations
