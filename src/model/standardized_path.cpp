#include "model/standardized_path.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace zavik {

namespace {

// No component after a slash is empty, "." or "..": nothing a standardization would remove.
bool hasPlainComponents(QStringView path)
{
    const qsizetype size = path.size();
    const auto at = [&](qsizetype i) { return i < size ? path[i].unicode() : u'/'; };
    for (qsizetype slash = path.indexOf(u'/'); slash >= 0; slash = path.indexOf(u'/', slash + 1)) {
        if (slash + 1 == size) break; // a trailing slash is the caller's to judge
        const char16_t first = path[slash + 1].unicode();
        if (first == u'/') return false;
        if (first == u'.' && (at(slash + 2) == u'/' || (at(slash + 2) == u'.' && at(slash + 3) == u'/'))) return false;
    }
    return true;
}

} // namespace

QString expandedTilde(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~'))) return path;
    if (path.size() == 1) return QDir::homePath();
    if (path.at(1) == QLatin1Char('/')) return QDir::homePath() + path.mid(1);
    return path;
}

QString standardizedPath(const QString &rawPath)
{
    const QString path = expandedTilde(rawPath);
    if (path.isEmpty()) return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));

    // Fast path: nothing to remove or resolve.
    const bool clean = (!path.endsWith(QLatin1Char('/')) || path.size() == 1) && hasPlainComponents(path);
    if (clean && !path.startsWith(u"./") && path != u".") return path;

    QList<QStringView> kept;
    for (const QStringView component : QStringView(path).split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == u".") continue;
        if (component == u".." && absolute) {
            if (!kept.isEmpty()) kept.removeLast();
            continue;
        }
        kept.append(component);
    }
    QString result;
    result.reserve(path.size());
    for (const QStringView component : std::as_const(kept)) {
        if (absolute || !result.isEmpty()) result.append(QLatin1Char('/'));
        result.append(component);
    }
    if (result.isEmpty()) return absolute ? QStringLiteral("/") : QString();
    return result;
}

QString resolvedPath(const QString &path)
{
    const QString standardized = standardizedPath(path);
    const QString canonical = QFileInfo(standardized).canonicalFilePath();
    return canonical.isEmpty() ? standardized : canonical;
}

QString resolvedPath(const QUrl &url)
{
    return resolvedPath(urlPath(url));
}

QString urlPath(const QUrl &url)
{
    // toLocalFile answers empty for anything but a local file URL, so the common case asks once.
    QString path = url.toLocalFile();
    return path.isEmpty() ? url.path(QUrl::FullyDecoded) : path;
}

QString standardizedPath(const QUrl &url)
{
    return standardizedPath(urlPath(url));
}

QUrl standardizedFileURL(const QUrl &url)
{
    // Nearly every file URL is clean already, and adjusting one copies it whole: thousands per run of
    // plans or batch of changes. Anything unusual (dots, doubled slashes, escapes) is adjusted.
    if (url.isLocalFile()) {
        const QString path = url.path();
        // A folder's own trailing slash stays as it is.
        if (path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char('%')) && hasPlainComponents(path))
            return url;
    }
    return url.adjusted(QUrl::NormalizePathSegments);
}

bool isPathUnder(QStringView path, QStringView folder)
{
    if (!path.startsWith(folder)) return false;
    return path.size() == folder.size() || path.at(folder.size()) == QLatin1Char('/');
}

} // namespace zavik
