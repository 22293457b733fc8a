#pragma once

#include "engine/plan_conflict_detector.h"
#include "execution/organization_service_error.h"
#include "model/organization_plan.h"
#include "model/zavik_language.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>
#include <variant>

// A plan refused before any file is touched: it carries a block reason, or its file lies in a project.
struct ProjectProtectionError {
    static QString domain() { return QStringLiteral("ZavikProjectProtection"); }
    enum class Code { blocked = 1, insideProject = 2 };

    Code code = Code::blocked;
    QString localizedDescription;

    auto fields() const { return std::tie(code, localizedDescription); }
};

// What applying one plan fails with: the refusal above, or the file-operation service's own failure.
struct ExecutionFailure {
    std::variant<ProjectProtectionError, OrganizationFailure> error;

    ExecutionFailure(ProjectProtectionError protection) : error(std::move(protection)) {}
    ExecutionFailure(OrganizationFailure failure) : error(std::move(failure)) {}

    auto fields() const { return std::tie(error); }
    // A refusal as it was worded; the service's failure in `language`.
    QString localizedDescription(ZavikLanguage language) const;
    bool isAbandoned() const
    {
        const OrganizationFailure *failure = std::get_if<OrganizationFailure>(&error);
        return failure && failure->isAbandoned();
    }
};

// The two lists preparation hands back; every plan given ends in exactly one.
struct PreparedExecutionPlans {
    QList<OrganizationPlan> executable;
    QList<OrganizationPlan> skipped;

    auto fields() const { return std::tie(executable, skipped); }
};

namespace zavik::execution {

constexpr qint64 newDirectoryAgeLimitSeconds = 86'400;

// A file inside a software project, not a build artefact, acted on by a guarded kind, with neither the
// plan's exemption nor a rule that allows project files.
bool isProjectProtected(const OrganizationPlan &plan);
// The refusal applied just before a plan runs: project protection first, then a non-empty block reason.
std::expected<void, ProjectProtectionError> checkProjectProtection(const OrganizationPlan &plan,
                                                                   ZavikLanguage language);

// What preparation reads of the world, so that it can run off the GUI thread and be tested with a clock
// and a folder age of the test's choosing.
struct ExecutionPreparationContext {
    ZavikLanguage language = ZavikLanguage::system;
    QDateTime now;
    std::function<std::optional<QDateTime>(const QUrl &fileURL)> sourceDirectoryCreatedAt;
    PlanConflictDetector::PathExists pathExists;
    // The names in a folder, as the file system spells them (an empty set where no folder is), when
    // reading it costs less than `lookups` existence tests; none otherwise, or when it cannot be read.
    std::function<std::optional<QSet<QByteArray>>(const QString &folderPath, qsizetype lookups)> folderNames;
    std::function<std::optional<QUrl>(const QUrl &url)> volumeURL;
};

// Skips blocked, protected and freshly created-folder plans and copies or archives already made,
// resolves destination conflicts by the strategy and sets the volume relationship of the rest; every later
// step of a skipped step's pipeline is skipped with it (a copy or archive made already is done, not skipped).
// `skipped` holds the first pass's plans in input order, then the copies and archives made already, then
// those skipped by conflict resolution.
PreparedExecutionPlans prepareExecutionPlans(const QList<OrganizationPlan> &plans,
                                             PlanConflictDetector::Strategy strategy,
                                             const ExecutionPreparationContext &context);

// Gives every plan the new-folder guard would skip that skip reason and kind, as preparation would, so that
// a Dry Run shows such plans as protected until the user releases them. Plans already blocked keep their
// reason; reads only the context's language, clock and folder dates.
void blockPlansInNewFolders(QList<OrganizationPlan> &plans, const ExecutionPreparationContext &context);

// The guard's reason, for a plan held again after the user had released it.
QString newFolderHoldReason(ZavikLanguage language);

OrganizationPlanReviewNote conflictNote(const PlanConflictDetector::Conflict &conflict,
                                        PlanConflictDetector::Strategy strategy, ZavikLanguage language);

} // namespace zavik::execution
