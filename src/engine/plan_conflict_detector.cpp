#include "engine/plan_conflict_detector.h"

#include "engine/action_kind_groups.h"
#include "engine/held_pipeline_steps.h"
#include "engine/plan_paths.h"
#include "engine/plan_projection.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/file_name.h"

#include <QFileInfo>
#include <QUuid>

namespace {

// Where the file is once the plan has run: kinds that copy or act in place leave it at its source.
// Re-pointing standardizes it when it is used.
QUrl locationAfter(const OrganizationPlan &plan)
{
    return zavik::engine::isRelocating(plan.actionKind) ? plan.destinationURL : plan.sourceURL;
}

QString reservationKey(const QUrl &url)
{
    return zavik::standardizedPath(url);
}

bool isTaken(const QUrl &url, const QSet<QString> &reservedPaths, const PlanConflictDetector::PathExists &pathExists)
{
    return pathExists(zavik::urlPath(url)) || reservedPaths.contains(reservationKey(url));
}

} // namespace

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
    for (int number = 1; number <= numberedNameLimit; ++number) {
        const QString candidate = inFolder(zavik::numberedFileName(name, number));
        if (!pathExists(candidate) && !reservedPaths.contains(zavik::standardizedPath(candidate)))
            return QUrl::fromLocalFile(candidate);
    }
    return QUrl::fromLocalFile(
        inFolder(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') + name));
}

QUrl PlanConflictDetector::availableDestination(const QUrl &url, const QSet<QString> &reservedPaths,
                                                const PathExists &pathExists)
{
    return isTaken(url, reservedPaths, pathExists) ? firstAvailableDestination(url, reservedPaths, pathExists) : url;
}

QList<PlanConflictDetector::Resolution>
PlanConflictDetector::resolveInPlace(QList<OrganizationPlan> &plans, Strategy strategy, const PathExists &pathExists)
{
    QSet<QString> reserved;
    QHash<QUuid, QUrl> projected; // by file record identifier
    zavik::engine::HeldPipelineSteps skippedSteps;
    QList<Resolution> resolutions(plans.size());
    for (qsizetype i = 0; i < plans.size(); ++i) {
        Resolution &resolution = resolutions[i];
        // After a skipped step of its pipeline: planned where that step would have put the file, or resting
        // on the copy it would have made. It is skipped with that step, claiming nothing.
        if (skippedSteps.followsHeldStep(plans.at(i))) {
            skippedSteps.hold(plans.at(i));
            resolution.isSkipped = true;
            continue;
        }
        // Only a file an earlier plan acted on is re-pointed: any other stays where it is.
        if (const auto place = projected.constFind(plans.at(i).file.id); place != projected.cend())
            plans[i] = PlanProjection::rebased(plans.at(i), *place);
        OrganizationPlan &plan = plans[i];
        if (zavik::engine::isFilePlacing(plan.actionKind)) {
            const QString path = zavik::urlPath(plan.destinationURL);
            QString key = zavik::standardizedPath(path);
            // Re-pointed onto the place an earlier rule's step leaves the file, a step that would put it
            // there too leaves it where it is: the name taken there is the file's own, not another's.
            const bool staysInPlace = zavik::engine::isRelocating(plan.actionKind) &&
                                      key == zavik::standardizedPath(plan.sourceURL);
            const bool onDisk = !staysInPlace && pathExists(path);
            if (onDisk || (!staysInPlace && reserved.contains(key))) {
                resolution.conflict =
                    Conflict{plan.id, plan.file.name, plan.destinationURL,
                             firstAvailableDestination(plan.destinationURL, reserved, pathExists),
                             onDisk ? ConflictKind::destinationExistsOnDisk : ConflictKind::reservedByEarlierPlan};
                if (strategy == Strategy::skip) {
                    // A skipped plan claims nothing and leaves its file where it was.
                    resolution.isSkipped = true;
                    skippedSteps.hold(plan);
                    continue;
                }
                plan.destinationURL = resolution.conflict->resolvedDestination;
                key = reservationKey(plan.destinationURL);
            }
            reserved.insert(key);
        }
        projected.insert(plan.file.id, locationAfter(plan));
    }
    return resolutions;
}

QList<PlanConflictDetector::Outcome> PlanConflictDetector::resolve(const QList<OrganizationPlan> &plans,
                                                                   Strategy strategy, const PathExists &pathExists)
{
    QList<OrganizationPlan> resolved = plans;
    const QList<Resolution> resolutions = resolveInPlace(resolved, strategy, pathExists);
    QList<Outcome> outcomes;
    outcomes.reserve(resolved.size());
    for (qsizetype i = 0; i < resolved.size(); ++i)
        outcomes.append({std::move(resolved[i]), resolutions.at(i).conflict, resolutions.at(i).isSkipped});
    return outcomes;
}

QList<PlanConflictDetector::Conflict> PlanConflictDetector::conflicts(const QList<OrganizationPlan> &plans,
                                                                      Strategy strategy, const PathExists &pathExists)
{
    QList<Conflict> result;
    for (const Outcome &outcome : resolve(plans, strategy, pathExists))
        if (outcome.conflict) result.append(*outcome.conflict);
    return result;
}

QString PlanConflictDetector::Conflict::localizedDetail(Strategy strategy, ZavikLanguage language) const
{
    if (strategy == Strategy::skip)
        return ZavikLocalizer::phrase(QStringLiteral("目标已存在，已跳过 %@"), language, {fileName});
    return ZavikLocalizer::phrase(QStringLiteral("目标已存在，执行前已自动改名为 %@"), language,
                                  {zavik::lastPathComponent(zavik::urlPath(resolvedDestination))});
}

QHash<QUuid, PlanConflictDetector::Conflict> PlanConflictDetector::indexByPlanID(const QList<Conflict> &conflicts)
{
    QHash<QUuid, Conflict> index;
    for (const Conflict &conflict : conflicts)
        if (!index.contains(conflict.planID)) index.insert(conflict.planID, conflict);
    return index;
}

QString PlanConflictDetector::conflictCheckToken(Strategy strategy, const QList<QUuid> &planIDs)
{
    const size_t seed = QHashSeed::globalSeed();
    // Unsigned arithmetic: the sum wraps around by definition.
    quint64 sum = 0;
    quint64 exclusive = 0;
    for (const QUuid &id : planIDs) {
        const quint64 hash = qHash(id, seed);
        sum += hash;
        exclusive ^= hash;
    }
    const qint64 strategyHash = qint64(quint64(qHash(zavik::rawValue(strategy), seed)));
    return QStringLiteral("%1|%2|%3").arg(strategyHash).arg(sum).arg(exclusive);
}
