/*
 * Checks which operation logs become sidebar rows, what each row shows, and how background rule
 * operations are counted. Short letter codes are turned into logs by logs(), passed newest first
 * to SidebarActivityItem::recent() or backgroundRuleOperationCount(), and the resulting rows are
 * traced back to their codes through the log id. The data functions fill the rows and the test
 * function of the same name reads them. Undo is checked over the whole walk: it belongs to the
 * first undoable log met, and no row offers it when that log is not itself a row.
 */
#include "model/sidebar_activity_item.h"

#include <QTest>

// addColumn() needs a type the meta-type system knows; rowTexts_data() puts a whole log in a
// column.
Q_DECLARE_METATYPE(OperationLog)

namespace {

// A log described by letters: "M" manual, "B" background with a rule, "R" background without a rule; a
// trailing "u" makes it undoable. Each log's summary is its description, so rows can be named in the test.
QList<OperationLog> logs(const QStringList &descriptions)
{
    QList<OperationLog> made;
    for (const QString &description : descriptions) {
        OperationLog log;
        log.summary = description;
        log.canUndo = description.endsWith(u'u');
        log.executionOrigin =
            description.startsWith(u'M') ? OperationExecutionOrigin::manual : OperationExecutionOrigin::background;
        // Manual logs get a rule too, so when recent() leaves them out it must be for their origin
        // and not for a missing rule.
        if (!description.startsWith(u'R')) log.ruleID = QUuid::createUuid();
        log.ruleName = QStringLiteral("Invoices");
        log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/a.pdf"));
        made.append(log);
    }
    return made;
}

// Finds the log behind a row. logs() sets no id, so this works only if each new OperationLog
// starts with an id of its own; with equal ids the first log would answer for the rest. An unknown
// id gives an empty string.
QString summaryOf(const QList<OperationLog> &from, const QUuid &id)
{
    for (const OperationLog &log : from)
        if (log.id == id) return log.summary;
    return {};
}

// Starts from a "B" log, which has a background origin and a rule, so recent() accepts it; only
// the fields that decide the shown texts are then replaced. A nullopt name stands for a log that
// recorded none.
OperationLog named(std::optional<QString> ruleName, RuleActionKind kind, const QUrl &source, const QUrl &destination)
{
    OperationLog log = logs({QStringLiteral("B")}).first();
    log.ruleName = std::move(ruleName);
    log.actionKind = kind;
    log.sourceURL = source;
    log.destinationURL = destination;
    return log;
}

} // namespace

class TestSidebarActivityItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recentPicksRowsAndTheUndoableOne_data()
    {
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("undoRow"); // empty: no row offers undo

        const QStringList none;
        // "Mu" is the first undoable log met but is no row, so "B2u" must not offer undo in its
        // place: undoing it would skip a newer operation.
        QTest::newRow("newest undoable is a manual log")
            << QStringList{"Mu", "B1", "B2u"} << 3 << QStringList{"B1", "B2u"} << QString();
        QTest::newRow("only the first of two undoable rows")
            << QStringList{"B1u", "B2u"} << 3 << QStringList{"B1u", "B2u"} << QStringLiteral("B1u");
        QTest::newRow("limit 0") << QStringList{"B1u", "B2u"} << 0 << none << QString();
        QTest::newRow("negative limit") << QStringList{"B1u"} << -2 << none << QString();
        // With a limit of 2 the third log is never reached, so its undo cannot show up on an
        // earlier row.
        QTest::newRow("walk stops at the last row")
            << QStringList{"B1", "B2", "B3u"} << 2 << QStringList{"B1", "B2"} << QString();
        QTest::newRow("undoable manual log after the rows is not met")
            << QStringList{"B1", "Mu", "B2"} << 1 << QStringList{"B1"} << QString();
        // "R1u" takes the undo although it has no rule and is not shown, which leaves "B2u"
        // without it.
        QTest::newRow("rule-less and manual logs are no rows")
            << QStringList{"R1u", "M1", "B1", "B2u"} << 3 << QStringList{"B1", "B2u"} << QString();
        QTest::newRow("nothing picked") << QStringList{"Mu", "R1"} << 3 << none << QString();
    }

    void recentPicksRowsAndTheUndoableOne()
    {
        QFETCH(QStringList, descriptions);
        QFETCH(int, limit);
        QFETCH(QStringList, rows);
        QFETCH(QString, undoRow);

        const QList<OperationLog> from = logs(descriptions);
        QStringList shown;
        QString undoable;
        for (const SidebarActivityItem &item : SidebarActivityItem::recent(from, ZavikLanguage::english, limit)) {
            shown.append(summaryOf(from, item.id));
            // A later marked row overwrites an earlier one. If both "B1u" and "B2u" offered undo,
            // this would end as "B2u" and fail against the expected "B1u".
            if (item.canUndo) undoable = shown.last();
        }
        QCOMPARE(shown, rows);
        QCOMPARE(undoable, undoRow);
    }

    void rowTexts_data()
    {
        QTest::addColumn<OperationLog>("log");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("ruleName");
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("fileName");

        const QUrl source = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/scan.pdf"));
        const QUrl moved = QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/Invoices/scan 2.pdf"));
        QTest::newRow("trimmed name, destination")
            << named(QStringLiteral("  Invoices \n"), RuleActionKind::moveToFolder, source, moved)
            << ZavikLanguage::english << "Invoices"
            << "Move to Folder"
            << "scan 2.pdf";
        // A name of nothing but white space is empty once trimmed and is treated like a missing
        // one.
        QTest::newRow("blank name") << named(QStringLiteral(" \t\n"), RuleActionKind::moveToTrash, source, moved)
                                    << ZavikLanguage::english << "Untitled Rule"
                                    << "Move to Trash"
                                    << "scan 2.pdf";
        QTest::newRow("no name, no destination") << named(std::nullopt, RuleActionKind::renameWithDate, source, QUrl())
                                                 << ZavikLanguage::english << "Untitled Rule"
                                                 << "Rename by Date"
                                                 << "scan.pdf";
        // The path "/" has no file name to show, so the name comes from the source, as it does
        // when there is no destination at all.
        QTest::newRow("destination without a last component")
            << named(QStringLiteral("Tags"), RuleActionKind::assignLocalTag, source,
                     QUrl::fromLocalFile(QStringLiteral("/")))
            << ZavikLanguage::english << "Tags"
            << "Add Zavik Tag"
            << "scan.pdf";
        QTest::newRow("German") << named(std::nullopt, RuleActionKind::copyToFolder, source, moved)
                                << ZavikLanguage::german << "Unbenannte Regel"
                                << "In Ordner kopieren"
                                << "scan 2.pdf";
    }

    void rowTexts()
    {
        QFETCH(OperationLog, log);
        QFETCH(ZavikLanguage, language);

        const QList<SidebarActivityItem> items = SidebarActivityItem::recent({log}, language, 3);
        // A failed QCOMPARE leaves the test function, so first() below is not reached with an
        // empty list.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().id, log.id);
        QCOMPARE(items.first().createdAt, log.createdAt);
        QTEST(items.first().ruleName, "ruleName");
        QTEST(items.first().actionName, "actionName");
        QTEST(items.first().fileName, "fileName");
    }

    void backgroundRuleOperationsAreCountedUpToTheLimit_data()
    {
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<int>("count");

        QTest::newRow("none") << QStringList{"M1u", "R1"} << 0;
        QTest::newRow("one among others") << QStringList{"M1", "B1", "R1"} << 1;
        // Four "B" logs against the limit of 3 give 3; the manual log between them adds nothing.
        QTest::newRow("capped") << QStringList{"B1", "B2", "M1", "B3", "B4"} << 3;
    }

    void backgroundRuleOperationsAreCountedUpToTheLimit()
    {
        QFETCH(QStringList, descriptions);
        QTEST(backgroundRuleOperationCount(logs(descriptions), 3), "count");
    }
};

// The moc file has to be included because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSidebarActivityItem)
#include "tst_sidebar_activity_item.moc"
