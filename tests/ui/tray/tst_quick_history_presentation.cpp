// The quick history readout's scaling from given metrics: daily bars and their counts, the file-type strip
// and legend, the counters, and weekday labels from locales made once per identifier.

#include "store/support_store_fixture.h"
#include "ui/tray/quick_history_presentation.h"

#include <QtTest>

namespace {

// Entry i lands on 23 February plus i days, so a shorter list gives a shorter week, and index 6
// crosses into March. The totals and file types keep their defaults, so a test sets those it
// reads.
HistoricalOrganizationMetrics week(const QList<qint64> &counts)
{
    HistoricalOrganizationMetrics metrics;
    // Monday 23 February 2026 to Sunday 1 March.
    for (qsizetype i = 0; i < counts.size(); ++i)
        metrics.recentDailyStats.append({QDateTime(QDate(2026, 2, 23).addDays(i), QTime(0, 0)), counts.at(i), 0});
    return metrics;
}

// Takes at most four counts, because each one is paired with a title by index. The days are all
// zero and each type carries the same "doc", so the differing colours that typeStrip expects
// cannot come from that field.
HistoricalOrganizationMetrics types(const QList<qint64> &counts)
{
    HistoricalOrganizationMetrics metrics = week({0, 0, 0, 0, 0, 0, 0});
    const QStringList titles{QStringLiteral("Documents"), QStringLiteral("Images"), QStringLiteral("Archives"),
                             QStringLiteral("Audio")};
    for (qsizetype i = 0; i < counts.size(); ++i)
        metrics.fileTypeStats.append({titles.at(i), counts.at(i), 0, QStringLiteral("doc")});
    return metrics;
}

// Reads one key out of each row's map, in row order, which lets a test compare a whole list at
// once. A key a row lacks yields a default T, such as 0 or an empty string, not an error.
template <typename T> QList<T> column(const QVariantList &rows, const char *key)
{
    QList<T> values;
    for (const QVariant &row : rows)
        values.append(row.toMap().value(QString::fromLatin1(key)).value<T>());
    return values;
}

// The fixture is declared before the presentation, so the presentation is destroyed first and the
// store it points to outlives it.
struct Readout {
    StoreFixture fixture;
    QuickHistoryPresentation presentation;

    // The language is fixed to English so that labels such as "Mon" do not depend on the machine.
    // The widths in typeStrip_data are worked out from the default 270.
    explicit Readout(const HistoricalOrganizationMetrics &metrics, qreal width = 270)
    {
        fixture.store->setAppLanguage(ZavikLanguage::english);
        presentation.setStore(fixture.store.get());
        presentation.setAvailableWidth(width);
        presentation.setMetrics(metrics);
    }
};

} // namespace

// Each test builds its own Readout, so only static state, such as the weekday locale cache,
// carries over from one test to the next.
class TestQuickHistoryPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Bars reach 42 px on the busiest day, never drop under 8 px for a day with items, and stay a faint 4 px
    // stub without a count on a day without.
    void dailyBars_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<QStringList>("countTexts");
        QTest::newRow("nothing this week") << QList<qint64>{0, 0, 0, 0, 0, 0, 0} << QList<qreal>{4, 4, 4, 4, 4, 4, 4}
                                           << QStringList{"", "", "", "", "", "", ""};
        QTest::newRow("one busy day") << QList<qint64>{0, 0, 0, 5, 0, 0, 0} << QList<qreal>{4, 4, 4, 42, 4, 4, 4}
                                      << QStringList{"", "", "", "5", "", "", ""};
        // The busiest day, 100, sets the scale: 50 gives 42 * 50 / 100 = 21 px, while 1 and 3
        // would give 0.42 and 1.26 px and are raised to 8.
        QTest::newRow("one item beside a hundred")
            << QList<qint64>{1, 100, 50, 0, 0, 0, 3} << QList<qreal>{8, 42, 21, 4, 4, 4, 8}
            << QStringList{"1", "100", "50", "", "", "", "3"};
    }
    void dailyBars()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<qreal>, heights);
        QFETCH(QStringList, countTexts);
        Readout r(week(counts));
        const QVariantList columns = r.presentation.dailyColumns();
        QCOMPARE(column<qreal>(columns, "barHeight"), heights);
        QCOMPARE(column<QString>(columns, "countText"), countTexts);
        // Colour and opacity must switch together with the count text, so the text decides which
        // pair is expected for each bar.
        for (const QVariant &each : columns) {
            const bool empty = each.toMap().value(QStringLiteral("countText")).toString().isEmpty();
            QCOMPARE(each.toMap().value(QStringLiteral("color")).toString(),
                     empty ? QStringLiteral("zavikPanelStroke") : QStringLiteral("zavikAccent"));
            QCOMPARE(each.toMap().value(QStringLiteral("opacity")).toDouble(), empty ? 0.38 : 0.82);
        }
        QCOMPARE(column<QString>(columns, "dayLabel").first(), QStringLiteral("Mon"));
    }

    // An empty week and a week of zeros both give 1, so the result can serve as a divisor.
    void maxDailyItemsIsAtLeastOne()
    {
        QCOMPARE(QuickHistoryPresentation::maxDailyItems({}), 1);
        QCOMPARE(QuickHistoryPresentation::maxDailyItems(week({0, 0, 0})), 1);
        QCOMPARE(QuickHistoryPresentation::maxDailyItems(week({2, 9, 4})), 9);
    }

    // The first three types share the width by count with 3 px between them, none under 12 px (so tiny ones
    // may push the strip past the width); no type leaves one faint full-width bar and no legend.
    void typeStrip_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QList<qreal>>("widths");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<qint64>("total");
        // With no types the total is 1, not 0, and the single bar takes all 270 px.
        QTest::newRow("none") << QList<qint64>{} << QList<qreal>{270} << QStringList{"zavikPanelStroke"} << qint64(1);
        QTest::newRow("one") << QList<qint64>{7} << QList<qreal>{270} << QStringList{"zavikAccent"} << qint64(7);
        // Two gaps of 3 px leave 264 to share. The big type gets 264 * 1000 / 1002, about 263.5;
        // each tiny one would get about 0.26 and is raised to 12, so with its gaps the strip is
        // about 293.5 px wide.
        QTest::newRow("two tiny beside a big one")
            << QList<qint64>{1000, 1, 1} << QList<qreal>{264.0 * 1000 / 1002, 12, 12}
            << QStringList{"zavikAccent", "zavikWarning", "zavikSecondaryText"} << qint64(1002);
        // The first three are taken in list order, not by size: the 40 is dropped although it is
        // the largest. The total is then 2 + 1 + 1 = 4, and 264 * 2 / 4 = 132.
        QTest::newRow("a fourth is left out")
            << QList<qint64>{2, 1, 1, 40} << QList<qreal>{132, 66, 66}
            << QStringList{"zavikAccent", "zavikWarning", "zavikSecondaryText"} << qint64(4);
    }
    void typeStrip()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<qreal>, widths);
        QFETCH(QStringList, colors);
        QFETCH(qint64, total);
        Readout r(types(counts));
        const QVariantList segments = r.presentation.typeSegments();
        const QList<qreal> shownWidths = column<qreal>(segments, "width");
        // A failed size check returns from the test, which keeps the index in the loop below
        // within both lists.
        QCOMPARE(shownWidths.size(), widths.size());
        for (qsizetype i = 0; i < widths.size(); ++i)
            QVERIFY2(qAbs(shownWidths.at(i) - widths.at(i)) < 1e-9, qPrintable(QString::number(shownWidths.at(i))));
        QCOMPARE(column<QString>(segments, "color"), colors);
        QCOMPARE(QuickHistoryPresentation::typeTotalCount(types(counts)), total);
        QCOMPARE(r.presentation.legend().size(), qMin(counts.size(), 3));
        // The legend is empty when there are no types, and first() needs at least one entry.
        if (!counts.isEmpty())
            QCOMPARE(r.presentation.legend().first().toMap().value(QStringLiteral("text")).toString(),
                     QStringLiteral("Documents %1").arg(counts.first()));
    }

    // Counted in full, each label in the reader's language.
    void counters()
    {
        // The three counters are set to unrelated numbers, so a value read from the wrong field
        // shows up. 1204 is expected without a thousands separator.
        HistoricalOrganizationMetrics metrics = week({0, 0, 0, 0, 0, 0, 3});
        metrics.totalItems = 1204;
        metrics.todayItems = 3;
        metrics.last30DaysItems = 88;
        Readout r(metrics);
        const QVariantList counters = r.presentation.counters();
        QCOMPARE(column<QString>(counters, "value"), (QStringList{"1204", "3", "88"}));
        QCOMPARE(column<QString>(counters, "label"), (QStringList{"Organized", "Today", "Last 30 days"}));
    }

    // Weekday abbreviations follow the language, from a locale made once for each identifier.
    void weekdaysFollowTheLanguage()
    {
        Readout r(week({0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(column<QString>(r.presentation.dailyColumns(), "dayLabel").first(), QStringLiteral("Mon"));
        // The cache is shared by the whole process, so the test compares against its size at this
        // point. The English locale is already in it from the line above, and no other test here
        // asks for German, so the switch adds exactly one.
        const qsizetype before = QuickHistoryPresentation::cachedWeekdayLocales();
        r.fixture.store->setAppLanguage(ZavikLanguage::german);
        const QStringList german = column<QString>(r.presentation.dailyColumns(), "dayLabel");
        // The expected text comes from QLocale itself, since the exact abbreviation depends on its
        // locale data; the check below only pins its start.
        QCOMPARE(german.first(), QLocale(QStringLiteral("de")).toString(QDate(2026, 2, 23), QStringLiteral("ddd")));
        QVERIFY(german.first().startsWith(QStringLiteral("Mo")));
        QCOMPARE(QuickHistoryPresentation::cachedWeekdayLocales(), before + 1);
        // Asking again in the same language must reuse the cached locale.
        r.presentation.dailyColumns();
        QCOMPARE(QuickHistoryPresentation::cachedWeekdayLocales(), before + 1);
    }
};

QTEST_GUILESS_MAIN(TestQuickHistoryPresentation)
#include "tst_quick_history_presentation.moc"
