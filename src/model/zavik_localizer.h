#pragma once

#include "model/zavik_language.h"
#include "model/zavik_localization_key.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// In-process translation of source phrases (Simplified Chinese, as written in the code) and fixed keys.
namespace ZavikLocalizer {

QString phrase(const QString &sourcePhrase, ZavikLanguage language);

// Translates a format phrase, then fills its %@ / %d placeholders (or positional %1$@ forms) with
// `arguments` in the source phrase's order, using the setting's locale. Never fails: what cannot be
// formatted is left as written.
QString phrase(const QString &sourcePhrase, ZavikLanguage language, const QVariantList &arguments);

QString text(ZavikLocalizationKey key, ZavikLanguage language);

// A way through menus as the user reads it ("Rules › More Actions › Trash Cleanup"): a wrapped line may
// break between its steps, never inside a step's name.
QString menuPath(const QStringList &steps);

ZavikLanguage resolvedLanguage(ZavikLanguage language);
ZavikLanguage language(const QString &identifier);

} // namespace ZavikLocalizer
