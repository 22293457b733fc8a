#include "engine/plan_conflict_detector.h"

#include "model/standardized_path.h"
#include "platform/file_name.h"

#include <QFileInfo>
#include <QUuid>

QUrl PlanConflictDetector::firstAvailableDestination(const QUrl &url, const QSet<QString> &reservedPaths,
                                                     const PathExists &pathExists)
{
    const QString path = zavik::urlPath(url);
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString name = info.fileName();
    const auto inFolder = [&folder](const QString &candidate) {
        return folder.endsWith(QLatin1Char('/')) ? folder + candidate : folder + QLatin1Char('/') + candidate;
    };
    for (int number = 1; number <= 999; ++number) {
        const QString candidate = inFolder(zavik::numberedFileName(name, number));
        if (!pathExists(candidate) && !reservedPaths.contains(zavik::standardizedPath(candidate)))
            return QUrl::fromLocalFile(candidate);
    }
    return QUrl::fromLocalFile(
        inFolder(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') + name));
}
