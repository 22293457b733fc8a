/*
 * Turns file URLs and configured folder values into comparison keys, absolute or relative folders,
 * and joined or parent paths. Keys are standardized, while joining and `parentFolder` work on the
 * path as written.
 */
#include "engine/plan_paths.h"

#include "model/canonical_text.h"
#include "model/path_components.h"
#include "model/standardized_path.h"

namespace zavik::engine {

QString pathKey(const QUrl &url)
{
    return canonicalText(standardizedPath(url));
}

QString pathKey(const QString &path)
{
    return canonicalText(standardizedPath(path));
}

std::optional<QString> absoluteFolderPath(const QString &value)
{
    QString folder = zavik::expandedTilde(value.trimmed());
    // The second test refuses values that name no folder, such as "/ /", which strips down to
    // nothing.
    if (!folder.startsWith(QLatin1Char('/')) || relativeFolderValue(folder).isEmpty()) return std::nullopt;
    return folder;
}

bool isAbsoluteFolderValue(const QString &value)
{
    return absoluteFolderPath(value).has_value();
}

bool isUnderAny(const QString &directoryPath, const QSet<QString> &folders)
{
    if (folders.isEmpty()) return false;
    QString path = directoryPath;
    // Cutting at slashes keeps matches to whole components: "/a/bc" looks up "/a/bc", then "/a",
    // never "/a/b". Both arguments must therefore be spelled in the same form.
    while (!path.isEmpty()) {
        if (folders.contains(path)) return true;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) break;
        path.truncate(slash);
    }
    return false;
}

QString relativeFolderValue(const QString &value)
{
    const QString trimmed = value.trimmed();
    qsizetype begin = 0;
    qsizetype end = trimmed.size();
    const auto isEdge = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char(' '); };
    // Slashes and spaces may alternate, so "/ /a/b/ " gives "a/b"; inner slashes stay.
    while (begin < end && isEdge(trimmed.at(begin)))
        ++begin;
    while (end > begin && isEdge(trimmed.at(end - 1)))
        --end;
    return trimmed.mid(begin, end - begin);
}

QUrl appendingPath(const QUrl &folder, const QString &relative)
{
    QString path = urlPath(folder);
    // Stopping at one character keeps the root, so "/" plus "b" gives "/b", and "/a//" gives
    // "/a/b".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!path.endsWith(QLatin1Char('/'))) path.append(QLatin1Char('/'));
    return QUrl::fromLocalFile(path + relative);
}

QUrl parentFolder(const QUrl &url)
{
    return QUrl::fromLocalFile(parentPath(urlPath(url)));
}

QString standardizedParentPath(const QUrl &url)
{
    return parentPath(standardizedPath(url));
}

} // namespace zavik::engine
