#include "store/zavik_store.h"

#include "cleanup/duplicate_detector.h"
#include "cleanup/project_cache_scanner.h"
#include "engine/plan_satisfaction.h"
#include "engine/rule_health_analyzer.h"
#include "model/standardized_path.h"
#include "model/tag_names_by_url.h"
#include "platform/directory_listing.h"
#include "store/continue_in.h"
#include "store/promised_result.h"

#include <QFile>
#include <QTimer>

#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr auto planRefreshDebounce = 120ms;
constexpr qsizetype savedBytesStatCacheLimit = 5000;
constexpr double msecsPerDay = 86400000.0;

// Feeds values into one hash seeded per process.
class SignatureHasher {
public:
    quint64 value() const { return m_value; }

    template <typename T> void add(const T &value) { mix(qHash(value, m_seed)); }
    void add(const QDateTime &date) { mix(qHash(date.toMSecsSinceEpoch(), m_seed)); }
    template <typename T> void add(const std::optional<T> &value)
    {
        add(value.has_value());
        if (value) add(*value);
    }
    template <typename T> void add(const QList<T> &list)
    {
        add(list.size());
        for (const T &element : list)
            add(element);
    }
    // A set's or map's hashes, combined independently of their order.
    struct Unordered {
        qsizetype count = 0;
        quint64 sum = 0;
        quint64 exclusive = 0;
        void add(quint64 hash)
        {
            ++count;
            sum += hash;
            exclusive ^= hash;
        }
    };
    void add(const Unordered &unordered)
    {
        add(unordered.count);
        mix(unordered.sum);
        mix(unordered.exclusive);
    }
    size_t seed() const { return m_seed; }

private:
    void mix(quint64 h) { m_value = QtPrivate::QHashCombine()(m_value, h); }

    size_t m_seed = QHashSeed::globalSeed();
    quint64 m_value = m_seed;
};

// Every field of the record the engine may read: all but the identifier, which names the value only.
void addFile(SignatureHasher &hasher, const FileRecord &file)
{
    hasher.add(file.url);
    hasher.add(file.name);
    hasher.add(file.fileExtension);
    hasher.add(zavik::casePosition(file.category));
    hasher.add(file.byteSize);
    hasher.add(file.modifiedAt);
    hasher.add(file.createdAt);
    hasher.add(file.folderURL);
    hasher.add(file.sourceApplication);
    hasher.add(file.finderTags);
    const ProjectContext &project = file.projectContext;
    hasher.add(project.isInProject);
    hasher.add(project.projectRootPath);
    hasher.add(project.isBuildArtifact);
    hasher.add(project.isGitTracked);
}

// Each input of the snapshot hashed on its own, in the snapshot's order.
quint64 filesSignature(const QList<FileRecord> &files)
{
    SignatureHasher hasher;
    hasher.add(files.size());
    for (const FileRecord &file : files)
        addFile(hasher, file);
    return hasher.value();
}

template <typename T> quint64 listSignature(const QList<T> &list)
{
    SignatureHasher hasher;
    hasher.add(list);
    return hasher.value();
}

quint64 contentSignature(const ContentSearchIndex &index)
{
    SignatureHasher hasher;
    const size_t seed = hasher.seed();
    SignatureHasher::Unordered content;
    for (auto entry = index.cbegin(); entry != index.cend(); ++entry)
        content.add(QtPrivate::QHashCombine()(qHash(entry.key(), seed), qHash(entry.value(), seed)));
    hasher.add(content);
    return hasher.value();
}

quint64 duplicatesSignature(const QSet<QUrl> &urls)
{
    SignatureHasher hasher;
    SignatureHasher::Unordered duplicates;
    for (const QUrl &url : urls)
        duplicates.add(qHash(url, hasher.seed()));
    hasher.add(duplicates);
    return hasher.value();
}

quint64 tagsSignature(const QList<ZavikTag> &tags)
{
    SignatureHasher hasher;
    hasher.add(tags.size());
    for (const ZavikTag &tag : tags) {
        hasher.add(tag.id);
        hasher.add(tag.name);
        hasher.add(zavik::rawValue(tag.color));
    }
    return hasher.value();
}

quint64 assignmentsSignature(const QList<FileTagAssignment> &assignments)
{
    SignatureHasher hasher;
    hasher.add(assignments.size());
    for (const FileTagAssignment &assignment : assignments) {
        hasher.add(assignment.id);
        hasher.add(assignment.fileURL);
        hasher.add(assignment.tagID);
    }
    return hasher.value();
}

using InputSignatures = std::array<quint64, 8>;

// The inputs from this position of the signatures on are those an engine indexes when it is made: the
// content index, the duplicates, the tags with their assignments, and the language.
constexpr size_t firstEngineInput = 3;

// The hash of each input; one still shared with the cached entry's inputs is the same value, so its hash
// is taken from there instead of hashing 100,000 records again.
InputSignatures inputSignatures(const ZavikStore::PlanRefreshSnapshot &snapshot,
                                const std::optional<ZavikStore::PlanRefreshCacheEntry> &cached)
{
    InputSignatures parts;
    const auto part = [&cached, &parts](size_t index, bool sharedWithCached, const auto &hash) {
        parts[index] = cached && sharedWithCached ? cached->inputSignatures[index] : hash();
    };
    const ZavikStore::PlanRefreshSnapshot *before = cached ? &cached->inputs : nullptr;
    part(0, before && snapshot.files.isSharedWith(before->files), [&] { return filesSignature(snapshot.files); });
    part(1, before && snapshot.rules.isSharedWith(before->rules), [&] { return listSignature(snapshot.rules); });
    part(2, before && snapshot.exclusions.isSharedWith(before->exclusions),
         [&] { return listSignature(snapshot.exclusions); });
    part(3, before && snapshot.contentSearchIndex.isSharedWith(before->contentSearchIndex),
         [&] { return contentSignature(snapshot.contentSearchIndex); });
    // Made afresh for every snapshot, and small: always hashed.
    part(4, false, [&] { return duplicatesSignature(snapshot.duplicateFileURLs); });
    part(5, before && snapshot.tags.isSharedWith(before->tags), [&] { return tagsSignature(snapshot.tags); });
    part(6, before && snapshot.fileTagAssignments.isSharedWith(before->fileTagAssignments),
         [&] { return assignmentsSignature(snapshot.fileTagAssignments); });
    part(7, false, [&] { return quint64(qHash(zavik::rawValue(snapshot.language), QHashSeed::globalSeed())); });
    return parts;
}

quint64 combinedSignature(const InputSignatures &parts)
{
    SignatureHasher hasher;
    for (const quint64 part : parts)
        hasher.add(part);
    return hasher.value();
}

bool isDayCount(RuleConditionKind kind)
{
    return kind == RuleConditionKind::modifiedWithinDays || kind == RuleConditionKind::modifiedBeforeDays ||
           kind == RuleConditionKind::createdWithinDays || kind == RuleConditionKind::createdBeforeDays;
}

// The day-count thresholds of the enabled rules as (reads the creation date, span in milliseconds).
QList<std::pair<bool, double>> dayThresholds(const RuleEngine &engine, const QList<OrganizationRule> &rules)
{
    QList<std::pair<bool, double>> thresholds;
    const auto take = [&thresholds](const RuleEngine::CompiledCondition &condition) {
        const RuleConditionKind kind = condition.condition.kind;
        if (!isDayCount(kind) || !condition.number || std::isnan(*condition.number) || *condition.number < 0) return;
        const bool created = kind == RuleConditionKind::createdWithinDays || kind == RuleConditionKind::createdBeforeDays;
        thresholds.append({created, *condition.number * msecsPerDay});
    };
    for (const OrganizationRule &rule : rules) {
        if (!rule.isEnabled) continue;
        const RuleEngine::CompiledRule compiled = engine.compile(rule);
        for (const auto &condition : compiled.conditions)
            take(condition);
        for (const auto &group : compiled.conditionGroups)
            for (const auto &condition : group.conditions)
                take(condition);
    }
    std::ranges::sort(thresholds);
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
    return thresholds;
}

// The first moment after `from` at which some file's age passes a day-count threshold, which flips the
// answer of that condition; none when no enabled rule counts days.
std::optional<QDateTime> nextThresholdCrossing(const RuleEngine &engine, const ZavikStore::PlanRefreshSnapshot &snapshot,
                                               const QDateTime &from)
{
    const QList<std::pair<bool, double>> thresholds = dayThresholds(engine, snapshot.rules);
    if (thresholds.isEmpty()) return std::nullopt;
    const double start = double(from.toMSecsSinceEpoch());
    constexpr double latest = 8.64e15; // the end of the representable dates
    double earliest = latest;
    for (const FileRecord &file : snapshot.files) {
        const double modified = double(file.modifiedAt.toMSecsSinceEpoch());
        const std::optional<double> creation =
            file.createdAt ? std::optional(double(file.createdAt->toMSecsSinceEpoch())) : std::nullopt;
        for (const auto &[created, span] : thresholds) {
            if (created && !creation) continue;
            const double date = created ? *creation : modified;
            // Within the span up to and including this moment, past it one millisecond later.
            const double crossing = std::floor(date + span) + 1;
            if (crossing > start && crossing < earliest) earliest = crossing;
        }
    }
    if (earliest >= latest) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(earliest), Qt::UTC);
}

RuleEngine engineFor(const ZavikStore::PlanRefreshSnapshot &snapshot, const RuleEngine::Clock &now)
{
    return RuleEngine(snapshot.contentSearchIndex,
                      zavik::tagNamesByURL(snapshot.fileTagAssignments, snapshot.tags),
                      snapshot.duplicateFileURLs, snapshot.language, now);
}

// The engine of the cached build while the inputs it indexed keep their hashes (indexing the content and the
// tags by path again would cost a tenth of the build where much is indexed), else one made for the snapshot.
std::shared_ptr<const RuleEngine> refreshEngine(const ZavikStore::PlanRefreshSnapshot &snapshot,
                                                const InputSignatures &parts,
                                                const std::optional<ZavikStore::PlanRefreshCacheEntry> &cached,
                                                const RuleEngine::Clock &now)
{
    if (cached && cached->engine &&
        std::equal(parts.cbegin() + firstEngineInput, parts.cend(),
                   cached->inputSignatures.cbegin() + firstEngineInput))
        return std::make_shared<const RuleEngine>(cached->engine->withFreshFolderLookups());
    return std::make_shared<const RuleEngine>(engineFor(snapshot, now));
}

QList<OrganizationPlan> unsatisfied(const QList<OrganizationPlan> &plans, const ZavikStore::PlanRefreshSnapshot &snapshot,
                                    const zavik::CancellationToken &cancellation)
{
    if (cancellation.isCancelled()) return {};
    const PlanSatisfactionContext context = PlanSatisfaction::makeContext(snapshot.tags, snapshot.fileTagAssignments,
                                                                          snapshot.language, snapshot.madeResults);
    return PlanSatisfaction::filterUnsatisfied(plans, context, cancellation);
}

struct PlanRefreshResult {
    ZavikStore::PlanRefreshCacheEntry cache;
    QList<OrganizationPlan> plans;
};

// The cached plans in the order they were built, by address.
QList<const OrganizationPlan *> inBuildOrder(const ZavikStore::PlanRefreshCacheEntry &entry)
{
    QList<const OrganizationPlan *> plans;
    plans.reserve(entry.unsatisfiedPlans.size() + entry.satisfiedPlans.size());
    qsizetype next = 0;
    const auto takeSatisfied = [&] {
        while (next < entry.satisfiedPlans.size() && entry.satisfiedPlans.at(next).first == plans.size())
            plans.append(&entry.satisfiedPlans.at(next++).second);
    };
    for (const OrganizationPlan &plan : entry.unsatisfiedPlans) {
        takeSatisfied();
        plans.append(&plan);
    }
    takeSatisfied();
    return plans;
}

QList<const OrganizationPlan *> addresses(const QList<OrganizationPlan> &plans)
{
    QList<const OrganizationPlan *> addresses;
    addresses.reserve(plans.size());
    for (const OrganizationPlan &plan : plans)
        addresses.append(&plan);
    return addresses;
}

// The positions of the plans already done; none once cancelled. Where the same plans were checked before
// with the same context, `before` holds the positions found done then (ascending): only an answer that reads
// the disk can have changed since, so only those are asked again.
std::optional<QList<qsizetype>> satisfiedRows(const QList<const OrganizationPlan *> &plans,
                                              const PlanSatisfactionContext &context,
                                              const zavik::CancellationToken &cancellation,
                                              const QList<qsizetype> *before = nullptr)
{
    QList<qsizetype> rows;
    qsizetype next = 0;
    for (qsizetype row = 0; row < plans.size(); ++row) {
        if (cancellation.isCancelled()) return std::nullopt;
        const OrganizationPlan &plan = *plans.at(row);
        const bool wasDone = before && next < before->size() && before->at(next) == row;
        if (wasDone) ++next;
        const bool done = before && !PlanSatisfaction::readsDisk(plan)
                              ? wasDone
                              : PlanSatisfaction::isSatisfied(plan, context, cancellation);
        if (done) rows.append(row);
    }
    if (cancellation.isCancelled()) return std::nullopt; // the last comparison may have been cut short
    return rows;
}

QList<qsizetype> positions(const QList<std::pair<qsizetype, OrganizationPlan>> &plans)
{
    QList<qsizetype> rows;
    rows.reserve(plans.size());
    for (const auto &plan : plans)
        rows.append(plan.first);
    return rows;
}

// Splits the built plans at the done `rows` (ascending) into the entry, moving them rather than copying:
// a plan carries its whole rule. A Trash or delete step kept notes the copies and archives it rests on.
void split(QList<OrganizationPlan> plans, const QList<qsizetype> &rows, ZavikStore::PlanRefreshCacheEntry &entry)
{
    PlanSatisfaction::noteMadeResults(plans, rows);
    entry.satisfiedPlans.clear();
    for (const qsizetype row : rows)
        entry.satisfiedPlans.append({row, std::move(plans[row])});
    qsizetype kept = 0;
    qsizetype next = 0;
    for (qsizetype row = 0; row < plans.size(); ++row) {
        if (next < rows.size() && rows.at(next) == row) {
            ++next;
            continue;
        }
        if (kept != row) plans[kept] = std::move(plans[row]);
        ++kept;
    }
    plans.resize(kept);
    entry.unsatisfiedPlans = std::move(plans);
}

// The worker of a refresh: the cached build while its inputs and their day thresholds hold, else a new
// one; either way filtered against the disk as it is now, where a cached build asks again only the answers
// that read the disk. When the disk gives the same answers as last time, the list published last time is
// handed back as it is.
PlanRefreshResult refreshedPlans(const ZavikStore::PlanRefreshSnapshot &snapshot,
                                 const std::optional<ZavikStore::PlanRefreshCacheEntry> &cached,
                                 const RuleEngine::Clock &now, const zavik::CancellationToken &cancellation)
{
    PlanRefreshResult result;
    const InputSignatures parts = inputSignatures(snapshot, cached);
    const quint64 signature = combinedSignature(parts);
    const QDateTime startedAt = now();
    const PlanSatisfactionContext context = PlanSatisfaction::makeContext(snapshot.tags, snapshot.fileTagAssignments,
                                                                          snapshot.language, snapshot.madeResults);
    if (cached && cached->signature == signature && (!cached->rebuildAfter || startedAt < *cached->rebuildAfter)) {
        const QList<const OrganizationPlan *> plans = inBuildOrder(*cached);
        const QList<qsizetype> before = positions(cached->satisfiedPlans);
        const std::optional<QList<qsizetype>> rows = satisfiedRows(plans, context, cancellation, &before);
        if (!rows) return {};
        result.cache = *cached;
        if (*rows != before) {
            QList<OrganizationPlan> whole;
            whole.reserve(plans.size());
            for (const OrganizationPlan *plan : plans) {
                whole.append(*plan);
                whole.last().restsOnMadeResults.clear(); // noted again for the copies done now
            }
            split(std::move(whole), *rows, result.cache);
        }
    } else {
        const std::shared_ptr<const RuleEngine> engine = refreshEngine(snapshot, parts, cached, now);
        QList<OrganizationPlan> built =
            engine->buildPlans(snapshot.files, snapshot.rules, snapshot.exclusions, true, false, cancellation);
        const std::optional<QList<qsizetype>> rows = satisfiedRows(addresses(built), context, cancellation);
        if (!rows) return {};
        result.cache.signature = signature;
        result.cache.rebuildAfter = nextThresholdCrossing(*engine, snapshot, startedAt);
        result.cache.engine = engine;
        split(std::move(built), *rows, result.cache);
    }
    // The newest inputs with their hashes, so that the next refresh compares against these.
    result.cache.inputs = snapshot;
    result.cache.inputSignatures = parts;
    result.plans = result.cache.unsatisfiedPlans;
    return result;
}

} // namespace

QSet<QUrl> ZavikStore::duplicateFileURLs() const
{
    verifyStoreThread("duplicateFileURLs");
    return DuplicateDetector::duplicateURLsBesideKeepers(m_duplicateGroups);
}

void ZavikStore::runLater(std::chrono::milliseconds delay, std::function<void()> action)
{
    if (m_dependencies.runLater) return m_dependencies.runLater(delay, std::move(action));
    QTimer::singleShot(delay, this, std::move(action));
}

void ZavikStore::runInBackground(std::function<void()> work)
{
    if (m_dependencies.runInBackground) return m_dependencies.runInBackground(std::move(work));
    m_workerPool.start(std::move(work));
}

void ZavikStore::refreshPlans()
{
    verifyStoreThread("refreshPlans");
    const quint64 generation = ++m_planRefreshGeneration;
    if (m_planRefreshTask) m_planRefreshTask->cancel();
    const StoreTask<> task;
    m_planRefreshTask = task;
    runLater(planRefreshDebounce, [this, generation, cancellation = task.cancellation] {
        startPlanRefresh(generation, cancellation);
    });
}

void ZavikStore::startPlanRefresh(quint64 generation, const zavik::CancellationToken &cancellation)
{
    verifyStoreThread("refreshPlans");
    if (cancellation.isCancelled() || generation != m_planRefreshGeneration) return;
    if (m_stagedSelection) return startStagedSelectionRefresh(generation, cancellation);
    // The guard's holds are laid over the cached build, not kept in it: a folder's age changes without any
    // input of the build changing.
    const auto work = [snapshot = planRefreshSnapshot(), cached = m_planRefreshCache, now = m_dependencies.now,
                       hold = newFolderHold(), cancellation] {
        PlanRefreshResult result = refreshedPlans(snapshot, cached, now, cancellation);
        result.plans = hold.applied(std::move(result.plans));
        return result;
    };
    QFuture<PlanRefreshResult> future = promisedResult<PlanRefreshResult>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); }, work);
    if (m_planRefreshTask) m_planRefreshTask->future = QFuture<void>(future);
    zavik::continueIn(this, future, [this, generation, cancellation,
                                     releases = m_newFolderReleases](PlanRefreshResult result) {
        if (cancellation.isCancelled() || generation != m_planRefreshGeneration) return;
        if (releases != m_newFolderReleases) {
            // The user held or released a plan while these were built: they carry the releases of before.
            // The build stands, so the plans are made again from it with the releases as they are now.
            m_planRefreshCache = std::move(result.cache);
            return startPlanRefresh(generation, cancellation);
        }
        keepNewFolderReleasesOf(result.plans);
        setPlanRefreshFoundPlans(!result.plans.isEmpty());
        setPlans(std::move(result.plans));
        m_planRefreshCache = std::move(result.cache);
        m_planRefreshTask.reset();
    });
}

ZavikStore::PlanRefreshSnapshot ZavikStore::planRefreshSnapshot() const
{
    verifyStoreThread("planRefreshSnapshot");
    return {files(), rules(), exclusions(), contentSearchIndex(), duplicateFileURLs(), tags(), fileTagAssignments(),
            appLanguage(), m_dependencies.madeResults};
}

quint64 ZavikStore::planRefreshSignature(const PlanRefreshSnapshot &snapshot)
{
    return combinedSignature(inputSignatures(snapshot, std::nullopt));
}

QList<OrganizationPlan> ZavikStore::buildPlans(const QUuid &ruleID, const PlanRefreshSnapshot &snapshot,
                                               const zavik::CancellationToken &cancellation,
                                               const RuleEngine::Clock &now)
{
    const auto rule = std::ranges::find(snapshot.rules, ruleID, &OrganizationRule::id);
    if (rule == snapshot.rules.cend()) return {};
    const RuleEngine engine = engineFor(snapshot, now);
    const QList<OrganizationPlan> plans =
        engine.buildPlans(snapshot.files, *rule, snapshot.exclusions, snapshot.rules, true, cancellation);
    return unsatisfied(plans, snapshot, cancellation);
}

RuleEngine ZavikStore::makeRuleEngine(const std::optional<ContentSearchIndex> &contentSearchIndex) const
{
    verifyStoreThread("makeRuleEngine");
    return RuleEngine(contentSearchIndex.value_or(m_contentSearchIndex), ruleTagNamesByURL(), duplicateFileURLs(),
                      m_appLanguage, m_dependencies.now);
}

QFuture<QList<RuleHealthReport>> ZavikStore::inspectRuleHealth() const
{
    verifyStoreThread("inspectRuleHealth");
    // Asked for by the user, so on the shared pool at normal priority; every call runs to its end.
    return promisedResult<QList<RuleHealthReport>>(
        [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); },
        [snapshot = planRefreshSnapshot(), now = m_dependencies.now] {
            const RuleHealthAnalyzer analyzer(snapshot.contentSearchIndex,
                                              zavik::tagNamesByURL(snapshot.fileTagAssignments, snapshot.tags),
                                              snapshot.duplicateFileURLs, snapshot.language, now);
            return analyzer.analyze(snapshot.rules, snapshot.files, snapshot.exclusions);
        });
}

qint64 ZavikStore::estimatedSavedBytes(const OperationLog &log)
{
    verifyStoreThread("estimatedSavedBytes");
    if (log.byteSize) return *log.byteSize;
    const QString path = zavik::urlPath(log.destinationURL);
    if (const auto cached = m_savedBytesStatCache.constFind(path); cached != m_savedBytesStatCache.cend())
        return *cached;
    // An unreadable or vanished item counts as nothing and is asked again next time.
    const auto status = zavik::itemStatus(QFile::encodeName(path));
    if (!status) return 0;
    if (m_savedBytesStatCache.size() > savedBytesStatCacheLimit) m_savedBytesStatCache.clear();
    m_savedBytesStatCache.insert(path, status->byteSize);
    return status->byteSize;
}

void ZavikStore::refreshProjectCacheRecords()
{
    verifyStoreThread("refreshProjectCacheRecords");
    const quint64 generation = ++m_projectCacheRefreshGeneration;
    if (m_projectCacheRefreshTask) m_projectCacheRefreshTask->cancel();
    const zavik::CancellationToken cancellation;
    runLater(0ms, [this, generation, cancellation, folders = m_folders] {
        startProjectCacheRefresh(generation, cancellation, folders);
    });
}

void ZavikStore::startProjectCacheRefresh(quint64 generation, const zavik::CancellationToken &cancellation,
                                          const QList<MonitoredFolder> &folders)
{
    verifyStoreThread("refreshProjectCacheRecords");
    if (generation != m_projectCacheRefreshGeneration) return;
    // A newer request cancels this token, which stops the walk at its next entry.
    QFuture<QList<ProjectCacheRecord>> future = promisedResult<QList<ProjectCacheRecord>>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); },
        [folders, cancellation] { return zavik::ProjectCacheScanner().scan(folders, cancellation); });
    m_projectCacheRefreshTask = StoreTask<QList<ProjectCacheRecord>>{future, cancellation};
    zavik::continueIn(this, future, [this, generation, cancellation](QList<ProjectCacheRecord> records) {
        if (cancellation.isCancelled() || generation != m_projectCacheRefreshGeneration) return;
        setProjectCacheRecords(std::move(records));
        m_projectCacheRefreshTask.reset();
        refreshPlans();
    });
}
