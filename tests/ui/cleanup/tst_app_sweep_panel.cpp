/*
 * Tests the panel that lists an application's leftover files and cleans the ticked ones, from the
 * presentation's texts up to real key presses and clicks. review() makes a sweep result,
 * PanelUnderTest puts it into the harness's store and connects a presentation to it, and load()
 * shows the QML view on that presentation. The clean-up runs on a promise the test holds, so a
 * running state lasts until the test ends it. The last test leaves that helper aside and drives
 * the window through ZavikAppSweepPanelController.
 */
#include "ui/support_view_harness.h"

#include "app/zavik_app_sweep_panel_controller.h"
#include "ui/cleanup/app_sweep_panel_presentation.h"

#include <QPromise>
#include <QQuickItem>
#include <QtTest>

using namespace Qt::StringLiterals;

// Needed for the match reason to serve as a test column.
Q_DECLARE_METATYPE(AppResidualMatchReason)

namespace {

const QSize panelSize(400, 420);

// The flag low sets confidence and reason together: a low item was matched by a name token, a high
// one by the exact bundle identifier. Tests that need another pairing change the item afterwards.
AppResidualItem item(const QString &path, qint64 bytes, bool low,
                     AppResidualItem::LocationKind kind = AppResidualItem::LocationKind::caches)
{
    AppResidualItem made;
    made.url = QUrl::fromLocalFile(path);
    made.byteSize = bytes;
    made.locationKind = kind;
    made.matchConfidence = low ? AppResidualMatchConfidence::low : AppResidualMatchConfidence::high;
    made.matchReason = low ? AppResidualMatchReason::nameToken : AppResidualMatchReason::exactBundleIdentifier;
    return made;
}

// The review of one state: "results" (both groups), "all-low", "empty", or "cleaning" (results, cleaning).
AppSweepReviewState review(const QString &state)
{
    AppSweepReviewState made;
    made.appName = QStringLiteral("Editor Pro");
    // Keeps the application's name but no records, so an empty panel still has a title.
    if (state == u"empty") return made;
    AppResidualRecord record{QStringLiteral("org.example.EditorPro"), QStringLiteral("Editor Pro"), {}};
    const QString home = QStringLiteral("/home/u/");
    // Three high-confidence items for every state except "all-low"; "cleaning" gets them too,
    // since it needs something ticked to clean.
    if (state != u"all-low") {
        record.items.append(
            item(home + ".config/org.example.EditorPro", 48'200, false, AppResidualItem::LocationKind::preferences));
        record.items.append(item(home + ".local/share/org.example.EditorPro", 12'400'000, false,
                                 AppResidualItem::LocationKind::applicationSupport));
        record.items.append(
            item(home + ".cache/org.example.EditorPro/thumbnails/very/deep/folder/structure", 880'000'000, false));
    }
    // The two low-confidence items, present in each state that has a record.
    record.items.append(item(home + ".cache/editorpro-updater", 3'100, true));
    record.items.append(item(home + ".local/state/editor-pro", 900, true, AppResidualItem::LocationKind::logs));
    made.records = {record};
    return made;
}

// A presentation on the harness's store whose clean-up the test ends by hand.
struct PanelUnderTest {
    // Tests that load the view declare this before the ViewHarness, so the presentation outlives
    // the harness whose items refer to it.
    AppSweepPanelPresentation presentation;
    // One entry for each call of the cleaner, holding the identifiers it was given; its size tells
    // how often cleaning began.
    QList<QSet<QString>> cleaned;
    // Stays empty until the cleaner has run, and each run replaces it. Held by pointer because a
    // fresh promise is needed every time.
    std::shared_ptr<QPromise<bool>> cleanup;

    void attach(ViewHarness &view, const QString &state)
    {
        // The review goes into the store first and the cleaner is set before the store is
        // attached, so clean() at the end finds everything it works with.
        view.store().setAppSweepReview(review(state));
        // The lambda captures this, so the struct has to stay where it is for as long as the
        // presentation may clean.
        presentation.setCleaner([this](const QList<AppResidualRecord> &, const QSet<QString> &ids) {
            cleaned.append(ids);
            cleanup = std::make_shared<QPromise<bool>>();
            // Started but not finished, so the future counts as running until a test calls
            // finish().
            cleanup->start();
            return cleanup->future();
        });
        presentation.setStore(&view.store());
        if (state == u"cleaning") presentation.clean();
    }

    QQuickItem *load(ViewHarness &view)
    {
        return view.loadModuleFile(QStringLiteral("ZavikAppSweepPanelView.qml"), panelSize,
                                   {{QStringLiteral("presentation"), QVariant::fromValue<QObject *>(&presentation)}});
    }
};

// Searches the QObject tree by objectName and returns null when nothing has that name.
QQuickItem *named(QQuickItem *root, const QString &name)
{
    return root->findChild<QQuickItem *>(name);
}

// The row of an item, down the visual tree: rows belong to their repeater's layout, not to the panel.
QQuickItem *rowOf(QQuickItem *item, const QString &itemID)
{
    for (QQuickItem *child : item->childItems()) {
        // An item without an itemID property gives an empty string here, so itemID must not be
        // empty, or the first unrelated child would match.
        if (child->property("itemID").toString() == itemID) return child;
        if (QQuickItem *found = rowOf(child, itemID)) return found;
    }
    return nullptr;
}

} // namespace

class TestAppSweepPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and each data row, so a warning makes the very
    // row fail that caused it.
    void init() { ViewHarness::failOnAnyWarning(); }

    // Crosses the four states of review() with the reviewed looks and three more languages. The
    // row name joins state and look, as in "results-" followed by the look's suffix.
    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        QList<ViewLook> looks = reviewedLooks();
        for (const ZavikLanguage language : {ZavikLanguage::french, ZavikLanguage::italian, ZavikLanguage::spanish})
            looks.append({false, language, false});
        for (const ViewLook &look : looks)
            for (const char *state : {"results", "all-low", "empty", "cleaning"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }

    void states()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        PanelUnderTest panel;
        ViewHarness view(look);
        // The application's name and identifier and the leftovers' names are the computer's, not ours.
        view.allowTexts({QStringLiteral("Editor Pro"), QStringLiteral("org.example.EditorPro"),
                         QStringLiteral("structure"), QStringLiteral("editorpro-updater"),
                         QStringLiteral("editor-pro")});
        panel.attach(view, state);
        QQuickItem *root = panel.load(view);
        QVERIFY(root);
        QStringList faults = view.userFacingFaults() + view.crowdedLayouts();
        // Paths are data, cut in the middle by design.
        faults.removeIf([](const QString &fault) { return fault.contains(u"/home/u/"); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        QCOMPARE(named(root, QStringLiteral("emptyState"))->isVisible(), state == u"empty");
        QCOMPARE(named(root, QStringLiteral("itemList"))->isVisible(), state != u"empty");
        // Cleaning needs a selection and no clean-up in progress. "all-low" starts with nothing
        // ticked, "empty" has nothing to tick, and "cleaning" is already busy.
        QCOMPARE(named(root, QStringLiteral("clean"))->isEnabled(), state == u"results");
        QCOMPARE(named(root, QStringLiteral("skip"))->isEnabled(), state != u"cleaning");
        // The condition covers both comparisons before the question mark: 3 for "results" and
        // "cleaning", where the high-confidence items start ticked, and 0 otherwise.
        QCOMPARE(panel.presentation.selectedItemIDs().size(), state == u"results" || state == u"cleaning" ? 3 : 0);
        view.screenshot(QStringLiteral("app-sweep-panel"), state);
    }

    void texts()
    {
        PanelUnderTest panel;
        ViewHarness view;
        panel.attach(view, QStringLiteral("results"));
        QCOMPARE(panel.presentation.title(), QStringLiteral("Editor Pro"));
        // The five items add up to 892,452,200 bytes, which in decimal megabytes rounds to 892.5.
        QCOMPARE(panel.presentation.subtitle(), QStringLiteral("5 residual items found · 892.5 MB"));
        // The three ticked items add up to 892,448,200 bytes, just under the rounding limit, so
        // this shows 892.4. The gap between the two texts proves that the low items are left out
        // of the selection.
        QCOMPARE(panel.presentation.selectionText(), QStringLiteral("3 selected · 892.4 MB"));
        QCOMPARE(panel.presentation.lowConfidenceItems().first().toMap().value("warning").toString(),
                 QStringLiteral("Caches · Matched by similar name, not exact ID"));
        // High-confidence rows carry no warning, so the text is empty.
        QCOMPARE(panel.presentation.highConfidenceItems().first().toMap().value("warning").toString(), QString());

        // Without a name: the one record's, else the sweep's own name as written.
        AppSweepReviewState unnamed = review(QStringLiteral("results"));
        // With the review's own name gone, the title has to come from somewhere else.
        unnamed.appName.reset();
        view.store().setAppSweepReview(unnamed);
        // A fresh presentation for each case, so nothing it took from an earlier review can affect
        // the title.
        AppSweepPanelPresentation one;
        one.setStore(&view.store());
        QCOMPARE(one.title(), QStringLiteral("Editor Pro"));
        // Two records, even equal ones, no longer offer a single name to borrow.
        unnamed.records.append(unnamed.records.first());
        view.store().setAppSweepReview(unnamed);
        AppSweepPanelPresentation two;
        two.setStore(&view.store());
        QCOMPARE(two.title(), QStringLiteral("应用清扫"));
    }

    // Each row gives a match reason and the two texts it leads to: the warning on every row of the
    // list and the detail under the group's heading.
    void lowConfidenceRowsSayWhy_data()
    {
        QTest::addColumn<AppResidualMatchReason>("reason");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("groupDetail");
        QTest::newRow("similar name") << AppResidualMatchReason::nameToken
                                      << u"Temporary Files · Matched by similar name, not exact ID"_s
                                      << u"Matched by similar name only, not selected by default."_s;
        QTest::newRow("exact ID in a shared place")
            << AppResidualMatchReason::exactBundleIdentifier
            << u"Temporary Files · Exact ID match, but possibly shared with other apps"_s
            << u"Not certainly this app’s alone, not selected by default."_s;
        QTest::newRow("group container in a shared place")
            << AppResidualMatchReason::groupContainer
            << u"Temporary Files · Exact ID match, but possibly shared with other apps"_s
            << u"Not certainly this app’s alone, not selected by default."_s;
    }

    // An item left unticked says why: a name that only looks like the app's is not called an exact match,
    // and an exact ID is not called a similar name.
    void lowConfidenceRowsSayWhy()
    {
        QFETCH(AppResidualMatchReason, reason);
        QFETCH(QString, warning);
        QFETCH(QString, groupDetail);
        ViewHarness view;
        AppSweepReviewState state = review(u"all-low"_s);
        // Changes the items of the "all-low" review in place. Their confidence stays low while
        // reason and location vary, so the wording can only follow from those two.
        for (AppResidualItem &each : state.records.first().items) {
            each.matchReason = reason;
            each.locationKind = AppResidualItem::LocationKind::temporaryItems;
        }
        view.store().setAppSweepReview(state);
        AppSweepPanelPresentation presentation;
        presentation.setStore(&view.store());
        for (const QVariant &row : presentation.lowConfidenceItems())
            QCOMPARE(row.toMap().value(u"warning"_s).toString(), warning);
        QCOMPARE(presentation.texts().value(u"lowDetail"_s).toString(), groupDetail);
    }

    // Space flips a row's tick; "Select High Confidence" leaves exactly the high ones ticked.
    void selection()
    {
        PanelUnderTest panel;
        ViewHarness view;
        panel.attach(view, QStringLiteral("results"));
        QQuickItem *root = panel.load(view);
        const QString low = panel.presentation.lowConfidenceItems().first().toMap().value("id").toString();
        QQuickItem *row = rowOf(root, low);
        QVERIFY(row);
        // Key events go to the window's focused item, so the row must have focus before Space can
        // reach it.
        row->forceActiveFocus();
        QTest::keyClick(&view.window(), Qt::Key_Space);
        QVERIFY(panel.presentation.isSelected(low));
        // The row's own property is checked as well, to see that the change reaches the view and
        // not just the presentation.
        QCOMPARE(row->property("isSelected").toBool(), true);
        QTest::keyClick(&view.window(), Qt::Key_Space);
        QVERIFY(!panel.presentation.isSelected(low));
        // Ticks the low item again, so that selectHighConfidence() has something to take away.
        // Without this step the last two checks would hold even if it only added ticks.
        panel.presentation.toggle(low);
        panel.presentation.selectHighConfidence();
        QCOMPARE(panel.presentation.selectedItemIDs().size(), 3);
        QVERIFY(!panel.presentation.isSelected(low));
    }

    // Two clicks in quick succession clean once; the panel asks to close when the store answered.
    void cleansOnce()
    {
        PanelUnderTest panel;
        ViewHarness view;
        panel.attach(view, QStringLiteral("results"));
        QQuickItem *root = panel.load(view);
        // The close signal belongs to the QML root and has no C++ member pointer here, so the spy
        // connects by its text signature.
        QSignalSpy closing(root, SIGNAL(close()));
        QQuickItem *clean = named(root, QStringLiteral("clean"));
        // Mouse events need window coordinates, so the button's centre is mapped out of its own
        // system.
        const QPointF centre = clean->mapToScene(QPointF(clean->width() / 2, clean->height() / 2));
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centre.toPoint());
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centre.toPoint());
        // The promise is still open at this point, so the second click arrived while the first
        // clean-up was running and must not start another.
        QCOMPARE(panel.cleaned.size(), 1);
        QVERIFY(panel.presentation.isCleaning());
        // The clean-up reports false, and the panel is still expected to close: the end of the run
        // counts, not its result.
        panel.cleanup->addResult(false);
        panel.cleanup->finish();
        // The finished future reaches the presentation through the event loop, so the check waits
        // for the signal instead of reading it at once.
        QTRY_COMPARE(closing.size(), 1);
        QVERIFY(!panel.presentation.isCleaning());
    }

    void dismissClearsTheReview()
    {
        PanelUnderTest panel;
        ViewHarness view;
        panel.attach(view, QStringLiteral("empty"));
        QQuickItem *root = panel.load(view);
        QSignalSpy closing(root, SIGNAL(close()));
        // Emits the button's clicked signal directly, without any mouse position.
        QMetaObject::invokeMethod(named(root, QStringLiteral("skip")), "clicked");
        QVERIFY(!view.store().appSweepReview());
        // Checked without waiting, so close() has to be emitted within the click itself.
        QCOMPARE(closing.size(), 1);
    }

    // A second show while the panel is open starts over: fresh ticks, back in its place.
    void showWhileOpenResets()
    {
        ViewHarness view;
        ZavikAppSweepPanelController controller(view.store(), view.engine());
        controller.show();
        // Without a review in the store, show() creates no window.
        QVERIFY(!controller.window());
        view.store().setAppSweepReview(review(QStringLiteral("results")));
        controller.show();
        QVERIFY(controller.window() && controller.window()->isVisible());
        // Looks the presentation up anew on each call, so the test keeps no pointer to content
        // that a second show() may have replaced.
        auto presentationOf = [&controller] {
            QQuickItem *content = controller.window()->contentItem()->childItems().value(0);
            return qobject_cast<AppSweepPanelPresentation *>(content->property("presentation").value<QObject *>());
        };
        presentationOf()->selectHighConfidence();
        // Takes one of the three ticks away, leaving two. Finding three again after the next
        // show() proves that the selection was started afresh.
        presentationOf()->toggle(presentationOf()->selectedItemIDList().first());
        // A place the test picks by hand, so that the last check can tell whether show() moved the
        // window away from it.
        controller.window()->setPosition(5, 5);
        controller.show();
        QCOMPARE(presentationOf()->selectedItemIDs().size(), 3);
        QVERIFY(controller.window()->position() != QPoint(5, 5));
    }
};

ZAVIK_VIEW_TEST_MAIN(TestAppSweepPanel)
#include "tst_app_sweep_panel.moc"
