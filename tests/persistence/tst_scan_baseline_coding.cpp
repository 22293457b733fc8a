#include "persistence/scan_baseline_coding.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace zavik;

namespace {

FileRecord sampleFile()
{
    FileRecord record;
    record.url = QUrl::fromLocalFile(QStringLiteral("/r/报告.pdf"));
    record.name = QStringLiteral("报告.pdf");
    record.fileExtension = QStringLiteral("pdf");
    record.category = FileCategory::documents;
    record.byteSize = 2048;
    record.modifiedAt = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789), QTimeZone::utc());
    record.createdAt = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 1), QTimeZone::utc());
    record.folderURL = QUrl::fromLocalFile(QStringLiteral("/r"));
    record.finderTags = {QStringLiteral("红色")};
    return record;
}

} // namespace

class TestScanBaselineCoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void referenceSecondsRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<double>("seconds");
        QTest::newRow("reference date") << QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()) << 0.0;
        QTest::newRow("milliseconds") << QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 5), QTimeZone::utc()) << 1.005;
        QTest::newRow("before") << QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()) << -0.001;
        QTest::newRow("distant past") << FileRecord::distantPast() << -63114076800.0;
        // 0.1 + 0.2-style values whose product with 1000 is not an exact integer.
        QTest::newRow("inexact") << QDateTime::fromMSecsSinceEpoch(978307200000LL + 801234567891LL, Qt::UTC)
                                 << 801234567.891;
    }

    void referenceSecondsRoundTrip()
    {
        QFETCH(QDateTime, date);
        QFETCH(double, seconds);
        QCOMPARE(ScanBaselineCoding::referenceSeconds(date), seconds);
        QCOMPARE(ScanBaselineCoding::dateFromReferenceSeconds(seconds), date);
    }

    void everyMillisecondSurvives()
    {
        // A stretch of consecutive milliseconds around now, where a truncating reader would lose some.
        const qint64 start = QDateTime(QDate(2026, 12, 13), QTime(8, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        for (qint64 ms = start; ms < start + 5000; ++ms) {
            const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            const double seconds = ScanBaselineCoding::referenceSeconds(date);
            const double viaJson =
                QJsonDocument::fromJson(QJsonDocument(QJsonArray{seconds}).toJson()).array().at(0).toDouble();
            QCOMPARE(ScanBaselineCoding::dateFromReferenceSeconds(viaJson), date);
        }
    }

    void payloadRoundTrip()
    {
        SnapshotPayload payload{QStringLiteral("/r"),
                                {DirectorySnapshotEntry::fileEntry(sampleFile()),
                                 DirectorySnapshotEntry::subdirectoryEntry(QStringLiteral("/r/子目录"))},
                                true};
        const QByteArray bytes = payload.encoded();
        QVERIFY(bytes.startsWith("{\"entries\":[{\"file\":{\"_0\":{"));
        const QJsonObject file =
            QJsonDocument::fromJson(bytes)
                .object()[QStringLiteral("entries")][0][QStringLiteral("file")][QStringLiteral("_0")]
                .toObject();
        QVERIFY(file[QStringLiteral("modifiedAt")].isDouble());
        QVERIFY(file[QStringLiteral("createdAt")].isDouble());
        QCOMPARE(SnapshotPayload::decode(bytes), payload);
    }

    void payloadDefaultsAndFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("detail");
        QTest::newRow("no marker") << QByteArray("{\"path\":\"/r\",\"entries\":[],\"extra\":1}") << true << QString();
        QTest::newRow("null marker") << QByteArray("{\"path\":\"/r\",\"entries\":[],\"hasProjectMarker\":null}") << true
                                     << QString();
        QTest::newRow("no entries") << QByteArray("{\"path\":\"/r\"}") << false << QString();
        QTest::newRow("no path") << QByteArray("{\"entries\":[]}") << false << QString();
        QTest::newRow("both cases")
            << QByteArray("{\"path\":\"/r\",\"entries\":[{\"file\":{\"_0\":{}},\"subdirectory\":{\"_0\":\"/r/a\"}}]}")
            << false << "Invalid number of keys found, expected one.";
        QTest::newRow("no case") << QByteArray("{\"path\":\"/r\",\"entries\":[{\"folder\":{\"_0\":\"/r/a\"}}]}")
                                 << false << "Invalid number of keys found, expected one.";
        QTest::newRow("unknown key beside a case")
            << QByteArray("{\"path\":\"/r\",\"entries\":[{\"subdirectory\":{\"_0\":\"/r/a\"},\"x\":1}]}") << true
            << QString();
        QTest::newRow("ISO date") << QByteArray(
                                         "{\"path\":\"/r\",\"entries\":[{\"file\":{\"_0\":{\"url\":\"file:///r/"
                                         "a\",\"name\":\"a\",\"fileExtension\":\"\",\"category\":\"其他\",\"byteSize\":"
                                         "1,\"modifiedAt\":\"2024-01-01T00:00:00Z\",\"folderURL\":\"file:///r\"}}}]}")
                                  << false << QString();
        QTest::newRow("one bad entry")
            << QByteArray(
                   "{\"path\":\"/r\",\"entries\":[{\"subdirectory\":{\"_0\":\"/r/a\"}},{\"subdirectory\":{\"_0\":3}}]}")
            << false << QString();
        QTest::newRow("not json") << QByteArray("\x01\x02") << false << QString();
    }

    void payloadDefaultsAndFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, detail);
        const auto decoded = SnapshotPayload::decode(json);
        QCOMPARE(decoded.has_value(), ok);
        if (ok)
            QVERIFY(!decoded->hasProjectMarker);
        else if (!detail.isEmpty())
            QCOMPARE(decoded.error().detail, detail);
    }
};

QTEST_GUILESS_MAIN(TestScanBaselineCoding)
#include "tst_scan_baseline_coding.moc"
