/*
 * Sorts paths by whether their link-free form lies in a watched folder. Folders are resolved once,
 * then each path is resolved and tested against them, and input order is kept within both lists.
 */
#include "store/external_path_classification.h"

#include "model/standardized_path.h"

#include <QFile>

#include <climits>
#include <cstdlib>

std::optional<QString> resolvedRealPath(const QString &path)
{
    char resolved[PATH_MAX];
    // realpath needs an existing target, so a missing file yields none.
    if (!::realpath(QFile::encodeName(path).constData(), resolved)) return std::nullopt;
    return QFile::decodeName(resolved);
}

namespace {

bool isInsideFolder(const QString &path, const QString &folder)
{
    // The root is handled apart: each absolute path counts as inside it, "/" included.
    if (folder == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
    return zavik::isPathUnder(path, folder);
}

} // namespace

ExternalPathClassification classifyExternalPaths(const QList<QUrl> &urls, const QList<MonitoredFolder> &folders,
                                                 const PathResolver &resolve)
{
    // A folder that does not resolve is left out, so no path can match it.
    QStringList watched;
    for (const MonitoredFolder &folder : folders)
        if (const std::optional<QString> path = resolve(zavik::standardizedPath(folder.url))) watched.append(*path);

    ExternalPathClassification result;
    for (const QUrl &url : urls) {
        const std::optional<QString> path = resolve(zavik::standardizedPath(url));
        if (!path) {
            result.outside.append(url);
            continue;
        }
        const QUrl resolvedURL = QUrl::fromLocalFile(*path);
        const bool inside = std::any_of(watched.cbegin(), watched.cend(),
                                        [&](const QString &folder) { return isInsideFolder(*path, folder); });
        (inside ? result.inside : result.outside).append(resolvedURL);
    }
    return result;
}
