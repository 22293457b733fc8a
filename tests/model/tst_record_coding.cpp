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

    auto fields() const { return std::tie(id, seenAt, sizes, stamps); }
    QJsonObject toJson() const
    {
        return RecordWriter()
            .set(QStringLiteral("id"), id)
            .set(QStringLiteral("seenAt"), seenAt)
            .set(QStringLiteral("sizes"), sizes)
            .set(QStringLiteral("stamps"), stamps)
            .object();
    }
    static Decoded<CodingSample> fromJson(const QJsonObject &object)
    {
        RecordReader reader(object, QStringLiteral("Sample"));
        CodingSample sample;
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

        const QString id = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
        const auto make = [&](const QString &key, const QJsonValue &value) {
            QJsonObject o{{QStringLiteral("id"), id}};
            o.insert(key, value);
            return o;
        };
        QTest::newRow("lower-case uuid") << make(QStringLiteral("x"), 0) << true << QString();
        QTest::newRow("braced uuid") << QJsonObject{{QStringLiteral("id"), QLatin1Char('{') + id + QLatin1Char('}')}}
                                     << false << QStringLiteral("id");
        QTest::newRow("date with offset") << make(QStringLiteral("seenAt"), QStringLiteral("2026-01-01T10:00:00+02:00"))
                                          << true << QString();
        QTest::newRow("date without zone") << make(QStringLiteral("seenAt"), QStringLiteral("2026-01-01T10:00:00"))
                                           << false << QStringLiteral("seenAt");
        QTest::newRow("fractional integer") << make(QStringLiteral("sizes"), QJsonArray{1, 2.5}) << false
                                            << QStringLiteral("sizes/Index 1");
        QTest::newRow("null list element") << make(QStringLiteral("sizes"), QJsonArray{1, QJsonValue()}) << false
                                           << QStringLiteral("sizes/Index 1");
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
        QCOMPARE(decoded.has_value(), ok);
        if (!ok)
            QCOMPARE(decoded.error().codingPath.join(QLatin1Char('/')), path);
    }

    void datesAreUtcWholeSeconds()
    {
        const QDateTime local(QDate(2026, 6, 1), QTime(12, 0, 5, 750), QTimeZone(7200));
        QCOMPARE(isoDateText(local), QStringLiteral("2026-06-01T10:00:05Z"));
        QCOMPARE(*dateFromIsoText(QStringLiteral("2026-06-01T10:00:05Z")), local.addMSecs(-750));
    }

    void documentBytes()
    {
        QCOMPARE(jsonBytes(QJsonObject{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}}), QByteArray(R"({"a":2,"b":1})"));
        QVERIFY(!jsonObjectFromBytes("[1]", QStringLiteral("Sample")));
        QVERIFY(!jsonObjectFromBytes("{", QStringLiteral("Sample")));
    }
};

QTEST_GUILESS_MAIN(TestRecordCoding)
#include "tst_record_coding.moc"
