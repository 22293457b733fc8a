/*
 * Checks the state and the rules of the empty folder panel's presentation without loading any
 * view. Making a Panel fills the store, sets the roots and so starts the first scan. Scans,
 * cleanups and reveals are recorded by the driver, and a test ends them by hand through their
 * promises, so it can look at the presentation before, during and after the work. Results are
 * compared right after a promise is finished, with no waiting.
 */
#include "store/support_store_fixture.h"
#include "ui/support_empty_folder_panel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A panel opened on two roots over an English store with one excluded folder.
struct Panel : EmptyFolderPanelDriver {
    StoreFixture fixture;
    QSignalSpy closings{&presentation, &EmptyFolderCleanupPresentation::closeRequested};

    // The exclusions are in the store before the roots are set, because setting the roots starts
    // the scan that has to carry them.
    Panel()
    {
        ZavikStore &store = *fixture.store;
        store.setAppLanguage(ZavikLanguage::english);
        ExclusionRule skipped;
        skipped.kind = ExclusionKind::folderPath;
        skipped.value = QStringLiteral("/home/u/Downloads/Keep");
        // A copy that differs in being switched off and in its path; opening() expects it to stay
        // out of the scan.
        ExclusionRule off = skipped;
        off.isEnabled = false;
        off.value = QStringLiteral("/home/u/Off");
        // The kind keeps its default here, so this is no folder path and must not reach the scan
        // either.
        ExclusionRule extension;
        extension.value = QStringLiteral("tmp");
        store.setExclusions({skipped, off, extension});
        presentation.setStore(&store);
        presentation.setRoots({QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads")),
                               QUrl::fromLocalFile(QStringLiteral("/media/Backup/"))});
    }

    // finishScan() names its records f1, f2 and so on by default, so id(2) is the id of the second
    // row.
    QString id(int number) const { return record(QStringLiteral("f") + QString::number(number)).id(); }
};

} // namespace

class TestEmptyFolderCleanupPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Right after opening: scanning, the count at 0, nothing enabled but closing.
    void opening()
    {
        Panel p;
        QCOMPARE(p.scans.size(), 1);
        // Of the three rules in the store, one is both enabled and a folder path.
        QCOMPARE(p.scans.first().excluded, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/Keep"))});
        QVERIFY(p.presentation.isScanning());
        QCOMPARE(p.presentation.countText(), QStringLiteral("0 empty folders found"));
        // The second root was given as "/media/Backup/"; the slash at its end must not leave an
        // empty name.
        QCOMPARE(p.presentation.rootsText(), QStringLiteral("Downloads, Backup"));
        QVERIFY(!p.presentation.canRescan());
        QVERIFY(!p.presentation.canSelectAll());
        QVERIFY(!p.presentation.canInvert());
        QVERIFY(!p.presentation.canClean());
        p.presentation.close();
        QCOMPARE(p.closings.size(), 1);
        QVERIFY(p.scans.first().cancellation.isCancelled()); // the walk stops
    }

    void nothingFound()
    {
        // An empty result ends the scan and enables the rescan, but there is nothing to tick or
        // clean.
        Panel p;
        p.finishScan(0);
        QVERIFY(!p.presentation.isScanning());
        QVERIFY(p.presentation.canRescan());
        QVERIFY(!p.presentation.canSelectAll());
        QVERIFY(!p.presentation.canInvert());
        QVERIFY(!p.presentation.canClean());
    }

    void selectAllAndInvert()
    {
        Panel p;
        p.finishScan(5);
        p.presentation.selectAll();
        QCOMPARE(p.presentation.selectedCount(), 5);
        QCOMPARE(p.presentation.cleanTitle(), QStringLiteral("Move to Trash (5)"));
        QVERIFY(p.presentation.canClean());
        // With all five rows ticked, inverting leaves none.
        p.presentation.invert();
        QCOMPARE(p.presentation.selectedCount(), 0);
        QVERIFY(!p.presentation.canClean());

        p.presentation.toggle(p.id(1));
        p.presentation.setSelected(p.id(4), true);
        // An id that is not in the list must not become a tick. So f1 and f4 are ticked, and
        // inverting gives f2, f3 and f5.
        p.presentation.setSelected(QStringLiteral("/not/listed"), true);
        p.presentation.invert();
        QCOMPARE(p.presentation.selectedIDs(), (QSet<QString>{p.id(2), p.id(3), p.id(5)}));
    }

    // A rescan shows the old count until it ends, then the new list with nothing ticked.
    void rescanKeepsTheCountThenClearsTicks()
    {
        Panel p;
        p.finishScan(3);
        p.presentation.toggle(p.id(2));
        p.presentation.rescan();
        QCOMPARE(p.scans.size(), 2);
        QVERIFY(p.presentation.isScanning());
        QCOMPARE(p.presentation.countText(), QStringLiteral("3 empty folders found"));
        QCOMPARE(p.presentation.selectedCount(), 1);
        // The old tick is still there, so it is the running scan that blocks the cleaning.
        QVERIFY(!p.presentation.canClean());
        QVERIFY(!p.presentation.canRescan());
        // The same three names come back, and the tick on f2 is dropped all the same: ticks do not
        // carry over to a new list.
        p.finishScan(3);
        QVERIFY(!p.presentation.isScanning());
        QCOMPARE(p.presentation.recordCount(), 3);
        QCOMPARE(p.presentation.selectedCount(), 0);
    }

    // New roots stop the scan that runs; its late result is dropped.
    void newRootsStartAnotherScan()
    {
        Panel p;
        // These differ from the first roots by a slash at the end alone, one gained and one lost,
        // so no second scan may start.
        p.presentation.setRoots({QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/")),
                                 QUrl::fromLocalFile(QStringLiteral("/media/Backup"))});
        QCOMPARE(p.scans.size(), 1); // the same paths
        p.presentation.setRoots({QUrl::fromLocalFile(QStringLiteral("/home/u/Music"))});
        QCOMPARE(p.scans.size(), 2);
        QVERIFY(p.scans.first().cancellation.isCancelled());
        // Finishes the cancelled scan's promise by hand. Its one record must neither show up nor
        // end the scan that replaced it.
        EmptyFolderPanelDriver::finish(p.scans.first().promise, QList<EmptyFolderRecord>{p.record("late")});
        QVERIFY(p.presentation.isScanning());
        QCOMPARE(p.presentation.recordCount(), 0);
        p.finishScan(2);
        QCOMPARE(p.presentation.recordCount(), 2);
    }

    void cleanUp_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("done") << true;
        QTest::newRow("refused") << false;
    }

    // The ticked folders go in list order; success closes, a refusal leaves rows and ticks as they were.
    void cleanUp()
    {
        QFETCH(bool, succeeds);
        Panel p;
        p.finishScan(4);
        // Ticked in the order 3, 1 to show that the cleanup gets f1 before f3, following the list.
        p.presentation.toggle(p.id(3));
        p.presentation.toggle(p.id(1));
        p.presentation.clean();
        QVERIFY(p.presentation.isCleaning());
        QVERIFY(!p.presentation.canClean());
        QVERIFY(!p.presentation.canRescan());
        QVERIFY(!p.presentation.canSelectAll());
        p.presentation.toggle(p.id(4)); // changes the ticks shown, not what is cleaned
        QCOMPARE(p.cleaned.size(), 1);
        // The list was fixed when clean() was called, so the later tick on f4 is missing from it.
        QCOMPARE(p.cleaned.first(), (QList<EmptyFolderRecord>{p.record("f1"), p.record("f3")}));
        EmptyFolderPanelDriver::finish(p.cleanup, succeeds);
        QCOMPARE(p.closings.size(), succeeds ? 1 : 0);
        QVERIFY(!p.presentation.isCleaning());
        // The rows stay after a success too: the panel closes and does not take the cleaned
        // folders out of its list.
        QCOMPARE(p.presentation.recordCount(), 4);
        // The tick set on f4 during the cleanup is kept beside the two that were cleaned.
        QCOMPARE(p.presentation.selectedIDs(), (QSet<QString>{p.id(1), p.id(3), p.id(4)}));
        QVERIFY(p.presentation.canClean());
    }

    void revealGetsTheFolder()
    {
        Panel p;
        p.finishScan(2);
        p.presentation.reveal(p.id(2));
        QCOMPARE(p.revealed, QList<QUrl>{p.record("f2").url});
        // Revealing a row does not tick it.
        QCOMPARE(p.presentation.selectedCount(), 0);
    }

    void followsTheLanguage()
    {
        Panel p;
        // Made after the panel has opened, so the signals of the opening are not counted. The test
        // asks for at least one change, not for an exact number.
        QSignalSpy changes(&p.presentation, &EmptyFolderCleanupPresentation::changed);
        p.fixture.store->setAppLanguage(ZavikLanguage::german);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(p.presentation.texts().value(QStringLiteral("rescan")).toString(), QStringLiteral("Erneut scannen"));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestEmptyFolderCleanupPresentation)
#include "tst_empty_folder_cleanup_presentation.moc"
