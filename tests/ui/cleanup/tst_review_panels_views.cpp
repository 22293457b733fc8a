/*
 * Loads the Trash, rule health and monitored folders panels in each reviewed look and in the
 * states that matter, and checks their faults and which parts are visible or enabled. Each case
 * first fills the store or the presentation, then loads the QML and compares its named items with
 * the state. One further case types into the Trash panel inside a page layer and closes it in
 * three ways, following the amount from the field to the store and to the report of a changed
 * policy.
 */
#include "model/zavik_localizer.h"
#include "ui/cleanup/rule_health_presentation.h"
#include "ui/cleanup/trash_cleanup_presentation.h"
#include "ui/rules/monitored_folders_presentation.h"
#include "ui/support_item_lookup.h"
#include "ui/support_rule_health_reports.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Three rules: one at risk, one that needs attention, one clean and paused.
// Issues as the analyser words them in `language`; rule names as the user typed them, one long enough to need
// the row's whole width.
QList<RuleHealthReport> healthExample(ZavikLanguage language)
{
    using S = RuleHealthSeverity;
    // The Chinese source text is what the phrase is looked up by, and the arguments fill its
    // placeholders: the 40 below goes to the %d of the second rule's message.
    const auto phrase = [language](const char *source, const QVariantList &arguments = {}) {
        return ZavikLocalizer::phrase(QString::fromUtf8(source), language, arguments);
    };
    // The long name must stay the same, letter for letter, as the allowed text and the tolerated
    // fault in healthPanel().
    return {
        healthReport(QStringLiteral("Scripts on downloads"),
                     {{phrase("后台允许高风险动作"),
                       phrase("监听命中后会直接执行废纸篓、永久删除或自动化动作，请确认条件足够精确。"),
                       QStringLiteral("exclamationmark.octagon"), S::danger}}),
        healthReport(QStringLiteral("Collect Archives and disk images from Downloads into the Archive folder"),
                     {{phrase("存在优先级拦截"),
                       phrase("有 %d 个文件命中更高优先级的停止规则，当前规则不会处理这些文件。", {40}),
                       QStringLiteral("arrow.up.arrow.down.circle"), S::warning}}),
        healthReport(QStringLiteral("PDFs to Documents"), {}, false),
    };
}

// The store takes its folders as a whole list, so this reads the list, appends one and writes it
// back. Folders therefore stand in the order of the calls, and a path added twice would be listed
// twice.
void addFolder(ZavikStore &store, const QString &path, bool enabled, qint64 files)
{
    MonitoredFolder folder;
    folder.url = QUrl::fromLocalFile(path);
    folder.isEnabled = enabled;
    folder.fileCount = files;
    QList<MonitoredFolder> folders = store.folders();
    folders.append(folder);
    store.setFolders(folders);
}

// The Trash panel in a layer wired as the rules page wires it.
const char trashLayerQml[] = R"(
import QtQuick
import Zavik.Ui
Item {
    id: page
    property TrashCleanupPresentation presentation
    RulesPageLayer {
        shown: Store.isTrashPanelPresented
        panel: Component {
            TrashCleanupPanel {
                objectName: "trashPanel"
                presentation: page.presentation
                onClose: Store.isTrashPanelPresented = false
            }
        }
        onDismiss: Store.isTrashPanelPresented = false
    }
}
)";

} // namespace

class TestReviewPanelsViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every data row, so a warning in any row fails that row.
    void init() { ViewHarness::failOnAnyWarning(); }

    // One row for each look and state, named like "access-warning-" plus the look's suffix.
    void trashPanel_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : reviewedLooks())
            for (const char *state : {"default", "access-warning", "switches-off", "clean-now"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }

    void trashPanel()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        TrashCleanupPresentation presentation; // made before the harness, so that the view goes first
        ViewHarness view(look);
        // Takes the place of the presentation's own report, which would save the policy and later
        // evaluate it; this case is about looks alone.
        presentation.setPolicyChangedCall([](ZavikStore &) {});
        // Answers at once with a diagnostic for one Trash folder, whose last flag, false, marks it
        // as not readable. The warning can then name a folder without the real Trash being looked
        // at.
        presentation.setTrashProbe([] {
            return QtFuture::makeReadyFuture(TrashScanResult{
                {}, {{QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share/Trash")), true, true, false, {}, {}}}});
        });
        // Set after the two calls above, so that they are in place before the store can cause
        // either of them.
        presentation.setStore(&view.store());
        // A copy of the store's default policy: each state changes the fields it is about, and the
        // whole is written back below.
        CleanupPolicy policy = view.store().cleanupPolicy();
        if (state == u"switches-off") policy.trashDeleteOlderThanEnabled = false;
        if (state == u"clean-now") {
            policy.trashSizeLimitEnabled = true;
            policy.trashOversizedItemBehavior = TrashOversizedItemBehavior::deleteImmediately;
            policy.appSweepEnabled = true;
        }
        view.store().setCleanupPolicy(policy);
        // Raising this flag makes the presentation run the probe, so the probe has to be set by
        // now.
        if (state == u"access-warning") view.store().setIsTrashAccessBlocked(true);

        QQuickItem *root = view.loadModuleFile(QStringLiteral("TrashCleanupPanel.qml"), QSize(596, 640),
                                               {{QStringLiteral("presentation"), QVariant::fromValue<QObject *>(&presentation)}});
        QVERIFY(root);
        const QStringList faults = view.userFacingFaults() + view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // The warning must show in its own state and stay hidden in the three others.
        QCOMPARE(find(root, "accessWarning")->isVisible(), state == u"access-warning");
        // Inputs follow their switch; the oversized choice follows the size switch.
        QCOMPARE(find(root, "retentionInput")->isEnabled(), state != u"switches-off");
        // The size limit is off by default, so "clean-now", which switches it on, is the one state
        // where its inputs can be used.
        QCOMPARE(find(root, "sizeInput")->isEnabled(), state == u"clean-now");
        QCOMPARE(find(root, "oversizedControl")->isEnabled(), state == u"clean-now");
        // The stored 30 is shown in every state, also where the switch is off and the field is
        // disabled.
        QCOMPARE(find(find(root, "retentionInput"), "amountField")->property("text").toString(), QStringLiteral("30"));
        view.screenshot(QStringLiteral("trash-panel"), state);
    }

    // "7" typed into the retention field (in place of 30, so it waits while typing goes on) is stored and
    // reported however the panel closes: its close button and the backdrop take no focus, Escape closes it
    // from the field. A field cleared or begun with "0" meanwhile never stores an amount. The panel sits
    // in a layer wired as the page's.
    void aTypedAmountIsKeptHoweverThePanelCloses_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("close button") << QStringLiteral("close button");
        QTest::newRow("backdrop") << QStringLiteral("backdrop");
        QTest::newRow("Escape") << QStringLiteral("Escape");
    }
    void aTypedAmountIsKeptHoweverThePanelCloses()
    {
        QFETCH(QString, closing);
        TrashCleanupPresentation presentation; // made before the harness, so that the view goes first
        ViewHarness view;
        int reports = 0;
        // Counts the reports, so that a change that is lost and one reported twice both show up.
        presentation.setPolicyChangedCall([&reports](ZavikStore &) { ++reports; });
        presentation.setStore(&view.store());
        // The layer shows its panel while this flag is set, so it must be true before the fields
        // are looked up.
        view.store().setIsTrashPanelPresented(true);
        QQuickItem *root =
            view.loadInline(trashLayerQml, QSize(800, 720),
                            {{QStringLiteral("presentation"), QVariant::fromValue<QObject *>(&presentation)}});
        QVERIFY(root);
        // Lets the opening animation end, so that items are at their final places when they are
        // clicked.
        view.settleAnimations();
        QQuickItem *field = find(find(root, "retentionInput"), "amountField");
        QVERIFY(field);
        // Keys reach the field only if it has active focus, and for that its window must be
        // active.
        view.window().requestActivate();
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());

        // Selecting all and deleting empties the field, and then "0" is typed. Neither an empty
        // text nor 0 is an amount, so the stored 30 must stay through both.
        QTest::keyClick(&view.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view.window(), Qt::Key_Backspace);
        QTest::keyClick(&view.window(), Qt::Key_0);
        QCOMPARE(field->property("text").toString(), QStringLiteral("0"));
        QCOMPARE(view.store().cleanupPolicy().trashMinimumAgeValue, 30);
        // The "0" goes first, so that the field holds "7" and not "07".
        QTest::keyClick(&view.window(), Qt::Key_Backspace);
        QTest::keyClick(&view.window(), Qt::Key_7);
        // A smaller amount would delete more than the 30 in force, so a pause, however long, does
        // not count as the end of typing.
        view.advanceAnimations(std::chrono::milliseconds(2'000));
        QCOMPARE(view.store().cleanupPolicy().trashMinimumAgeValue, 30); // nothing acts while typing goes on
        QCOMPARE(reports, 0);

        if (closing == u"close button") {
            QQuickItem *close = find(root, "closeButton");
            QVERIFY(close);
            // The click takes a point in the window, so the button's centre is mapped from its own
            // coordinates to the scene.
            QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                              close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        } else if (closing == u"backdrop") {
            // A point near the bottom left corner of the 800 by 720 view, which the panel does not
            // cover.
            QTest::mouseClick(&view.window(), Qt::LeftButton, {}, QPoint(20, 700));
        } else {
            // The key goes to the field, which still has the focus, and must get from there to
            // whatever closes the panel.
            QTest::keyClick(&view.window(), Qt::Key_Escape);
        }
        // Each of the three ways ends in the handlers of the layer above, which clear this flag.
        QVERIFY(!view.store().isTrashPanelPresented());
        // Checked before the closing animation runs: the amount must be stored as the panel
        // closes, not when its items are destroyed.
        QCOMPARE(view.store().cleanupPolicy().trashMinimumAgeValue, 7);
        QCOMPARE(reports, 1);
        // The layer keeps the panel until it has faded out; find() gives null once it is gone.
        QVERIFY(view.settleUntil([&] { return !find(root, "trashPanel"); }));
        // The panel's going away ends the typing once more, and the same 7 must not be reported
        // again.
        QCOMPARE(reports, 1);
    }

    void healthPanel_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : reviewedLooks())
            for (const char *state : {"checking", "no-rules", "three-reports"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }

    void healthPanel()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        ViewHarness view(look);
        // The rule names are the user's own words and stay the same in every language.
        view.allowTexts({QStringLiteral("Scripts on downloads"), QStringLiteral("PDFs to Documents"),
                         QStringLiteral("Collect Archives and disk images from Downloads into the Archive folder")});
        // Reports that are not set mean that the check still runs, while an empty list means that
        // it ended with no rules. That is why "no-rules" assigns a list and "checking" assigns
        // nothing.
        RuleHealthPresentation presentation{QUuid::createUuid(), std::nullopt};
        if (state == u"no-rules") presentation.reports = QList<RuleHealthReport>();
        if (state == u"three-reports") presentation.reports = healthExample(look.language);
        // This panel gets a map of values made for one language and not the presentation itself,
        // so the reports must be set before this call.
        QQuickItem *root = view.loadModuleFile(QStringLiteral("RuleHealthPanel.qml"), QSize(720, 540),
                                               {{QStringLiteral("health"), presentation.values(look.language)}});
        QVERIFY(root);
        // Not const, because one tolerated fault is taken out below. Taking it out does nothing in
        // looks where the name fits, and a cut in any other text still fails.
        QStringList faults = view.userFacingFaults();
        // Only the long name may be cut, and only where the row has no more room for it.
        faults.removeAll(
            QStringLiteral("truncated: Collect Archives and disk images from Downloads into the Archive folder"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        QCOMPARE(find(root, "checking")->isVisible(), state == u"checking");
        QCOMPARE(find(root, "noRules")->isVisible(), state == u"no-rules");
        QCOMPARE(find(root, "summary")->isVisible(), state == u"three-reports");
        // A new check can be asked for once the last one has ended, also when it found no rules.
        QCOMPARE(find(root, "recheck")->isEnabled(), state != u"checking");
        view.screenshot(QStringLiteral("rule-health-panel"), state);
    }

    void folderPanel_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : reviewedLooks())
            for (const char *state : {"one-folder", "several"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }

    void folderPanel()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        MonitoredFoldersPresentation presentation;
        ViewHarness view(look);
        // Both lists are emptied first, so that the panel shows what this case adds and nothing
        // the harness's store may hold.
        view.store().setFolders({});
        view.store().setExclusions({});
        addFolder(view.store(), QStringLiteral("/home/u/Downloads"), true, 1280);
        if (state == u"several") {
            // Adds the less usual rows: a folder that is switched off, and the root "/", whose
            // path has no last part to serve as a name and which counts 0 files.
            addFolder(view.store(), QStringLiteral("/home/u/Desktop"), false, 12);
            addFolder(view.store(), QStringLiteral("/"), true, 0);
            // One excluded path lies inside a monitored folder and the other outside all but the
            // root.
            view.store().setExclusions({
                {QUuid::createUuid(), true, ExclusionKind::folderPath, QStringLiteral("/home/u/Downloads/Private")},
                {QUuid::createUuid(), true, ExclusionKind::folderPath, QStringLiteral("/home/u/Projects/client-archive")},
            });
        }
        presentation.setStore(&view.store());
        QQuickItem *root = view.loadModuleFile(QStringLiteral("MonitoredFoldersPanel.qml"), QSize(680, 520),
                                               {{QStringLiteral("presentation"), QVariant::fromValue<QObject *>(&presentation)}});
        QVERIFY(root);
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // The empty state is looked up within the whitelist section. It shows for "one-folder",
        // where no exclusions were added.
        QCOMPARE(find(find(root, "whitelistSection"), "emptyState")->isVisible(), state == u"one-folder");
        view.screenshot(QStringLiteral("folder-panel"), state);
    }
};

// The .moc include below must stay, as the test class with its Q_OBJECT is defined in this source
// file.
ZAVIK_VIEW_TEST_MAIN(TestReviewPanelsViews)
#include "tst_review_panels_views.moc"
