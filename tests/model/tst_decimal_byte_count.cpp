#include "model/decimal_byte_count.h"

#include <QtTest>

class TestDecimalByteCount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Decimal units, never bytes or TB; the unit follows the rounded figure.
    void format_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "en_US" << "0 KB";
        QTest::newRow("a few bytes still show") << qint64(1) << "en_US" << "1 KB";
        QTest::newRow("kilobytes round") << qint64(4700) << "en_US" << "5 KB";
        QTest::newRow("just under a megabyte") << qint64(999'999) << "en_US" << "1.0 MB";
        QTest::newRow("megabytes") << qint64(1'500'000) << "en_US" << "1.5 MB";
        QTest::newRow("gigabytes") << qint64(2'340'000'000) << "en_US" << "2.34 GB";
        QTest::newRow("the locale's separator") << qint64(1'500'000) << "de_DE" << "1,5 MB";
        QTest::newRow("under a kilobyte") << qint64(999) << "en_US" << "1 KB";
        QTest::newRow("one kilobyte is a thousand bytes") << qint64(1000) << "en_US" << "1 KB";
        QTest::newRow("gigabytes in German") << qint64(2'500'000'000) << "de_DE" << "2,50 GB";
        QTest::newRow("terabytes stay in gigabytes") << qint64(10'000'000'000'000) << "en_US" << "10,000.00 GB";
        QTest::newRow("terabytes in German") << qint64(10'000'000'000'000) << "de_DE" << "10.000,00 GB";
    }
    void format()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(formatDecimalByteCount(bytes, QLocale(locale)), text);
    }
};

QTEST_GUILESS_MAIN(TestDecimalByteCount)
#include "tst_decimal_byte_count.moc"
