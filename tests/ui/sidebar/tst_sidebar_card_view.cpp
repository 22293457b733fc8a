// The sidebar's cards as a user meets them: the activity card with one and three rows on either edge, and the
// detail card of each ring cell in its states; in every reviewed look.

#include "app/zavik_sidebar_ui_state.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/support_item_lookup.h"
#include "ui/support_update_service_fixture.h"
#include "ui/sidebar/support_sidebar_view.h"
#include "ui/support_view_harness.h"
#include "ui/tray/quick_history_presentation.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>

namespace {

// Binary, 2^30 bytes, the unit of the Trash record sizes below.
constexpr qint64 gibibyte = 1'073'741'824;

// Rule and file are parameters here because each row of the activity card is to show its own. The
// paths become URLs only; no such files need to exist.
OperationLog backgroundLog(const QString &rule, const QString &file, bool canUndo)
{
    OperationLog log;
    log.executionOrigin = OperationExecutionOrigin::background;
    log.ruleID = QUuid::createUuid();
    log.ruleName = rule;
    log.canUndo = canUndo;
    log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Downloads/") + file);
    log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Documents/") + file);
    return log;
}

OrganizationPlan planOf(const QString &rule)
{
    OrganizationPlan plan;
    OrganizationRule made;
    made.name = rule;
    plan.rule = made;
    return plan;
}

// The two lists are read by the same index, so they must stay equally long. Both are also given to
// the harness as allowed texts. The second file name is long on purpose: it does not fit its line
// and has to be cut.
const QStringList ruleNames{"Invoices", "Screenshots", "Installers"};
const QStringList fileNames{"invoice-2026-03.pdf", "Screenshot 2026-03-01 at 09.12.40 with a long name.png",
                            "setup-tool.deb"};

// Sets the store and the UI state up for one named state.
void arrange(const QString &state, ZavikStore &store, ZavikSidebarUIState &ui)
{
    // States are read by parts of their names: "left" anywhere docks the sidebar left, a "3" asks
    // for three rows, and the beginning picks the card. A new name must not contain such a part by
    // chance.
    if (state.contains(u"left")) store.setSidebarDockSide(SidebarDockSide::left);
    if (state.startsWith(u"activity")) {
        const int rows = state.contains(u'3') ? 3 : 1;
        QList<OperationLog> logs;
        for (int i = 0; i < rows; ++i)
            logs.append(backgroundLog(ruleNames[i], fileNames[i], true));
        store.setLogs(logs);
        // With three rows the feed counts 12 files, so the title's number and the number of rows
        // differ; with one row both are 1.
        ui.setActivity(SidebarActivityFeed{rows == 3 ? 12 : 1, rows});
        // Returns before the sidebar is opened: the activity card is shown by the collapsed notch,
        // not beside an open sidebar.
        return;
    }
    ui.setIsOpen(true);
    if (state.startsWith(u"overview")) {
        OrganizationRule pinned;
        pinned.name = QStringLiteral("Invoices");
        pinned.isPinnedToMenuBar = true;
        store.setRules({pinned});
        store.setLogs({backgroundLog("Invoices", "invoice.pdf", true)});
        ui.setDetailCell(ZavikSidebarDetailCell::overview);
    } else if (state.startsWith(u"review")) {
        // Makes three groups: Invoices with 2 plans, Screenshots with 1, and 1 plan without a
        // rule.
        store.setPlans({planOf("Invoices"), planOf("Invoices"), planOf("Screenshots"), OrganizationPlan()});
        ui.setDetailCell(ZavikSidebarDetailCell::review);
    } else if (state.startsWith(u"trash")) {
        TrashRecord record;
        record.byteSize = 2 * gibibyte;
        // The same record twice, 4 GiB in all. The unreadable state keeps these records, so its
        // card must put the blocked access above the figures.
        store.setTrashRecords({record, record});
        if (state.contains(u"unreadable")) store.setIsTrashAccessBlocked(true);
        if (state.contains(u"limited")) {
            CleanupPolicy policy = store.cleanupPolicy();
            policy.trashSizeLimitEnabled = true;
            // Only the value is set; the unit stays as the store's policy has it.
            policy.trashMaximumSizeValue = 5;
            store.setCleanupPolicy(policy);
        }
        ui.setDetailCell(ZavikSidebarDetailCell::trash);
    } else if (state.startsWith(u"disk")) {
        // The unknown state sets no volume figures. Otherwise 440 of 500 GB are used, a fraction
        // of 0.88.
        if (!state.contains(u"unknown")) {
            ui.setVolumeTotalBytes(500'000'000'000);
            ui.setVolumeAvailableBytes(60'000'000'000);
        }
        ui.setDetailCell(ZavikSidebarDetailCell::disk);
    }
}

} // namespace

class TestSidebarCardView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }
    // Runs even after a failed check has left the test early. The singleton only points to the
    // fixture's service, which is gone by the end of the case, so the pointer must not be carried
    // into the next one.
    void cleanup() { UpdateServiceSingleton::setInstance(nullptr); }

    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        const QStringList states{"activity-1",    "activity-3",  "activity-1-left", "activity-3-left",
                                 "overview",      "review-left", "trash",           "trash-unreadable",
                                 "trash-limited", "disk",        "disk-unknown",    "overview-no-updates"};
        for (const ViewLook &look : reviewedLooks())
            for (const QString &state : states)
                QTest::newRow(qPrintable(state + u'-' + look.suffix())) << look << state;
    }

    void states()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        // Declared ahead of the view, so the service is still there while the view is being
        // destroyed.
        UpdateServiceFixture updates(look.language);
        updates.updater.configured = !state.contains(u"no-updates"); // a build made without a feed
        // Installed before the view loads, since the update button on the overview card depends on
        // it.
        UpdateServiceSingleton::setInstance(updates.service.get());
        ZavikSidebarUIState ui; // outlives the view that reads it
        ViewHarness view(look);
        // The state is complete before the load, so the view starts in it and loadSidebarView only
        // has to let the animations settle.
        arrange(state, view.store(), ui);
        QQuickItem *root = loadSidebarView(view, ui);
        QVERIFY(root);

        const bool left = state.contains(u"left");
        if (state.startsWith(u"activity")) {
            auto *card = root->findChild<QQuickItem *>(QStringLiteral("sidebarActivityCard"));
            QVERIFY(card && card->isVisible());
            // One row takes 125 and three take 193, so each further row adds 34. The card is 250
            // wide and keeps 56 to the docked edge: 76 + 250 = 326 = 382 - 56.
            const double height = state.contains(u'3') ? 193 : 125;
            QCOMPARE(QRectF(card->x(), card->y(), card->width(), card->height()),
                     QRectF(left ? 56 : 76, state.contains(u'3') ? 6 : 11.5, 250, height));
        } else {
            auto *card = root->findChild<QQuickItem *>(QStringLiteral("sidebarDetailCard"));
            QVERIFY(card && card->isVisible());
            // The only review state is docked left, so this position holds for the left side.
            if (state.startsWith(u"review")) QCOMPARE(QPointF(card->x(), card->y()), QPointF(132, 105));
            auto *action = find(card, "cardAction");
            // The action may be missing altogether on a card without one, which counts as not
            // visible. The Trash keeps its action even when it cannot be read.
            QCOMPARE(action && action->isVisible(), state.startsWith(u"review") || state.startsWith(u"trash"));
            // The meter item is looked up on every detail card and merely hidden where there is no
            // fraction: without a limit, with blocked access or with an unknown volume.
            QCOMPARE(find(card, "cardMeter")->isVisible(), state == u"trash-limited" || state == u"disk");
            if (state.startsWith(u"overview")) {
                // Without a feed the button stays in place but is disabled, and the note about it
                // appears.
                QCOMPARE(find(card, "updateButton")->isEnabled(), updates.updater.configured);
                QCOMPARE(find(card, "updateUnavailable")->isVisible(), !updates.updater.configured);
            }
        }
        // The chart's weekday abbreviations are the locale's own words, not phrase-table rows.
        QStringList weekdays;
        // 5 January 2026 is a Monday, so seven days from it give each weekday once. Noon keeps
        // every date well away from the change of day.
        for (int day = 0; day < 7; ++day)
            weekdays << QuickHistoryPresentation::dayLabel(QDateTime(QDate(2026, 1, 5).addDays(day), QTime(12, 0)),
                                                           look.language);
        // Must come before userFacingFaults(): names of rules and files are the user's own and are
        // not translated, so they would otherwise be taken for faults.
        view.allowTexts(ruleNames + fileNames + weekdays);
        view.screenshot(QStringLiteral("sidebar-card"), state);
        // An activity row's "action · file" line is cut in the middle by design, to keep the file's extension.
        QStringList faults;
        for (const QString &fault : view.userFacingFaults()) {
            // Both conditions must hold: the fault is about cut text, and that text ends in " · "
            // and one of the file names. A cut title or button is still reported, as is any other
            // kind of fault on a file line.
            const bool cutFileLine = fault.startsWith(QStringLiteral("truncated: ")) &&
                                     std::ranges::any_of(fileNames, [&fault](const QString &file) {
                                         return fault.endsWith(QStringLiteral(" · ") + file);
                                     });
            if (!cutFileLine) faults.append(fault);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // One card follows the hovered cell: from the Trash to the disk, the meter fills to the disk's share
    // instead of keeping what the Trash card left.
    void theMeterFollowsTheHoveredCell()
    {
        UpdateServiceFixture updates;
        UpdateServiceSingleton::setInstance(updates.service.get());
        ZavikSidebarUIState ui;
        ViewHarness view;
        ui.setIsOpen(true);
        // The Trash card is shown first, without a limit, so the one card starts out without a
        // filled meter.
        ui.setDetailCell(ZavikSidebarDetailCell::trash);
        QQuickItem *root = loadSidebarView(view, ui);
        QVERIFY(root);
        ui.setVolumeTotalBytes(500'000'000'000);
        ui.setVolumeAvailableBytes(125'000'000'000);
        // The cell changes in the loaded view, with no reload, so the existing meter itself has to
        // move to the new fraction.
        ui.setDetailCell(ZavikSidebarDetailCell::disk);
        // The fill may still be moving after the change; its width is compared only once it has
        // come to rest.
        view.settleAnimations();
        auto *card = root->findChild<QQuickItem *>(QStringLiteral("sidebarDetailCard"));
        QVERIFY(card);
        const QQuickItem *track = find(card, "cardMeter");
        const QQuickItem *fill = find(card, "cardMeterFill");
        // The width is checked as well, because on a track of width 0 the comparison below would
        // hold as 0 = 0 * 0.75 and prove nothing.
        QVERIFY(track && fill && track->width() > 100);
        // 125 of 500 GB are free, so 0.75 of the track is filled.
        QCOMPARE(fill->width(), track->width() * 0.75);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestSidebarCardView)
#include "tst_sidebar_card_view.moc"
