/*
 * Checks the shared rules for turning records into JSON and back, using a small sample struct that
 * writes itself with RecordWriter and reads itself with RecordReader. Decoding gives either a
 * record or an error whose coding path names the field at fault. The tests cover omitted and null
 * fields, bad values inside lists and maps, and the stored form of dates: UTC, whole seconds,
 * years 0000 to 9999. Reading refuses a date outside that range, while writing clamps it, so that
 * what is written can be read again.
 */
#include "model/record_coding.h"

#include <QTest>
#include <QTimeZone>

using namespace zavik;

// A small record with an optional field and a nested list, enough to exercise the shared rules.
struct CodingSample {
    QUuid id;
    std::optional<QDateTime> seenAt;
    QList<qint64> sizes;
    QMap<QString, QDateTime> stamps;

    // Ties references to the members, not copies, so the tuple must not outlive the sample. A new
    // member has to be added here as well as to toJson and fromJson.
    auto fields() const { return std::tie(id, seenAt, sizes, stamps); }
    // An empty seenAt leaves its key out altogether, as the first test checks.
    QJsonObject toJson() const
    {
        return RecordWriter()
            .set(QStringLiteral("id"), id)
            .set(QStringLiteral("seenAt"), seenAt)
            .set(QStringLiteral("sizes"), sizes)
            .set(QStringLiteral("stamps"), stamps)
            .object();
    }
    // The calls on the reader are not checked one by one; a failed read shows up in what finish()
    // returns. The keys must match those in toJson.
    static Decoded<CodingSample> fromJson(const QJsonObject &object)
    {
        RecordReader reader(object, QStringLiteral("Sample"));
        CodingSample sample;
        // Only the id has to be present. The other three may be absent, in which case the sample
        // keeps its default value.
        reader.required(QStringLiteral("id"), sample.id);
        reader.optional(QStringLiteral("seenAt"), sample.seenAt);
        reader.optional(QStringLiteral("sizes"), sample.sizes);
        reader.optional(QStringLiteral("stamps"), sample.stamps);
        return reader.finish(std::move(sample));
    }
};

class TestRecordCoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionalOmittedAndNullIsMissing()
    {
        CodingSample sample{QUuid::createUuid(), std::nullopt, {1, 2}, {}};
        const QJsonObject json = sample.toJson();
        QVERIFY(!json.contains(QStringLiteral("seenAt")));

        QJsonObject withNull = json;
        // A default QJsonValue is null, so the key is present without a value. It must decode like
        // the absent key and not as a bad date.
        withNull.insert(QStringLiteral("seenAt"), QJsonValue());
        const auto decoded = CodingSample::fromJson(withNull);
        QVERIFY(decoded);
        QVERIFY(!decoded->seenAt);
        QCOMPARE(*decoded, sample);
    }

    void values_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("path");

        // A UUID in lower case without braces, the accepted form; the braced row below wraps this
        // same text to have it refused.
        const QString id = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
        // Adds one field to an otherwise valid record, so that a failure can come only from that
        // field.
        const auto make = [&](const QString &key, const QJsonValue &value) {
            QJsonObject o{{QStringLiteral("id"), id}};
            o.insert(key, value);
            return o;
        };
        // The key "x" belongs to no field, so this row also shows that unknown keys are ignored
        // and that the optional fields may be missing.
        QTest::newRow("lower-case uuid") << make(QStringLiteral("x"), 0) << true << QString();
        QTest::newRow("braced uuid") << QJsonObject{{QStringLiteral("id"), QLatin1Char('{') + id + QLatin1Char('}')}}
                                     << false << QStringLiteral("id");
        QTest::newRow("date with offset") << make(QStringLiteral("seenAt"), QStringLiteral("2026-01-01T10:00:00+02:00"))
                                          << true << QString();
        // Without "Z" or an offset the text does not fix an instant, so it is refused and not read
        // as local time.
        QTest::newRow("date without zone") << make(QStringLiteral("seenAt"), QStringLiteral("2026-01-01T10:00:00"))
                                           << false << QStringLiteral("seenAt");
        // Indexes in the path count from 0: 2.5 is the second element, hence "Index 1". The number
        // is refused, not rounded.
        QTest::newRow("fractional integer") << make(QStringLiteral("sizes"), QJsonArray{1, 2.5}) << false
                                            << QStringLiteral("sizes/Index 1");
        // Null means missing for a field, but not for a list element: dropping it would shift the
        // elements after it.
        QTest::newRow("null list element") << make(QStringLiteral("sizes"), QJsonArray{1, QJsonValue()}) << false
                                           << QStringLiteral("sizes/Index 1");
        // In a map the path continues with the entry's key, giving "stamps/a".
        QTest::newRow("bad map value")
            << make(QStringLiteral("stamps"), QJsonObject{{QStringLiteral("a"), QStringLiteral("yesterday")}}) << false
            << QStringLiteral("stamps/a");
    }

    void values()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, ok);
        QFETCH(QString, path);
        const auto decoded = CodingSample::fromJson(json);
        // QCOMPARE leaves the function when it fails, so error() below is reached only when
        // decoding did fail.
        QCOMPARE(decoded.has_value(), ok);
        if (!ok)
            QCOMPARE(decoded.error().codingPath.join(QLatin1Char('/')), path);
    }

    void datesAreUtcWholeSeconds()
    {
        // The zone is 7200 seconds, two hours, east of UTC: 12:00:05.750 there is 10:00:05.750 in
        // UTC, and the fraction is dropped in writing.
        const QDateTime local(QDate(2026, 6, 1), QTime(12, 0, 5, 750), QTimeZone(7200));
        QCOMPARE(isoDateText(local), QStringLiteral("2026-06-01T10:00:05Z"));
        // Dates compare as instants whatever their zone, so the UTC value equals the local one
        // less its 750 ms.
        QCOMPARE(*dateFromIsoText(QStringLiteral("2026-06-01T10:00:05Z")), local.addMSecs(-750));
    }

    // Only four-digit years in UTC are stored; an offset must not carry a date past either end.
    void readingKeepsToStoredYears_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack"); // empty: refused
        // Fourteen hours behind UTC, this is 13:59:59 on the first day of year 10000, though the
        // text itself has a four-digit year.
        QTest::newRow("year 10000 in UTC") << "9999-12-31T23:59:59-14:00"
                                           << "";
        // Converted to UTC this falls at 10:00 on the day before year 0 begins.
        QTest::newRow("before year 0 in UTC") << "0000-01-01T00:00:00+14:00"
                                              << "";
        QTest::newRow("first instant") << "0000-01-01T00:00:00Z"
                                       << "0000-01-01T00:00:00Z";
        QTest::newRow("last instant") << "9999-12-31T23:59:59Z"
                                      << "9999-12-31T23:59:59Z";
        // An offset is no reason to refuse: 23:59:59 less 14 hours is 09:59:59 on the same day,
        // still in range.
        QTest::newRow("last day east of UTC") << "9999-12-31T23:59:59+14:00"
                                              << "9999-12-31T09:59:59Z";
        QTest::newRow("first day west of UTC") << "0000-01-01T00:00:00-14:00"
                                               << "0000-01-01T14:00:00Z";
    }
    void readingKeepsToStoredYears()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        const auto date = dateFromIsoText(text);
        QCOMPARE(date.has_value(), !readBack.isEmpty());
        if (date) QCOMPARE(isoDateText(*date), readBack);
        // The id is valid, so only the date can decide the outcome. The record reader must apply
        // the same limits as dateFromIsoText.
        const auto decoded = CodingSample::fromJson(
            {{QStringLiteral("id"), uuidText(QUuid::createUuid())}, {QStringLiteral("seenAt"), text}});
        QCOMPARE(decoded.has_value(), !readBack.isEmpty()); // the record is refused like any bad date
    }

    void writingKeepsToStoredYears_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // Past the upper end the last storable second is written, not a five-digit year.
        QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), QTime(13, 59, 59), QTimeZone::utc())
                                    << "9999-12-31T23:59:59Z";
        // QDate has no year 0: its year -1 is the ISO year 0000. Year -2 is therefore the first
        // one out of range, and the row with year -1 below is written unchanged.
        QTest::newRow("before year 0") << QDateTime(QDate(-2, 12, 31), QTime(10, 0), QTimeZone::utc())
                                       << "0000-01-01T00:00:00Z";
        // An invalid date is written as the first instant, so it reads back as a real date and its
        // invalidity is lost.
        QTest::newRow("invalid") << QDateTime() << "0000-01-01T00:00:00Z";
        QTest::newRow("distant past") << QDateTime(QDate(-1, 12, 30), QTime(0, 0), QTimeZone::utc())
                                      << "0000-12-30T00:00:00Z";
    }
    void writingKeepsToStoredYears()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(isoDateText(date), text);
        QVERIFY(dateFromIsoText(text)); // whatever is written reads back
    }

    void documentBytes()
    {
        // QJsonObject keeps its keys sorted and the output has no spaces, so equal objects give
        // equal bytes whatever the order of insertion.
        QCOMPARE(jsonBytes(QJsonObject{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}}), QByteArray(R"({"a":2,"b":1})"));
        // Valid JSON, but an array at the top: a record needs an object. The next line is refused
        // earlier, as it does not parse at all.
        QVERIFY(!jsonObjectFromBytes("[1]", QStringLiteral("Sample")));
        QVERIFY(!jsonObjectFromBytes("{", QStringLiteral("Sample")));
    }
};

QTEST_GUILESS_MAIN(TestRecordCoding)
#include "tst_record_coding.moc"
