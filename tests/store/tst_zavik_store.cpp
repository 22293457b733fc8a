/*
 * Checks the store as a set of observable properties: its starting values, when a write notifies,
 * how list models follow their lists, and how tags, content conditions and trash names are worked
 * out. Most tests build a StoreFixture with a fresh store, so they share no store state. The
 * notification rows carry functions that run later, against the store of the test that fetches
 * them. Two tests replace process-wide hooks, the language source and the thread violation
 * handler, and put them back before they end.
 */
#include "model/system_languages.h"
#include "store/support_store_fixture.h"
#include "store/zavik_store.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <mutex>

namespace {

// Performs some writes on the store and answers how many notifications they caused.
using Writes = std::function<int(ZavikStore &)>;

// The spy is connected before the write and counts signals as they are emitted, so the count is
// complete when `write` returns. Whatever a row sets up before calling this is not counted.
template <typename Signal, typename Write> int countNotifications(ZavikStore &store, Signal signal, Write write)
{
    QSignalSpy spy(&store, signal);
    write();
    return int(spy.count());
}

OrganizationRule rule(RuleConditionKind kind, bool enabled = true)
{
    OrganizationRule result;
    result.isEnabled = enabled;
    result.conditionKind = kind;
    return result;
}

RuleCondition condition(RuleConditionKind kind, bool negated = false)
{
    RuleCondition result;
    result.kind = kind;
    result.isNegated = negated;
    return result;
}

} // namespace

// QTest keeps column values as QVariant, so the function type has to be known to the meta-type
// system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Writes)

class TestZavikStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialState()
    {
        // startUp() is not called here, so these are the values the store has once the fixture has
        // built it.
        StoreFixture f;
        const ZavikStore &store = *f.store;
        QCOMPARE(store.statusMessage(), QStringLiteral("Ready"));
        QCOMPARE(store.rules(), OrganizationRule::starterRules());
        QCOMPARE(store.tags(), ZavikTag::starterTags());
        QCOMPARE(store.cleanupPolicy(), CleanupPolicy::defaultPolicy());
        QCOMPARE(store.selectedSection(), AppSection::rules);
        QCOMPARE(store.statusDashboardTab(), StatusDashboardTab::history);
        QVERIFY(store.hasCompletedPermissionOnboarding());
        QVERIFY(store.isBackgroundAutomationRunning());
        QVERIFY(!store.hasKeychainAccess());
        QCOMPARE(store.sidebarVerticalRatio(), 0.5);
        QCOMPARE(store.launchAtLoginDetailMessage(), QStringLiteral("Start Zavik in the tray when you sign in."));
        QVERIFY(!store.lastError());
        QVERIFY(f.store->operationBatchLedgerStore());
        QVERIFY(f.store->operationLedgerStore().isAvailable());
        QVERIFY(f.store->scanBaselineStore().hasDatabase());
        QCOMPARE(store.rulesModel()->count(), int(OrganizationRule::starterRules().size()));
        QVERIFY(store.projectCacheRecords().isEmpty());
        QVERIFY(store.logStateOverrides().isEmpty());
        QCOMPARE(store.sidebarDockSide(), SidebarDockSide::right);
        QCOMPARE(store.ruleSyncConfiguration(), RuleSyncConfiguration::defaultConfiguration());
        QCOMPARE(store.ruleSyncStatus(), RuleSyncStatus::disabled());
    }

    // A first start makes its rules in the program's language; later starts keep the rules the state holds,
    // whatever the language is by then.
    void firstStartRulesInTheProgramsLanguage()
    {
        // The lambda keeps just the pointer, which stays valid because the callers pass string
        // literals.
        const auto speaking = [](const char *language) {
            zavik::setSystemLanguageSource({[language] { return QStringList{QString::fromLatin1(language)}; }, {}});
        };
        // The language source is shared by the whole process. The guard resets it even when a
        // failing QCOMPARE returns early, so later tests don't run in German.
        const auto backToTheSystem = qScopeGuard([] { zavik::setSystemLanguageSource({}); });
        speaking("de-DE");
        StoreFixture f;
        f.store->startUp();
        QCOMPARE(f.store->rules(), OrganizationRule::starterRules(ZavikLanguage::german));
        QCOMPARE(f.store->rules().first().name, QStringLiteral("Bildschirmfotos zu Bildern"));
        // The German rules have to reach the saved state before the reopen; otherwise the second
        // store would have nothing to keep and would make its rules in English.
        f.store->saveState();
        f.settle();

        speaking("en");
        ZavikStore &reopened = f.reopen();
        reopened.startUp();
        QCOMPARE(reopened.rules(), OrganizationRule::starterRules(ZavikLanguage::german));
    }

    void ownedStoresKeepTheirFilesInTheDataDirectory()
    {
        StoreFixture f;
        const QString data = f.root.filePath(QStringLiteral("data"));
        QCOMPARE(f.store->stateStore().encryptedStatePath(), QDir(data).filePath(QStringLiteral("state.zavik")));
        QCOMPARE(f.store->snapshotStore().snapshotsDirectory(), QDir(data).filePath(QStringLiteral("Snapshots")));
        QCOMPARE(f.store->organizer().automationTimeout, 30.0);
        QCOMPARE(f.store->organizer().maximumAutomationOutputCharacters, 4000);

        // The state store seals with the store's own key store, so a save and a load meet.
        PersistedAppState state;
        // Left differs from the starting side, right, so a load that merely gave back defaults
        // would fail the comparison below.
        state.sidebarDockSide = SidebarDockSide::left;
        QVERIFY(f.store->stateStore().save(state));
        const auto loaded = f.store->stateStore().load(false);
        // The result has two layers, and both must hold a value before the state inside is read.
        QVERIFY(loaded && *loaded);
        QCOMPARE((*loaded)->sidebarDockSide, SidebarDockSide::left);
    }

    void defaultFoldersAreTheExistingOnesInOrder()
    {
        StoreFixture f;
        const QList<MonitoredFolder> folders = f.store->folders();
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders.at(0).url.fileName(), QStringLiteral("Downloads"));
        QCOMPARE(folders.at(1).url.fileName(), QStringLiteral("Documents"));
        QVERIFY(folders.at(0).isEnabled && folders.at(0).fileCount == 0 && !folders.at(0).lastScannedAt);
        QVERIFY(folders.at(0).id != folders.at(1).id);
    }

    void anUnopenableBatchLedgerLeavesTheStoreWithoutOne()
    {
        QTemporaryDir root;
        // The blocker has to exist before the store is constructed, which is why this test fills
        // in the dependencies itself instead of using the fixture.
        QFile blocker(root.filePath(QStringLiteral("OperationBatches")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        ZavikStoreDependencies dependencies;
        dependencies.dataDirectory = root.path();
        dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
        ZavikStore store(std::move(dependencies));
        // The missing ledger shows only as a null pointer: the status stays "Ready" and no error
        // is set, so users of the ledger have to check for null.
        QVERIFY(!store.operationBatchLedgerStore());
        QCOMPARE(store.statusMessage(), QStringLiteral("Ready"));
        QVERIFY(!store.lastError());
    }

    void notifications_data()
    {
        // Each row holds a function and the number of signals it must cause. The function runs in
        // notifications(), on a fresh store, so "equal" in a row name means equal to the starting
        // value unless the row writes one first.
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<int>("expected");

        QTest::newRow("equal Boolean") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::isScanningChanged, [&] { s.setIsScanning(false); });
        }) << 0;
        QTest::newRow("changed Boolean") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::isScanningChanged, [&] { s.setIsScanning(true); });
        }) << 1;
        QTest::newRow("equal case") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::selectedSectionChanged,
                                      [&] { s.setSelectedSection(AppSection::rules); });
        }) << 0;
        // The first write goes from no plans to three and notifies. The second passes a list with
        // its own buffer, so it stays silent only if the elements are compared, not the buffers.
        QTest::newRow("same list written twice") << Writes([](ZavikStore &s) {
            QList<OrganizationPlan> plans(3);
            return countNotifications(s, &ZavikStore::plansChanged, [&] {
                s.setPlans(plans);
                s.setPlans(QList<OrganizationPlan>(plans.cbegin(), plans.cend())); // a copy, not shared
            });
        }) << 1;
        // The same rules in another order count as a change, since order is part of a list's
        // value.
        QTest::newRow("two elements swapped") << Writes([](ZavikStore &s) {
            QList<OrganizationRule> rules = s.rules();
            rules.swapItemsAt(0, 1);
            return countNotifications(s, &ZavikStore::rulesChanged, [&] { s.setRules(rules); });
        }) << 1;
        // Both maps hold the same two entries, inserted in opposite order. Insertion order must
        // not matter, and the first write comes before the spy, so the expected count is 0.
        QTest::newRow("map with equal content") << Writes([](ZavikStore &s) {
            const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"));
            const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"));
            s.setContentSearchIndex({{a, QStringLiteral("alpha")}, {b, QStringLiteral("beta")}});
            ContentSearchIndex same;
            same.insert(b, QStringLiteral("beta"));
            same.insert(a, QStringLiteral("alpha"));
            return countNotifications(s, &ZavikStore::contentSearchIndexChanged,
                                      [&] { s.setContentSearchIndex(same); });
        }) << 0;
        QTest::newRow("optional record absent to absent") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::undoToastChanged, [&] { s.setUndoToast(std::nullopt); });
        }) << 0;
        // Absent to toast is one change, the equal toast none, and toast to absent another: 2 in
        // all.
        QTest::newRow("toast shown, equal toast, toast gone") << Writes([](ZavikStore &s) {
            ZavikUndoToastState toast;
            toast.fileCount = 3;
            return countNotifications(s, &ZavikStore::undoToastChanged, [&] {
                s.setUndoToast(toast);
                s.setUndoToast(toast);
                s.setUndoToast(std::nullopt);
            });
        }) << 2;
        // The toast's own value stays the same here; the signal comes from the language. To German
        // and then to Japanese makes 2, and Japanese again adds nothing.
        QTest::newRow("language changed twice with a toast shown, then kept") << Writes([](ZavikStore &s) {
            s.setUndoToast(ZavikUndoToastState{});
            return countNotifications(s, &ZavikStore::undoToastChanged, [&] {
                s.setAppLanguage(ZavikLanguage::german);
                s.setAppLanguage(ZavikLanguage::japanese);
                s.setAppLanguage(ZavikLanguage::japanese);
            });
        }) << 2;
        // NaN is not equal even to itself, so an equality test finds a change in both writes,
        // although the second stores the same thing.
        QTest::newRow("not-a-number ratio always") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::sidebarVerticalRatioChanged, [&] {
                s.setSidebarVerticalRatio(std::nan(""));
                s.setSidebarVerticalRatio(std::nan(""));
            });
        }) << 2;
        QTest::newRow("equal ratio") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::sidebarVerticalRatioChanged,
                                      [&] { s.setSidebarVerticalRatio(0.5); });
        }) << 0;
        QTest::newRow("same error text again") << Writes([](ZavikStore &s) {
            s.setLastError(QStringLiteral("Disk full"));
            return countNotifications(s, &ZavikStore::lastErrorChanged,
                                      [&] { s.setLastError(QStringLiteral("Disk full")); });
        }) << 0;
        // Clearing the error is a change of its own, so the same text can be announced again
        // afterwards; without the clearing, as in the row above, it would be silent.
        QTest::newRow("error cleared, then the same text") << Writes([](ZavikStore &s) {
            s.setLastError(QStringLiteral("Disk full"));
            return countNotifications(s, &ZavikStore::lastErrorChanged, [&] {
                s.setLastError(std::nullopt);
                s.setLastError(QStringLiteral("Disk full"));
            });
        }) << 2;
        // Four writes, two changes: the equal time is silent, the failure notifies, the same
        // failure is silent, and success one second later notifies again.
        QTest::newRow("sync status: equal time, then a failure, then the same failure") << Writes([](ZavikStore &s) {
            const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
            s.setRuleSyncStatus(RuleSyncStatus::synced(at));
            return countNotifications(s, &ZavikStore::ruleSyncStatusChanged, [&] {
                s.setRuleSyncStatus(RuleSyncStatus::synced(at));
                s.setRuleSyncStatus(RuleSyncStatus::failed(QStringLiteral("Offline")));
                s.setRuleSyncStatus(RuleSyncStatus::failed(QStringLiteral("Offline")));
                s.setRuleSyncStatus(RuleSyncStatus::synced(at.addSecs(1)));
            });
        }) << 2;
        QTest::newRow("dock side kept, then moved") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::sidebarDockSideChanged, [&] {
                s.setSidebarDockSide(SidebarDockSide::right);
                s.setSidebarDockSide(SidebarDockSide::left);
            });
        }) << 1;
        // Writing back the unchanged copy is silent; flipping one field of it is enough to make
        // the whole configuration differ.
        QTest::newRow("sync configuration switched on") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::ruleSyncConfigurationChanged, [&] {
                RuleSyncConfiguration configuration = s.ruleSyncConfiguration();
                s.setRuleSyncConfiguration(configuration);
                configuration.isEnabled = true;
                s.setRuleSyncConfiguration(configuration);
            });
        }) << 1;
        // An absent limit and a limit of 0 are different values. A comparison that read absent as
        // 0 would miss this change.
        QTest::newRow("apply limit absent to zero") << Writes([](ZavikStore &s) {
            return countNotifications(s, &ZavikStore::pendingApplyLimitChanged, [&] { s.setPendingApplyLimit(0); });
        }) << 1;
    }

    void notifications()
    {
        QFETCH(Writes, writes);
        QFETCH(int, expected);
        StoreFixture f;
        // The function is called with this test's own store, so nothing written by one row can
        // reach the next.
        QCOMPARE(writes(*f.store), expected);
    }

    void anEqualWriteStillStoresTheNewValue()
    {
        StoreFixture f;
        QList<OrganizationPlan> plans(2);
        f.store->setPlans(plans);
        QList<OrganizationPlan> copy(plans.cbegin(), plans.cend());
        f.store->setPlans(copy);
        // QList shares its buffer between copies, so equal addresses show that the store now holds
        // `copy`. A setter that returned early on equal content would still hold the buffer of
        // `plans`, and the addresses would differ.
        QVERIFY(f.store->plans().constData() == copy.constData());
    }

    void listModelsFollowTheirList()
    {
        StoreFixture f;
        RecordListModelBase *model = f.store->filesModel();
        QSignalSpy counts(model, &RecordListModelBase::countChanged);
        FileRecord report;
        report.name = QStringLiteral("report.pdf");
        report.url = QUrl::fromLocalFile(QStringLiteral("/data/report.pdf"));
        f.store->setFiles({report, FileRecord{}});
        QCOMPARE(model->count(), 2);
        // Two files arrive in one write, and the count is announced once, not once per row.
        QCOMPARE(counts.count(), 1);
        // Looks the role number up by its name, so the test does not depend on how the roles are
        // numbered.
        const int nameRole = model->roleNames().key("name");
        const int pathRole = model->roleNames().key("path");
        QCOMPARE(model->data(model->index(0), nameRole).toString(), QStringLiteral("report.pdf"));
        QCOMPARE(model->data(model->index(0), pathRole).toString(), QStringLiteral("/data/report.pdf"));
        f.store->setFiles({});
        QCOMPARE(model->count(), 0);
    }

    void tagNamesByStandardizedFile()
    {
        StoreFixture f;
        ZavikTag work{.name = QStringLiteral("Work")};
        ZavikTag urgent{.name = QStringLiteral("Urgent")};
        // This id belongs to no tag given to setTags(), so it stands for an assignment whose tag
        // has been deleted.
        const QUuid deleted = QUuid::createUuid();
        f.store->setTags({work, urgent});
        f.store->setFileTagAssignments({
            {.fileURL = QUrl::fromLocalFile(QStringLiteral("/home/a/Downloads/x.pdf")), .tagID = work.id},
            {.fileURL = QUrl::fromLocalFile(QStringLiteral("/home/a/Downloads/only-deleted.pdf")), .tagID = deleted},
            {.fileURL = QUrl::fromLocalFile(QStringLiteral("/home/a/Downloads/../Downloads/x.pdf")),
             .tagID = urgent.id},
            {.fileURL = QUrl::fromLocalFile(QStringLiteral("/home/a/Downloads/x.pdf")), .tagID = deleted},
        });
        const QHash<QUrl, QStringList> names = f.store->ruleTagNamesByURL();
        // Four assignments give two keys. The path with ".." is standardized to the same x.pdf,
        // which gathers Work and Urgent in the order of their assignments, while its deleted tag
        // adds no name.
        QCOMPARE(names.size(), 2);
        QCOMPARE(names.value(QUrl::fromLocalFile(QStringLiteral("/home/a/Downloads/x.pdf"))),
                 QStringList({QStringLiteral("Work"), QStringLiteral("Urgent")}));
        // Uses constFind because value() would return an empty list for a missing key too. The
        // file must have an entry even though its one tag has no name left.
        const auto deletedOnly =
            names.constFind(QUrl::fromLocalFile(QStringLiteral("/home/a/Downloads/only-deleted.pdf")));
        QVERIFY(deletedOnly != names.cend());
        QVERIFY(deletedOnly->isEmpty());
    }

    void contentSearch_data()
    {
        QTest::addColumn<QList<OrganizationRule>>("rules");
        QTest::addColumn<bool>("needed");

        QTest::newRow("no rules") << QList<OrganizationRule>{} << false;
        QTest::newRow("no content condition")
            << QList<OrganizationRule>{rule(RuleConditionKind::nameContains)} << false;
        // The content condition sits in the disabled rule and the enabled one has none, so the
        // list as a whole needs no content search.
        QTest::newRow("primary condition of a disabled rule")
            << QList<OrganizationRule>{rule(RuleConditionKind::contentContains, false),
                                       rule(RuleConditionKind::fileExtension)}
            << false;
        OrganizationRule grouped = rule(RuleConditionKind::fileExtension);
        RuleConditionGroup group;
        // The content condition is second in its group and negated: the search must look past the
        // first condition, and "does not contain" needs the text just as much.
        group.conditions = {condition(RuleConditionKind::nameContains),
                            condition(RuleConditionKind::contentContains, true)};
        grouped.conditionGroups = {group};
        QTest::newRow("negated content condition in a group") << QList<OrganizationRule>{grouped} << true;
        // The list's first rule and this rule's primary condition are both plain, so the answer
        // depends on reading on to the additional conditions of the second rule.
        OrganizationRule additional = rule(RuleConditionKind::fileExtension);
        additional.additionalConditions = {condition(RuleConditionKind::contentContains)};
        QTest::newRow("additional condition after a plain rule")
            << QList<OrganizationRule>{rule(RuleConditionKind::nameContains), additional} << true;
    }

    void contentSearch()
    {
        QFETCH(QList<OrganizationRule>, rules);
        QFETCH(bool, needed);
        QCOMPARE(ZavikStore::rulesNeedContentSearch(rules), needed);
    }

    void aSingleRuleIgnoresItsEnabledFlag()
    {
        // The enabled flag is weighed when a list is asked about. For a single rule only its
        // conditions count, so a disabled rule with a content condition still answers yes.
        QVERIFY(ZavikStore::ruleNeedsContentSearch(rule(RuleConditionKind::contentContains, false)));
        QVERIFY(!ZavikStore::ruleNeedsContentSearch(rule(RuleConditionKind::nameContains)));
    }

    void trashDuplicateSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("time") << "Report 10.23.45"
                              << "Report";
        QTest::newRow("time with milliseconds") << "Report 10-23-45-123"
                                                << "Report";
        // One call takes off one suffix: with two times at the end, the first of them stays as
        // part of the name.
        QTest::newRow("only the last suffix") << "Report 10.23.45 10.23.45"
                                              << "Report 10.23.45";
        // The date also has three groups of digits after a space, but it begins with four digits,
        // and the name must come through whole.
        QTest::newRow("a date stays") << "Report 2024-01-05"
                                      << "Report 2024-01-05";
        QTest::newRow("single digits") << "Backup 1.2.3"
                                       << "Backup";
        // The space in front belongs to the suffix; digits joined directly to the name are kept.
        QTest::newRow("no space") << "Report10.23.45"
                                  << "Report10.23.45";
        QTest::newRow("plain name") << "Zavik"
                                    << "Zavik";
    }

    void trashDuplicateSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(removingTrashDuplicateSuffix(name), expected);
    }

    void useOffItsThreadIsReported()
    {
#ifdef QT_NO_DEBUG
        // QSKIP returns from the test, so a release build does not go on to expect reports.
        QSKIP("The thread check is part of debug builds only.");
#endif
        StoreFixture f;
        // The handler is called on the worker thread while `reported` belongs to this one, so
        // access from the handler is locked.
        std::mutex lock;
        QStringList reported;
        ZavikStore::setThreadViolationHandler([&](const char *operation) {
            const std::lock_guard guard(lock);
            reported.append(QString::fromLatin1(operation));
        });
        // A write on the store's own thread comes first, to show that the handler stays silent for
        // proper use.
        f.store->setIsScanning(true);
        QVERIFY(reported.isEmpty());
        std::unique_ptr<QThread> worker(QThread::create([&] {
            f.store->setIsAboutPresented(true);
            f.store->ruleTagNamesByURL();
            ZavikStore::rulesNeedContentSearch(f.store->rules());
        }));
        worker->start();
        // This thread blocks here while the worker uses the store, so the two don't touch it at
        // the same time, and `reported` is complete when it is read below.
        QVERIFY(worker->wait(10'000));
        // The handler refers to `lock` and `reported`, which end with this function, so it is
        // removed before they go.
        ZavikStore::setThreadViolationHandler({});
        // Looks for the three names instead of comparing the whole list, because the worker also
        // calls rules(), which may add a report of its own.
        QVERIFY(reported.contains(QStringLiteral("setIsAboutPresented")));
        QVERIFY(reported.contains(QStringLiteral("ruleTagNamesByURL")));
        QVERIFY(reported.contains(QStringLiteral("rulesNeedContentSearch")));
    }
};

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestZavikStore)
#include "tst_zavik_store.moc"
