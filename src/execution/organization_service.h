#pragma once

#include "execution/organization_batch.h"
#include "execution/organization_service_error.h"
#include "model/operation_log.h"
#include "model/organization_plan.h"
#include "model/steps_under_way.h"
#include "platform/file_manager.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <expected>
#include <functional>
#include <optional>

// The outcome of one script or Shortcut run.
struct AutomationRunResult {
    qint32 terminationStatus = 0; // 0 when no program was started
    QString output;               // trimmed and cut to the service's limit
    AutomationExecutionMetadata metadata;

    auto fields() const { return std::tie(terminationStatus, output, metadata); }
};

// How one script kind is started.
struct ScriptLaunch {
    QString displayName; // stored untranslated
    QString executable;
    QStringList arguments;

    auto fields() const { return std::tie(displayName, executable, arguments); }
};

template <typename T> using OrganizationResult = std::expected<T, OrganizationFailure>;

// Performs one planned operation on the file system and reports it as an operation log. A value:
// copies share nothing, and every call blocks its thread until the work (or the script) is done.
struct OrganizationService {
    zavik::FileManager fileManager;
    double automationTimeout = 30.0; // seconds a script or Shortcut may run before it is stopped
    int maximumAutomationOutputCharacters = 4000;
    // A stopped run gets this long between the terminate request and the kill, and this long after it.
    double automationTerminationGrace = 2.0;
    double automationKillWait = 1.0;
    // Told, on the worker's thread, each time a batch split by volume has recorded a plan's failure (by its
    // position); lets a caller follow a run that stops.
    std::function<void(qsizetype position)> batchFailureRecorded;
    // Told, on the worker's thread, of each operation's log in `applyWithVolumeStrategy` as soon as it has
    // completed; lets a caller record it before the whole batch has ended.
    std::function<void(const OperationLog &log)> logCompleted;
    // Asked before each plan of `applyWithVolumeStrategy` is begun, from any of its workers; a stop ends
    // the batch there, and every plan not begun gets a log of the stop's outcome that gives its reason.
    std::function<std::optional<OrganizationBatchStop>()> stopBefore;
    // Counts each plan, undo and redo while it works on the disk; copies of the service count together, and
    // a caller that hands its own counter to the services it makes learns whether any file is in flight.
    zavik::StepsUnderWay stepsUnderWay;
    // The language of the texts the service writes into its logs (summaries, failure and skip reasons): the
    // user's, so that the history reads in one language whichever road a plan took.
    ZavikLanguage language = ZavikLanguage::system;

    OrganizationResult<OperationLog> apply(const OrganizationPlan &plan, std::optional<QUuid> snapshotID = {},
                                           std::optional<QUuid> executionBatchID = {}) const;

    // In list order; the first failure ends the run and is returned alone.
    OrganizationResult<QList<OperationLog>> apply(const QList<OrganizationPlan> &plans,
                                                  std::optional<QUuid> snapshotID = {},
                                                  std::optional<QUuid> executionBatchID = {}) const;
    // Never fails: one log per plan in list order. Independent transfers run split by volume, the
    // same-volume ones in order on one worker beside at most max(concurrency, 1) cross-volume ones; any
    // other list runs in order. After a failure the plans not yet started get skipped logs. Blocks the
    // calling thread until every worker has stopped.
    OrganizationBatchApplyResult applyWithVolumeStrategy(const QList<OrganizationPlan> &plans,
                                                         std::optional<QUuid> snapshotID,
                                                         std::optional<QUuid> executionBatchID,
                                                         int crossVolumeConcurrency) const;
    // The volume (where its mount is attached) of the nearest existing ancestor of the URL, the URL itself
    // included; none when that volume cannot be read.
    std::optional<QUrl> volumeURL(const QUrl &forExistingAncestorOf) const;

    // The URL itself when nothing is there and it is not reserved, else the first free numbered name.
    QUrl uniqueDestination(const QUrl &url, const QSet<QString> &reservedPaths) const;
    // To the Trash; when that fails for any reason but a missing item, removed for good instead.
    OrganizationResult<void> trashItemIfPossible(const QUrl &url) const;
    OrganizationResult<void> createZipArchive(const QUrl &sourceURL, const QUrl &destinationURL) const;
    OrganizationResult<void> updateFinderTag(const std::optional<QString> &tagName, const QUrl &url, bool adding) const;

    // Reversal and repetition of one logged operation; the file's place afterwards. The first failing step
    // ends the call and nothing before it is rolled back; no step replaces an item or deletes one for good.
    OrganizationResult<QUrl> undo(const OperationLog &log) const;
    OrganizationResult<QUrl> redo(const OperationLog &log) const;

    static QString summary(const OrganizationPlan &plan, const QUrl &finalDestination,
                           ZavikLanguage language = ZavikLanguage::system);
    // A source phrase translated for, and its arguments formatted in, the given language.
    static QString localizedFormat(const QString &phrase, const QVariantList &arguments,
                                   ZavikLanguage language = ZavikLanguage::system);

    // Script and Shortcut runners.
    OrganizationResult<AutomationRunResult> runAutomationScript(const QString &script, RuleActionKind actionKind,
                                                                const QUrl &fileURL) const;
    OrganizationResult<AutomationRunResult> runShortcut(const QString &name, const QUrl &fileURL) const;
    static ScriptLaunch scriptLaunch(RuleActionKind actionKind, const QString &script, const QUrl &fileURL);
    std::expected<AutomationRunResult, PlatformError>
    runProcess(const QString &executable, const QStringList &arguments, const QMap<QString, QString> &environment,
               const QString &displayName) const;
    // PATH, HOME, TMPDIR, USER, LOGNAME, SHELL, LANG and LC_ALL as the process had them at first use.
    static const QMap<QString, QString> &baseScriptEnvironment();

private:
    // The stop in force when `error` is a copy given up for it; none for any other failure.
    std::optional<OrganizationBatchStop> abandonedStop(const OrganizationFailure &error) const;
    OrganizationBatchApplyResult applyPartitionedByVolume(const QList<OrganizationPlan> &plans,
                                                          std::optional<QUuid> snapshotID,
                                                          std::optional<QUuid> executionBatchID,
                                                          int crossVolumeConcurrency) const;
    // `lostTags` receives the tags a copy could not take to the destination, `createdFolders` the folders
    // made for it; `nothingDone` is set to the source phrase of why, and nothing is done, when the copy or
    // archive is there already, the file is already where the plan puts it, or a copy would be the file.
    OrganizationResult<QUrl> transfer(const OrganizationPlan &plan, QStringList *lostTags, QStringList *createdFolders,
                                      QString *nothingDone) const;
    // Undo's step on the disk, before the folders the operation made are cleared away.
    OrganizationResult<QUrl> undoFileStep(const OperationLog &log) const;
    // A move tried before any check, as most moves succeed: `to` once moved. Empty when the refusal is one
    // the checks explain, "exists" (then `*taken` is set), "no such file" or "not a directory"; otherwise
    // the move's failure.
    std::optional<OrganizationResult<QUrl>> movedWithoutChecks(const QUrl &from, const QUrl &to, bool *taken = nullptr,
                                                               QStringList *lostTags = nullptr) const;
    // The same, with both paths already read off their URLs.
    std::optional<OrganizationResult<QUrl>> movedWithoutChecks(const QString &fromPath, const QUrl &to,
                                                               const QString &toPath, bool *taken,
                                                               QStringList *lostTags) const;
    // `place` at the first free name for `wanted`; a name taken between the check and the act is passed by.
    OrganizationResult<QUrl> placeAtFreeName(const QUrl &wanted,
                                             const std::function<OrganizationResult<void>(const QUrl &)> &place) const;
    // A destination planned inside its file's folder must still lie there with links followed, checked on
    // the real path of the part of it that exists; the escape is refused as the plan would have been.
    // `sourcePath` and `destinationPath` are the plan's two paths.
    OrganizationResult<void> confineDestination(const OrganizationPlan &plan, const QString &sourcePath,
                                                const QString &destinationPath) const;
};
