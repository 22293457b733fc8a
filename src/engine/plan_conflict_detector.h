#pragma once

#include "model/canonical_text.h"
#include "model/case_set.h"
#include "model/organization_plan.h"
#include "model/zavik_language.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

// Finding destinations that no earlier plan and no existing item has taken.
struct PlanConflictDetector {
    // Answers whether an item exists at a path.
    using PathExists = std::function<bool(const QString &path)>;

    // The user's choice for a taken destination.
    enum class Strategy { autoRename, skip };

    // Why a destination is taken.
    enum class ConflictKind { reservedByEarlierPlan, destinationExistsOnDisk };

    struct Conflict {
        QUuid planID;
        QString fileName; // the file's name as the plan sees it after re-pointing
        QUrl originalDestination;
        QUrl resolvedDestination; // the first free name next to the original
        ConflictKind kind = ConflictKind::reservedByEarlierPlan;

        auto fields() const { return std::tie(planID, fileName, originalDestination, resolvedDestination, kind); }
        QUuid id() const { return planID; }
        // The one-line explanation shown with the plan; it follows the strategy asked about.
        QString localizedDetail(Strategy strategy, ZavikLanguage language) const;
    };

    struct Outcome {
        OrganizationPlan plan; // re-pointed, and carrying its free name when it was given one
        std::optional<Conflict> conflict;
        bool isSkipped = false;

        auto fields() const { return std::tie(plan, conflict, isSkipped); }
        QUuid id() const { return plan.id; }
    };

    // What resolving did to one plan, when the plan itself was changed in place. A plan skipped without a
    // conflict of its own was planned where a skipped earlier step of its pipeline would have put the file.
    struct Resolution {
        std::optional<Conflict> conflict;
        bool isSkipped = false;
    };

    // One outcome per plan, in order. Each plan is first re-pointed onto where the earlier plans leave
    // its file; a file-placing plan whose destination exists or was claimed earlier is given the first
    // free name, or skipped (claiming nothing) under `skip`, and the later steps of its pipeline planned
    // where it would have put the file are skipped with it.
    static QList<Outcome> resolve(const QList<OrganizationPlan> &plans, Strategy strategy,
                                  const PathExists &pathExists);
    // `resolve` on the plans themselves, for a caller that keeps the list: each plan is re-pointed and
    // given its free name in place, and what happened to it is returned at its index.
    static QList<Resolution> resolveInPlace(QList<OrganizationPlan> &plans, Strategy strategy,
                                            const PathExists &pathExists);
    // The conflicts of `resolve`'s outcomes, in plan order, skipped plans included.
    static QList<Conflict> conflicts(const QList<OrganizationPlan> &plans, Strategy strategy,
                                     const PathExists &pathExists);
    // The URL itself when it neither exists nor is reserved; else the first available destination.
    static QUrl availableDestination(const QUrl &url, const QSet<QString> &reservedPaths, const PathExists &pathExists);
    // How far numbered names go before a random one is taken.
    static constexpr int numberedNameLimit = 999;
    // The first of "name-1.ext" … "name-999.ext" (no dot for a name without extension) in the URL's
    // folder that neither exists nor is reserved (reserved paths are compared with the candidate's
    // standardized path); past 999, "<random UUID>-<full name>" without a further test.
    static QUrl firstAvailableDestination(const QUrl &url, const QSet<QString> &reservedPaths,
                                          const PathExists &pathExists);
    // The first conflict of each plan.
    static QHash<QUuid, Conflict> indexByPlanID(const QList<Conflict> &conflicts);
    // "<strategy hash>|<sum>|<xor>" over the plan identifiers' hashes: independent of their order, and
    // comparable only within one run of the program (the hashes are seeded per process).
    static QString conflictCheckToken(Strategy strategy, const QList<QUuid> &planIDs);
};

template <> struct zavik::CaseTable<PlanConflictDetector::Strategy> {
    static constexpr const char *typeName = "PlanConflictDetector.Strategy";
    static constexpr std::array rawValues{"自动改名", "跳过"};
};

template <> struct zavik::CaseTable<PlanConflictDetector::ConflictKind> {
    static constexpr const char *typeName = "PlanConflictDetector.ConflictKind";
    static constexpr std::array rawValues{"reservedByEarlierPlan", "destinationExistsOnDisk"};
};
