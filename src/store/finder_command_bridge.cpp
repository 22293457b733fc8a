/*
 * Reads a command out of the text of a `zavik:` URL. The text is cut into scheme, host, path and
 * query while still percent-encoded, and each part is decoded only afterwards. The host or the
 * first path component then picks the action, and the query supplies the paths and the section. A
 * wrong scheme or an unknown action gives no command at all, while an unusable path is merely left
 * out, so a command may carry no URLs.
 */
#include "store/finder_command_bridge.h"

#include "model/navigation_types.h"
#include "model/standardized_path.h"

#include <QStringList>

namespace {

struct QueryItem {
    QString name;
    std::optional<QString> value; // none for an item written without "="
};

struct SplitURL {
    QString scheme;
    std::optional<QString> host;
    QString path;
    QList<QueryItem> query;
};

QString decoded(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// Splits the text the way a URL parser reads it, without normalising anything; "+" stays "+".
std::optional<SplitURL> split(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    SplitURL result;
    result.scheme = text.left(colon);
    QStringView rest = QStringView(text).mid(colon + 1);
    // The fragment goes first, so a "?" behind the "#" does not start a query.
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) rest = rest.left(hash);
    QStringView query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        QStringView authority = slash >= 0 ? rest.left(slash) : rest;
        rest = slash >= 0 ? rest.mid(slash) : QStringView();
        // User information is cut before the port: in "user:pw@scan" the colon would otherwise be
        // taken for the one before a port.
        if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) authority = authority.mid(at + 1);
        if (const qsizetype port = authority.lastIndexOf(QLatin1Char(':')); port >= 0) authority = authority.left(port);
        if (!authority.isEmpty()) result.host = decoded(authority);
    }
    // Decoding waits until the separators are found, so an encoded one stays part of its text:
    // "path=/a%26b" is one item with the value "/a&b".
    result.path = decoded(rest);
    for (QStringView item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the first "=" separates; later ones belong to the value.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0) {
            result.query.append({decoded(item), std::nullopt});
        } else {
            result.query.append({decoded(item.left(equals)), decoded(item.mid(equals + 1))});
        }
    }
    return result;
}

QStringList queryValues(const QString &name, const QList<QueryItem> &items)
{
    QStringList values;
    for (const QueryItem &item : items)
        if (item.name == name && item.value) values.append(*item.value);
    return values;
}

// The line breaks a "paths" value may separate its paths with.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Empty pieces are kept: "/a\r\n/b" gives "/a", "" and "/b". The caller drops the empty one
// because it does not start with "/".
QStringList splitAtLineBreaks(const QString &value)
{
    QStringList pieces;
    QString piece;
    for (QChar c : value) {
        if (isLineBreak(c)) {
            pieces.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    pieces.append(piece);
    return pieces;
}

// The match is exact, letter case included: "Scan" names no action.
std::optional<FinderCommandBridge::Action> actionNamed(const QString &name)
{
    using Action = FinderCommandBridge::Action;
    for (Action action : {Action::open, Action::scan, Action::organize, Action::monitor})
        if (FinderCommandBridge::actionName(action) == name) return action;
    return std::nullopt;
}

} // namespace

QString FinderCommandBridge::actionName(Action action)
{
    switch (action) {
    case Action::open:
        return QStringLiteral("open");
    case Action::scan:
        return QStringLiteral("scan");
    case Action::organize:
        return QStringLiteral("organize");
    case Action::monitor:
        return QStringLiteral("monitor");
    }
    return {};
}

std::optional<FinderCommandBridge::Command> FinderCommandBridge::command(const QUrl &url)
{
    // Fully encoded, so that an escaped "&" or "#" is not mistaken for a separator when the text
    // is split again.
    return command(url.toString(QUrl::FullyEncoded));
}

std::optional<FinderCommandBridge::Command> FinderCommandBridge::command(const QString &urlText)
{
    const std::optional<SplitURL> url = split(urlText);
    if (!url || url->scheme.compare(QLatin1String("zavik"), Qt::CaseInsensitive) != 0) return std::nullopt;

    std::optional<QString> firstPathComponent;
    if (url->path.startsWith(QLatin1Char('/'))) {
        const QStringList components = url->path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!components.isEmpty()) firstPathComponent = components.first();
    }
    const QString name = url->host && *url->host != QLatin1String("finder") ? *url->host
                                                                             : firstPathComponent.value_or(QString());
    const std::optional<Action> action = actionNamed(name);
    if (!action) return std::nullopt;

    // Values of "path" come before those of "paths", wherever they stand in the query.
    QStringList paths = queryValues(QStringLiteral("path"), url->query);
    for (const QString &value : queryValues(QStringLiteral("paths"), url->query))
        paths += splitAtLineBreaks(value);

    Command result;
    result.action = *action;
    // Taken as written: white space at either end belongs to the name ("/a/report " is not "/a/report").
    for (const QString &path : std::as_const(paths)) {
        // Only absolute paths: a relative one would be read against whatever directory the receiving
        // process happens to run in, and "~" is not expanded by anyone on the way here.
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) continue;
        result.urls.append(QUrl::fromLocalFile(zavik::standardizedPath(path)));
    }
    // The first "section" item settles it, even one without a value; later ones are not looked at.
    for (const QueryItem &item : url->query) {
        if (item.name != QLatin1String("section")) continue;
        if (item.value) result.section = namedAppSection(*item.value);
        break;
    }
    return result;
}
