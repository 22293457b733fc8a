#include "model/record_coding.h"
#include "store/support_manual_time.h"
#include "ui/dryrun/execution_presentation.h"
#include "ui/dryrun/rule_dry_run_panel_presentation.h"
#include "ui/rules/rules_page_controller.h"
#include "ui/support_item_lookup.h"
#include "ui/support_rule_editor_views.h"
#include "ui/support_rule_page_fixtures.h"
#include "ui/support_view_harness.h"

#include <QFontMetricsF>
#include <QPromise>
#include <QQuickItem>
#include <QtTest>

using namespace Qt::StringLiterals;
using Strategy = PlanConflictDetector::Strategy;
using Conflict = PlanConflictDetector::Conflict;
using Stage = RuleExecutionStage;
using Status = RuleExecutionItemStatus;

namespace {

OrganizationPlan plan(const QString &name, const QString &folder, bool blocked = false, qint64 bytes = 2'340'000)
{
    OrganizationPlan made;
    made.file.name = name;
    made.file.byteSize = bytes;
    made.sourceURL = QUrl::fromLocalFile(u"/home/u/Downloads/"_s + name);
    made.destinationURL = QUrl::fromLocalFile(folder + u"/"_s + name);
    if (blocked) made.executionBlockReason = u"已跳过 · 位于项目内"_s;
    return made;
}

QList<OrganizationPlan> panelPlans()
{
    return {plan(u"invoice-2026-03.pdf"_s, u"/home/u/Documents/Invoices"_s),
            plan(u"package.json"_s, u"/home/u/Archive"_s, true),
            plan(u"README.md"_s, u"/home/u/Archive"_s, true),
            plan(u"statement.pdf"_s, u"/home/u/Documents/Invoices"_s),
            plan(u"receipt.pdf"_s, u"/home/u/Documents/Invoices"_s, false, 1'250'000'000),
            plan(u"Quarterly financial statements for the board meeting, final revised version (3).pdf"_s,
                 u"/home/u/Documents/Finance/Board Meetings/2026/Quarter One/Statements and Appendices"_s)};
}

// A screenshot pipeline over a folder made minutes ago, as a fresh home has it: the rename and the move held
// by the new-folder guard, the tag planned where the move puts the file held with them, for two files.
QList<OrganizationPlan> heldScreenshotPipelines(ZavikLanguage language)
{
    const QString folder = u"/tmp/zavik-e2e-Qx81aZ/home/Pictures/"_s;
    const QString newFolder = ZavikLocalizer::phrase(u"已跳过 · 新目录，尚未确认"_s, language);
    const QString earlierStep = ZavikLocalizer::phrase(u"已跳过 · 前一步不会执行"_s, language);
    OrganizationRule rule;
    QList<OrganizationPlan> plans;
    for (const QString &time : {u"10-11-12"_s, u"10-14-58"_s}) {
        const QString name = u"Screenshot from 2026-03-01 "_s + time + u".png"_s;
        const QString renamed = u"2026-03-01-"_s + name;
        const QString placed = folder + u"Images/Screenshots/"_s + renamed;
        OrganizationPlan rename = plan(name, folder);
        rename.rule = rule;
        rename.actionKind = RuleActionKind::renameWithTemplate;
        rename.sourceURL = QUrl::fromLocalFile(folder + name);
        rename.destinationURL = QUrl::fromLocalFile(folder + renamed);
        rename.block(newFolder, OrganizationPlanBlockKind::newFolder);
        OrganizationPlan move = rename;
        move.id = QUuid::createUuid();
        move.actionKind = RuleActionKind::moveToFolder;
        move.file.name = renamed;
        move.sourceURL = rename.destinationURL;
        move.destinationURL = QUrl::fromLocalFile(placed);
        OrganizationPlan tag = move;
        tag.id = QUuid::createUuid();
        tag.actionKind = RuleActionKind::assignFinderTag;
        tag.actionValue = u"Screenshot"_s;
        tag.sourceURL = tag.destinationURL = move.destinationURL;
        tag.block(earlierStep, OrganizationPlanBlockKind::earlierStep);
        plans << rename << move << tag;
    }
    return plans;
}

Conflict conflictOf(const OrganizationPlan &plan)
{
    Conflict made;
    made.planID = plan.id;
    made.fileName = plan.file.name;
    made.originalDestination = plan.destinationURL;
    made.resolvedDestination = QUrl::fromLocalFile(plan.destinationURL.toLocalFile().replace(u".pdf"_s, u"-1.pdf"_s));
    made.kind = PlanConflictDetector::ConflictKind::destinationExistsOnDisk;
    return made;
}

const char panelQml[] = R"(
    import QtQuick
    import Zavik.Ui
    Item {
        id: host
        property RulesPageController page
        property real panelHeight: 560
        RuleDryRunPanel { objectName: "panel"; anchors.centerIn: parent; page: host.page; height: host.panelHeight }
    })";

const char overlayQml[] = R"(
    import QtQuick
    import Zavik.Ui
    Item {
        RuleExecutionOverlay { objectName: "overlay"; anchors.centerIn: parent }
    })";

// The Dry Run panel of a rule on a page of its own: stagings and destination checks are answered by the
// test, and the checks wait on a manual clock.
struct PanelScene {
    ViewHarness view;
    ManualTime time{QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)};
    RulesPageController page;
    QList<std::shared_ptr<QPromise<QList<OrganizationPlan>>>> stagings;
    QList<std::shared_ptr<QPromise<QList<Conflict>>>> checks;
    QList<QList<OrganizationPlan>> executed;
    QQuickItem *root = nullptr;
    RuleDryRunPanelPresentation *presentation = nullptr;

    explicit PanelScene(ViewLook look, QSize windowSize = QSize(800, 600)) : view(look)
    {
        view.store().setRules({pdfRule(u"Invoices into the Finance folder"_s)});
        RulesPageController::DryRunCalls calls;
        calls.stageFreshPlansForDryRun = [this](ZavikStore &, const QUuid &, bool) {
            stagings.append(std::make_shared<QPromise<QList<OrganizationPlan>>>());
            stagings.last()->start();
            return stagings.last()->future();
        };
        calls.dryRunScanCacheNeedsRefresh = [](ZavikStore &) { return false; };
        calls.executeDryRunPlans = [this](ZavikStore &, const QUuid &, const QList<OrganizationPlan> &plans, Strategy) {
            executed.append(plans);
        };
        page.setDryRunCalls(calls);
        page.setStore(&view.store());
        root = view.loadInline(panelQml, windowSize, {{u"page"_s, QVariant::fromValue<QObject *>(&page)}});
        presentation = find(root, "panel")->property("presentation").value<RuleDryRunPanelPresentation *>();
        presentation->state().setConflictCheck(
            [this](const QList<OrganizationPlan> &, Strategy) {
                checks.append(std::make_shared<QPromise<QList<Conflict>>>());
                checks.last()->start();
                return checks.last()->future();
            },
            time.timers());
    }
    void open() { page.previewRule(zavik::uuidText(view.store().rules().first().id)); }
    void stage(const QList<OrganizationPlan> &plans)
    {
        stagings.last()->addResult(plans);
        stagings.last()->finish();
        letContinuationsRun();
        time.advance(150);
    }
    void answerCheck(const QList<Conflict> &conflicts)
    {
        checks.last()->addResult(conflicts);
        checks.last()->finish();
        letContinuationsRun();
    }
    QQuickItem *item(const char *name) { return find(root, name); }
};

// The panel open over the held screenshot pipelines, settled; the plans it shows.
QList<OrganizationPlan> openWithHeldPipelines(PanelScene &scene, ZavikLanguage language)
{
    scene.open();
    const QList<OrganizationPlan> plans = heldScreenshotPipelines(language);
    scene.stage(plans);
    scene.view.settleAnimations();
    return plans;
}

// Texts cut by design (one-line captions and notes) and data (file names, paths) may end in "…".
QStringList faultsBesidesOneLineTexts(ViewHarness &view, const QStringList &oneLine)
{
    QStringList faults = view.userFacingFaults();
    faults.removeIf([&](const QString &fault) {
        return std::ranges::any_of(oneLine, [&](const QString &text) { return fault.endsWith(u": "_s + text); });
    });
    return faults;
}

QStringList panelOneLineTexts(RuleDryRunPanelPresentation *presentation, const QList<OrganizationPlan> &plans)
{
    QStringList texts{presentation->texts().value(u"protectionNote"_s).toString()};
    for (const OrganizationPlan &each : plans)
        texts << planDataTexts(each);
    return texts;
}

RuleExecutionItem logItem(const QString &name, Status status, const QString &destination = u"Invoices"_s)
{
    RuleExecutionItem made;
    made.fileName = name;
    made.sourcePath = u"/home/u/Downloads"_s;
    made.actionName = u"移动到文件夹"_s;
    made.destinationName = destination;
    made.status = status;
    return made;
}

// A run in each state, its messages as the store words them in `language`.
RuleExecutionSession overlaySession(const QString &state, ZavikLanguage language = ZavikLanguage::english)
{
    const auto phrase = [language](const QString &key, const QVariantList &arguments = {}) {
        return ZavikLocalizer::phrase(key, language, arguments);
    };
    RuleExecutionSession run;
    run.ruleName = u"Invoices into the Finance folder"_s;
    run.actionName = u"移动到文件夹"_s;
    if (state == u"preparing") return run;
    for (int i = 1; i <= 14; ++i)
        run.items.append(logItem(u"invoice-%1.pdf"_s.arg(i), Status::pending()));
    const auto finish = [&](int count, Status status) {
        for (int i = 0; i < count; ++i)
            run.items[i].status = status;
        run.processedCount = count;
    };
    if (state == u"executing") {
        run.stage = Stage::executing;
        finish(9, Status::succeeded({}));
        run.items[3].status = Status::skipped(phrase(u"目标已存在，已跳过 %@"_s, {u"invoice-4.pdf"_s}));
        run.items[9].status = Status::running();
        run.successCount = 8;
    } else if (state == u"completed") {
        run.stage = Stage::completed;
        // The last two files went to the Trash.
        for (int i = 12; i < 14; ++i) {
            run.items[i].destinationName = u"files"_s;
            run.items[i].actionName = u"放入废纸篓"_s;
        }
        finish(14, Status::succeeded({}));
        run.successCount = 14;
        run.canUndo = true;
    } else if (state == u"completedWithIssues") {
        run.stage = Stage::completedWithIssues;
        finish(14, Status::succeeded(phrase(u"目标已存在，执行前已自动改名为 %@"_s, {u"invoice-1-1.pdf"_s})));
        run.items[12].status = Status::failed(phrase(u"文件已被修改，未撤销"_s));
        run.successCount = 13;
        run.failedCount = 1;
    } else if (state == u"cancelled") {
        run.stage = Stage::cancelled;
        finish(6, Status::succeeded({}));
        run.successCount = 6;
    } else if (state == u"failed") {
        run.stage = Stage::failed;
        run.errorMessage = phrase(u"无法保存 Zavik 状态：%@"_s, {u"No space left on device"_s});
    } else if (state == u"longNames") {
        run.stage = Stage::executing;
        run.ruleName = u"Move every invoice, receipt and bank statement from the downloads folder into the "
                       "finance archive, sorted by year and month"_s;
        run.actionName = u"移动到文件夹 + 3"_s;
        finish(3, Status::succeeded({}));
        run.items[1] =
            logItem(u"Quarterly financial statements for the board meeting, final revised version (3).pdf"_s,
                    Status::failed(phrase(u"无法创建压缩包 %@：%@"_s, {u"Quarterly financial statements (3).zip"_s,
                                                                       phrase(u"撤销失败，文件可能已被移动或删除"_s)})),
                    QString());
    }
    return run;
}

QList<QQuickItem *> everyItem(QQuickItem *root)
{
    QList<QQuickItem *> items;
    for (QQuickItem *child : root->childItems())
        items << child << everyItem(child);
    return items;
}

// German and Japanese, and Chinese for its bold titles, light and dark.
QList<ViewLook> translatedLooks()
{
    QList<ViewLook> looks;
    for (const ViewLook &look : reviewedLooks())
        if (look.language != ZavikLanguage::english) looks.append(look);
    return looks + chineseLooks();
}

} // namespace

class TestDryRunViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void panelStates_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : translatedLooks())
            for (const char *state : {"loading", "empty", "filled", "checking", "emptyFilter", "refreshing"})
                QTest::newRow(qPrintable(look.suffix() + u' ' + QLatin1String(state))) << look << QString::fromLatin1(state);
    }

    // The panel while loading, without matches, with protected plans and collisions, while checking,
    // with a filter that shows nothing, and while refreshing.
    void panelStates()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        PanelScene scene(look);
        QVERIFY(scene.root);
        scene.open();
        const QList<OrganizationPlan> plans = panelPlans();
        if (state == u"empty") scene.stage({});
        if (state != u"loading" && state != u"empty") {
            scene.stage(plans);
            QCOMPARE(scene.checks.size(), 1);
            if (state != u"checking") scene.answerCheck(state == u"emptyFilter" ? QList<Conflict>()
                                                                              : QList{conflictOf(plans[0]), conflictOf(plans[3])});
        }
        if (state == u"emptyFilter") scene.presentation->setPlanFilter(int(DryRunPlanFilter::conflict));
        if (state == u"refreshing") scene.page.refreshDryRunPresentation();

        QQuickItem *confirm = scene.item("confirmButton");
        const bool runs = state != u"loading" && state != u"empty";
        QCOMPARE(confirm->isEnabled(), runs);
        QCOMPARE(confirm->opacity(), runs ? 1.0 : 0.45);
        QCOMPARE(scene.item("filterBar")->isVisible(), runs);
        QCOMPARE(scene.item("refreshingBadge")->isVisible(), state == u"refreshing");
        QCOMPARE(scene.item("refreshButton")->isEnabled(), state != u"loading" && state != u"refreshing");
        if (state == u"loading")
            QCOMPARE(find(scene.item("metric0"), "metricValue")->property("text").toString(), u"..."_s);
        scene.view.screenshot(u"dry-run-panel"_s, state);
        const QStringList faults =
            faultsBesidesOneLineTexts(scene.view, panelOneLineTexts(scene.presentation, plans));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // Ticking a protected plan's box releases it into the run; confirming hands the whole list over and
    // closes the panel; a filter tap moves the capsule.
    // A refresh that finds a file above the listed ones moves the current row down, and nothing more: the
    // list's highlight (none is drawn) must not glide after it.
    void aRefreshMovesNoHighlight()
    {
        PanelScene scene({false, ZavikLanguage::english, false});
        scene.open();
        const QList<OrganizationPlan> plans = panelPlans();
        scene.stage(plans);
        QQuickItem *list = scene.item("planRows");
        QVERIFY(!scene.view.itemsOnceMade(list, "planRow").isEmpty());
        const qreal restingY = highlightYOf(list);
        scene.page.refreshDryRunPresentation();
        QList<OrganizationPlan> refreshed = plans;
        for (int i = 0; i < 3; ++i)
            refreshed.prepend(plan(u"arrived-%1.pdf"_s.arg(i), u"/home/u/Documents/Invoices"_s));
        scene.stage(refreshed);
        QVERIFY(scene.view.settleUntil([&] { return list->property("count").toInt() == refreshed.size(); }));
        scene.view.advanceAnimations(std::chrono::milliseconds(500));
        QCOMPARE(highlightYOf(list), restingY);
    }

    void releaseFilterAndConfirm()
    {
        PanelScene scene({false, ZavikLanguage::english, false});
        scene.open();
        const QList<OrganizationPlan> plans = panelPlans();
        scene.stage(plans);
        scene.answerCheck({conflictOf(plans[3])});
        QCOMPARE(scene.presentation->filterTitles(),
                 (QStringList{u"All 6"_s, u"Executable 3"_s, u"Skipped 2"_s, u"Conflicts 1"_s}));

        // The titles stand above their columns: they share the rows' width and place.
        const QList<QQuickItem *> rows = scene.view.itemsOnceMade(scene.item("planRows"), "planRow");
        QVERIFY(!rows.isEmpty());
        QCOMPARE(scene.item("columnTitles")->width(), rows.first()->width());
        QCOMPARE(scene.item("columnTitles")->mapToScene({}).x(), rows.first()->mapToScene({}).x());

        const QList<QQuickItem *> toggles = descendants(scene.item("planRows"), "skipToggle");
        const auto shownToggle = std::ranges::find_if(toggles, &QQuickItem::isVisible);
        QVERIFY(shownToggle != toggles.end());
        clickCentre(scene.view, *shownToggle);
        QCOMPARE(scene.presentation->filterTitles()[2], u"Skipped 1"_s);
        scene.time.advance(150);
        QCOMPARE(scene.checks.size(), 2);

        QQuickItem *capsule = scene.item("selectionCapsule");
        const qreal firstX = capsule->x();
        clickCentre(scene.view, scene.item("filterSegment3"));
        QCOMPARE(scene.presentation->planFilter(), int(DryRunPlanFilter::conflict));
        QVERIFY(scene.view.settleUntil([&] { return capsule->x() == scene.item("filterSegment3")->x() + 4; }));
        QVERIFY(capsule->x() > firstX);

        clickCentre(scene.view, scene.item("confirmButton"));
        QCOMPARE(scene.executed.size(), 1);
        QCOMPARE(scene.executed[0].size(), 6);
        QVERIFY(scene.executed[0][1].allowsProtectedExecution);
        QVERIFY(scene.executed[0][2].executionBlockReason);
        QVERIFY(!scene.page.dryRunPresentation());
    }

    void protectedCountsOnlyHeldPlans_data()
    {
        QTest::addColumn<int>("released");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("tint");
        QTest::newRow("both held") << 0 << u"2"_s << u"zavikWarning"_s;
        QTest::newRow("one released") << 1 << u"1"_s << u"zavikWarning"_s;
        QTest::newRow("both released") << 2 << u"0"_s << u"zavikAccent"_s;
    }

    // "Protected" counts the protected plans still held back: one the user released runs with the rest and
    // is counted among the executable ones instead.
    void protectedCountsOnlyHeldPlans()
    {
        QFETCH(int, released);
        QFETCH(QString, figure);
        QFETCH(QString, tint);
        PanelScene scene({false, ZavikLanguage::english, false});
        scene.open();
        scene.stage(panelPlans());
        QList<QQuickItem *> toggles =
            scene.view.itemsOnceMade(scene.item("planRows"), "skipToggle", qsizetype(panelPlans().size()));
        toggles.removeIf([](QQuickItem *toggle) { return !toggle->isVisible(); });
        QCOMPARE(toggles.size(), 2);
        for (int n = 0; n < released; ++n)
            clickCentre(scene.view, toggles[n]);
        const QVariantMap card = scene.presentation->metrics().at(2).toMap();
        QCOMPARE(card.value(u"tintRole"_s).toString(), tint);
        QCOMPARE(find(scene.item("metric2"), "metricValue")->property("text").toString(), figure);
        QCOMPARE(find(scene.item("metric1"), "metricValue")->property("text").toString(),
                 QString::number(4 + released));
    }

    void destinationKeepsItsFolder_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<int>("panelHeight");
        for (const ViewLook &look : reviewedLooks())
            for (const int height : {560, 960})
                QTest::newRow(qPrintable(look.suffix() + (height == 560 ? u" one line"_s : u" two lines"_s)))
                    << look << height;
    }

    // A destination too long for its column loses its start, never its end: the folder the file goes to
    // stays readable, on the row's one line as on its two, also behind a long file name, and on one line the
    // folders and the name stand on one baseline whatever their scripts.
    void destinationKeepsItsFolder()
    {
        QFETCH(ViewLook, look);
        QFETCH(int, panelHeight);
        PanelScene scene(look, QSize(800, panelHeight + 40));
        scene.root->setProperty("panelHeight", panelHeight);
        scene.open();
        const QString temporary = u"/tmp/zavik-e2e-Qx81aZ/home/.local/share/Downloads"_s;
        const QList<OrganizationPlan> plans{
            plan(u"Invoice-2026-03.pdf"_s, temporary + u"/PDF"_s),
            plan(u"Kontoauszug März.pdf"_s, temporary + u"/Bank statements and receipts/Girokonto/銀行明細"_s),
            plan(u"Quarterly financial statements for the board meeting, final revised version (3).pdf"_s,
                 u"/home/u/Documents/Finance/Board Meetings/2026/Quarter One/Statements"_s),
            plan(u"notes.txt"_s, u"/home/u/Notes"_s)};
        scene.stage(plans);
        const QList<QQuickItem *> rows = scene.view.itemsOnceMade(scene.item("planRows"), "planRow", plans.size());
        QCOMPARE(rows.size(), plans.size());
        for (qsizetype n = 0; n < rows.size(); ++n) {
            QQuickItem *destination = find(rows[n], "destinationPath");
            const QString path = plans[n].destinationURL.toLocalFile();
            const QString folder = path.section(u'/', -2, -2);
            if (!destination->property("fitsBroken").toBool()) {
                // Shown cut at its start between two folders, never inside a folder's name, so the folder's
                // own name and what follows it stay whole.
                QQuickItem *folders = find(destination, "pathFolder");
                QVERIFY2(folders && folders->isVisible(), qPrintable(path));
                const QString shown = folders->property("text").toString();
                QVERIFY2(shown.endsWith(folder + u'/'), qPrintable(shown));
                const QString whole = path.left(path.lastIndexOf(u'/') + 1);
                QVERIFY2(shown == whole || (shown.startsWith(u"…/"_s) && whole.endsWith(shown.mid(1))),
                         qPrintable(shown));
                QVERIFY2(!folders->property("truncated").toBool(), qPrintable(shown));
                // On one line beside the name, both on one baseline, also where one holds Japanese.
                QQuickItem *name = find(destination, "pathName");
                if (name->y() < folders->height())
                    QCOMPARE(folders->y() + folders->baselineOffset(), name->y() + name->baselineOffset());
            }
        }
        QCOMPARE(find(rows.last(), "destinationPath")->property("fitsBroken").toBool(), true);
        QVERIFY(!find(rows[2], "destinationPath")->property("fitsBroken").toBool());
        scene.view.screenshot(u"dry-run-panel"_s,
                              panelHeight == 560 ? u"long-destinations-one-line"_s : u"long-destinations-two-lines"_s);
        const QStringList faults = faultsBesidesOneLineTexts(scene.view, panelOneLineTexts(scene.presentation, plans));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // Where eight rows of two lines fit, each row has its source folder and its note (a held row: why it is
    // held) on lines of their own; where they do not, each row takes one line besides a held row's reason
    // (the main window's test counts them at its smallest size).
    void rowsTakeOneLineWhenRoomIsShort_data()
    {
        QTest::addColumn<int>("panelHeight");
        QTest::addColumn<bool>("compact");
        QTest::newRow("short") << 560 << true;
        QTest::newRow("tall") << 960 << false;
    }

    void rowsTakeOneLineWhenRoomIsShort()
    {
        QFETCH(int, panelHeight);
        QFETCH(bool, compact);
        PanelScene scene({false, ZavikLanguage::german, false}, QSize(800, panelHeight + 40));
        scene.root->setProperty("panelHeight", panelHeight);
        scene.open();
        QList<OrganizationPlan> plans = panelPlans();
        for (int n = 1; n <= 6; ++n)
            plans.append(plan(u"statement-%1.pdf"_s.arg(n), u"/home/u/Documents/Invoices"_s));
        scene.stage(plans);
        scene.answerCheck({conflictOf(plans[0])});
        // As many rows as the list shows at its height, the first four among them.
        const QList<QQuickItem *> rows = scene.view.itemsOnceMade(scene.item("planRows"), "planRow", 4);
        QVERIFY(
            std::ranges::all_of(rows, [&](QQuickItem *row) { return row->property("compact").toBool() == compact; }));
        QCOMPARE(find(rows.at(3), "noteLine")->isVisible(), !compact);
        QCOMPARE(find(rows.at(3), "noteMark")->isVisible(), compact);
        // A held row says why on a line of its own, in place of its note, even where room is short.
        QVERIFY(find(rows.at(1), "holdLine")->isVisible());
        QVERIFY(!find(rows.at(1), "noteLine")->isVisible());
        QQuickItem *list = scene.item("planRows");
        const auto whole = std::ranges::count_if(rows, [&](QQuickItem *row) {
            return row->isVisible() && row->y() - list->property("contentY").toReal() + row->height() <= list->height();
        });
        scene.view.screenshot(u"dry-run-panel"_s, compact ? u"rows-one-line"_s : u"rows-two-lines"_s);
        if (!compact) QVERIFY2(whole >= 8, qPrintable(QString::number(whole)));
        const QStringList faults = faultsBesidesOneLineTexts(scene.view, panelOneLineTexts(scene.presentation, plans));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    void heldRowsSayWhy_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // A pipeline held in a folder made minutes ago: each held row says why on a line of its own, in the box
    // that releases it, and the tag held with its earlier steps says so without a box; the footer speaks of
    // the new-folder guard. The destination shows the folders the file goes to and the start of its name.
    // Released, a box's help says how to skip the plan again, and the tag follows once both steps run.
    void heldRowsSayWhy()
    {
        QFETCH(ViewLook, look);
        PanelScene scene(look);
        const QList<OrganizationPlan> plans = openWithHeldPipelines(scene, look.language);
        scene.view.screenshot(u"dry-run-panel"_s, u"held-pipeline"_s);
        const auto phrase = [&](const char16_t *source) {
            return ZavikLocalizer::phrase(QString::fromUtf16(source), look.language);
        };
        QCOMPARE(scene.item("protectionNote")->property("text").toString(),
                 phrase(u"不到一天前新建的文件夹中的文件只会进入 Dry Run，取消勾选后才会被实际执行。"));
        QCOMPARE(find(scene.item("metric1"), "metricValue")->property("text").toString(), u"0"_s);
        QCOMPARE(find(scene.item("metric2"), "metricValue")->property("text").toString(), u"6"_s);

        const QList<QQuickItem *> rows = scene.view.itemsOnceMade(scene.item("planRows"), "planRow", plans.size());
        QCOMPARE(rows.size(), plans.size());
        for (qsizetype n = 0; n < rows.size(); ++n) {
            const bool follows = n % 3 == 2;
            QQuickItem *toggle = find(rows[n], "skipToggle");
            QCOMPARE(toggle->isVisible(), !follows);
            QQuickItem *reason = find(rows[n], follows ? "heldWithText" : "holdText");
            QVERIFY(reason->isVisible());
            QCOMPARE(reason->property("text").toString(), *plans[n].executionBlockReason);
            if (follows) continue;
            QCOMPARE(toggle->property("help").toString(), phrase(u"取消勾选后，此项目将参与真实执行"));
        }

        // The move's destination: the folders it goes into, then the start of the new name.
        QQuickItem *destination = find(rows[1], "destinationPath");
        QQuickItem *folders = find(destination, "pathFolder");
        QQuickItem *name = find(destination, "pathName");
        QVERIFY(folders->isVisible() && name->isVisible());
        const QFontMetricsF metrics(folders->property("font").value<QFont>());
        const QString shownFolders = metrics.elidedText(folders->property("text").toString(), Qt::ElideLeft,
                                                        folders->width());
        QVERIFY2(shownFolders.endsWith(u"/Images/Screenshots/"_s), qPrintable(shownFolders));
        QCOMPARE(name->property("elide").toInt(), int(Qt::ElideRight));
        const QString shownName = metrics.elidedText(name->property("text").toString(), Qt::ElideRight, name->width());
        QVERIFY2(shownName.startsWith(u"2026-03-01"_s), qPrintable(shownName));
        QStringList oneLine = panelOneLineTexts(scene.presentation, plans);
        const QStringList faults = faultsBesidesOneLineTexts(scene.view, oneLine) + scene.view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        // Both of the first file's held steps released: their boxes say how to skip them again, and its tag runs.
        // The move first: while the rename before it stays held, its box keeps the choice and the line under
        // it says that the move waits for that step.
        for (const qsizetype n : {1, 0}) {
            QQuickItem *toggle = find(rows[n], "skipToggle");
            clickCentre(scene.view, toggle);
            QCOMPARE(toggle->property("checked").toBool(), false);
            QCOMPARE(toggle->property("help").toString(), phrase(u"重新勾选后，此项目会被跳过"));
            QCOMPARE(find(rows[n], "holdText")->property("text").toString(), phrase(u"新目录 · 已确认"));
            if (n != 1) continue;
            scene.view.settleAnimations();
            QQuickItem *waits = find(rows[n], "heldWithText");
            QVERIFY(toggle->isVisible() && waits->isVisible());
            QCOMPARE(waits->property("text").toString(), phrase(u"已跳过 · 前一步不会执行"));
            const QRectF boxArea = toggle->mapRectToScene(QRectF(0, 0, toggle->width(), toggle->height()));
            const QRectF waitsArea = waits->mapRectToScene(QRectF(0, 0, waits->width(), waits->height()));
            QVERIFY2(!boxArea.intersects(waitsArea), "the box and the line that the step waits are drawn on each other");
            scene.view.screenshot(u"dry-run-panel"_s, u"held-pipeline-move-released"_s);
            const QStringList waitingFaults = faultsBesidesOneLineTexts(scene.view, oneLine);
            QVERIFY2(waitingFaults.isEmpty(), qPrintable(waitingFaults.join(u" | ")));
        }
        scene.view.settleAnimations();
        QVERIFY(!find(rows[2], "holdLine")->isVisible());
        QCOMPARE(find(scene.item("metric1"), "metricValue")->property("text").toString(), u"3"_s);
        scene.view.screenshot(u"dry-run-panel"_s, u"held-pipeline-released"_s);
    }

    void aFolderIsReleasedAtOnce_data() { heldRowsSayWhy_data(); }

    // Beside each held box, the release of every plan the new folder keeps skipped: one press lets the two
    // files' renames and moves run, their tags following, and no box is left ticked.
    void aFolderIsReleasedAtOnce()
    {
        QFETCH(ViewLook, look);
        PanelScene scene(look);
        const QList<OrganizationPlan> plans = openWithHeldPipelines(scene, look.language);
        const QList<QQuickItem *> rows = scene.view.itemsOnceMade(scene.item("planRows"), "planRow", plans.size());
        QCOMPARE(rows.size(), plans.size());
        const QString label = ZavikLocalizer::phrase(u"确认此文件夹的全部 %d 项"_s, look.language, {2}); // files
        for (qsizetype n = 0; n < rows.size(); ++n) {
            QQuickItem *release = find(rows[n], "folderRelease");
            QCOMPARE(release->isVisible(), n % 3 != 2);
            if (release->isVisible()) QCOMPARE(release->property("text").toString(), label);
        }
        scene.view.screenshot(u"dry-run-panel"_s, u"folder-release"_s);
        const QStringList oneLine = panelOneLineTexts(scene.presentation, plans);
        const QStringList faults = faultsBesidesOneLineTexts(scene.view, oneLine) + scene.view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        clickCentre(scene.view, find(rows[0], "folderRelease"));
        scene.view.settleAnimations();
        for (qsizetype n = 0; n < rows.size(); ++n) {
            QVERIFY(!find(rows[n], "folderRelease")->isVisible());
            if (n % 3 != 2) QCOMPARE(find(rows[n], "skipToggle")->property("checked").toBool(), false);
        }
        QCOMPARE(find(scene.item("metric1"), "metricValue")->property("text").toString(), u"6"_s);
        scene.view.screenshot(u"dry-run-panel"_s, u"folder-released"_s);
        clickCentre(scene.view, scene.item("confirmButton"));
        QCOMPARE(scene.executed.size(), 1);
        for (const OrganizationPlan &handed : scene.executed[0])
            QVERIFY(!handed.isBlocked());
    }

    // The footer says what the rule's project protection switch says, and changes when it is flipped.
    void footerFollowsProtectionSwitch()
    {
        PanelScene scene({false, ZavikLanguage::english, false});
        scene.open();
        scene.stage(panelPlans());
        QQuickItem *note = scene.item("protectionNote");
        QCOMPARE(
            note->property("text").toString(),
            u"With project protection on, files inside project folders only appear in the Dry Run and are never acted on."_s);
        const QUuid ruleID = scene.view.store().rules().first().id;
        scene.view.store().updateRule(ruleID, [](OrganizationRule rule) {
            rule.allowsProjectFiles = true;
            return rule;
        });
        QCOMPARE(note->property("text").toString(),
                 u"Project protection is off: files in project folders are acted on too."_s);
        scene.view.screenshot(u"dry-run-panel"_s, u"protection-off"_s);
    }

    void overlayStates_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        // Spanish too: its counters' labels agree with their numbers.
        for (const ViewLook &look : translatedLooks() + QList<ViewLook>{{false, ZavikLanguage::spanish, false}})
            for (const char *state :
                 {"preparing", "executing", "completed", "completedWithIssues", "cancelled", "failed", "longNames"})
                QTest::newRow(qPrintable(look.suffix() + u' ' + QLatin1String(state))) << look << QString::fromLatin1(state);
    }

    void overlayStates()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        ViewHarness view(look);
        view.allowTexts({u"Invoices"_s}); // the folder the files went to
        const RuleExecutionSession run = overlaySession(state, look.language);
        view.store().setRuleExecutionSession(run);
        QQuickItem *root = view.loadInline(overlayQml, QSize(680, 580));
        QVERIFY(root);
        const bool running = ExecutionPresentation::isRunning(run.stage);
        QCOMPARE(find(root, "closeButton")->isEnabled(), !running);
        QCOMPARE(find(root, "stopButton")->isVisible(), running);
        QCOMPARE(find(root, "doneButton")->isVisible(), !running);
        QCOMPARE(find(root, "progressFill")->width() >= 8, true);
        // A failure's message is read, not guessed: beside German buttons it would be squeezed to a few words.
        if (state == u"failed") QVERIFY(!find(root, "footerText")->property("truncated").toBool());
        // A finished run's title stands above the rule's name, no longer above "Running: …".
        QCOMPARE(find(root, "ruleLine")->property("text").toString(),
                 ZavikLocalizer::phrase(running ? u"正在执行：%@"_s : u"规则：%@"_s, look.language, {run.ruleName}));
        // The Trash by its name, not by the folder inside it.
        if (state == u"completed") {
            const QString trashDetail = ExecutionPresentation::itemDetail(run.items.last(), look.language);
            QVERIFY2(trashDetail.endsWith(ZavikLocalizer::phrase(u"废纸篓"_s, look.language)), qPrintable(trashDetail));
        }
        view.screenshot(u"execution-overlay"_s, state);
        QStringList oneLine{find(root, "footerText")->property("text").toString()};
        for (const RuleExecutionItem &each : run.items)
            oneLine << each.fileName << ExecutionPresentation::itemStatus(each.status, look.language).text
                    << ExecutionPresentation::itemDetail(each, look.language);
        const QStringList faults = faultsBesidesOneLineTexts(view, oneLine);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // A Dry Run that finds nothing because a row's value cannot be used names that row and why, instead of
    // sending the user to the conditions; mended, the rule gets the usual empty state back.
    void anEmptyRunNamesTheRowsThatCannotBeUsed()
    {
        PanelScene scene({true, ZavikLanguage::english, false});
        QVERIFY(scene.root);
        const QUuid id = scene.view.store().rules().first().id;
        scene.view.store().updateRule(id, [](OrganizationRule rule) {
            rule.conditionKind = RuleConditionKind::largerThanMB;
            rule.conditionValue = u"-5"_s;
            rule.actionValue = u" "_s;
            return rule;
        });
        scene.open();
        scene.stage({});
        QQuickItem *empty = scene.item("emptyState");
        QCOMPARE(find(empty, "emptyTitle")->property("text").toString(), u"Some values in this rule cannot be used"_s);
        QCOMPARE(find(empty, "emptyMessage")->property("text").toString(),
                 u"Larger Than MB: Cannot be negative. Enter 0 or a larger number.\n"
                 "Move to Folder: Move and copy actions need an explicit destination folder."_s);
        QVERIFY(empty->property("isWarning").toBool());
        QVERIFY(!scene.item("valueProblemsNote")->isVisible()); // the empty state says it already
        scene.view.screenshot(u"dry-run-panel"_s, u"unusable-values"_s);
        const QStringList faults = scene.view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        scene.view.store().updateRule(id, [](OrganizationRule rule) {
            rule.conditionValue = u"5"_s;
            rule.actionValue = u"Docs"_s;
            return rule;
        });
        QCOMPARE(find(empty, "emptyTitle")->property("text").toString(), u"This rule matches no items"_s);
        QVERIFY(!empty->property("isWarning").toBool());
    }

    void listedPlansComeWithTheRowsThatCannotBeUsed_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("English") << ZavikLanguage::english
                                 << u"Rename with Template: The template has no placeholder, so every file gets the "
                                    "same name. Add {name} or {date}."_s;
        QTest::newRow("German") << ZavikLanguage::german
                                << u"Mit Vorlage umbenennen: Die Vorlage enthält keinen Platzhalter, daher erhalten "
                                   "alle Dateien denselben Namen. Füge {name} oder {date} hinzu."_s;
        QTest::newRow("Japanese") << ZavikLanguage::japanese << QString();
    }

    // A rule whose faulty row still gives plans, a plain name as a rename template that names every file
    // alike, lists them under a note naming that row and why; mended, the note goes.
    void listedPlansComeWithTheRowsThatCannotBeUsed()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, line);
        PanelScene scene({true, language, false});
        QVERIFY(scene.root);
        const QUuid id = scene.view.store().rules().first().id;
        scene.view.store().updateRule(id, [](OrganizationRule rule) {
            rule.actionKind = RuleActionKind::renameWithTemplate;
            rule.actionValue = u"Resume"_s;
            return rule;
        });
        scene.open();
        QList<OrganizationPlan> plans;
        for (const QString &name : {u"Resume.pdf"_s, u"Resume-1.pdf"_s, u"Resume-2.pdf"_s})
            plans.append(plan(name, u"/home/u/Downloads"_s));
        scene.stage(plans);
        QQuickItem *note = scene.item("valueProblemsNote");
        QVERIFY(note->isVisible());
        QVERIFY(note->property("isWarning").toBool());
        QCOMPARE(find(note, "emptyTitle")->property("text").toString(),
                 ZavikLocalizer::phrase(u"此规则中有无法使用的值"_s, language));
        const QString shown = find(note, "emptyMessage")->property("text").toString();
        QVERIFY(!shown.isEmpty());
        if (!line.isEmpty()) QCOMPARE(shown, line);
        QCOMPARE(scene.view.itemsOnceMade(scene.root, "planRow", 3).size(), 3);
        scene.view.allowTexts({u"Resume"_s});
        scene.view.screenshot(u"dry-run-panel"_s, u"rows-with-unusable-values"_s);
        QStringList data;
        for (const OrganizationPlan &each : plans)
            data.append(planDataTexts(each));
        const QStringList faults = faultsBesidesOneLineTexts(scene.view, data);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        scene.view.store().updateRule(id, [](OrganizationRule rule) {
            rule.actionValue = u"{date}-{name}"_s;
            return rule;
        });
        QVERIFY(!note->isVisible());
    }

    // A failed script's message is cut on its row; hovering it shows the whole of it.
    void aCutItemStatusShowsWholeOnHover()
    {
        ViewHarness view({true, ZavikLanguage::english, false});
        RuleExecutionSession run = overlaySession(u"completedWithIssues"_s);
        const QString message = u"Shell script failed: cp: cannot create regular file "
                                "'/home/u/Backups/2026/March/invoice-13.pdf': No such file or directory"_s;
        run.items[12].status = Status::failed(message);
        view.store().setRuleExecutionSession(run);
        QQuickItem *root = view.loadInline(overlayQml, QSize(680, 580));
        QVERIFY(root);
        QQuickItem *status = nullptr;
        QVERIFY(view.settleUntil([&] {
            for (QQuickItem *each : descendants(root, "statusText"))
                if (each->property("text").toString() == message) status = each;
            return status && status->isVisible() && status->height() > 0;
        }));
        QVERIFY(status->property("truncated").toBool());
        QTest::mouseMove(&view.window(), centreOf(status));
        const auto shownWhole = [&] {
            for (QQuickItem *each : everyItem(view.window().contentItem()))
                if (each != status && each->isVisible() && each->inherits("QQuickText") &&
                    each->property("text").toString() == message && !each->property("truncated").toBool())
                    return true;
            return false;
        };
        QTRY_VERIFY(shownWhole());
        view.allowTexts({u"Invoices"_s}); // the folder the files went to
        view.screenshot(u"execution-overlay"_s, u"status-hover"_s);
    }

    // The log follows the latest active item: at once when it comes on screen, then with each change.
    void logFollowsTheLatestActiveItem()
    {
        ViewHarness view({true, ZavikLanguage::english, false});
        RuleExecutionSession run = overlaySession(u"executing"_s);
        for (int i = 0; i < 40; ++i)
            run.items.append(logItem(u"more-%1.pdf"_s.arg(i), Status::pending()));
        view.store().setRuleExecutionSession(run);
        QQuickItem *root = view.loadInline(overlayQml, QSize(680, 580));
        QQuickItem *log = find(root, "itemLog");
        QVERIFY(view.settleUntil([&] { return log->property("contentY").toReal() > 0; }));
        const qreal first = log->property("contentY").toReal();
        for (int i = 9; i < 30; ++i)
            run.items[i].status = Status::succeeded({});
        run.processedCount = 30;
        view.store().setRuleExecutionSession(run);
        letContinuationsRun();
        QVERIFY(view.settleUntil([&] { return log->property("contentY").toReal() > first; }));
    }
};

ZAVIK_VIEW_TEST_MAIN(TestDryRunViews)
#include "tst_dry_run_views.moc"
