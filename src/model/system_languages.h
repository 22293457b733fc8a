#pragma once

// The system's language preference, as a Linux session announces it.

#include <QString>
#include <QStringList>

#include <functional>

namespace zavik {

// Where the preference is read from. An empty member reads the system; tests install their own.
struct SystemLanguageSource {
    std::function<QStringList()> preferredLanguages; // most preferred first
    std::function<QString()> currentLocaleIdentifier;
};

// Replaces the source for the whole process; pass {} to go back to the system.
void setSystemLanguageSource(SystemLanguageSource source);

// The first preferred language, or the current locale's identifier when there is none. Asked anew on every call.
QString systemLanguageIdentifier();

// LANGUAGE's list, then LC_ALL, LC_MESSAGES and LANG, then Qt's interface languages; normalised, without
// C/POSIX entries and without repeats. `variable` returns an environment variable's value.
QStringList preferredLanguagesFrom(const std::function<QString(const char *)> &variable,
                                   const QStringList &uiLanguages);

// "de_CH.UTF-8@euro" -> "de-CH"; the C and POSIX locales (and empty text) give an empty identifier.
QString normalizedLanguageIdentifier(const QString &identifier);

} // namespace zavik
