/*
 * Drives the rules page's controller, with the getting-started guide, creation notice, rule health
 * and monitored-folder helpers beside it, over a store the test owns. Most tests build a Page, act
 * on its store or controller, move the fixture's clock or answer a pending dialog or promise, and
 * then read the recorded calls, the store or the page's texts. The two first-scan tests use a
 * ScanningFixture instead and run the queued work by hand, so that they decide its order. A slot
 * ending in _data fills the rows for the slot of the same name, which runs once per row.
 */
#include "engine/rule_package_codec.h"
#include "model/zavik_localizer.h"
#include "store/support_scanning_fixture.h"
#include "store/support_store_fixture.h"
#include "ui/cleanup/rule_health_presentation.h"
#include "ui/rules/getting_started.h"
#include "ui/rules/monitored_folders_presentation.h"
#include "ui/rules/rules_page_controller.h"
#include "ui/support_fake_system_dialogs.h"
#include "ui/support_rule_health_reports.h"
#include "ui/support_rule_page_fixtures.h"

#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Starts from the shared PDF rule and sets only the enabled flag, so a test spells out no more
// than the name and the flag it cares about.
OrganizationRule rule(const QString &name, bool enabled = true)
{
    OrganizationRule made = pdfRule(name);
    made.isEnabled = enabled;
    return made;
}

// The page over a store of its own, with the page's store calls written down instead of made (the rule and
// exclusion writes stay the store's own) and timers on the fixture's clock.
struct Page {
    // Members are destroyed in reverse order, so the controller goes first, while the dialogs, the
    // call list and the store it uses are still there. This matters because destroying a shown
    // page saves, and that save appends to calls. Keep the controller last.
    StoreFixture fixture;
    FakeSystemDialogs dialogs;
    QStringList calls;
    std::unique_ptr<RulesPageController> controller = std::make_unique<RulesPageController>();

    // By default two enabled rules, Invoices at position 0 and Photos at position 1. Many tests
    // address them by these positions.
    explicit Page(QList<OrganizationRule> rules = {rule(QStringLiteral("Invoices")), rule(QStringLiteral("Photos"))})
    {
        // The store is filled before the controller gets it, so this set-up can't count as an edit
        // and leave a save pending before the test begins.
        store().setRules(std::move(rules));
        store().setExclusions({});
        RulesPageController::StoreCalls recorded;
        // Makes one recorder per store call: it ignores the store and appends its name, so calls
        // holds both which calls came and in what order. The recorders keep this, so a Page must
        // stay where it was built. The name is kept as a bare pointer, which is enough for string
        // literals.
        const auto note = [this](const char *name) {
            return [this, name](ZavikStore &) { calls.append(QString::fromLatin1(name)); };
        };
        recorded.refreshPlans = note("refreshPlans");
        recorded.savePreferences = note("savePreferences");
        recorded.saveState = note("saveState");
        recorded.scanAll = note("scanAll");
        recorded.showBackgroundHistory = note("showBackgroundHistory");
        controller->setStoreCalls(recorded);
        // A Dry Run opened here stages nothing: its own test answers its stagings.
        RulesPageController::DryRunCalls dryRun;
        dryRun.stageFreshPlansForDryRun = [](ZavikStore &, const QUuid &, bool) {
            return QtFuture::makeReadyFuture(QList<OrganizationPlan>());
        };
        controller->setDryRunCalls(dryRun);
        // The timers, dialogs and recorded calls are in place before setStore and pageShown, so
        // whatever those two start already runs on the fixture's clock and through the recorders.
        // With the store set first, a real timer or a real store call could slip in.
        controller->setTimerFactory(fixture.time.timers());
        controller->setDialogs(&dialogs);
        controller->setStore(&store());
        controller->pageShown();
    }
    ZavikStore &store() { return *fixture.store; }
    // Edits through the store and not through the controller, so the controller learns of it only
    // by following the store. The position is turned into an id first and must exist, since at()
    // does not accept one out of range.
    void rename(qsizetype position, const QString &name)
    {
        store().updateRule(store().rules().at(position).id, [name](OrganizationRule r) {
            r.name = name;
            return r;
        });
    }
    QString ruleId(qsizetype position) { return zavik::uuidText(store().rules().at(position).id); }
};

// What one save leaves in calls: plans are refreshed first, then preferences are saved. Comparing
// the whole list checks the count as well as the order, as a second save would make it four
// entries long.
const QStringList oneSave{QStringLiteral("refreshPlans"), QStringLiteral("savePreferences")};

RuleHealthIssue issue(RuleHealthSeverity severity, const QString &title)
{
    return {title, QStringLiteral("detail of ") + title, QStringLiteral("exclamationmark.triangle"), severity};
}

// Each report gets the same two counts, 1200 and 7, which the health test later finds in the row
// text as "1200 matched · 7 effective".
RuleHealthReport report(const QString &name, QList<RuleHealthIssue> issues, bool enabled = true)
{
    return healthReport(name, std::move(issues), enabled, 1200, 7);
}

QStringList titles(const QList<RuleHealthIssue> &issues)
{
    QStringList result;
    for (const RuleHealthIssue &each : issues)
        result.append(each.title);
    return result;
}

} // namespace

// QTest runs the private slots as tests. Each test, and each row of a data-driven one, builds its
// own fixture, so nothing carries over between them except what is static in the controller, such
// as the history opener, which its test must put back.
class TestRulesPageController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ruleExecutionConfigurationChanged_data()
    {
        QTest::addColumn<QList<OrganizationRule>>("from");
        QTest::addColumn<QList<OrganizationRule>>("to");
        QTest::addColumn<bool>("changed");

        const OrganizationRule a = rule(QStringLiteral("A")), b = rule(QStringLiteral("B"));
        // Copies of a, so each keeps its id and differs in one field. A rule made anew could
        // differ in more than the field under test, and the row would then prove nothing about it.
        OrganizationRule pinned = a, renamed = a, disabled = a;
        pinned.isPinnedToMenuBar = true;
        renamed.name = QStringLiteral("A2");
        disabled.isEnabled = false;
        QTest::newRow("pin only") << QList{a, b} << QList{pinned, b} << false;
        QTest::newRow("unpin only") << QList{pinned, b} << QList{a, b} << false;
        QTest::newRow("rename") << QList{a, b} << QList{renamed, b} << true;
        // The pin is the one change that doesn't count, and it must not hide another: with the
        // name changed too, the answer is true.
        QTest::newRow("pin and rename") << QList{a} << QList{[&] { auto r = renamed; r.isPinnedToMenuBar = true; return r; }()}
                                        << true;
        QTest::newRow("disable") << QList{a, b} << QList{disabled, b} << true;
        // The same two rules in another order count as a change, so a comparison that ignored
        // positions, or matched rules by id alone, would fail here.
        QTest::newRow("reorder") << QList{a, b} << QList{b, a} << true;
        QTest::newRow("added") << QList{a} << QList{a, b} << true;
        QTest::newRow("removed") << QList{a, b} << QList{b} << true;
        QTest::newRow("both empty") << QList<OrganizationRule>{} << QList<OrganizationRule>{} << false;
        QTest::newRow("same") << QList{a, b} << QList{a, b} << false;
    }
    void ruleExecutionConfigurationChanged()
    {
        QFETCH(QList<OrganizationRule>, from);
        QFETCH(QList<OrganizationRule>, to);
        QFETCH(bool, changed);
        QCOMPARE(RulesPageController::ruleExecutionConfigurationChanged(from, to), changed);
    }

    void aBurstOfEditsIsSavedOnce600MillisecondsAfterTheLast()
    {
        Page page;
        // The edits fall at 0, 100, up to 900 ms, and the clock stands at 1000 ms when the loop
        // ends, 100 ms after the last. If an edit did not restart the wait, the first one's save
        // would come at 600 ms, inside the loop, and the check after it would fail.
        for (int edit = 1; edit <= 10; ++edit) {
            page.rename(0, QStringLiteral("Invoices %1").arg(edit));
            page.fixture.time.advance(100);
        }
        QVERIFY(page.calls.isEmpty());
        page.fixture.time.advance(499); // 599 ms after the tenth edit
        QVERIFY(page.calls.isEmpty());
        page.fixture.time.advance(1);
        QCOMPARE(page.calls, oneSave);
        // Five more seconds without an edit show that the timer fires once and does not repeat.
        page.fixture.time.advance(5000);
        QCOMPARE(page.calls, oneSave);
    }

    void pinningAloneSchedulesNothingButExclusionEditsDo()
    {
        Page page;
        // The pin changes the store's rules, but ruleExecutionConfigurationChanged answers false
        // for it, so no save is scheduled. The 1000 ms below are well past the 600 ms a scheduled
        // save would need.
        QVERIFY(page.store().setRulePinnedToMenuBar(page.store().rules().at(0).id, true));
        page.fixture.time.advance(1000);
        QVERIFY(page.calls.isEmpty());

        page.controller->addGlobalExclusion(); // the store saves and refreshes itself as well
        page.calls.clear();
        const QString id = zavik::uuidText(page.store().exclusions().at(0).id);
        // The update names only the fields to change, with the kind given as its raw text, the
        // form in which the page's view can pass it.
        page.controller->updateExclusion(id, {{QStringLiteral("value"), QStringLiteral("tmp")},
                                              {QStringLiteral("kind"), zavik::rawValue(ExclusionKind::nameContains)}});
        QCOMPARE(page.store().exclusions().at(0).value, QStringLiteral("tmp"));
        QCOMPARE(page.store().exclusions().at(0).kind, ExclusionKind::nameContains);
        QVERIFY(page.controller->isPersistencePending());
        page.fixture.time.advance(600);
        QCOMPARE(page.calls, oneSave);

        // A gone id or an unknown kind writes nothing.
        const QList<ExclusionRule> before = page.store().exclusions();
        page.controller->updateExclusion(zavik::uuidText(QUuid::createUuid()), {{QStringLiteral("value"), QStringLiteral("x")}});
        // The id is a real one here, so only the unknown kind can stop the write. It must leave
        // the exclusion as it was and not fall back to some default kind.
        page.controller->updateExclusion(id, {{QStringLiteral("kind"), QStringLiteral("sevenths")}});
        QCOMPARE(page.store().exclusions(), before);
    }

    void goingAwaySavesAtOnceAndNeverAgain()
    {
        Page page;
        page.rename(0, QStringLiteral("Renamed"));
        page.fixture.time.advance(200);
        // The rename is 200 ms old, so its timer has 400 ms left. Hiding the page saves now and
        // has to drop that timer as well, or the 2000 ms below would bring a second save.
        page.controller->pageHidden();
        QCOMPARE(page.calls, oneSave);
        page.fixture.time.advance(2000);
        page.controller.reset(); // destroyed after it went away: no second save
        QCOMPARE(page.calls, oneSave);
    }

    void destroyingAShownPageSavesEvenWithNothingPending()
    {
        Page page;
        // The constructor called pageShown and no pageHidden followed, so destruction has to do
        // the leaving save itself. The list can still be read afterwards because it belongs to the
        // Page and not to the controller.
        page.controller.reset();
        QCOMPARE(page.calls, oneSave);
    }

    void deletionAndRemovalGoByIdAndIgnoreGoneIds()
    {
        Page page;
        const QString photos = page.ruleId(1);
        // A marker text: deleting a rule from the page must leave the status message alone,
        // whereas undoing a creation does write one.
        page.store().setStatusMessage(QStringLiteral("unchanged"));
        page.controller->deleteRule(photos);
        QCOMPARE(ruleNames(page.store().rules()), QStringList{QStringLiteral("Invoices")});
        QCOMPARE(page.store().statusMessage(), QStringLiteral("unchanged"));
        // The same id a second time, then text that is no id at all. Both must be ignored, for a
        // view can still send the id of a row that has just gone.
        page.controller->deleteRule(photos);
        page.controller->deleteRule(QStringLiteral("not an id"));
        QCOMPARE(page.store().rules().size(), 1);

        page.controller->addGlobalExclusion();
        page.controller->addGlobalExclusion();
        // The exclusion at position 1 is kept and the one at 0 removed. Comparing the id that is
        // left shows that the right one went, which the size alone would not.
        const QUuid kept = page.store().exclusions().at(1).id;
        page.controller->removeExclusion(zavik::uuidText(page.store().exclusions().at(0).id));
        QCOMPARE(page.store().exclusions().size(), 1);
        QCOMPARE(page.store().exclusions().at(0).id, kept);
        page.controller->removeExclusion(zavik::uuidText(QUuid::createUuid()));
        QCOMPARE(page.store().exclusions().size(), 1);
    }

    void headerState()
    {
        Page page({rule(QStringLiteral("A")), rule(QStringLiteral("B"), false), rule(QStringLiteral("C"))});
        // Three rules with the middle one disabled, so the numbers are 3 in all and 2 enabled.
        QCOMPARE(page.controller->rulesSummaryText(),
                 ZavikLocalizer::phrase(QStringLiteral("%d 条规则，%d 条启用"), page.store().appLanguage(), {3, 2}));
        QVERIFY(page.controller->canExport());
        // Either rules or exclusions are enough for an export. The Page starts without exclusions,
        // so clearing the rules leaves nothing to export, and a single exclusion, even a default
        // one, makes it possible again.
        page.store().setRules({});
        QVERIFY(!page.controller->canExport());
        page.store().setExclusions({ExclusionRule{}});
        QVERIFY(page.controller->canExport());

        // The flag is set by hand, so no scan runs and the state holds for as long as the test
        // needs it. Since the recorder starts none either, the later scan() leaves just its name
        // in calls.
        page.store().setIsScanning(true);
        page.controller->scan();
        QVERIFY(page.calls.isEmpty()); // the button is disabled meanwhile, and the call does nothing
        QCOMPARE(page.controller->texts().value(QStringLiteral("scan")).toString(),
                 ZavikLocalizer::phrase(QStringLiteral("扫描中"), page.store().appLanguage()));
        page.store().setIsScanning(false);
        page.controller->scan();
        page.controller->showHistory();
        QCOMPARE(page.calls, (QStringList{QStringLiteral("scanAll"), QStringLiteral("showBackgroundHistory")}));
        // Settings open through a flag in the store and not through one of the replaceable store
        // calls, so the flag is what gets checked.
        page.controller->openSettings();
        QVERIFY(page.store().isSettingsWindowPresented());
    }

    // With no rule, the list asks for what is missing: a folder first, or, once folders are watched, a rule.
    void theEmptyListAsksForWhatIsMissing_data()
    {
        QTest::addColumn<int>("folderCount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("pickFolder");
        QTest::newRow("no folder") << 0 << QStringLiteral("选择文件夹开始")
                                   << QStringLiteral("先选择需要自动化监控和执行的文件夹，之后再添加规则。")
                                   << QStringLiteral("选择文件夹开始");
        QTest::newRow("three folders") << 3 << QStringLiteral("新建规则开始")
                                       << QStringLiteral("文件夹已在监控中，新建规则来决定如何整理其中的文件。")
                                       << QStringLiteral("选择文件夹");
    }

    void theEmptyListAsksForWhatIsMissing()
    {
        QFETCH(int, folderCount);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, pickFolder);
        Page page;
        page.store().setRules({});
        QList<MonitoredFolder> folders;
        for (int i = 0; i < folderCount; ++i) {
            MonitoredFolder folder;
            folder.url = QUrl::fromLocalFile(page.fixture.root.filePath(QStringLiteral("home/F%1").arg(i)));
            folders.append(folder);
        }
        // The spy is made after the rules were cleared, so it hears only what the change of
        // folders causes. With no folders the list may be the same as before, so no signal is
        // asked for in that row.
        QSignalSpy changed(page.controller.get(), &RulesPageController::changed);
        page.store().setFolders(folders);
        if (folderCount > 0) QVERIFY(!changed.isEmpty()); // the view reads the texts again
        const QVariantMap texts = page.controller->texts();
        // The Chinese source text is the key for the lookup. Both sides are phrased in the store's
        // language, so the test holds whichever language the fixture starts with.
        const auto phrase = [&](const QString &source) {
            return ZavikLocalizer::phrase(source, page.store().appLanguage());
        };
        QCOMPARE(texts.value(QStringLiteral("emptyTitle")).toString(), phrase(title));
        QCOMPARE(texts.value(QStringLiteral("emptyDetail")).toString(), phrase(detail));
        QCOMPARE(texts.value(QStringLiteral("emptyPickFolder")).toString(), phrase(pickFolder));
    }

    void theHistoryButtonReachesTheProgramsPanel()
    {
        Page page;
        // A default StoreCalls replaces the recorders, so showHistory now takes its normal way,
        // through the opener shared by all controllers. The first call comes before an opener is
        // set and must simply do nothing.
        RulesPageController::StoreCalls standard;
        page.controller->setStoreCalls(standard);
        page.controller->showHistory(); // nothing set: nothing shown, nothing broken

        // Set after the page was made, as the program's panel is.
        QList<ZavikStore *> shown;
        RulesPageController::setBackgroundHistoryOpener([&shown](ZavikStore &store) { shown.append(&store); });
        page.controller->showHistory();
        // The opener is static and holds a reference to the local list, so it would outlive this
        // test. It is cleared before the comparison because a failing QCOMPARE returns at once and
        // would skip a later clean-up.
        RulesPageController::setBackgroundHistoryOpener({});
        QCOMPARE(shown, QList<ZavikStore *>{&page.store()});
    }

    void newRulesGoToTheTopAndAreAnnounced()
    {
        Page page;
        page.store().setAppLanguage(ZavikLanguage::german);
        page.controller->addRule();
        QCOMPARE(page.store().rules().size(), 3);
        QCOMPARE(page.controller->notice()->recentRuleCreation()->ruleID, page.store().rules().at(0).id);

        const QVariantList templates = page.controller->newRuleTemplates();
        // Guards the at(1) below: without a second template the test fails here instead of reading
        // past the end of the list.
        QVERIFY(templates.size() > 1);
        const QString title = templates.at(1).toMap().value(QStringLiteral("title")).toString();
        page.calls.clear();
        page.controller->createRule(1);
        page.controller->createRule(1); // the same entry twice: two rules, each with ids of its own
        QCOMPARE(page.store().rules().at(0).name, title);
        QCOMPARE(page.store().rules().at(1).name, title);
        QVERIFY(page.store().rules().at(0).id != page.store().rules().at(1).id);
        // Creating a rule saves the state at once and does not wait for the 600 ms timer. The list
        // was cleared after addRule, so the two entries belong to the two createRule calls.
        QCOMPARE(page.calls.count(QStringLiteral("saveState")), 2);
        QCOMPARE(page.controller->notice()->message(),
                 ZavikLocalizer::phrase(QStringLiteral("已创建规则：%@"), ZavikLanguage::german, {title}));
        // An index past the last template creates nothing. The count of five is the two rules at
        // the start, one from addRule and two from the template.
        page.controller->createRule(99);
        QCOMPARE(page.store().rules().size(), 5);
    }

    void gettingStartedGuide_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::addColumn<bool>("rules");
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<bool>("logs");
        QTest::addColumn<bool>("plans");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("shown");

        // The step is the first thing still missing: 0 without a folder, 1 without a rule, 2
        // before the first scan, otherwise 3. The guide shows at each step, except that a log
        // hides it at any step, and step 3 without waiting plans has nothing to review. The last
        // row shows the order: without folders it is step 0 again, although there are rules and a
        // finished scan.
        QTest::newRow("first launch") << false << false << false << false << false << 0 << true;
        QTest::newRow("folder, no rule") << true << false << false << false << false << 1 << true;
        QTest::newRow("rules, not scanned") << true << true << false << false << false << 2 << true;
        QTest::newRow("scanned, plans waiting") << true << true << true << false << true << 3 << true;
        QTest::newRow("scanned, nothing to review") << true << true << true << false << false << 3 << false;
        QTest::newRow("a log hides it for good") << false << false << false << true << true << 0 << false;
        QTest::newRow("folders removed, rules kept") << false << true << true << false << false << 0 << true;
    }
    void gettingStartedGuide()
    {
        QFETCH(bool, folders);
        QFETCH(bool, rules);
        QFETCH(bool, scanned);
        QFETCH(bool, logs);
        QFETCH(bool, plans);
        QFETCH(int, step);
        QFETCH(bool, shown);
        QCOMPARE(GettingStarted::step(folders, rules, scanned), step);
        // The step passed in is the expected one, which the line above has just found equal to the
        // computed one, so a failure here lies in shouldShow alone.
        QCOMPARE(GettingStarted::shouldShow(logs, step, plans), shown);
    }

    // The guide follows the user's own organising: after the first scan, with plans waiting, the history may
    // hold the automatic Trash clean-up's deletions (done or failed), and the guide still shows its last step;
    // any run the user started, or one of their rules ran in the background, ends it.
    void guideOutlastsAutomaticTrashCleanups_data()
    {
        QTest::addColumn<QList<OperationLog>>("history");
        QTest::addColumn<bool>("shown");

        // As the clean-up policy records an item deleted from the Trash: no rule, in the background.
        const auto trashDeletion = [](OperationLogOutcome outcome) {
            // The rule id is left unset. That, the background origin and the permanent deletion
            // together mark an automatic clean-up. Rows further down permanently delete with a
            // rule id or with a manual origin, and both of those end the guide.
            OperationLog log;
            log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share/Trash/files/old-notes.txt"));
            log.destinationURL = log.sourceURL;
            log.actionKind = RuleActionKind::deletePermanently;
            log.actionValue = QStringLiteral("/home/u/Documents/old-notes.txt");
            log.executionOrigin = OperationExecutionOrigin::background;
            log.outcome = outcome;
            return log;
        };
        const auto run = [](OperationExecutionOrigin origin, std::optional<QUuid> ruleID, RuleActionKind kind) {
            OperationLog log;
            log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/invoice.pdf"));
            log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/invoice.pdf"));
            log.executionOrigin = origin;
            log.ruleID = ruleID;
            log.actionKind = kind;
            return log;
        };
        const OperationLog deleted = trashDeletion(OperationLogOutcome::completed);
        const QUuid ruleID = QUuid::createUuid();
        using Origin = OperationExecutionOrigin;
        using Kind = RuleActionKind;
        QTest::newRow("nothing yet") << QList<OperationLog>{} << true;
        QTest::newRow("Trash clean-up") << QList{deleted} << true;
        QTest::newRow("Trash clean-up, one item failed")
            << QList{trashDeletion(OperationLogOutcome::failed), deleted} << true;
        // One entry of the user's own is enough to end the guide, even when a clean-up's deletion
        // stands in the same history.
        QTest::newRow("a run of the user's after a Trash clean-up")
            << QList{run(Origin::manual, ruleID, Kind::moveToFolder), deleted} << false;
        QTest::newRow("a rule in the background") << QList{run(Origin::background, ruleID, Kind::moveToFolder)} << false;
        QTest::newRow("a rule deleting for good in the background")
            << QList{run(Origin::background, ruleID, Kind::deletePermanently)} << false;
        QTest::newRow("a clean-up the user started") << QList{run(Origin::manual, std::nullopt, Kind::moveToTrash)}
                                                     << false;
        QTest::newRow("the user deleting for good without a rule")
            << QList{run(Origin::manual, std::nullopt, Kind::deletePermanently)} << false;
    }
    void guideOutlastsAutomaticTrashCleanups()
    {
        QFETCH(QList<OperationLog>, history);
        QFETCH(bool, shown);
        Page page;
        MonitoredFolder downloads;
        downloads.url = QUrl::fromLocalFile(page.fixture.root.filePath(QStringLiteral("home/Downloads")));
        // A folder, the Page's two rules, a finished scan and a waiting plan put the guide at step
        // 3 in each row, so only the history decides whether it shows.
        page.store().setFolders({downloads});
        page.store().setHasCompletedInitialScan(true);
        OrganizationPlan waiting;
        waiting.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/invoice.pdf"));
        page.store().setPlans({waiting});
        page.store().setLogs(history);

        const QVariantMap guide = page.controller->guide();
        QCOMPARE(guide.value(QStringLiteral("shown")).toBool(), shown);
        // The step and the title are filled in even when the guide is hidden, so these checks hold
        // for the rows that expect it gone as well.
        QCOMPARE(guide.value(QStringLiteral("step")).toInt(), 3);
        QCOMPARE(guide.value(QStringLiteral("title")).toString(),
                 ZavikLocalizer::phrase(QStringLiteral("检查结果后再确认执行"), page.store().appLanguage()));
        QVERIFY(!page.controller->showsEmptyState());
    }

    // A rule's Dry Run opened before any scan rescans the folders first, and that first scan takes the guide to
    // its review step before a plan is built. The guide stays through the rescan, the Dry Run's own plans and
    // the build over every rule, in either order, and after the panel closes: going and coming back, it moved
    // the rule list under the pointer (with an open card filling the page, only once the card closed).
    void guideStaysThroughAFirstDryRun_data()
    {
        QTest::addColumn<bool>("dryRunFirst");
        QTest::newRow("the Dry Run's plans first") << true;
        QTest::newRow("the build over every rule first") << false;
    }
    void guideStaysThroughAFirstDryRun()
    {
        QFETCH(bool, dryRunFirst);
        // The controller is declared after the fixture and so goes away before the store it points
        // to. No store calls are replaced here: the controller does its real work, and the queued
        // parts wait until the test runs them.
        ScanningFixture f;
        f.store.setFolders({f.folder(QStringLiteral("watched"))});
        // One PDF for the one PDF rule, which is why the Dry Run must end with exactly one plan.
        f.write(QStringLiteral("watched/report.pdf"), "%PDF-1.4");
        f.store.setRules({rule(QStringLiteral("Invoices"))});
        RulesPageController controller;
        controller.setTimerFactory(f.fixture.time.timers());
        controller.setStore(&f.store);
        const auto guide = [&controller](const char *key) { return controller.guide().value(QLatin1String(key)); };
        QCOMPARE(guide("step").toInt(), 2);
        // Records the guide now and again at each change signal. Checking only the end would miss
        // a guide that vanished and came back, while one false in this list gives it away.
        QList<bool> shown{guide("shown").toBool()};
        connect(&controller, &RulesPageController::changed, this, [&] { shown.append(guide("shown").toBool()); });

        controller.previewRule(zavik::uuidText(f.store.rules().first().id));
        f.scheduling.drainWorkers(); // the rescan
        QVERIFY(f.store.hasCompletedInitialScan());
        // In the first row the user-initiated work runs before the queue is drained, in the second
        // the drain goes first. The calls after it finish what is left, so both rows reach the
        // same end by a different order.
        if (dryRunFirst) f.scheduling.runUserInitiated();
        f.scheduling.drain();
        f.scheduling.runUserInitiated();
        f.scheduling.drain();
        const std::optional<RuleDryRunPresentation> &dryRun = controller.dryRunPresentation();
        // An absent presentation stops the condition at its first part, and a failing QVERIFY
        // leaves the test, so the plans are only counted when they are there.
        QVERIFY(dryRun && !dryRun->isRefreshing && dryRun->plans);
        QCOMPARE(dryRun->plans->size(), 1);
        controller.closeDryRunPresentation();

        QCOMPARE(guide("step").toInt(), 3);
        QVERIFY2(!shown.contains(false), qPrintable(QStringLiteral("shown as the page changed: %1").arg(
                                             QDebug::toString(shown))));
        QVERIFY(guide("shown").toBool());
    }

    // The same first scan over a folder with nothing in it: once the build it asked for answers with nothing, the guide
    // goes, and the page hears it (the plans, empty before and after, say nothing of it themselves).
    void guideGoesWhenTheFirstScanFindsNothing()
    {
        ScanningFixture f;
        // The folder is watched, but no file is written into it, so the scan completes and there
        // is nothing to plan.
        f.store.setFolders({f.folder(QStringLiteral("watched"))});
        f.store.setRules({rule(QStringLiteral("Invoices"))});
        RulesPageController controller;
        controller.setTimerFactory(f.fixture.time.timers());
        controller.setStore(&f.store);
        const auto shown = [&controller] { return controller.guide().value(QStringLiteral("shown")).toBool(); };
        QVERIFY(shown());
        QList<bool> heard; // what the page shows each time it is told the guide may have changed
        connect(&controller, &RulesPageController::changed, this, [&] { heard.append(shown()); });

        controller.scan();
        f.scheduling.drainWorkers();
        f.scheduling.drain();
        QVERIFY(f.store.hasCompletedInitialScan());
        QVERIFY(f.store.plans().isEmpty());
        QVERIFY(!f.store.hasPlansToReview());
        // Only the last value counts. Earlier signals may still find the guide shown while the
        // build is under way, but after the final one the page must have read false, or it would
        // keep showing a guide that is over. The message prints the whole sequence.
        QVERIFY2(!heard.isEmpty() && !heard.last(), qPrintable(QDebug::toString(heard)));
    }

    void guideCardWaitsForTheScanAtTheScanStepOnly()
    {
        const QVariantMap scanning = GettingStarted::card(2, true, ZavikLanguage::english);
        QCOMPARE(scanning.value(QStringLiteral("actionTitle")).toString(), QStringLiteral("Scanning"));
        QVERIFY(!scanning.value(QStringLiteral("actionEnabled")).toBool());
        QVERIFY(scanning.value(QStringLiteral("busy")).toBool()); // the button's circular arrow turns
        QCOMPARE(scanning.value(QStringLiteral("actionSymbol")).toString(), QStringLiteral("arrow.clockwise"));
        QVERIFY(!GettingStarted::card(2, false, ZavikLanguage::english).value(QStringLiteral("busy")).toBool());
        // The same scanning flag one step earlier, where the user is to do something other than
        // scan: the button stays enabled and its arrow still.
        QVERIFY(GettingStarted::card(1, true, ZavikLanguage::english).value(QStringLiteral("actionEnabled")).toBool());
        QVERIFY(!GettingStarted::card(1, true, ZavikLanguage::english).value(QStringLiteral("busy")).toBool());
        // A step past the end is brought back to the last one, 3. The steps run from 0 to 3, which
        // matches the four titles checked below.
        QCOMPARE(GettingStarted::card(7, false, ZavikLanguage::english).value(QStringLiteral("step")).toInt(), 3);
        QCOMPARE(GettingStarted::card(0, false, ZavikLanguage::english).value(QStringLiteral("stepTitles")).toStringList().size(), 4);
    }

    // The review step opens a rule whose plans wait in the queue, so that a new user's first Dry Run lists
    // the files the scan found; without any, the first enabled rule, else the first.
    void reviewFirstRule_data()
    {
        QTest::addColumn<QList<OrganizationRule>>("rules");
        QTest::addColumn<QStringList>("planned"); // the rules of the waiting plans, by name
        QTest::addColumn<QString>("reviewed");

        const OrganizationRule off = rule(QStringLiteral("off"), false), on = rule(QStringLiteral("on")),
                               alsoOn = rule(QStringLiteral("also on"));
        QTest::newRow("first enabled") << QList{off, on, alsoOn} << QStringList() << QStringLiteral("on");
        QTest::newRow("none enabled: the first")
            << QList{off, rule(QStringLiteral("off 2"), false)} << QStringList() << QStringLiteral("off");
        QTest::newRow("empty") << QList<OrganizationRule>{} << QStringList() << QString();
        QTest::newRow("the rule with plans waiting")
            << QList{off, on, alsoOn} << QStringList{QStringLiteral("also on"), QStringLiteral("also on")}
            << QStringLiteral("also on");
        // The order of the rules decides, not the order of the plans: the plan of "also on" comes
        // first in the queue, yet "on" stands higher in the rule list and is opened.
        QTest::newRow("the first of two with plans")
            << QList{on, alsoOn} << QStringList{QStringLiteral("also on"), QStringLiteral("on")}
            << QStringLiteral("on");
        // Waiting plans count only for an enabled rule, so the choice passes over "off" and falls
        // back to the first enabled one.
        QTest::newRow("a disabled rule's old plans: the first enabled")
            << QList{off, alsoOn} << QStringList{QStringLiteral("off")} << QStringLiteral("also on");
        // An empty name matches none of the rules, so the plan is left without an owner, and a
        // plan without a rule must not affect the choice.
        QTest::newRow("only suggestions waiting")
            << QList{on, alsoOn} << QStringList{QString()} << QStringLiteral("on");
    }
    void reviewFirstRule()
    {
        QFETCH(QList<OrganizationRule>, rules);
        QFETCH(QStringList, planned);
        QFETCH(QString, reviewed);
        QList<OrganizationPlan> plans;
        for (const QString &name : planned) {
            OrganizationPlan waiting;
            const auto owner = std::ranges::find(rules, name, &OrganizationRule::name);
            if (owner != rules.cend()) waiting.rule = *owner; // none: a smart suggestion
            plans.append(waiting);
        }
        const auto found = GettingStarted::reviewFirstRule(rules, plans);
        QCOMPARE(found ? found->name : QString(), reviewed);

        // The same choice once more through the controller. The Page answers the Dry Run with no
        // plans, so what is checked is which rule was opened, by its id. With no rules at all,
        // nothing may open.
        Page page(rules);
        page.store().setPlans(plans);
        page.controller->reviewFirstRule();
        const QString opened = page.controller->dryRunRuleId();
        QCOMPARE(opened.isEmpty(), reviewed.isEmpty());
        if (found) QCOMPARE(opened, zavik::uuidText(found->id));
    }

    void rulesModelFollowsTheStoreRowByRow()
    {
        Page page;
        RecordListModelBase *model = page.controller->rulesModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        page.rename(1, QStringLiteral("Pictures"));
        QCOMPARE(changed.size(), 1);
        // The first argument of dataChanged is the top-left index, so this confirms that the
        // renamed row, and not the whole list, was reported.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        page.controller->addRule();
        QCOMPARE(inserted.size(), 1);
        // The arguments of rowsInserted are parent, first and last, so at(1) is the first new row:
        // 0, as new rules go to the top.
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        // With the new rule on top, the rows are the new one, Invoices and Pictures, so position 2
        // is the renamed rule.
        page.controller->deleteRule(page.ruleId(2));
        QCOMPARE(removed.size(), 1);
        // A reset would make a view rebuild all its rows and lose the state they hold, so each
        // edit has to arrive as a change, an insertion or a removal of its own.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model->rowCount(), 2);
    }

    void noticeHidesFiveSecondsAfterTheNewestCreation()
    {
        Page page;
        page.controller->addRule();
        // The first notice would hide at 5000 ms. The second rule comes at 3000 ms, so its notice
        // lasts until 8000 ms. The checks fall at 5500 ms, when only the first five seconds are
        // over, and at exactly 8000 ms.
        page.fixture.time.advance(3000);
        page.controller->createRule(RuleTemplate{QStringLiteral("t"), {}, {}, rule(QStringLiteral("Second"))});
        QCOMPARE(page.controller->notice()->recentRuleCreation()->name, QStringLiteral("Second"));
        page.fixture.time.advance(2500); // the first notice's time is up; it hides nothing
        QVERIFY(page.controller->notice()->isShown());
        page.fixture.time.advance(2500);
        QVERIFY(!page.controller->notice()->isShown());
    }

    void noticeNamesABlankRuleInTheInterfaceLanguage_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::newRow("German") << ZavikLanguage::german;
        QTest::newRow("Japanese") << ZavikLanguage::japanese;
    }
    void noticeNamesABlankRuleInTheInterfaceLanguage()
    {
        QFETCH(ZavikLanguage, language);
        Page page;
        page.store().setAppLanguage(language);
        // Spaces and a line break alone count as no name, so the notice uses the phrase for an
        // untitled rule instead of showing an empty gap.
        page.controller->createRule(RuleTemplate{{}, {}, {}, rule(QStringLiteral("  \n "))});
        const QString untitled = ZavikLocalizer::phrase(QStringLiteral("未命名规则"), language);
        QCOMPARE(page.controller->notice()->recentRuleCreation()->name, untitled);
        // The name keeps its wording when the language changes; the message around it follows.
        page.store().setAppLanguage(ZavikLanguage::english);
        QCOMPARE(page.controller->notice()->message(),
                 ZavikLocalizer::phrase(QStringLiteral("已创建规则：%@"), ZavikLanguage::english, {untitled}));
    }

    void undoDeletesTheAnnouncedRuleByIdEvenAfterEdits()
    {
        Page page;
        page.store().setAppLanguage(ZavikLanguage::german);
        page.controller->addRule();
        const QUuid created = page.store().rules().at(0).id;
        // The new rule gets another name and then loses its place at the top, so neither name nor
        // position leads back to it. An undo that deleted the first row would take "Above it"
        // instead.
        page.rename(0, QStringLiteral("Edited meanwhile"));
        page.store().addRule(rule(QStringLiteral("Above it")), false);
        page.controller->notice()->undoRuleCreation();
        QCOMPARE(ruleNames(page.store().rules()),
                 (QStringList{QStringLiteral("Above it"), QStringLiteral("Invoices"), QStringLiteral("Photos")}));
        QVERIFY(std::none_of(page.store().rules().begin(), page.store().rules().end(),
                             [&](const OrganizationRule &r) { return r.id == created; }));
        // Unlike a deletion from the page, the undo reports what it did, with the count 1 put into
        // the phrase.
        QCOMPARE(page.store().statusMessage(),
                 ZavikLocalizer::phrase(QStringLiteral("已删除 %d 条规则"), ZavikLanguage::german, {1}));
        QVERIFY(!page.controller->notice()->isShown());
    }

    void undoAfterTheRuleIsGoneOnlyHidesTheNotice()
    {
        Page page;
        page.controller->addRule();
        // Deletes the rule just announced, which sits at position 0, while its notice is still up.
        // The undo then holds an id that no rule has, and must leave both the rules and the status
        // text as they are.
        page.controller->deleteRule(page.ruleId(0));
        page.store().setStatusMessage(QStringLiteral("unchanged"));
        const QList<OrganizationRule> before = page.store().rules();
        page.controller->notice()->undoRuleCreation();
        QCOMPARE(page.store().rules(), before);
        QCOMPARE(page.store().statusMessage(), QStringLiteral("unchanged"));
        QVERIFY(!page.controller->notice()->isShown());
    }

    void goingAwayStopsTheHideTimerButKeepsTheNotice()
    {
        Page page;
        page.controller->addRule();
        page.controller->pageHidden();
        // Twice the five seconds after which a shown page would hide the notice.
        page.fixture.time.advance(10'000);
        QVERIFY(page.controller->notice()->isShown());
    }

    void emptyFolderRootsReplaceTheTrashPanel()
    {
        Page page;
        page.store().setIsTrashPanelPresented(true);
        page.controller->chooseEmptyFolderScanRoots();
        page.dialogs.cancel();
        // The answer to a dialog reaches the controller in a continuation, so pending ones must
        // run before the result is checked. Here that keeps the check honest: a cancelled choice
        // has had its chance to close the Trash panel, and did not.
        letContinuationsRun();
        QVERIFY(page.store().isTrashPanelPresented());
        QVERIFY(!page.controller->isEmptyFolderPanelPresented());

        page.controller->chooseEmptyFolderScanRoots();
        QCOMPARE(page.dialogs.asked.last().kind, SystemDialogs::Kind::chooseFolder);
        page.dialogs.answer(QStringLiteral("/home/u/Projects"));
        letContinuationsRun();
        QVERIFY(!page.store().isTrashPanelPresented());
        QCOMPARE(page.controller->emptyFolderScanRoots(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Projects"))});
        page.controller->closeEmptyFolderPanel();
        QVERIFY(!page.controller->isEmptyFolderPanelPresented());
    }

    void pickMonitoredFolderChoosesWhenThereIsNoneAndOpensThePanelOtherwise()
    {
        Page page;
        page.store().setFolders({});
        page.controller->pickMonitoredFolder();
        // Without a folder the panel would be empty, so the chooser opens straight away. waiting()
        // counts the dialogs not yet answered, which is why it is 0 after the second call, when
        // the panel opens instead.
        QCOMPARE(page.dialogs.waiting(), 1);
        QVERIFY(!page.controller->isFolderPanelPresented());
        const QString folder = page.fixture.root.filePath(QStringLiteral("home/Downloads"));
        page.dialogs.answer(folder);
        letContinuationsRun();
        QCOMPARE(page.store().folders().size(), 1);
        QTRY_VERIFY(!page.store().isScanning()); // the new folder's scan; the store must outlive it

        page.controller->pickMonitoredFolder();
        QCOMPARE(page.dialogs.waiting(), 0);
        QVERIFY(page.controller->isFolderPanelPresented());
        page.controller->closeFolderPanel();
        QVERIFY(!page.controller->isFolderPanelPresented());
    }
    void ruleHealthCountsAndShownIssues()
    {
        using S = RuleHealthSeverity;
        // The worst issue decides a report's state, wherever it stands in the list: the danger
        // comes after a warning, and the warning after an info. The last report is of a disabled
        // rule, which without issues still counts as healthy.
        const QList<RuleHealthReport> example{
            report(QStringLiteral("Risky"), {issue(S::warning, QStringLiteral("w")), issue(S::danger, QStringLiteral("d"))}),
            report(QStringLiteral("Hidden"), {issue(S::info, QStringLiteral("i")), issue(S::warning, QStringLiteral("w"))}),
            report(QStringLiteral("Clean"), {}, false),
        };
        const RuleHealthPresentation shown{QUuid::createUuid(), example};
        QCOMPARE(shown.reports->size(), 3);
        QCOMPARE(shown.healthyCount(), 1);
        // Healthy and needing attention add up to the total, 1 + 2 = 3. The report with a danger
        // is counted within the two as well as in a number of its own.
        QCOMPARE(shown.needsAttentionCount(), 2);
        QCOMPARE(shown.dangerCount(), 1);
        QStringList values, tints;
        for (const QVariant &card : shown.cards(ZavikLanguage::english)) {
            values.append(card.toMap().value(QStringLiteral("value")).toString());
            tints.append(card.toMap().value(QStringLiteral("tint")).toString());
        }
        // The cards come in the order total, healthy, needing attention, danger, and their tints
        // follow the same order.
        QCOMPARE(values, (QStringList{"3", "1", "2", "1"}));
        QCOMPARE(tints, (QStringList{"accent", "accent", "warning", "danger"}));
        QStringList symbols;
        for (const RuleHealthReport &each : example)
            symbols.append(RuleHealthPresentation::statusSymbol(each));
        QCOMPARE(symbols, (QStringList{"exclamationmark.octagon.fill", "exclamationmark.triangle.fill", "checkmark.circle.fill"}));
        const QVariantMap firstRow = shown.rows(ZavikLanguage::english).first().toMap();
        QCOMPARE(firstRow.value(QStringLiteral("countsText")).toString(), QStringLiteral("1200 matched · 7 effective"));

        const RuleHealthReport fiveWarnings = report(QStringLiteral("Five"),
            {issue(S::info, "i1"), issue(S::warning, "w1"), issue(S::warning, "w2"), issue(S::info, "i2"),
             issue(S::warning, "w3"), issue(S::warning, "w4"), issue(S::warning, "w5")});
        // Warnings push out the infos, and at most three issues are shown in their given order: of
        // seven here, w1, w2 and w3. Without any warning, as in the next report, the first two
        // infos are shown.
        QCOMPARE(titles(RuleHealthPresentation::displayedIssues(fiveWarnings)), (QStringList{"w1", "w2", "w3"}));
        const RuleHealthReport threeInfos =
            report(QStringLiteral("Infos"), {issue(S::info, "i1"), issue(S::info, "i2"), issue(S::info, "i3")});
        QCOMPARE(titles(RuleHealthPresentation::displayedIssues(threeInfos)), (QStringList{"i1", "i2"}));
        QCOMPARE(RuleHealthPresentation::statusTint(threeInfos), QStringLiteral("accent"));
        const RuleHealthPresentation allInfos{QUuid::createUuid(), QList{threeInfos}};
        // Infos alone don't ask for attention: such a report is counted as healthy and keeps the
        // accent tint.
        QCOMPARE(allInfos.healthyCount(), 1);
    }

    // Each check hands its result to the page whenever it ends; only the check the panel shows may fill it.
    void ruleHealthShowsOnlyTheCurrentCheck()
    {
        Page page;
        QList<std::shared_ptr<QPromise<QList<RuleHealthReport>>>> checks;
        RulesPageController::StoreCalls calls;
        calls.inspectRuleHealth = [&checks](ZavikStore &) {
            // A promise per check lets the test finish them in any order. QPromise can only be
            // moved, so the list holds shared pointers, and start() makes each future a running
            // one before the controller gets it.
            auto check = std::make_shared<QPromise<QList<RuleHealthReport>>>();
            check->start();
            checks.append(check);
            return check->future();
        };
        page.controller->setStoreCalls(calls);
        const auto answer = [&](int check, QList<RuleHealthReport> reports) {
            checks.at(check)->addResult(std::move(reports));
            checks.at(check)->finish();
            letContinuationsRun();
        };

        page.controller->inspectRuleHealth();
        QVERIFY(page.controller->ruleHealthPresentation()->isChecking());
        page.controller->closeRuleHealthPresentation();
        page.controller->inspectRuleHealth();
        // Check 0 belongs to the panel that was closed, and check 1 to the one now open. The late
        // answer must be dropped, and the panel has to go on waiting for its own.
        answer(0, {report(QStringLiteral("Old"), {})});
        QVERIFY(page.controller->ruleHealthPresentation()->isChecking()); // the closed panel's result never shows
        answer(1, {});
        // An empty result is still an answer: reports is set but holds nothing, so the checking
        // ends, and hasReports is false.
        QVERIFY(page.controller->ruleHealthPresentation()->reports->isEmpty());
        QCOMPARE(page.controller->ruleHealth().value(QStringLiteral("hasReports")).toBool(), false);

        // Recheck empties the panel at once; closing drops the late result and keeps the panel closed.
        page.controller->inspectRuleHealth();
        QVERIFY(page.controller->ruleHealth().value(QStringLiteral("checking")).toBool());
        page.controller->closeRuleHealthPresentation();
        answer(2, {report(QStringLiteral("Late"), {})});
        QVERIFY(!page.controller->isRuleHealthPresented());
    }

    void trashRefreshRunsOnceAtATime()
    {
        Page page;
        QList<std::shared_ptr<QPromise<void>>> refreshes;
        RulesPageController::StoreCalls calls;
        calls.refreshTrashRecordsForPanel = [&refreshes](ZavikStore &) {
            auto refresh = std::make_shared<QPromise<void>>();
            refresh->start();
            refreshes.append(refresh);
            return refresh->future();
        };
        page.controller->setStoreCalls(calls);
        page.controller->showTrashPanel();
        QVERIFY(page.store().isTrashPanelPresented());
        QVERIFY(page.controller->isTrashScanRefreshing());
        // Closing the panel doesn't end the running refresh. Opening it again finds the flag still
        // set and must not start another, so there is one promise after two openings.
        page.controller->closeTrashPanel();
        page.controller->showTrashPanel();
        QCOMPARE(refreshes.size(), 1);

        // A refresh that a newer one superseded returns as well, and clears the flag.
        refreshes.first()->finish();
        letContinuationsRun();
        QVERIFY(!page.controller->isTrashScanRefreshing());
        // With the flag cleared a refresh may run again, which shows that the guard lasts only as
        // long as the refresh. The second promise is finished too, so that nothing is left waiting
        // when the test ends.
        page.controller->refreshTrashRecordsForPanel();
        QCOMPARE(refreshes.size(), 2);
        refreshes.last()->finish();
        letContinuationsRun();
    }

    void folderSwitchWritesThenMonitorsThenSaves()
    {
        Page page;
        MonitoredFoldersPresentation panel;
        QStringList order;
        MonitoredFoldersPresentation::StoreCalls calls;
        // Both recorders read the folder from the store when they are called, so their entries
        // show what had been written by then. "monitor off" proves that the switch was stored
        // before monitoring was updated; done the other way round, it would read "monitor on".
        calls.updateFolderMonitoring = [&](ZavikStore &s) {
            order.append(s.folders().first().isEnabled ? QStringLiteral("monitor on") : QStringLiteral("monitor off"));
        };
        calls.savePreferences = [&](ZavikStore &s) {
            order.append(s.folders().first().isEnabled ? QStringLiteral("save on") : QStringLiteral("save off"));
        };
        panel.setStoreCalls(calls);
        MonitoredFolder root;
        root.url = QUrl::fromLocalFile(QStringLiteral("/"));
        root.fileCount = 1234;
        MonitoredFolder paused;
        paused.url = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads"));
        paused.isEnabled = false;
        page.store().setFolders({root, paused});
        page.store().setAppLanguage(ZavikLanguage::english);
        panel.setStore(&page.store());

        const QVariantMap first = panel.folders().first().toMap();
        // The root folder has no last path part to use as a name, so its path is shown instead.
        // Other folders go by their last part, as Downloads does below.
        QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("/"));
        QCOMPARE(first.value(QStringLiteral("countText")).toString(), QStringLiteral("1234 files"));
        QCOMPARE(panel.folders().last().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Downloads"));
        // Only enabled folders count as monitored, so one of the two does. Switching the root off
        // brings this to 0.
        QCOMPARE(panel.countText(), QStringLiteral("1 monitored, 0 whitelisted"));

        const QString id = first.value(QStringLiteral("id")).toString();
        panel.setFolderEnabled(id, false);
        QCOMPARE(order, (QStringList{"monitor off", "save off"}));
        QCOMPARE(panel.countText(), QStringLiteral("0 monitored, 0 whitelisted"));
        // Neither a switch to the state the folder already has nor an unknown id may reach the
        // store calls, so the list stays at the two entries of the first switch.
        panel.setFolderEnabled(id, false); // unchanged: nothing more
        panel.setFolderEnabled(QStringLiteral("not-an-id"), true);
        QCOMPARE(order.size(), 2);

        // Only enabled folder exclusions form the whitelist; removing one goes by its id.
        ExclusionRule listed{QUuid::createUuid(), true, ExclusionKind::folderPath, QStringLiteral("/home/u/Private")};
        ExclusionRule disabled{QUuid::createUuid(), false, ExclusionKind::folderPath, QStringLiteral("/home/u/Old")};
        page.store().setExclusions({listed, disabled});
        QCOMPARE(panel.whitelist().size(), 1);
        QCOMPARE(panel.countText(), QStringLiteral("0 monitored, 1 whitelisted"));
        panel.removeWhitelist(zavik::uuidText(listed.id));
        QCOMPARE(panel.whitelist().size(), 0);
        // The exclusion left is the disabled one. It was not in the whitelist, and removing the
        // other by its id must not touch it.
        QCOMPARE(page.store().exclusions().size(), 1);
    }
};

// The guiless main gives the tests a core application without needing a display. The moc file has
// to be included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestRulesPageController)
#include "tst_rules_page_controller.moc"
