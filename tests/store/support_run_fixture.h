#pragma once

#include "store/support_files.h"
#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include <cerrno>

#include <QtTest>

using Step = zavik::FileManager::Step;

// A store whose clock, timers and scans are the test's; `faults` sees every file step of the run.
struct RunFixture {
    ManualScheduling scheduling;
    std::function<int(Step, const QString &)> faults;
    // Asked on the ledger's thread before each log is sealed for it.
    std::function<std::optional<zavik::PersistenceError>()> ledgerFaults;
    // Asked on the walk's thread for each repository a scan meets; git itself when none.
    FileScanner::GitRunner gitListing;
    StoreFixture f{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
        dependencies.gitTrackedFiles = [this](const QString &root, const zavik::CancellationToken &cancel) {
            return gitListing ? gitListing(root, cancel) : GitTrackedFiles{}(root, cancel);
        };
        dependencies.fileFaults = [this](Step step, const QString &path) { return faults ? faults(step, path) : 0; };
        dependencies.ledgerFaults = [this] { return ledgerFaults ? ledgerFaults() : std::nullopt; };
    }};
    ZavikStore &store = *f.store;
    OrganizationRule rule;

    RunFixture()
    {
        qputenv("XDG_DATA_HOME", f.root.filePath(QStringLiteral("xdg-data")).toUtf8());
        store.startUp();
        store.setAppLanguage(ZavikLanguage::english);
        rule.name = QStringLiteral("Sort");
        scheduling.drain();
    }

    ~RunFixture() { scheduling.drop(); }

    QString home(const QString &path) const { return f.root.filePath(QStringLiteral("home/") + path); }

    OrganizationPlan plan(const QString &source, const QString &destination,
                          RuleActionKind kind = RuleActionKind::moveToFolder) const
    {
        OrganizationPlan plan;
        plan.file.url = QUrl::fromLocalFile(source);
        plan.file.name = QFileInfo(source).fileName();
        plan.file.byteSize = 3;
        plan.sourceURL = plan.file.url;
        plan.destinationURL = QUrl::fromLocalFile(destination);
        plan.actionKind = kind;
        plan.rule = rule;
        // Test folders are minutes old; the new-folder guard is not what these tests are about.
        plan.allowsProtectedExecution = true;
        return plan;
    }

    // Moves of new files f1.txt … fN.txt from Downloads into Sorted.
    QList<OrganizationPlan> moves(int count) const
    {
        QDir().mkpath(home(QStringLiteral("Sorted")));
        QList<OrganizationPlan> plans;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("f%1.txt").arg(i);
            plans.append(plan(writeFile(home(QStringLiteral("Downloads/") + name), "abc"),
                              home(QStringLiteral("Sorted/") + name)));
        }
        return plans;
    }

    // Plans of new files f1.txt, f2.txt, … of `kinds`, one letter each: m a move into Sorted, c a copy into
    // it, x a move to the Trash, d a deletion, t a local tag.
    QList<OrganizationPlan> plansOfKinds(const QString &kinds) const
    {
        QList<OrganizationPlan> plans = moves(int(kinds.size()));
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            OrganizationPlan &plan = plans[i];
            if (kinds.at(i) == u'c') plan.actionKind = RuleActionKind::copyToFolder;
            if (kinds.at(i) == u'x') plan.actionKind = RuleActionKind::moveToTrash;
            if (kinds.at(i) == u'd') plan.actionKind = RuleActionKind::deletePermanently;
            if (kinds.at(i) == u't') {
                plan.actionKind = RuleActionKind::assignLocalTag;
                plan.actionValue = QStringLiteral("Red");
                plan.destinationURL = plan.sourceURL;
            }
        }
        return plans;
    }

    // Screenshots shot1.png … shotN.png on the Desktop, each through one pipeline: renamed with a date,
    // moved into Images/Screenshots, given a local tag. A file's three plans share its record's identity.
    QList<OrganizationPlan> screenshotPipelines(int count) const
    {
        QList<OrganizationPlan> plans;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("shot%1.png").arg(i);
            const QString dated = QStringLiteral("2026-12-17-") + name;
            OrganizationPlan rename = plan(writeFile(home(QStringLiteral("Desktop/") + name), "png"),
                                           home(QStringLiteral("Desktop/") + dated), RuleActionKind::renameWithTemplate);
            OrganizationPlan move = plan(home(QStringLiteral("Desktop/") + dated),
                                         home(QStringLiteral("Desktop/Images/Screenshots/") + dated));
            OrganizationPlan tag = plan(move.destinationURL.toLocalFile(), move.destinationURL.toLocalFile(),
                                        RuleActionKind::assignLocalTag);
            tag.actionValue = QStringLiteral("Screenshot");
            move.file.id = tag.file.id = rename.file.id;
            plans << rename << move << tag;
        }
        return plans;
    }

    // New files f1.txt … f3.txt copied into Sorted, then f1.txt and f2.txt moved to the Trash: five steps
    // on three files. A Trash move shares its copy's file record.
    QList<OrganizationPlan> copiesThenTrashMoves() const
    {
        QList<OrganizationPlan> plans = plansOfKinds(QStringLiteral("ccc"));
        for (int i = 0; i < 2; ++i) {
            OrganizationPlan trash = plan(plans[i].sourceURL.toLocalFile(),
                                          f.root.filePath(QStringLiteral("xdg-data/Trash/files/")) + plans[i].file.name,
                                          RuleActionKind::moveToTrash);
            trash.file = plans[i].file;
            plans.append(trash);
        }
        return plans;
    }

    // A move of a new file that the file system refuses: Downloads/locked.txt into Sorted.
    OrganizationPlan refusedMove()
    {
        QDir().mkpath(home(QStringLiteral("Sorted")));
        faults = [](Step, const QString &path) { return path.endsWith(u"locked.txt") ? EACCES : 0; };
        return plan(writeFile(home(QStringLiteral("Downloads/locked.txt")), "abc"),
                    home(QStringLiteral("Sorted/locked.txt")));
    }

    // Starts the plans on one of the roads a user's files take ("session", "staged" or "background"); a
    // test that waits for its end asks `hasEnded`.
    std::function<bool()> startOnRoad(const QString &road, const QList<OrganizationPlan> &plans)
    {
        if (road == u"session") {
            store.runRuleExecution(rule, plans, PlanConflictDetector::Strategy::autoRename);
            return [ended = store.ruleExecutionTask()->future] { return ended.isFinished(); };
        }
        if (road == u"staged") {
            store.applyPlansInternal(plans);
            return [this] { return !store.isApplyingPlans(); };
        }
        const QFuture<void> started = store.applyBackgroundPlans(plans);
        return [this, started] { return started.isFinished() && store.backgroundPlanApplyTasks().isEmpty(); };
    }

    // The same, waiting for its end.
    void runOnRoad(const QString &road, const QList<OrganizationPlan> &plans)
    {
        const std::function<bool()> hasEnded = startOnRoad(road, plans);
        if (!QTest::qWaitFor(hasEnded, 20'000)) qFatal("the run did not end");
    }

    // Runs the plans under a session and waits for the run's end.
    RuleExecutionSession run(const QList<OrganizationPlan> &plans)
    {
        store.runRuleExecution(rule, plans, PlanConflictDetector::Strategy::autoRename);
        const QFuture<void> ended = store.ruleExecutionTask()->future;
        if (!QTest::qWaitFor([&] { return ended.isFinished(); }, 20'000)) qFatal("the run did not end");
        return *store.ruleExecutionSession();
    }

    // Called from the file work's thread: the user presses Cancel while that file is moved.
    void cancelWhileMoving(const QString &fileName)
    {
        faults = [this, fileName](Step step, const QString &path) {
            if (step == Step::rename && path.endsWith(QLatin1Char('/') + fileName))
                QMetaObject::invokeMethod(&store, [this] { store.cancelRuleExecution(); },
                                          Qt::BlockingQueuedConnection);
            return 0;
        };
    }

    QList<OperationLog> logsWithOutcome(OperationLogOutcome outcome) const
    {
        QList<OperationLog> found;
        for (const OperationLog &log : store.logs())
            if (log.outcome == outcome) found.append(log);
        return found;
    }

    qint64 toastCount() const { return store.undoToast() ? store.undoToast()->fileCount : 0; }
};
