#include "store/support_store_fixture.h"
#include "ui/cleanup/trash_cleanup_presentation.h"
#include "ui/kit/compact_number_edit.h"
#include "ui/support_rule_page_fixtures.h"

#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// The panel over a store whose Trash scans are counted: with the panel's default report, each count past
// the ones a test starts itself is an evaluation of the policy.
struct Panel {
    std::shared_ptr<std::atomic_int> scans = std::make_shared<std::atomic_int>(0);
    StoreFixture fixture{[scans = scans](ZavikStoreDependencies &d) {
        d.scanTrash = [scans](const zavik::CancellationToken &) {
            ++*scans;
            return TrashScanResult();
        };
    }};
    TrashCleanupPresentation presentation;
    int reports = 0;

    explicit Panel(bool countReports = true)
    {
        if (countReports) presentation.setPolicyChangedCall([this](ZavikStore &) { ++reports; });
        presentation.setStore(&store());
    }
    ZavikStore &store() { return *fixture.store; }
    const CleanupPolicy &policy() { return store().cleanupPolicy(); }
    void wait(qint64 milliseconds)
    {
        fixture.time.advance(milliseconds);
        letContinuationsRun();
    }
};

} // namespace

class TestTrashCleanupPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void committedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("committed");

        const std::optional<qint64> kept;
        QTest::newRow("empty keeps the stored amount") << "" << kept;
        QTest::newRow("zero keeps the stored amount") << "0" << kept;
        QTest::newRow("zeros keep the stored amount") << "000" << kept;
        QTest::newRow("a leading zero is read") << "07" << std::optional<qint64>(7);
        QTest::newRow("above the range becomes 9999") << "123456" << std::optional<qint64>(9999);
        QTest::newRow("letter after digits dropped") << "12a" << std::optional<qint64>(12);
        QTest::newRow("letters only keep the stored amount") << "abc" << kept;
        QTest::newRow("minus sign dropped") << "-5" << std::optional<qint64>(5);
        QTest::newRow("spaces dropped") << " 4 5 " << std::optional<qint64>(45);
        QTest::newRow("full-width digits fail the parse") << QString::fromUtf16(u"\uFF13\uFF10") << kept;
        QTest::newRow("a Roman numeral fails the parse") << QString::fromUtf16(u"1\u2167") << kept;
        QTest::newRow("largest 64-bit number clamps") << "9223372036854775807" << std::optional<qint64>(9999);
        QTest::newRow("20 digits overflow") << "12345678901234567890" << kept;
    }

    void committedText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, committed);
        QCOMPARE(committedCompactNumber(text), committed);

        // Through the panel: a dropped text leaves the stored 30 and reports nothing.
        Panel panel;
        QCOMPARE(panel.presentation.commitRetentionAmount(text), committed.has_value());
        QCOMPARE(panel.policy().trashMinimumAgeValue, committed.value_or(30));
        QCOMPARE(panel.reports, committed && *committed != 30 ? 1 : 0);
        QCOMPARE(panel.presentation.retentionAmountText(), QString::number(committed.value_or(30)));
    }

    void reportsEachRealChangeOnce()
    {
        Panel panel;
        panel.store().setAppLanguage(ZavikLanguage::english);
        QCOMPARE(panel.reports, 0); // shown: nothing to report

        panel.presentation.setRetentionUnit(int(TrashRetentionUnit::week));
        QCOMPARE(panel.reports, 1);
        QCOMPARE(panel.policy().trashMinimumAgeValue, 30); // the amount stays: 30 days became 30 weeks
        QCOMPARE(panel.presentation.retentionUnitTitle(), QStringLiteral("weeks"));

        panel.presentation.setRetentionUnit(int(TrashRetentionUnit::week)); // the same value
        panel.presentation.commitRetentionAmount(QStringLiteral("30"));
        panel.presentation.setRetentionUnit(9); // no such unit
        QCOMPARE(panel.reports, 1);

        panel.presentation.setSizeLimitEnabled(true);
        panel.presentation.setOversizedBehavior(int(TrashOversizedItemBehavior::deleteImmediately));
        panel.presentation.setSizeUnit(int(TrashSizeLimitUnit::mb));
        panel.presentation.setAppSweepEnabled(true);
        panel.presentation.setDiskImageAutoEjectEnabled(true);
        QCOMPARE(panel.reports, 6);

        // Made elsewhere while the panel is open (the sidebar, a sync): reported as well.
        CleanupPolicy outside = panel.policy();
        outside.trashPlanLimit = 3;
        panel.store().setCleanupPolicy(outside);
        QCOMPARE(panel.reports, 7);
        panel.store().setCleanupPolicy(outside);
        QCOMPARE(panel.reports, 7);
    }

    // The user replaces "30" with "7": the "7" would delete more than the 30 in force, so it waits, and no
    // evaluation runs however long the pause; typing ends with Return, with the panel closing or with the
    // panel let go, and then the 7 is stored and evaluated.
    void aSmallerAmountWaitsUntilTypingEnds_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("Return") << QStringLiteral("Return");
        QTest::newRow("the panel closes") << QStringLiteral("close");
        QTest::newRow("the panel is let go") << QStringLiteral("unload");
    }
    void aSmallerAmountWaitsUntilTypingEnds()
    {
        QFETCH(QString, ending);
        Panel panel(false);
        panel.presentation.setStore(nullptr);
        // The store's own report (save, then evaluate 650 ms later), from a panel the test can let go.
        auto typed = std::make_unique<TrashCleanupPresentation>();
        typed->setStore(&panel.store());
        panel.store().setIsTrashPanelPresented(true);
        const int before = *panel.scans;

        QVERIFY(!typed->typeRetentionAmount(QString())); // cleared first: nothing taken
        QVERIFY(!typed->typeRetentionAmount(QStringLiteral("0")));
        QVERIFY(typed->typeRetentionAmount(QStringLiteral("7")));
        panel.wait(2'000);
        QCOMPARE(panel.policy().trashMinimumAgeValue, 30);
        QCOMPARE(int(*panel.scans), before);

        if (ending == u"Return") QVERIFY(typed->commitRetentionAmount(QStringLiteral("7")));
        if (ending == u"close") panel.store().setIsTrashPanelPresented(false);
        if (ending == u"unload") typed.reset();
        QCOMPARE(panel.policy().trashMinimumAgeValue, 7);
        panel.wait(600);
        QCOMPARE(int(*panel.scans), before);
        panel.wait(100);
        QTRY_COMPARE(int(*panel.scans), before + 1);
    }

    // A larger amount keeps more: it is stored and reported on the keystroke, as the size limit's is; a
    // smaller one typed after it waits, and what waits is stored at the end.
    void aLargerAmountIsStoredAtOnce()
    {
        Panel panel;
        panel.store().setIsTrashPanelPresented(true);
        QVERIFY(panel.presentation.typeSizeAmount(QStringLiteral("1")));
        QCOMPARE(panel.policy().trashMaximumSizeValue, 10);
        QVERIFY(panel.presentation.typeSizeAmount(QStringLiteral("15")));
        QCOMPARE(panel.policy().trashMaximumSizeValue, 15);
        QCOMPARE(panel.reports, 1);
        QVERIFY(panel.presentation.typeSizeAmount(QStringLiteral("5")));
        QCOMPARE(panel.policy().trashMaximumSizeValue, 15);
        QCOMPARE(panel.reports, 1);
        // Another field taken up ends the first one's typing.
        QVERIFY(panel.presentation.typeRetentionAmount(QStringLiteral("90")));
        QCOMPARE(panel.policy().trashMaximumSizeValue, 5);
        QCOMPARE(panel.policy().trashMinimumAgeValue, 90);
        QCOMPARE(panel.reports, 3);
        panel.store().setIsTrashPanelPresented(false);
        QCOMPARE(panel.reports, 3);
    }

    void showsStoredAmountsOutsideTheRange()
    {
        Panel panel;
        CleanupPolicy old = panel.policy();
        old.trashMinimumAgeValue = 0;
        old.trashMaximumSizeValue = 12000;
        panel.store().setCleanupPolicy(old);
        QCOMPARE(panel.presentation.retentionAmountText(), QStringLiteral("0"));
        QCOMPARE(panel.presentation.sizeAmountText(), QStringLiteral("12000"));
        QVERIFY(panel.presentation.commitSizeAmount(QStringLiteral("12000")));
        QCOMPARE(panel.policy().trashMaximumSizeValue, 9999);
    }

    void accessWarningNamesTheFolderAndOpensItsParent()
    {
        const TrashScanDiagnostic readable{QUrl::fromLocalFile(QStringLiteral("/media/usb/.Trash-1000")), true, true,
                                           true, 0, {}};
        const TrashScanDiagnostic refused{QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share/Trash")), true, true,
                                          false, {}, {}};
        const TrashScanResult blocked{{}, {readable, refused}};
        QCOMPARE(TrashCleanupPresentation::blockedTrashFolder(blocked), QStringLiteral("/home/u/.local/share/Trash"));
        QCOMPARE(TrashCleanupPresentation::blockedTrashFolder({{}, {readable}}), QString());

        Panel panel;
        int probes = 0;
        panel.presentation.setTrashProbe([&] {
            ++probes;
            return QtFuture::makeReadyFuture(blocked);
        });
        QList<QUrl> opened;
        panel.presentation.setFolderOpener([&](const QUrl &folder) { opened.append(folder); });
        QVERIFY(!panel.presentation.isAccessBlocked());

        panel.store().setIsTrashAccessBlocked(true);
        QCOMPARE(probes, 1);
        QTRY_VERIFY(panel.presentation.accessWarningMessage().contains(QStringLiteral("/home/u/.local/share/Trash")));
        panel.presentation.openBlockedTrashFolder();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share"))});

        // A later refresh that reads the Trash again clears the warning.
        panel.store().setIsTrashAccessBlocked(false);
        QVERIFY(!panel.presentation.isAccessBlocked());
        QCOMPARE(probes, 1);
    }
};

QTEST_GUILESS_MAIN(TestTrashCleanupPresentation)
#include "tst_trash_cleanup_presentation.moc"
