#include "store/support_store_fixture.h"
#include "ui/sidebar/sidebar_activity_presentation.h"
#include "ui/support_row_fields.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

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
    StoreFixture fixture;
    SidebarActivityPresentation presentation;
    QStringList calls;

    Card()
    {
        fixture.store->setAppLanguage(ZavikLanguage::english);
        presentation.setStore(fixture.store.get());
        SidebarCalls recorded;
        recorded.dismissActivity = [this] { calls.append(QStringLiteral("dismissActivity")); };
        recorded.showHistoryPanel = [this](OperationHistoryFilter filter) {
            calls.append(QStringLiteral("history ") + zavik::rawValue(filter));
        };
        recorded.undoLatestTransaction = [this](ZavikStore &, const QUuid &id) {
            calls.append(QStringLiteral("undo ") + id.toString(QUuid::WithoutBraces));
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
        card.presentation.setCount(count);
        QTEST(card.presentation.title(), "title");
    }

    void rowsFollowTheLogsAndTheFeed()
    {
        Card card;
        QSignalSpy changed(&card.presentation, &SidebarActivityPresentation::itemsChanged);
        card.fixture.store->setLogs({backgroundLog("a.pdf", true), backgroundLog("b.pdf", true)});
        QVERIFY(card.presentation.items().isEmpty());
        QCOMPARE(changed.size(), 0);

        card.presentation.setRows(3);
        QCOMPARE(changed.size(), 1);
        const QVariantList rows = card.presentation.items();
        QCOMPARE(field(rows, QStringLiteral("ruleName")), QStringList(2, QStringLiteral("Invoices")));
        QCOMPARE(field(rows, QStringLiteral("detail")),
                 (QStringList{"Move to Folder · a.pdf", "Move to Folder · b.pdf"}));
        QCOMPARE(field(rows, QStringLiteral("canUndo")), (QStringList{"true", "false"}));

        // A manual run that can be undone takes the undo away from the card; one that cannot changes nothing.
        const auto runManually = [&card](bool canUndo) {
            OperationLog manual;
            manual.canUndo = canUndo;
            QList<OperationLog> logs = card.fixture.store->logs();
            logs.prepend(manual);
            card.fixture.store->setLogs(logs);
        };
        runManually(false);
        QCOMPARE(changed.size(), 1);
        runManually(true);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(field(card.presentation.items(), QStringLiteral("canUndo")), (QStringList{"false", "false"}));
    }

    void undoAndFooterReachTheirTargets()
    {
        Card card;
        const OperationLog log = backgroundLog("a.pdf", true);
        card.fixture.store->setLogs({log});
        card.presentation.setRows(1);
        card.presentation.undo(card.presentation.items().first().toMap().value(QStringLiteral("id")).toString());
        card.presentation.undo(QString());
        card.presentation.openLogs();
        QCOMPARE(card.calls, (QStringList{"undo " + log.id.toString(QUuid::WithoutBraces), "dismissActivity",
                                          "history " + zavik::rawValue(OperationHistoryFilter::background)}));
    }
};

QTEST_MAIN(TestSidebarActivityPresentation)
#include "tst_sidebar_activity_presentation.moc"
