#pragma once

// The rules that attribute a leftover's name to an application, independent of the file system: how a
// name is reduced, when it is an identifier, when it resembles a removed application, which names are
// never offered, and how sure each attribution is.

#include "model/app_residual_record.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace zavik {

// What installed-application discovery found.
struct InstalledApplicationTable {
    // Every key is an installed application; its app groups, often none.
    QHash<QString, QSet<QString>> appGroupIdentifiers;
    // Match tokens of the names installed programs go by (their commands, window classes, icons, menu
    // names, the programs on the search path): a leftover of that token is theirs, whatever it is named.
    QSet<QString> guardTokens;

    bool operator==(const InstalledApplicationTable &) const = default;
};

inline constexpr QStringView groupContainerPrefix = u"group.";
// A token from a removed application is used only from this many characters on.
inline constexpr qsizetype minimumMatchTokenLength = 4;
// How much longer than an application's token a name's token may be when it begins with it, or holds it.
inline constexpr qsizetype beginningTokenSlack = 12;
inline constexpr qsizetype containedTokenSlack = 10;

// Location kinds whose every find is of low confidence.
bool isLowConfidenceLocationKind(AppResidualItem::LocationKind kind);

// An entry's name to match: without `requiredSuffix` (letter case significant), trimmed; none when the
// name lacks the suffix or nothing is left.
std::optional<QString> reducedResidualName(QStringView entryName, QStringView requiredSuffix);

// Three or more dot-separated parts of ASCII letters, digits and hyphens, none beginning with a hyphen.
bool matchesBundleIdentifierPattern(QStringView name);

// The full scan's attribution of a reduced name: an app-group container or an identifier.
std::optional<AppResidualMatch> classifiedResidualName(const QString &name, AppResidualItem::LocationKind kind);

// Names that belong to the desktop, the system or Zavik itself, and never to a removed application.
bool isDeniedResidualName(QStringView name);

// Whether the attribution of the entry `name` may be offered.
bool isResidualCandidate(const AppResidualMatch &match, const QString &name,
                         const InstalledApplicationTable &installed);

// The targeted scan's attribution of a reduced name to a removed application.
std::optional<AppResidualMatch> residualMatchCandidate(const QString &name, const AppResidualScanTarget &target);
// The same with the target's `matchTokens`, worked out once for all the names tried.
std::optional<AppResidualMatch> residualMatchCandidate(const QString &name, const AppResidualScanTarget &target,
                                                       const QSet<QString> &appTokens);
// The names a targeted scan tries in turn: the name, then, when that differs, the name without dots at
// either end.
QStringList residualNamesToTry(const QString &name);

// Lower case, letters, marks and digits only; none when nothing is left.
std::optional<QString> normalizedMatchToken(QStringView text);
// The tokens of the target's names long enough to match by.
QSet<QString> matchTokens(const AppResidualScanTarget &target);

AppResidualMatchConfidence residualItemConfidence(AppResidualItem::LocationKind kind, const AppResidualMatch &match);

} // namespace zavik
