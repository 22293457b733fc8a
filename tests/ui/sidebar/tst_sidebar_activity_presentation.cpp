/*
 * Checks the presentation behind the sidebar's activity card without loading any QML. Each test
 * builds a Card, which joins a fixture store, a UI state and the presentation, then changes the
 * logs or the activity feed and reads back the title, rows or geometry. Rows need both sources:
 * the logs give their content, the feed decides whether and how many are shown. Calls that would
 * leave the card go to recorders, so a test can compare them as one ordered list of strings.
 */
#include "store/support_store_fixture.h"
#include "ui/sidebar/sidebar_activity_presentation.h"
#include "ui/support_row_fields.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Each log gets a rule id of its own although the rule name is the same. The paths are only turned
// into URLs, so no such files need to exist.
OperationLog backgroundLog(const QString &file, bool canUndo)
{
    OperationLog log;
    log.executionOrigin = OperationExecutionOrigin::background;
    log.ruleID = QUuid::createUuid();
    log.ruleName = QStringLiteral("Invoices");
    log.canUndo = canUndo;
    log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/") + file);
    log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/") + file);
    return log;
}

// The card over a store, with its calls written down in order.
struct Card {
    // The presentation is given pointers to the store and to `ui`, so both are declared before it
    // and destroyed after it.
    StoreFixture fixture;
    ZavikSidebarUIState ui;
    SidebarActivityPresentation presentation;
    QStringList calls;

    Card()
    {
        // Fixes the language, so the expected English texts do not depend on the store's default.
        fixture.store->setAppLanguage(ZavikLanguage::english);
        presentation.setStore(fixture.store.get());
        presentation.setUi(&ui);
        // The recorders capture `this` and append to one shared list, which keeps the order of
        // calls across different handlers; separate counters would lose it.
        SidebarCalls recorded;
        recorded.dismissActivity = [this] { calls.append(QStringLiteral("dismissActivity")); };
        recorded.showHistoryPanel = [this](OperationHistoryFilter filter) {
            calls.append(QStringLiteral("history ") + zavik::rawValue(filter));
        };
        recorded.undoLatestTransaction = [this](ZavikStore &, const QUuid &id) {
            calls.append(QStringLiteral("undo ") + id.toString(QUuid::WithoutBraces));
            // Nothing is changed in the store, so the logs stay as the test set them.
            return false;
        };
        presentation.setCalls(recorded);
    }
};

} // namespace

class TestSidebarActivityPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleCountsTheFeed_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("title");

        // One file takes the singular, and 1200 is written without a thousands separator in both
        // languages.
        QTest::newRow("one") << 1 << ZavikLanguage::english << "Organized 1 file";
        QTest::newRow("many, English") << 1200 << ZavikLanguage::english << "Organized 1200 files";
        QTest::newRow("many, German") << 1200 << ZavikLanguage::german << "Im Hintergrund 1200 Dateien aufgeräumt";
    }

    void titleCountsTheFeed()
    {
        QFETCH(int, count);
        QFETCH(ZavikLanguage, language);
        Card card;
        card.fixture.store->setAppLanguage(language);
        // The title's number is the feed's count, here up to 1200, with 3 as the number of rows;
        // no logs are set, so the title cannot be counting them.
        card.ui.setActivity(SidebarActivityFeed{count, 3});
        QTEST(card.presentation.title(), "title");
    }

    void rowsFollowTheLogsAndTheFeed()
    {
        Card card;
        QSignalSpy changed(&card.presentation, &SidebarActivityPresentation::itemsChanged);
        // Logs alone give no rows and no signal: as long as there is no feed, nothing on the card
        // has changed.
        card.fixture.store->setLogs({backgroundLog("a.pdf", true), backgroundLog("b.pdf", true)});
        QVERIFY(card.presentation.items().isEmpty());
        QCOMPARE(changed.size(), 0);

        card.ui.setActivity(SidebarActivityFeed{2, 3});
        QCOMPARE(changed.size(), 1);
        const QVariantList rows = card.presentation.items();
        // The feed allows three rows but there are only two logs, so two rows come out.
        QCOMPARE(field(rows, QStringLiteral("ruleName")), QStringList(2, QStringLiteral("Invoices")));
        QCOMPARE(field(rows, QStringLiteral("detail")),
                 (QStringList{"Move to Folder · a.pdf", "Move to Folder · b.pdf"}));
        // Both logs can be undone, yet only the first row offers it, since undo applies to the
        // latest transaction alone.
        QCOMPARE(field(rows, QStringLiteral("canUndo")), (QStringList{"true", "false"}));

        // A manual run that can be undone takes the undo away from the card; one that cannot changes nothing.
        const auto runManually = [&card](bool canUndo) {
            OperationLog manual;
            manual.canUndo = canUndo;
            // New logs go to the front of the list, which is where the latest one is expected.
            QList<OperationLog> logs = card.fixture.store->logs();
            logs.prepend(manual);
            card.fixture.store->setLogs(logs);
        };
        // The list is now manual, a, b. The manual log cannot be undone, so a.pdf is still the
        // first that can and the rows stay as they were. After the next call an undoable manual
        // log stands in front of it, and neither row may offer undo.
        runManually(false);
        QCOMPARE(changed.size(), 1);
        runManually(true);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(field(card.presentation.items(), QStringLiteral("canUndo")), (QStringList{"false", "false"}));
    }

    void aGoneFeedKeepsItsFiguresForTheFade()
    {
        Card card;
        card.ui.setActivity(SidebarActivityFeed{4, 2});
        // Clearing the feed must leave 4 and 2 readable; if they fell to zero, the card would
        // change its text and height while it is still fading out.
        card.ui.setActivity(std::nullopt);
        QCOMPARE(card.presentation.count(), 4);
        QCOMPARE(card.presentation.rows(), 2);
    }

    void cardSitsByTheCollapsedNotch_data()
    {
        QTest::addColumn<SidebarDockSide>("side");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("tailOffset");
        QTest::addColumn<QPointF>("anchor");

        // The notch's middle lies at y 74 of the panel's 498. A one-row card is centred on it:
        // 11.5 + 125 / 2 = 74. Three rows would start at 74 - 96.5 = -22.5, so the card is held at
        // 6; its middle is then 102.5 and the tail moves by 74 - 102.5 = -28.5.
        const double notchMiddle = 74.0 / 498;
        QTest::newRow("one row, right") << SidebarDockSide::right << 1 << QRectF(76, 11.5, 250, 125) << 0.0
                                        << QPointF(326.0 / 382, notchMiddle);
        QTest::newRow("three rows, right")
            << SidebarDockSide::right << 3 << QRectF(76, 6, 250, 193) << -28.5 << QPointF(326.0 / 382, notchMiddle);
        // Without rows the card keeps the height of one. On the left it starts at x 56, as far
        // from its edge as the right-hand card ends from the other: 382 - 326 = 56.
        QTest::newRow("none reserves one slot, left")
            << SidebarDockSide::left << 0 << QRectF(56, 11.5, 250, 125) << 0.0 << QPointF(56.0 / 382, notchMiddle);
    }

    void cardSitsByTheCollapsedNotch()
    {
        QFETCH(SidebarDockSide, side);
        QFETCH(int, rows);
        Card card;
        card.fixture.store->setSidebarDockSide(side);
        card.ui.setActivity(SidebarActivityFeed{1, rows});
        QTEST(card.presentation.cardRect(), "rect");
        QTEST(card.presentation.tailOffset(), "tailOffset");
        QTEST(card.presentation.tailAnchor(), "anchor");
    }

    void undoAndFooterReachTheirTargets()
    {
        Card card;
        const OperationLog log = backgroundLog("a.pdf", true);
        card.fixture.store->setLogs({log});
        card.ui.setActivity(SidebarActivityFeed{1, 1});
        card.presentation.undo(card.presentation.items().first().toMap().value(QStringLiteral("id")).toString());
        // An empty id must not reach the store: the expected list has a single undo entry, the one
        // from the row's id.
        card.presentation.undo(QString());
        card.presentation.openLogs();
        // Order matters here: the card is dismissed before the history opens, filtered to
        // background runs.
        QCOMPARE(card.calls, (QStringList{"undo " + log.id.toString(QUuid::WithoutBraces), "dismissActivity",
                                          "history " + zavik::rawValue(OperationHistoryFilter::background)}));
    }
};

QTEST_MAIN(TestSidebarActivityPresentation)
#include "tst_sidebar_activity_presentation.moc"
