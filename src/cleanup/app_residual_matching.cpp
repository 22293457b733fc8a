/*
 * Decides whether the name of a file or folder can be put down to an application, and whether that
 * attribution may be offered as a leftover. An entry name first loses its required suffix, then
 * goes either to classifiedResidualName, which knows identifiers by their shape, or to
 * residualMatchCandidate, which compares it with one removed application. The match they return
 * carries an identifier, a reason and a confidence, and isResidualCandidate then holds it against
 * the denied names and the installed applications. Nothing here keeps state between calls, so the
 * caller has to keep that order: reduce, attribute, check.
 */
#include "cleanup/app_residual_matching.h"

#include "platform/grapheme_text.h"

#include <QStringList>

#include <algorithm>

namespace zavik {

namespace {

using Kind = AppResidualItem::LocationKind;

struct DeniedName {
    QStringView text;
    // When set, `text` need only begin the name: "gtk-" covers "gtk-3.0", while "fonts" without it
    // leaves "fonts-extra" alone.
    bool isPrefix;
};

// Folders and files of the desktop and of the system's own services that sit beside leftovers, and the
// identifiers of Zavik itself, current and former; compared without letter case.
constexpr DeniedName deniedNames[] = {
    {u"applications", false},
    {u"autostart", false},
    {u"systemd", false},
    {u"dconf", false},
    {u"gtk-", true},
    {u"fontconfig", false},
    {u"fonts", false},
    {u"icons", false},
    {u"themes", false},
    {u"mime", false},
    {u"mimeapps.list", false},
    {u"user-dirs.", true},
    {u"menus", false},
    {u"pulse", false},
    {u"pipewire", false},
    {u"keyrings", false},
    {u"gnupg", false},
    {u"Trash", false},
    {u"flatpak", false},
    {u"recently-used.xbel", false},
    {u"gvfs-metadata", false},
    {u"kdeglobals", false},
    {u"nautilus", false},
    {u"kio", false},
    {u"Zavik", false},
    {u"org.freedesktop.", true},
    {u"org.gtk.", true},
    {u"com.apple.", true},
    {u"com.apple", true},
    {u"com.corvane.zavik", true},
    {u"com.pellor.zavik", true},
    {u"cc.vessam.zavik", true},
    {u"us.trabel.zavik", true},
};

bool isIdentifierPart(QStringView part)
{
    // Emptiness is tested first because front() needs at least one character.
    if (part.isEmpty() || part.front() == u'-') return false;
    return std::ranges::all_of(part, [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

qsizetype dottedPartCount(QStringView identifier)
{
    qsizetype parts = 0;
    // Empty parts are skipped, so stray dots do not raise the count: "gimp" gives 1 and
    // "org..gimp" gives 2.
    for (QStringView part : identifier.tokenize(u'.', Qt::SkipEmptyParts)) {
        Q_UNUSED(part);
        ++parts;
    }
    return parts;
}

// `identifier` is `name` itself, or the name's dot-separated beginning or end.
bool isDottedPartOf(QStringView identifier, QStringView name)
{
    if (identifier.isEmpty() || identifier.size() > name.size()) return false;
    if (identifier == name) return true;
    // A different text of the same length must stop here, since the index below would otherwise
    // lie one past the end of `name`.
    if (identifier.size() == name.size()) return false;
    // The neighbouring character must be a dot, so that "com.x.Edit" is no part of "com.x.Editor",
    // while "com.x" and "x.Editor" both are.
    return (name.startsWith(identifier) && name[identifier.size()] == u'.') ||
           (name.endsWith(identifier) && name[name.size() - identifier.size() - 1] == u'.');
}

// The longest installed identifier that is the name, or its dotted beginning or end; empty when none is.
QString longestInstalledPartOf(const QString &name, const InstalledApplicationTable &installed)
{
    QString longest;
    const auto consider = [&](QStringView candidate) {
        // Strictly longer, so an empty candidate never wins. The cheap length test also spares the
        // string copy and lookup for shorter candidates.
        if (candidate.size() > longest.size() && installed.appGroupIdentifiers.contains(candidate.toString()))
            longest = candidate.toString();
    };
    consider(name);
    // For "com.x.Editor" this tries "com" and "x.Editor", then "com.x" and "Editor". A middle part
    // alone, such as "x", is not tried.
    for (qsizetype dot = name.indexOf(u'.'); dot >= 0; dot = name.indexOf(u'.', dot + 1)) {
        consider(QStringView(name).first(dot));
        consider(QStringView(name).sliced(dot + 1));
    }
    return longest;
}

// The whole text becomes one token, dots dropped, so "com.x.Editor" is looked up as "comxeditor"
// and not as "editor". Text without a letter or digit has no token and is not guarded.
bool isGuarded(QStringView text, const InstalledApplicationTable &installed)
{
    const std::optional<QString> token = normalizedMatchToken(text);
    return token && installed.guardTokens.contains(*token);
}

bool tokenResembles(const QString &token, const QString &appToken)
{
    const qsizetype length = graphemeCount(token), appLength = graphemeCount(appToken);
    // Lengths count graphemes, not UTF-16 units. With the application token "gimp" (4), a name's
    // token may have up to 16 when it begins with it and up to 14 when it merely holds it:
    // "gimpplugins" (11) and "mygimp" (6) both pass.
    return token == appToken || (token.startsWith(appToken) && length <= appLength + beginningTokenSlack) ||
           (token.contains(appToken) && length <= appLength + containedTokenSlack);
}

} // namespace

bool isLowConfidenceLocationKind(Kind kind)
{
    return kind == Kind::services || kind == Kind::temporaryItems || kind == Kind::transientCaches;
}

std::optional<QString> reducedResidualName(QStringView entryName, QStringView requiredSuffix)
{
    // An empty suffix ends every name, so locations without one keep the full name. With
    // ".desktop", an entry called just ".desktop" is left with nothing and gives none.
    if (!entryName.endsWith(requiredSuffix)) return std::nullopt;
    const QString name = entryName.chopped(requiredSuffix.size()).trimmed().toString();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

bool matchesBundleIdentifierPattern(QStringView name)
{
    qsizetype parts = 0;
    // Empty parts are kept here, unlike in dottedPartCount, so a leading, trailing or doubled dot
    // makes the name fail.
    for (QStringView part : name.tokenize(u'.')) {
        if (!isIdentifierPart(part)) return false;
        ++parts;
    }
    return parts >= 3;
}

std::optional<AppResidualMatch> classifiedResidualName(const QString &name, Kind kind)
{
    const auto match = [kind](const QString &identifier, AppResidualMatchReason reason) {
        const auto confidence =
            isLowConfidenceLocationKind(kind) ? AppResidualMatchConfidence::low : AppResidualMatchConfidence::high;
        return AppResidualMatch{identifier, confidence, reason};
    };
    // The prefix is tried first because "group.com.x.Editor" would also pass as an identifier in
    // its own right. It yields "com.x.Editor"; "group.x.Editor" leaves only two parts after the
    // prefix, so it falls through and is taken whole as a three-part identifier.
    if (name.startsWith(groupContainerPrefix)) {
        const QString group = name.sliced(groupContainerPrefix.size());
        if (matchesBundleIdentifierPattern(group)) return match(group, AppResidualMatchReason::groupContainer);
    }
    if (matchesBundleIdentifierPattern(name)) return match(name, AppResidualMatchReason::exactBundleIdentifier);
    return std::nullopt;
}

bool isDeniedResidualName(QStringView name)
{
    return std::ranges::any_of(deniedNames, [name](const DeniedName &denied) {
        return denied.isPrefix ? name.startsWith(denied.text, Qt::CaseInsensitive)
                               : name.compare(denied.text, Qt::CaseInsensitive) == 0;
    });
}

// The tests run from the identifier itself to the wider name, and one failure is enough to
// withhold the entry. `name` must be the reduced name the match came from, as the identifier may
// lack the group prefix or, for a token match, not occur in the name at all.
bool isResidualCandidate(const AppResidualMatch &match, const QString &name, const InstalledApplicationTable &installed)
{
    const QString &identifier = match.bundleIdentifier;
    if (installed.appGroupIdentifiers.contains(identifier)) return false;
    if (isDeniedResidualName(identifier) || isDeniedResidualName(name)) return false;
    if (isGuarded(name, installed) || isGuarded(identifier, installed)) return false;
    // A name that also fits an installed application with a longer identifier is that application's:
    // removing com.x.Editor leaves com.x.Editor.Beta's caches alone, while an installed com.x does not
    // keep com.x.Editor's.
    const QString installedPart = longestInstalledPartOf(name, installed);
    // With com.x.Editor.Beta installed (17 characters), its folder is refused for com.x.Editor
    // (12); with only com.x installed (5), the 12 wins and the entry goes on. A match by token has
    // no dotted part of its own to weigh, so any installed part refuses it.
    if (!installedPart.isEmpty() && (!isDottedPartOf(identifier, name) || identifier.size() <= installedPart.size()))
        return false;
    if (match.reason != AppResidualMatchReason::groupContainer) return true;
    const QString group = groupContainerPrefix.toString() + identifier;
    // Iterating the hash yields its values, the group sets. They hold full names, hence the prefix
    // put back above: a container that an installed application declares stays out even if that
    // application has another identifier.
    return std::ranges::none_of(installed.appGroupIdentifiers,
                                [&group](const QSet<QString> &groups) { return groups.contains(group); });
}

std::optional<AppResidualMatch> residualMatchCandidate(const QString &name, const AppResidualScanTarget &target)
{
    // Builds the tokens anew on each call; a loop over many names should pass them in instead.
    return residualMatchCandidate(name, target, matchTokens(target));
}

std::optional<AppResidualMatch> residualMatchCandidate(const QString &name, const AppResidualScanTarget &target,
                                                       const QSet<QString> &appTokens)
{
    const QString &identifier = target.bundleIdentifier;
    // An empty identifier skips straight to the tokens, so a target known by name alone can still
    // match.
    if (!identifier.isEmpty()) {
        // A short identifier ("gimp") names too many things to be sure of.
        const auto confidence =
            dottedPartCount(identifier) < 3 ? AppResidualMatchConfidence::low : AppResidualMatchConfidence::high;
        // Must come before the dotted test, which would accept "group.com.x.Editor" too, as a name
        // ending in ".com.x.Editor", and report the wrong reason.
        if (name.startsWith(groupContainerPrefix) &&
            QStringView(name).sliced(groupContainerPrefix.size()) == identifier)
            return AppResidualMatch{identifier, confidence, AppResidualMatchReason::groupContainer};
        if (isDottedPartOf(identifier, name))
            return AppResidualMatch{identifier, confidence, AppResidualMatchReason::exactBundleIdentifier};
    }
    const std::optional<QString> token = normalizedMatchToken(name);
    if (!token) return std::nullopt;
    // Resemblance is weak evidence, so this is low whatever the identifier's length. The match
    // still carries the target's identifier, by which the scanner groups its finds.
    if (std::ranges::any_of(appTokens, [&token](const QString &appToken) { return tokenResembles(*token, appToken); }))
        return AppResidualMatch{identifier, AppResidualMatchConfidence::low, AppResidualMatchReason::nameToken};
    return std::nullopt;
}

QStringList residualNamesToTry(const QString &name)
{
    qsizetype start = 0, end = name.size();
    while (start < end && name[start] == u'.')
        ++start;
    while (end > start && name[end - 1] == u'.')
        --end;
    // A name of dots alone would be trimmed to nothing, so it is returned as it stands; ".gimp"
    // gives ".gimp" and "gimp".
    if ((start == 0 && end == name.size()) || start == end) return {name};
    return {name, name.sliced(start, end - start)};
}

std::optional<QString> normalizedMatchToken(QStringView text)
{
    // Cut before the loop, which drops dots and would otherwise turn "Editor.app" into
    // "editorapp".
    if (text.endsWith(u".app", Qt::CaseInsensitive)) text.chop(4);
    QString token;
    token.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // Past plain ASCII, where most names stay, the Unicode tables decide, scalar by scalar.
            for (const char32_t scalar : text.sliced(i).toString().toLower().toUcs4()) {
                const QChar::Category category = QChar::category(scalar);
                if (QChar::isLetterOrNumber(scalar) || category == QChar::Mark_NonSpacing ||
                    category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing)
                    token.append(QString::fromUcs4(&scalar, 1));
            }
            break;
        }
        if (c >= u'A' && c <= u'Z')
            token.append(QChar(c - u'A' + u'a'));
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            token.append(QChar(c));
    }
    if (token.isEmpty()) return std::nullopt;
    return token;
}

QSet<QString> matchTokens(const AppResidualScanTarget &target)
{
    QStringList names{target.displayName};
    if (target.executableName) names.append(*target.executableName);
    // The last part often is the program's own name: "org.x.Editor" adds "editor". Equal tokens
    // from different names merge in the set.
    const QStringList parts = target.bundleIdentifier.split(u'.', Qt::SkipEmptyParts);
    if (!parts.isEmpty()) names.append(parts.last());
    QSet<QString> tokens;
    // Short tokens are dropped because tokenResembles accepts a token held anywhere in a name:
    // "vim" (3) is left out, "gimp" (4) stays. A target whose names are all short can then match
    // by identifier only.
    for (const QString &name : names)
        if (const auto token = normalizedMatchToken(name); token && graphemeCount(*token) >= minimumMatchTokenLength)
            tokens.insert(*token);
    return tokens;
}

AppResidualMatchConfidence residualItemConfidence(Kind kind, const AppResidualMatch &match)
{
    // The location can lower the confidence but never raise it.
    return isLowConfidenceLocationKind(kind) ? AppResidualMatchConfidence::low : match.confidence;
}

} // namespace zavik
