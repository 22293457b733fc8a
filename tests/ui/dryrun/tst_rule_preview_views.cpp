/*
 * Loads the dry-run preview rows, their empty and loading states and the source application strip
 * from small inline QML pages, then takes screenshots and looks for faults in the visible text.
 * The table-driven functions repeat this for each reviewed look. The others use a single look and
 * click through the controls, comparing the QML items with the C++ model or the host property
 * behind them. Rows get their state from a RulePreviewPlanListModel, and the strip gets its
 * application names from a fake discovery that answers when told to. The fakes have to be in place
 * before the page loads, because the strip starts its search while loading.
 */
#include "model/zavik_localizer.h"
#include "ui/dryrun/rule_preview_plan_list_model.h"
#include "ui/editor/source_application_suggestions.h"
#include "ui/shell/system_dialogs_singleton.h"
#include "ui/support_fake_discovery.h"
#include "ui/support_fake_system_dialogs.h"
#include "ui/support_item_lookup.h"
#include "ui/support_rule_editor_views.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The index is the condition's place within its own list, so it starts again at 0 inside a group.
RuleConditionMatchResult result(int index, RuleConditionKind kind, const QString &value, bool negated, bool matched)
{
    return {index, RuleCondition{QUuid::createUuid(), kind, value, negated}, matched};
}

// Puts the same name into the file and both URLs, so the texts of a row agree. The origin keeps
// its default and no block reason is set; previewPlans() adds what differs.
OrganizationPlan plan(const QString &name, RuleActionKind kind, const QString &destinationFolder)
{
    OrganizationPlan made;
    made.file.name = name;
    made.file.byteSize = 2'340'000;
    made.sourceURL = QUrl::fromLocalFile(u"/home/u/Downloads/"_s + name);
    made.destinationURL = QUrl::fromLocalFile(destinationFolder + u"/"_s + name);
    made.actionKind = kind;
    return made;
}

// The rows a user meets: a move, a protected plan skipped and one let through, a conflict, a Trash
// danger, long names and a destination over two lines; the first four explain themselves.
QList<OrganizationPlan> previewPlans(ZavikLanguage language = ZavikLanguage::english)
{
    auto move = plan(u"invoice-2026-03.pdf"_s, RuleActionKind::moveToFolder, u"/home/u/Documents/Invoices"_s);
    RuleMatchExplanation all;
    all.conditions = {result(0, RuleConditionKind::fileExtension, u"pdf, docx"_s, false, true),
                      result(1, RuleConditionKind::nameContains, u"invoice"_s, false, true)};
    move.matchExplanation = all;

    auto skipped = plan(u"package.json"_s, RuleActionKind::moveToFolder, u"/home/u/Archive"_s);
    // The reason is stored in Chinese whatever the language and is translated when the row shows
    // it. The conflict note further down is different: it is stored already translated.
    skipped.executionBlockReason = u"已跳过 · 位于项目内"_s;
    RuleMatchExplanation any;
    any.matchMode = RuleMatchMode::any;
    // One match is enough in this mode, so the explanation can show failed conditions beside the
    // one that matched.
    any.conditions = {result(0, RuleConditionKind::nameContains, u"draft"_s, true, false),
                      result(1, RuleConditionKind::largerThanMB, u"5"_s, false, true),
                      result(2, RuleConditionKind::isDuplicateFile, QString(), true, false)};
    skipped.matchExplanation = any;

    auto released = plan(u"notes.md"_s, RuleActionKind::copyToFolder, u"/home/u/Backups"_s);
    // Blocked just like the plan before it. It counts as let through only after looks() calls
    // setSkipped() with false; the skip test leaves it held.
    released.executionBlockReason = u"已跳过 · 位于项目内"_s;
    RuleMatchExplanation grouped;
    grouped.conditions = {result(0, RuleConditionKind::sourceApplication, u"CleanShot X, Shottr"_s, false, true)};
    // The empty group that does not match stands beside a full one that does, so both forms of a
    // group get drawn.
    grouped.groups = {{0, RuleMatchMode::any, {}, false},
                      {1,
                       RuleMatchMode::all,
                       {result(0, RuleConditionKind::modifiedWithinDays, u"7"_s, false, true),
                        result(1, RuleConditionKind::folderPathContains, u"/home/u/Desktop"_s, true, true)},
                       true}};
    released.matchExplanation = grouped;

    auto conflict = plan(u"photo.jpg"_s, RuleActionKind::assignFinderTag, u"/home/u/Pictures"_s);
    conflict.actionValue = u" 重要 "_s;
    // Preparation writes its notes in the language of the moment, as here.
    conflict.preparationReviewNotes = {{ZavikLocalizer::phrase(u"目标冲突"_s, language),
                                        ZavikLocalizer::phrase(u"目标已存在，执行前已自动改名为 %@"_s, language, {u"photo 2.jpg"_s}),
                                        u"arrow.triangle.branch"_s,
                                        OrganizationPlanReviewSeverity::warning}};
    // Present but without conditions, whereas the Trash and long-name plans below have no
    // explanation at all.
    conflict.matchExplanation = RuleMatchExplanation{};

    auto trash = plan(u"old-installer.dmg"_s, RuleActionKind::moveToTrash, u"/home/u/.local/share/Trash/files"_s);
    // More than 1,073,741,824 bytes, so the size column has to show gigabytes.
    trash.file.byteSize = 2'500'000'000;

    auto longNames = plan(u"Quarterly financial statements for the board meeting, final revised version (3).xlsx"_s,
                          RuleActionKind::renameWithTemplate,
                          u"/home/u/Documents/Finance/Board Meetings/2026/Quarter One/Statements and Appendices/"
                          "Final Versions Approved by the Auditors"_s);
    // Replaces the short source path from the helper, so that source, name and destination are all
    // long in the same row.
    longNames.sourceURL = QUrl::fromLocalFile(
        u"/home/u/Downloads/Mail attachments/From the finance department/Unsorted/"_s + longNames.file.name);
    // Below 1,024 bytes, the smallest sort of size the column has to show.
    longNames.file.byteSize = 999;
    // The tests address the plans by position: 0 to 2 are opened, 1 is clicked, 2 is released and
    // 4 must have no explanation. A new plan belongs at the end.
    return {move, skipped, released, conflict, trash, longNames};
}

// The list is as tall as its content and does not scroll, so rows are created without any
// scrolling. The tests find them by object name, "row" plus the index. The 24 taken from the width
// is the padding of 12 on both sides.
const char rowsQml[] = R"(
    import QtQuick
    import Zavik.Ui
    Column {
        id: page
        property RulePreviewPlanListModel plans
        padding: 12
        spacing: 7
        RulePreviewHeaderRow { width: page.width - 24 }
        ListView {
            objectName: "rows"
            width: page.width - 24
            height: contentHeight
            spacing: 7
            interactive: false
            model: page.plans ? page.plans.rows : null
            delegate: RulePreviewPlanRow {
                objectName: "row" + index
                required property int index
                width: ListView.view.width
                plans: page.plans
            }
        }
    })";

// The texts go through the Localizer with the store's language, so one page serves each look. The
// loading state gets a fixed height of its own.
const char statesQml[] = R"(
    import QtQuick
    import Zavik.Ui
    Column {
        id: page
        padding: 12
        spacing: 12
        RulePreviewHeaderRow { width: page.width - 24 }
        RulePreviewEmptyState {
            width: page.width - 24
            title: Localizer.phrase("该分类下没有项目", Store.appLanguage)
            message: Localizer.phrase("切换上方筛选可查看其他项目。", Store.appLanguage)
        }
        RulePreviewEmptyState {
            width: page.width - 24
            title: Localizer.phrase("当前规则没有命中项目", Store.appLanguage)
            message: Localizer.phrase("可以调整条件、动作或先选择文件夹并扫描后再运行 Dry Run。", Store.appLanguage)
        }
        RuleDryRunLoadingState { objectName: "loading"; width: page.width - 24; height: 140 }
    })";

// The host owns the value: the strip reports an edit by a signal, the host stores it, and the
// binding hands it back. The Loader lets a test remove the strip by setting shown to false. The 44
// taken from the width is 30 on the left and 14 on the right.
const char stripQml[] = R"(
    import QtQuick
    import Zavik.Ui
    Item {
        id: host
        property string value
        property bool shown: true
        Loader {
            x: 30
            y: 14
            width: host.width - 44
            active: host.shown
            sourceComponent: SourceApplicationSuggestionStrip {
                objectName: "strip"
                selection: host.value
                onSelectionEdited: value => host.value = value
            }
        }
    })";

// File names, folders, destinations and stored condition values are data and may be cut; nothing else.
QStringList faultsBesidesData(ViewHarness &view, const QList<OrganizationPlan> &plans)
{
    QStringList data;
    for (const OrganizationPlan &each : plans)
        data << planDataTexts(each);
    // Faults are collected after the list of data texts is ready, and what is left after filtering
    // is returned for the failure message.
    QStringList faults = view.userFacingFaults();
    // A fault ends with ": " and the text it is about. Including that separator makes the whole
    // text count: notes.md excuses a fault ending in ": notes.md", but not one ending in ": My
    // notes.md".
    faults.removeIf([&](const QString &fault) {
        return std::ranges::any_of(data, [&](const QString &text) { return fault.endsWith(u": "_s + text); });
    });
    return faults;
}

QVariantMap withModel(RulePreviewPlanListModel &model)
{
    // Passed as a QObject pointer, so the page works on the caller's model itself and changes made
    // later in C++ show in the rows.
    return {{u"plans"_s, QVariant::fromValue<QObject *>(&model)}};
}

} // namespace

class TestRulePreviewViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each table row. A QML binding error is
    // reported as a warning, so it fails the test.
    void init() { ViewHarness::failOnAnyWarning(); }

    void looks_data()
    {
        QTest::addColumn<ViewLook>("look");
        // The suffix serves as the row name, which shows in the output which look failed.
        for (const ViewLook &look : reviewedLooks())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // The rows with three explanations open (all; any with failed rows and a negated value; two groups,
    // one empty), the header, both empty states and the loading state.
    void looks()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        // The explanations' condition values, as the user typed them.
        view.allowTexts({u"pdf, docx"_s, u"invoice"_s, u"≠ draft"_s, u"CleanShot X, Shottr"_s});
        // Declared after the view because it points to the view's store. Reverse destruction then
        // removes the model first.
        RulePreviewPlanListModel model;
        model.setStore(&view.store());
        // Kept in a local list since the ids are needed afterwards to address single plans. The
        // language goes in because the conflict note is stored translated.
        const QList<OrganizationPlan> plans = previewPlans(look.language);
        model.setPlans(plans);
        // Has to follow setPlans(), as a protected plan starts skipped when it is added.
        model.setSkipped(zavik::uuidText(plans[2].id), false);
        // Explanations start closed, so one toggle each opens them.
        for (int row : {0, 1, 2})
            model.toggleExpanded(zavik::uuidText(plans[row].id));
        QQuickItem *root = view.loadInline(rowsQml, QSize(780, 1120), withModel(model));
        QVERIFY(root);
        // Taken before the fault check, so the picture exists even when that check ends the
        // function.
        view.screenshot(u"rule-preview-rows"_s, u"explained"_s);
        const QStringList faults = faultsBesidesData(view, plans);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // Reuses the table of looks; Qt Test needs a function of this name to find it.
    void states_data() { looks_data(); }

    // The header above the empty state a filter leaves, the empty state of a rule without matches, and
    // the loading state.
    void states()
    {
        QFETCH(ViewLook, look);
        ViewHarness states(look);
        QVERIFY(states.loadInline(statesQml, QSize(640, 380)));
        states.screenshot(u"rule-preview-states"_s, u"empty-and-loading"_s);
        // This page shows no file data, so the faults are taken unfiltered.
        const QStringList faults = states.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // The skip box writes the host's model; the box, its tooltip and the note line follow. The open
    // explanation is the model's too, so a row that a list view makes again shows it as it was.
    void skipAndExplanationLiveInTheHostModel()
    {
        // One fixed language, since the steps below compare English wording.
        ViewHarness view({false, ZavikLanguage::english, false});
        RulePreviewPlanListModel model;
        model.setStore(&view.store());
        const QList<OrganizationPlan> plans = previewPlans();
        model.setPlans(plans);
        QQuickItem *root = view.loadInline(rowsQml, QSize(780, 700), withModel(model));
        QVERIFY(root);
        // Children are looked up inside this row and not from the root, because each row contains
        // items with the same names.
        QQuickItem *skippedRow = find(root, "row1");
        QVERIFY(skippedRow);
        // The stored reason is Chinese, so this also checks that the row translates it.
        QCOMPARE(find(skippedRow, "holdText")->property("text").toString(), u"Skipped · inside a project"_s);
        QCOMPARE(find(skippedRow, "noteText")->property("text").toString(),
                 u"The file leaves its current location and can be restored from an undo snapshot."_s);
        // The Trash plan has no explanation, so its toggle exists but is hidden.
        QVERIFY(!find(find(root, "row4"), "explanationToggle")->isVisible());

        clickCentre(view, find(skippedRow, "skipToggle"));
        // Plans 1 and 2 both start skipped. The click releases plan 1, and the set must hold plan
        // 2 alone.
        QCOMPARE(model.skippedPlanIDs(), QSet<QUuid>{plans[2].id});
        QCOMPARE(find(skippedRow, "holdText")->property("text").toString(), u"Confirmed · will run"_s);
        QCOMPARE(skippedRow->property("skipHelp").toString(), u"Tick again to skip this item"_s);
        clickCentre(view, find(skippedRow, "skipToggle"));
        // The second click goes back to skipped, so the box works in both directions.
        QVERIFY(model.skippedPlanIDs().contains(plans[1].id));

        clickCentre(view, find(skippedRow, "explanationToggle"));
        // Opening is animated, so visibility is checked after the animations have ended.
        view.settleAnimations();
        QVERIFY(find(skippedRow, "explanation")->isVisible());
        // The row keeps no state of its own: what the model says is what it shows.
        model.toggleExpanded(zavik::uuidText(plans[1].id));
        view.settleAnimations();
        QVERIFY(!find(skippedRow, "explanation")->isVisible());
        QCOMPARE(skippedRow->property("explanationToggleText").toString(), u"Why This Will Run"_s);
    }

    void strip_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // Empty, with chips selected, the menu open with entries, and the menu after a search found nothing.
    void strip()
    {
        QFETCH(ViewLook, look);
        FakeSystemDialogs dialogs;
        // The singleton gets a plain pointer to this local object, set before the page loads. The
        // last line of the function clears it again.
        SystemDialogsSingleton::setInstance(&dialogs);
        FakeDiscovery discovery;
        ViewHarness view(look);
        // Applications by the names they give themselves.
        view.allowTexts({u"GNOME Screenshot"_s, u"Spectacle"_s, u"Flameshot"_s, u"Text Editor"_s, u"Image Viewer"_s,
                         u"Calculator"_s, u"Screenshot"_s});
        QQuickItem *root = view.loadInline(stripQml, QSize(560, 330));
        QVERIFY(root);
        // Loading the strip starts exactly one search, and nothing arrives until answer() is
        // called.
        QCOMPARE(discovery.asked, 1);
        // An empty answer, which leaves the menu in its nothing-found state and is the reason for
        // the second search further down.
        discovery.answer({});
        view.screenshot(u"source-application-strip"_s, u"empty"_s);
        QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        QQuickItem *button = find(root, "applicationMenuButton");
        clickCentre(view, button);
        view.settleAnimations();
        view.screenshot(u"source-application-strip"_s, u"menu-nothing-found"_s);
        // Closes the menu, so that the next click reaches the chip and not an open popup.
        QTest::keyClick(&view.window(), Qt::Key_Escape);
        view.settleAnimations();

        clickCentre(view, find(root, "chip:Spectacle"));
        // The click was on the strip, but the value is read from the host, so this covers the way
        // out through selectionEdited.
        QCOMPARE(root->property("value").toString(), u"Spectacle"_s);
        // Set from outside this time, with a lower-case name and a full-width semicolon as a user
        // may type them. The screenshot records how the chips show it.
        root->setProperty("value", u"flameshot；Spectacle"_s);
        view.screenshot(u"source-application-strip"_s, u"chips-selected"_s);

        // The same strip shown again searches again, since the last search found nothing.
        button->setVisible(false);
        button->setVisible(true);
        // The count going from 1 to 2 proves that showing the button again started a new search.
        QCOMPARE(discovery.asked, 2);
        discovery.answer({u"Text Editor"_s, u"Image Viewer"_s, u"Calculator"_s, u"Screenshot"_s});
        auto *suggestions = find(root, "strip")->findChild<SourceApplicationSuggestions *>();
        // Waits in the event loop, as the names need not reach the object at once. Opening the
        // menu sooner could show it without its entries.
        QTRY_COMPARE(suggestions->installedApplications().size(), 4);
        clickCentre(view, button);
        view.settleAnimations();
        view.screenshot(u"source-application-strip"_s, u"menu-open"_s);
        SystemDialogsSingleton::setInstance(nullptr);
    }

    // A search that answers after its strip was removed changes nothing and warns about nothing.
    void anAnswerAfterTheStripIsGoneIsDropped()
    {
        FakeSystemDialogs dialogs;
        SystemDialogsSingleton::setInstance(&dialogs);
        FakeDiscovery discovery;
        ViewHarness view;
        QQuickItem *root = view.loadInline(stripQml, QSize(560, 120), {{u"value"_s, u"Xnip"_s}});
        QVERIFY(root);
        // The search must be under way before the strip is removed, or there would be no late
        // answer to drop.
        QCOMPARE(discovery.asked, 1);
        // Makes the Loader inactive, which destroys the strip while the fake discovery still has
        // its request open.
        root->setProperty("shown", false);
        QVERIFY(!find(root, "strip"));
        discovery.answer({u"Late"_s});
        // Lets queued calls run now, so a delivery to the removed strip would show up inside this
        // test, where init() turns a warning into a failure.
        QCoreApplication::processEvents();
        QCOMPARE(root->property("value").toString(), u"Xnip"_s);
        SystemDialogsSingleton::setInstance(nullptr);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestRulePreviewViews)
#include "tst_rule_preview_views.moc"
