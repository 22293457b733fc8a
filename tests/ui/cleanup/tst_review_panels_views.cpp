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
QList<RuleHealthReport> healthExample()
{
    using S = RuleHealthSeverity;
    return {
        healthReport(QStringLiteral("Scripts on downloads"),
                     {{QStringLiteral("Risky background action"), QStringLiteral("Runs a shell script without asking."),
                       QStringLiteral("exclamationmark.octagon"), S::danger}}),
        healthReport(QStringLiteral("Invoices"),
                     {{QStringLiteral("Hidden by a rule above"), QStringLiteral("All 40 files are taken by “Receipts” first."),
                       QStringLiteral("arrow.up.arrow.down.circle"), S::warning}}),
        healthReport(QStringLiteral("Screenshots"), {}, false),
    };
}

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

} // namespace

class TestReviewPanelsViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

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
        presentation.setPolicyChangedCall([](ZavikStore &) {});
        presentation.setTrashProbe([] {
            return QtFuture::makeReadyFuture(TrashScanResult{
                {}, {{QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share/Trash")), true, true, false, {}, {}}}});
        });
        presentation.setStore(&view.store());
        CleanupPolicy policy = view.store().cleanupPolicy();
        if (state == u"switches-off") policy.trashDeleteOlderThanEnabled = false;
        if (state == u"clean-now") {
            policy.trashSizeLimitEnabled = true;
            policy.trashOversizedItemBehavior = TrashOversizedItemBehavior::deleteImmediately;
            policy.appSweepEnabled = true;
        }
        view.store().setCleanupPolicy(policy);
        if (state == u"access-warning") view.store().setIsTrashAccessBlocked(true);

        QQuickItem *root = view.loadModuleFile(QStringLiteral("TrashCleanupPanel.qml"), QSize(596, 640),
                                               {{QStringLiteral("presentation"), QVariant::fromValue<QObject *>(&presentation)}});
        QVERIFY(root);
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        QCOMPARE(find(root, "accessWarning")->isVisible(), state == u"access-warning");
        // Inputs follow their switch; the oversized choice follows the size switch.
        QCOMPARE(find(root, "retentionInput")->isEnabled(), state != u"switches-off");
        QCOMPARE(find(root, "sizeInput")->isEnabled(), state == u"clean-now");
        QCOMPARE(find(root, "oversizedControl")->isEnabled(), state == u"clean-now");
        QCOMPARE(find(find(root, "retentionInput"), "amountField")->property("text").toString(), QStringLiteral("30"));
        view.screenshot(QStringLiteral("trash-panel"), state);
    }

    // Replacing "30" by "60": the "6" typed first reaches nothing, however long the pause; Return commits.
    void aTypedAmountWaitsForReturn()
    {
        TrashCleanupPresentation presentation;
        ViewHarness view;
        int reports = 0;
        presentation.setPolicyChangedCall([&reports](ZavikStore &) { ++reports; });
        presentation.setStore(&view.store());
        QQuickItem *root = view.loadModuleFile(QStringLiteral("TrashCleanupPanel.qml"), QSize(596, 640),
                                               {{QStringLiteral("presentation"), QVariant::fromValue<QObject *>(&presentation)}});
        QVERIFY(root);
        QQuickItem *field = find(find(root, "retentionInput"), "amountField");
        view.window().requestActivate();
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(&view.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view.window(), Qt::Key_6);
        view.advanceAnimations(std::chrono::milliseconds(2'000));
        QCOMPARE(field->property("text").toString(), QStringLiteral("6"));
        QCOMPARE(view.store().cleanupPolicy().trashMinimumAgeValue, 30);
        QCOMPARE(reports, 0);

        QTest::keyClick(&view.window(), Qt::Key_0);
        QTest::keyClick(&view.window(), Qt::Key_Return);
        QCOMPARE(view.store().cleanupPolicy().trashMinimumAgeValue, 60);
        QCOMPARE(reports, 1);

        // Cleared and left: the stored amount stays and shows again.
        QTest::keyClick(&view.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view.window(), Qt::Key_Backspace);
        QTest::keyClick(&view.window(), Qt::Key_Return);
        QCOMPARE(view.store().cleanupPolicy().trashMinimumAgeValue, 60);
        QCOMPARE(field->property("text").toString(), QStringLiteral("60"));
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
        RuleHealthPresentation presentation{QUuid::createUuid(), std::nullopt};
        if (state == u"no-rules") presentation.reports = QList<RuleHealthReport>();
        if (state == u"three-reports") presentation.reports = healthExample();
        QQuickItem *root = view.loadModuleFile(QStringLiteral("RuleHealthPanel.qml"), QSize(720, 540),
                                               {{QStringLiteral("health"), presentation.values(look.language)}});
        QVERIFY(root);
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        QCOMPARE(find(root, "checking")->isVisible(), state == u"checking");
        QCOMPARE(find(root, "noRules")->isVisible(), state == u"no-rules");
        QCOMPARE(find(root, "summary")->isVisible(), state == u"three-reports");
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
        view.store().setFolders({});
        view.store().setExclusions({});
        addFolder(view.store(), QStringLiteral("/home/u/Downloads"), true, 1280);
        if (state == u"several") {
            addFolder(view.store(), QStringLiteral("/home/u/Desktop"), false, 12);
            addFolder(view.store(), QStringLiteral("/"), true, 0);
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
        QCOMPARE(find(find(root, "whitelistSection"), "emptyState")->isVisible(), state == u"one-folder");
        view.screenshot(QStringLiteral("folder-panel"), state);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestReviewPanelsViews)
#include "tst_review_panels_views.moc"
