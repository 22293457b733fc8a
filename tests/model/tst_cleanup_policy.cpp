#include "model/app_sweep_review_state.h"
#include "model/cleanup_policy.h"
#include "model/excluded_name_fragments.h"
#include "model/localized_standard_compare.h"

#include <QTest>

#include <ctime>

using namespace zavik;

namespace {

constexpr qint64 MiB = 1'048'576;
constexpr qint64 GiB = 1'073'741'824;

// Fixed "now": a Monday afternoon in Berlin summer time (made after main has set the zone).
QDateTime now()
{
    return QDateTime(QDate(2026, 6, 15), QTime(12, 0));
}

struct Item {
    QString name;
    qint64 bytes = 1;
    std::optional<int> modifiedDaysAgo; // content date
    std::optional<int> trashedDaysAgo;  // time it entered the Trash
    QString folder = QStringLiteral("/home/u/.local/share/Trash/files");
};

TrashRecord record(const Item &item)
{
    TrashRecord record;
    record.url = QUrl::fromLocalFile(item.folder + QLatin1Char('/') + item.name);
    record.name = item.name;
    record.byteSize = item.bytes;
    record.fileCount = 1;
    if (item.modifiedDaysAgo) record.modifiedAt = now().addDays(-*item.modifiedDaysAgo);
    if (item.trashedDaysAgo) record.trashedAt = now().addDays(-*item.trashedDaysAgo);
    return record;
}

using Items = QList<Item>;

CleanupPolicy ageOnly(qint64 value = 30, TrashRetentionUnit unit = TrashRetentionUnit::day)
{
    CleanupPolicy policy;
    policy.trashMinimumAgeValue = value;
    policy.trashMinimumAgeUnit = unit;
    return policy;
}

CleanupPolicy sizeOnly(TrashOversizedItemBehavior behavior, qint64 gigabytes = 1)
{
    CleanupPolicy policy;
    policy.trashDeleteOlderThanEnabled = false;
    policy.trashSizeLimitEnabled = true;
    policy.trashMaximumSizeValue = gigabytes;
    policy.trashOversizedItemBehavior = behavior;
    return policy;
}

template <typename F> CleanupPolicy with(CleanupPolicy policy, F change)
{
    change(policy);
    return policy;
}

} // namespace

class TestCleanupPolicy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readPolicy_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<qint64>("ageValue");
        QTest::addColumn<TrashRetentionUnit>("ageUnit");
        QTest::addColumn<qint64>("sizeValue");
        QTest::addColumn<TrashSizeLimitUnit>("sizeUnit");

        using A = TrashRetentionUnit;
        using S = TrashSizeLimitUnit;
        QTest::newRow("empty object") << QJsonObject{} << qint64(30) << A::day << qint64(10) << S::gb;
        QTest::newRow("nulls") << QJsonObject{{"trashMinimumAgeUnit", QJsonValue()}, {"trashPlanLimit", QJsonValue()}}
                               << qint64(30) << A::day << qint64(10) << S::gb;
        QTest::newRow("legacy age in days")
            << QJsonObject{{"trashMinimumAgeDays", 14}} << qint64(14) << A::day << qint64(10) << S::gb;
        QTest::newRow("value and unit win over legacy days")
            << QJsonObject{{"trashMinimumAgeDays", 14}, {"trashMinimumAgeValue", 2}, {"trashMinimumAgeUnit", "week"}}
            << qint64(2) << A::week << qint64(10) << S::gb;
        QTest::newRow("legacy 5 GiB") << QJsonObject{{"trashMaximumSizeBytes", 5 * GiB}} << qint64(30) << A::day
                                      << qint64(5) << S::gb;
        QTest::newRow("legacy 500 MiB raised to 1 GB")
            << QJsonObject{{"trashMaximumSizeBytes", 500 * MiB}} << qint64(30) << A::day << qint64(1) << S::gb;
        QTest::newRow("legacy 500 MiB in mb")
            << QJsonObject{{"trashMaximumSizeBytes", 500 * MiB}, {"trashMaximumSizeUnit", "mb"}} << qint64(30) << A::day
            << qint64(500) << S::mb;
        QTest::newRow("stored value not recomputed")
            << QJsonObject{{"trashMaximumSizeBytes", 5 * GiB}, {"trashMaximumSizeValue", 3}} << qint64(30) << A::day
            << qint64(3) << S::gb;
    }

    void readPolicy()
    {
        QFETCH(QJsonObject, json);
        QFETCH(qint64, ageValue);
        QFETCH(TrashRetentionUnit, ageUnit);
        QFETCH(qint64, sizeValue);
        QFETCH(TrashSizeLimitUnit, sizeUnit);
        const auto policy = CleanupPolicy::fromJson(json);
        QVERIFY(policy.has_value());
        QCOMPARE(policy->trashMinimumAgeValue, ageValue);
        QCOMPARE(policy->trashMinimumAgeUnit, ageUnit);
        QCOMPARE(policy->trashMaximumSizeValue, sizeValue);
        QCOMPARE(policy->trashMaximumSizeUnit, sizeUnit);
        // The older forms are kept as read, never derived back.
        QCOMPARE(policy->trashMinimumAgeDays, json.value("trashMinimumAgeDays").toInteger(30));
        QCOMPARE(policy->trashMaximumSizeBytes, json.value("trashMaximumSizeBytes").toInteger(10 * GiB));
        if (json.isEmpty()) QVERIFY(*policy == CleanupPolicy::defaultPolicy());
    }

    void rejectPolicy_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("key");
        for (const char *unit : {"days", "Day", " day", "DAY"})
            QTest::addRow("age unit '%s'", unit)
                << QJsonObject{{"trashMinimumAgeUnit", unit}} << QStringLiteral("trashMinimumAgeUnit");
        QTest::newRow("size unit GB") << QJsonObject{{"trashMaximumSizeUnit", "GB"}}
                                      << QStringLiteral("trashMaximumSizeUnit");
        QTest::newRow("unknown behaviour")
            << QJsonObject{{"trashOversizedItemBehavior", "delete"}} << QStringLiteral("trashOversizedItemBehavior");
        QTest::newRow("flag as text") << QJsonObject{{"appSweepEnabled", "true"}} << QStringLiteral("appSweepEnabled");
        QTest::newRow("fractional limit") << QJsonObject{{"trashPlanLimit", 2.5}} << QStringLiteral("trashPlanLimit");
        QTest::newRow("fragments not a list")
            << QJsonObject{{"excludedNameFragments", "Keep"}} << QStringLiteral("excludedNameFragments");
    }

    void rejectPolicy()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, key);
        const auto policy = CleanupPolicy::fromJson(json);
        QVERIFY(!policy.has_value());
        QCOMPARE(policy.error().codingPath.value(0), key);
    }

    void writePolicy()
    {
        const QJsonObject defaults = CleanupPolicy::defaultPolicy().toJson();
        QCOMPARE(defaults.size(), 19);
        QCOMPARE(defaults.value("trashMinimumAgeUnit").toString(), QStringLiteral("day"));
        QCOMPARE(defaults.value("trashMaximumSizeBytes").toInteger(), 10 * GiB);
        QCOMPARE(defaults.value("automaticPermanentDeleteMaximumBatchBytes").toInteger(), 250 * MiB);

        CleanupPolicy changed = sizeOnly(TrashOversizedItemBehavior::deleteImmediately, 7);
        changed.trashMinimumAgeUnit = TrashRetentionUnit::month;
        changed.trashMaximumSizeUnit = TrashSizeLimitUnit::mb;
        changed.excludedNameFragments = {QStringLiteral("Keep"), QStringLiteral("保留")};
        changed.trashPlanLimit = -1;
        const QJsonObject json = changed.toJson();
        QCOMPARE(json.value("trashOversizedItemBehavior").toString(), QStringLiteral("deleteImmediately"));
        QCOMPARE(CleanupPolicy::fromJson(json).value(), changed);
        QVERIFY(changed != CleanupPolicy::defaultPolicy());
    }

    void retentionThreshold_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<TrashRetentionUnit>("unit");
        QTest::addColumn<QDateTime>("expected");

        using U = TrashRetentionUnit;
        const auto local = [](int y, int m, int d, int h = 10) { return QDateTime(QDate(y, m, d), QTime(h, 0)); };
        QTest::newRow("month back from 31 March") << local(2026, 3, 31) << qint64(1) << U::month << local(2026, 2, 28);
        QTest::newRow("month back in a leap year") << local(2024, 3, 31) << qint64(1) << U::month << local(2024, 2, 29);
        QTest::newRow("year back from 29 February") << local(2024, 2, 29) << qint64(1) << U::year << local(2023, 2, 28);
        QTest::newRow("months across the year") << local(2026, 1, 31) << qint64(2) << U::month << local(2025, 11, 30);
        // Berlin moves to summer time on 29 March 2026 and back on 25 October 2026.
        QTest::newRow("day over spring change keeps wall time")
            << local(2026, 3, 29, 12) << qint64(1) << U::day << local(2026, 3, 28, 12);
        QTest::newRow("week over autumn change keeps wall time")
            << local(2026, 10, 30, 12) << qint64(1) << U::week << local(2026, 10, 23, 12);
        QTest::newRow("hours are elapsed time")
            << local(2026, 3, 29, 12) << qint64(24) << U::hour << local(2026, 3, 28, 11);
        QTest::newRow("month back into a skipped hour moves forward")
            << QDateTime(QDate(2026, 4, 29), QTime(2, 30)) << qint64(1) << U::month
            << QDateTime(QDate(2026, 3, 29), QTime(3, 30));
        QTest::newRow("zero") << local(2026, 3, 31) << qint64(0) << U::year << local(2026, 3, 31);
        QTest::newRow("negative counts as zero") << local(2026, 3, 31) << qint64(-5) << U::day << local(2026, 3, 31);
    }

    void retentionThreshold()
    {
        QFETCH(QDateTime, from);
        QFETCH(qint64, value);
        QFETCH(TrashRetentionUnit, unit);
        QFETCH(QDateTime, expected);
        QVERIFY(expected.isValid());
        QCOMPARE(ageOnly(value, unit).trashRetentionThreshold(from), expected);
        // The same instant given in UTC must give the same local-calendar result.
        QCOMPARE(ageOnly(value, unit).trashRetentionThreshold(from.toUTC()), expected);
    }

    void absurdRetentionKeepsEverything()
    {
        for (TrashRetentionUnit unit : allCases<TrashRetentionUnit>()) {
            const QDateTime threshold =
                ageOnly(std::numeric_limits<qint64>::max(), unit).trashRetentionThreshold(now());
            QVERIFY(threshold.isValid());
            QVERIFY(threshold.date().year() < -900'000);
        }
        CleanupPolicy huge = sizeOnly(TrashOversizedItemBehavior::leaveInTrash, std::numeric_limits<qint64>::max());
        QCOMPARE(huge.trashSizeLimitBytes(), std::numeric_limits<qint64>::max());
        QVERIFY(huge.trashCleanupRecords({record({"a", 5 * GiB, 1, 1})}, now(), false).isEmpty());
    }

    void selection_data()
    {
        QTest::addColumn<CleanupPolicy>("policy");
        QTest::addColumn<Items>("items");
        QTest::addColumn<bool>("applyingLimit");
        QTest::addColumn<QStringList>("inaccessible");
        QTest::addColumn<QStringList>("expected");

        using B = TrashOversizedItemBehavior;
        const QStringList none;
        CleanupPolicy bothOff = ageOnly();
        bothOff.trashDeleteOlderThanEnabled = false;

        QTest::newRow("both rules off") << bothOff << Items{{"ancient", GiB, 5000, 5000}} << false << none
                                        << QStringList{};
        QTest::newRow("age measured in the Trash") << ageOnly()
                                                   << Items{{"old-content-trashed-today", 10, 3650, 0},
                                                            {"trashed-40-days-ago", 10, 1, 40},
                                                            {"trashed-10-days-ago", 10, 400, 10},
                                                            {"trashed-at-threshold", 10, 400, 30},
                                                            {"trash-date-unknown", 10, 400, std::nullopt}}
                                                   << false << none << QStringList{"trashed-40-days-ago"};
        // A stored amount below 1 must never turn into "delete everything".
        const Items agedAndBig{{"ancient", 5 * GiB, 900, 900}, {"today", 3 * GiB, 0, 0}, {"week", 600 * MiB, 8, 8}};
        QTest::newRow("age zero selects nothing")
            << ageOnly(0, TrashRetentionUnit::month) << agedAndBig << false << none << QStringList{};
        QTest::newRow("negative age selects nothing") << ageOnly(-3) << agedAndBig << false << none << QStringList{};
        QTest::newRow("one day selects the older items")
            << ageOnly(1) << agedAndBig << false << none << QStringList{"ancient", "week"};
        QTest::newRow("size zero keeping oversized selects nothing")
            << sizeOnly(B::leaveInTrash, 0) << agedAndBig << false << none << QStringList{};
        QTest::newRow("size zero deleting oversized selects nothing")
            << sizeOnly(B::deleteImmediately, 0) << agedAndBig << false << none << QStringList{};
        QTest::newRow("size zero beside a working age rule")
            << with(sizeOnly(B::deleteImmediately, -1), [](CleanupPolicy &p) { p.trashDeleteOlderThanEnabled = true; })
            << agedAndBig << false << none << QStringList{"ancient"};
        QTest::newRow("minimum item bytes inclusive")
            << with(ageOnly(), [](CleanupPolicy &p) { p.trashMinimumItemBytes = 100; })
            << Items{{"exactly", 100, 50, 50}, {"one-less", 99, 60, 60}} << false << none << QStringList{"exactly"};
        QTest::newRow("fragments ignore case and blanks")
            << with(ageOnly(),
                    [](CleanupPolicy &p) {
                        p.excludedNameFragments = {"   ", "\n", "  Keep \t", "cafe\u0301"};
                    })
            << Items{{"keepsake.zip", 10, 50, 50},
                     {"notes.txt", 10, 51, 51, "/media/usb/.Trash-1000/files/KEEP"},
                     {"caf\u00e9-menu.pdf", 10, 52, 52},
                     {"report.pdf", 10, 53, 53}}
            << false << none << QStringList{"report.pdf"};
        QTest::newRow("size: oversized left in Trash")
            << sizeOnly(B::leaveInTrash)
            << Items{{"big", 3 * GiB, 30, 1}, {"older", 600 * MiB, 20, 1}, {"newer", 600 * MiB, 10, 1}} << false << none
            << QStringList{"older"};
        QTest::newRow("size: oversized deleted first")
            << sizeOnly(B::deleteImmediately)
            << Items{{"newer", 600 * MiB, 10, 1}, {"big", 3 * GiB, 30, 1}, {"older", 600 * MiB, 20, 1}} << false << none
            << QStringList{"big", "older"};
        QTest::newRow("size: exactly at the limit stays")
            << sizeOnly(B::leaveInTrash) << Items{{"whole", GiB, 30, 1}} << false << none << QStringList{};
        QTest::newRow("both rules, oversized already aged out")
            << with(sizeOnly(B::deleteImmediately), [](CleanupPolicy &p) { p.trashDeleteOlderThanEnabled = true; })
            << Items{{"big", 3 * GiB, 30, 40}, {"older", 600 * MiB, 20, 2}, {"newer", 600 * MiB, 10, 1}} << false
            << none << QStringList{"big", "older"};
        QTest::newRow("undated content sorts last")
            << ageOnly() << Items{{"undated", 10, std::nullopt, 90}, {"dated", 10, 5, 40}} << false << none
            << QStringList{"dated", "undated"};
        QTest::newRow("ties: larger first, then numeric name order")
            << ageOnly() << Items{{"File10", 10, 5, 40}, {"file2", 10, 5, 40}, {"small", 1, 5, 40}, {"huge", 99, 5, 40}}
            << false << none << QStringList{"huge", "file2", "File10", "small"};
        QTest::newRow("one path taken once")
            << ageOnly() << Items{{"dup", 10, 5, 40}, {"dup", 10, 6, 41, "/home/u/.local/share/Trash/files/x/.."}}
            << false << none << QStringList{"dup"};

        const Items five{
            {"i1", 10, 50, 50}, {"i2", 10, 49, 49}, {"i3", 10, 48, 48}, {"i4", 10, 47, 47}, {"i5", 10, 46, 46}};
        const auto limited = [](qint64 limit) {
            return with(ageOnly(), [limit](CleanupPolicy &p) { p.trashPlanLimit = limit; });
        };
        QTest::newRow("plan limit") << limited(2) << five << true << none << QStringList{"i1", "i2"};
        QTest::newRow("plan limit zero takes one") << limited(0) << five << true << none << QStringList{"i1"};
        QTest::newRow("negative plan limit takes one") << limited(-3) << five << true << none << QStringList{"i1"};
        QTest::newRow("no limit applied")
            << limited(2) << five << false << none << QStringList{"i1", "i2", "i3", "i4", "i5"};
        QTest::newRow("inaccessible dropped before the limit")
            << limited(2) << five << true << QStringList{"i1", "i2"} << QStringList{"i3", "i4"};
    }

    void selection()
    {
        QFETCH(CleanupPolicy, policy);
        QFETCH(Items, items);
        QFETCH(bool, applyingLimit);
        QFETCH(QStringList, inaccessible);
        QFETCH(QStringList, expected);

        QList<TrashRecord> records;
        for (const Item &item : items)
            records.append(record(item));
        QSet<QString> inaccessiblePaths;
        for (const QString &name : inaccessible)
            inaccessiblePaths.insert(QStringLiteral("/home/u/.local/share/Trash/files/") + name);

        const QList<TrashRecord> selected =
            policy.trashCleanupRecords(records, now(), applyingLimit, inaccessiblePaths);
        QStringList names;
        for (const TrashRecord &chosen : selected) {
            names.append(chosen.name);
            QVERIFY(records.contains(chosen)); // copies, unchanged
        }
        QCOMPARE(names, expected);
    }

    void nameOrder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        for (const char *locale : {"en_US", "C"}) {
            QTest::addRow("%s digits by value", locale) << locale << "file2"
                                                        << "File10" << -1;
            QTest::addRow("%s case ignored", locale) << locale << "Report"
                                                     << "report" << 0;
            QTest::addRow("%s leading zeros", locale) << locale << "img007"
                                                      << "img8" << -1;
            QTest::addRow("%s letters", locale) << locale << "b"
                                                << "A" << 1;
            QTest::addRow("%s prefix", locale) << locale << "note"
                                               << "notes" << -1;
            // Equal beginnings that end inside a number: the whole number still counts.
            QTest::addRow("%s number begun alike", locale) << locale << "/d/img19.png"
                                                           << "/d/img100.png" << -1;
            QTest::addRow("%s equal number, then letters", locale) << locale << "/d/b12Y"
                                                                   << "/d/b12x" << 1;
        }
    }

    void nameOrder()
    {
        QFETCH(QString, locale);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const int order = localizedStandardCompare(a, b);
        QLocale::setDefault(previous);
        QCOMPARE((order > 0) - (order < 0), sign);
    }

    void appSweepReview()
    {
        AppSweepReviewState empty;
        QVERIFY(empty.items().isEmpty());
        QCOMPARE(empty.totalBytes(), 0);

        const auto item = [](const QString &path, qint64 bytes) {
            return AppResidualItem{
                QUrl::fromLocalFile(path),       AppResidualItem::LocationKind::caches, bytes, 1, std::nullopt,
                AppResidualMatchConfidence::low, AppResidualMatchReason::nameToken};
        };
        AppSweepReviewState review = empty;
        review.records = {AppResidualRecord{"org.example.a", "A", {item("/c/a1", 5), item("/c/a2", 7)}},
                          AppResidualRecord{"org.example.b", "B", {item("/c/./b1/", 3 * GiB)}}};
        QCOMPARE(review.items().size(), 3);
        QCOMPARE(review.items().at(2).id(), QStringLiteral("/c/b1"));
        QCOMPARE(review.totalBytes(), 12 + 3 * GiB);
        QVERIFY(review != empty);
        QCOMPARE(rawValue(AppResidualItem::LocationKind::savedState), QStringLiteral("Saved Application State"));
        QCOMPARE(allCases<AppResidualItem::LocationKind>().size(), 11);
    }
};

int main(int argc, char **argv)
{
    // Calendar cases are written for a zone with daylight-saving changes.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    TestCleanupPolicy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cleanup_policy.moc"
