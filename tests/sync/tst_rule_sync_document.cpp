/*
 * Pins down the JSON form of the sync document and the helpers for dates, Base64 and identifiers
 * beneath it. The document tests build one in memory, turn it into JSON, in some cases alter one
 * spot through `changed`, and decode it again from bytes. Required keys must be present, foreign
 * ones are dropped, and dates have one accepted spelling in whole seconds. Two documents can have
 * the same content though writer, time or the listing of records differ, and the sync pass relies
 * on that to decide whether to write.
 */
#include "sync/rule_sync_coding.h"
#include "sync/rule_sync_document.h"
#include "sync/support_sync_values.h"

#include <QTest>

using namespace zavik;
using namespace syncvalues;

// Whole documents are values in the data tables and so pass through Qt's meta-type system. The
// macro specialises a template and has to stand at global scope, before the tables that use it.
Q_DECLARE_METATYPE(RuleSyncDocument)

namespace {

// One of everything, all dates in whole seconds.
RuleSyncDocument filledDocument()
{
    RuleSyncDocument document;
    document.sourceDeviceID = id(90);
    document.updatedAt = at(12);
    // The dates in this document all differ, so one read into the wrong place shows up. It takes
    // two rules, and two rule tombstones below, for the content test to put them in another order.
    document.rules = {{rule(1), at(9)}, {rule(2, QStringLiteral("Receipts")), at(10)}};
    document.exclusions = {{exclusion(3), at(11)}};
    document.deletedRules = {{id(4), at(8)}, {id(5), at(7)}};
    document.deletedExclusions = {{id(6), at(6)}};
    document.ruleOrder = {id(1), id(2)};
    document.exclusionOrder = {id(3)};
    document.ruleOrderModifiedAt = at(9, 30);
    document.exclusionOrderModifiedAt = at(11, 30);
    return document;
}

RuleSyncDocument emptyDocument()
{
    RuleSyncDocument document;
    document.sourceDeviceID = id(90);
    document.updatedAt = epoch();
    document.ruleOrderModifiedAt = epoch();
    document.exclusionOrderModifiedAt = epoch();
    return document;
}

Decoded<RuleSyncDocument> decoded(const QJsonObject &object)
{
    return decodeRecord<RuleSyncDocument>(jsonBytes(object), QStringLiteral("RuleSyncDocument"));
}

// `change` applied to the object under `key` (the first element when it holds an array), or to the
// document itself when `key` is empty.
QJsonObject changed(QJsonObject document, const QString &key, const std::function<void(QJsonObject &)> &change)
{
    if (key.isEmpty()) {
        change(document);
        return document;
    }
    // Qt's JSON accessors return copies, so a change to the element reaches the document only
    // after element and array are put back in turn. The array must not be empty; `filledDocument`
    // has an entry in each list.
    QJsonArray array = document.value(key).toArray();
    QJsonObject element = array.first().toObject();
    change(element);
    array.replace(0, element);
    document.insert(key, array);
    return document;
}

} // namespace

class TestRuleSyncDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<RuleSyncDocument>("document");
        QTest::newRow("all empty, 1970 dates") << emptyDocument();
        QTest::newRow("one of everything") << filledDocument();
        RuleSyncDocument later = filledDocument();
        // The decoder passes a version on as read; it does not refuse one other than 1.
        later.schemaVersion = 7;
        QTest::newRow("another schema version") << later;
    }

    void roundTrip()
    {
        QFETCH(RuleSyncDocument, document);
        const QByteArray bytes = jsonBytes(document.toJson());
        const auto read = decodeRecord<RuleSyncDocument>(bytes, QStringLiteral("RuleSyncDocument"));
        QVERIFY2(read, qPrintable(read ? QString() : read.error().description()));
        QCOMPARE(*read, document);
        QCOMPARE(qHash(*read, 3), qHash(document, 3));
        QCOMPARE(document.toJson().keys().size(), 11); // nothing left out for an empty list
    }

    void writtenForm()
    {
        RuleSyncDocument document = emptyDocument();
        document.ruleOrderModifiedAt = at(9, 0, 0, 700); // the fraction stays in memory only
        document.exclusions = {{exclusion(3), at(11)}};
        document.exclusionOrder = {id(3)};
        const QByteArray bytes = jsonBytes(document.toJson());
        // Fixes the exact bytes: keys in alphabetical order, no spaces, identifiers in upper case
        // and empty lists as []. Changing one of these would give other text for the same
        // document.
        QVERIFY(bytes.startsWith("{\"deletedExclusions\":[],\"deletedRules\":[],\"exclusionOrder\":"
                                 "[\"00000003-0000-4000-A000-000000000000\"],\"exclusionOrderModifiedAt\":"
                                 "\"1970-01-01T00:00:00Z\",\"exclusions\":[{\"exclusion\":{\"id\":"));
        QVERIFY(bytes.contains("\"ruleOrderModifiedAt\":\"2026-03-01T09:00:00Z\""));
        QVERIFY(bytes.endsWith("\"schemaVersion\":1,\"sourceDeviceID\":\"00000090-0000-4000-A000-000000000000\","
                               "\"updatedAt\":\"1970-01-01T00:00:00Z\"}"));
        const auto read = decodeRecord<RuleSyncDocument>(bytes, QStringLiteral("RuleSyncDocument"));
        QVERIFY(read);
        // The document in memory still says 9:00:00.700 and the one read back 9:00:00, so their
        // content differs. Dates meant for sync are therefore cut with `wholeSeconds` beforehand,
        // as the convergence test's devices do.
        QVERIFY(!read->hasSameContent(document));
        QCOMPARE(read->ruleOrderModifiedAt, at(9));
    }

    void missingKeyFails_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("key");
        for (const char *key :
             {"schemaVersion", "sourceDeviceID", "updatedAt", "rules", "exclusions", "deletedRules",
              "deletedExclusions", "ruleOrder", "exclusionOrder", "ruleOrderModifiedAt", "exclusionOrderModifiedAt"})
            QTest::addRow("document %s", key) << QString() << QString::fromLatin1(key);
        QTest::newRow("rule record rule") << "rules"
                                          << "rule";
        QTest::newRow("rule record date") << "rules"
                                          << "modifiedAt";
        QTest::newRow("exclusion record exclusion") << "exclusions"
                                                    << "exclusion";
        QTest::newRow("exclusion record date") << "exclusions"
                                               << "modifiedAt";
        QTest::newRow("rule tombstone id") << "deletedRules"
                                           << "id";
        QTest::newRow("rule tombstone date") << "deletedRules"
                                             << "deletedAt";
        QTest::newRow("exclusion tombstone id") << "deletedExclusions"
                                                << "id";
        QTest::newRow("exclusion tombstone date") << "deletedExclusions"
                                                  << "deletedAt";
    }

    void missingKeyFails()
    {
        QFETCH(QString, level);
        QFETCH(QString, key);
        const auto read = decoded(changed(filledDocument().toJson(), level, [&key](QJsonObject &o) { o.remove(key); }));
        QVERIFY(!read);
        QCOMPARE(read.error().kind, DecodeError::Kind::keyNotFound);
        // The error has to name the absent key itself, even when it sits inside a record in a
        // list, and not just the list.
        QCOMPARE(read.error().codingPath.last(), key);
    }

    void unknownKeysIgnored_data()
    {
        QTest::addColumn<QString>("level");
        QTest::newRow("document") << QString();
        QTest::newRow("rule record") << "rules";
        QTest::newRow("tombstone") << "deletedExclusions";
    }

    void unknownKeysIgnored()
    {
        QFETCH(QString, level);
        // The extra key is gone after decoding: fields from a newer writer do not make the reading
        // fail, but they are not kept either.
        const auto read = decoded(
            changed(filledDocument().toJson(), level, [](QJsonObject &o) { o.insert(QStringLiteral("future"), 1); }));
        QVERIFY(read);
        QCOMPARE(*read, filledDocument());
    }

    void malformedValueFails_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("fraction of a second") << QString() << "updatedAt" << QJsonValue("2026-03-01T12:00:00.500Z");
        // 13:00+01:00 is the same instant as 12:00Z and is still refused: one instant may have
        // only one spelling.
        QTest::newRow("offset") << QString() << "updatedAt" << QJsonValue("2026-03-01T13:00:00+01:00");
        QTest::newRow("no zone") << "rules"
                                 << "modifiedAt" << QJsonValue("2026-03-01T12:00:00");
        QTest::newRow("date only") << "deletedRules"
                                   << "deletedAt" << QJsonValue("2026-03-01");
        QTest::newRow("no such day") << "exclusions"
                                     << "modifiedAt" << QJsonValue("2026-02-30T12:00:00Z");
        QTest::newRow("date as a number") << QString() << "ruleOrderModifiedAt" << QJsonValue(0);
        QTest::newRow("identifier not a UUID") << "deletedRules"
                                               << "id" << QJsonValue("not-an-id");
        QTest::newRow("order entry not a UUID") << QString() << "ruleOrder" << QJsonValue(QJsonArray{"x"});
        QTest::newRow("version as text") << QString() << "schemaVersion" << QJsonValue("1");
        QTest::newRow("rule that does not decode") << "rules"
                                                   << "rule" << QJsonValue(QJsonObject{});
    }

    void malformedValueFails()
    {
        QFETCH(QString, level);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QVERIFY(!decoded(changed(filledDocument().toJson(), level, [&](QJsonObject &o) { o.insert(key, value); })));
    }

    void sameContent_data()
    {
        QTest::addColumn<RuleSyncDocument>("other");
        QTest::addColumn<bool>("same");
        const RuleSyncDocument document = filledDocument();
        QTest::newRow("itself") << document << true;
        RuleSyncDocument other = document;
        // Each row starts again from a copy of `document`, so its own change alone decides the
        // result. Writer and update time do not count, which lets a pass skip a write that would
        // alter only these.
        other.sourceDeviceID = id(91);
        other.updatedAt = at(23);
        QTest::newRow("another writer and time") << other << true;
        other = document;
        // The position of a record in its list carries no meaning, as `ruleOrder` holds the order;
        // reversing that one, in the next row, does count.
        std::ranges::reverse(other.rules);
        std::ranges::reverse(other.deletedRules);
        QTest::newRow("records and tombstones in another order") << other << true;
        other = document;
        std::ranges::reverse(other.ruleOrder);
        QTest::newRow("another rule order") << other << false;
        other = document;
        // Dates are compared to the millisecond: 10:00:00.300 against 10:00:00 is a difference,
        // though both have the same written form.
        other.rules[1].modifiedAt = other.rules[1].modifiedAt.addMSecs(300);
        QTest::newRow("a record less than a second later") << other << false;
        other = document;
        other.deletedExclusions[0].deletedAt = other.deletedExclusions[0].deletedAt.addSecs(1);
        QTest::newRow("a tombstone a second later") << other << false;
        other = document;
        other.exclusions[0].exclusion.value = QStringLiteral("/home/user/private");
        QTest::newRow("an exclusion's letter case") << other << false;
        other = document;
        other.rules[0].rule.isPinnedToMenuBar = true;
        QTest::newRow("a rule's pinned flag") << other << false;
        other = document;
        other.deletedRules.removeLast();
        QTest::newRow("a tombstone fewer") << other << false;
        other = document;
        other.exclusionOrderModifiedAt = other.exclusionOrderModifiedAt.addMSecs(1);
        QTest::newRow("exclusion order date") << other << false;
        other = document;
        other.schemaVersion = 2;
        QTest::newRow("schema version") << other << false;
    }

    void sameContent()
    {
        QFETCH(RuleSyncDocument, other);
        QFETCH(bool, same);
        QCOMPARE(filledDocument().hasSameContent(other), same);
        // Both directions are asked, because a one-sided search could overlook a missing
        // tombstone: each entry of the shorter list is found in the longer one, but not the
        // reverse.
        QCOMPARE(other.hasSameContent(filledDocument()), same);
    }

    void strictDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("whole seconds") << "2026-03-01T09:30:05Z" << at(9, 30, 5);
        QTest::newRow("the epoch") << "1970-01-01T00:00:00Z" << epoch();
        QTest::newRow("fraction") << "2026-03-01T09:30:05.1Z" << QDateTime();
        QTest::newRow("lower-case zone") << "2026-03-01T09:30:05z" << QDateTime();
        QTest::newRow("zero offset") << "2026-03-01T09:30:05+00:00" << QDateTime();
        QTest::newRow("no such hour") << "2026-03-01T25:30:05Z" << QDateTime();
        // Arabic digits count as digits in Unicode, so a check by character class would let them
        // through; only 0 to 9 may pass.
        QTest::newRow("other digits") << QString::fromUtf8("٢٠٢٦-03-01T09:30:05Z") << QDateTime();
    }

    void strictDates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, date);
        // A refusal becomes an invalid date, and two invalid `QDateTime` values compare equal, so
        // one line serves both kinds of row.
        QCOMPARE(RuleSyncCoding::dateFromText(text).value_or(QDateTime()), date);
    }

    void wholeSeconds()
    {
        // Cut, not rounded: 12:00:00.700 gives 12:00:00, not 12:00:01.
        QCOMPARE(RuleSyncCoding::wholeSeconds(at(12, 0, 0, 700)), at(12));
        QCOMPARE(RuleSyncCoding::wholeSeconds(at(12, 0, 0, 700).toOffsetFromUtc(3600)), at(12));
        // -300 ms must become -1 s. Plain integer division gives -300 / 1000 = 0, which would move
        // the date forward.
        QCOMPARE(RuleSyncCoding::wholeSeconds(QDateTime::fromMSecsSinceEpoch(-300, Qt::UTC)),
                 QDateTime::fromSecsSinceEpoch(-1, Qt::UTC)); // before 1970 it still cuts towards the past
        QVERIFY(!RuleSyncCoding::wholeSeconds(QDateTime()).isValid());
    }

    void base64()
    {
        // The length is needed because the data starts with a zero byte, where a constructor
        // without it would stop. Two raw bytes and seven of text make 9.
        const QByteArray bytes("\x00\xff{\"a\":1}", 9);
        QCOMPARE(RuleSyncCoding::bytesFromBase64Text(RuleSyncCoding::base64Text(bytes)), bytes);
        // Qt's own decoding skips characters outside the alphabet by default; here they must make
        // the whole text fail.
        QVERIFY(!RuleSyncCoding::bytesFromBase64Text(QStringLiteral("not base64!")));
    }

    void identifierTextOrder()
    {
        QList<QUuid> ids;
        for (int i = 0; i < 200; ++i)
            ids.append(QUuid::createUuid());
        ids.append(QUuid());
        ids.append(QUuid::fromString(QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff")));
        // The comparison has to agree with comparing the written texts. The 202 identifiers, with
        // the null one and one near the top among them, are each set against three; where an
        // identifier meets itself the answer must be false.
        for (const QUuid &a : ids)
            for (const QUuid &b : {ids.first(), ids.at(7), ids.last()})
                QCOMPARE(RuleSyncCoding::uuidTextLess(a, b), uuidText(a) < uuidText(b));
    }
};

QTEST_GUILESS_MAIN(TestRuleSyncDocument)
#include "tst_rule_sync_document.moc"
