/*
 * Checks how enum values are turned into stored text, read back and given titles in the chosen
 * language. Stored text has to match exactly and does not depend on the language, whereas titles
 * come from the localizer. For app sections there is also a more lenient lookup, which accepts
 * case names and replaces a section that is not shown by one that is.
 */
#include "model/navigation_types.h"
#include "model/record_coding.h"
#include "model/scan_trigger.h"
#include "model/scheduled_scan_interval.h"
#include "model/zavik_localizer.h"

#include <QTest>

using namespace zavik;

// The macro specialises a Qt template, so it has to stand at global scope and before the first
// test column that uses the type.
Q_DECLARE_METATYPE(AppSection)
Q_DECLARE_METATYPE(OperationHistoryFilter)
Q_DECLARE_METATYPE(ScanTrigger)
Q_DECLARE_METATYPE(ZavikLocalizationKey)

class TestNavigationTypes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each text goes through two lookups with separate expected results. The first accepts raw
    // values only, the second also case names. An empty Section() means that nothing is found.
    void appSectionFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<AppSection>>("raw");
        QTest::addColumn<std::optional<AppSection>>("requested");
        using enum AppSection;
        using Section = std::optional<AppSection>;
        // "概览" is the raw value of dashboard, but a request for it leads to rules, because
        // dashboard is not shown in navigation. The case name in the next row ends at the same
        // section, though the strict lookup rejects it.
        QTest::newRow("raw 概览") << "概览" << Section(dashboard) << Section(rules);
        QTest::newRow("case name dashboard") << "dashboard" << Section() << Section(rules);
        QTest::newRow("raw 状态") << "状态" << Section(history) << Section(history);
        QTest::newRow("case name organize") << "organize" << Section() << Section(organize);
        QTest::newRow("raw 规则") << "规则" << Section(rules) << Section(rules);
        // Being lenient stops at exact case names: neither a capital letter nor a leading space is
        // forgiven.
        QTest::newRow("capitalised") << "History" << Section() << Section();
        QTest::newRow("padded") << " 报告" << Section() << Section();
    }

    void appSectionFromText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<AppSection>, raw);
        QFETCH(std::optional<AppSection>, requested);
        QCOMPARE(caseFromRaw<AppSection>(text), raw);
        QCOMPARE(requestedNavigationSection(text), requested);
    }

    // Only dashboard is redirected. The other three sections map to themselves, so applying the
    // function a second time changes nothing.
    void visibleSections()
    {
        QCOMPARE(visibleNavigationSection(AppSection::dashboard), AppSection::rules);
        for (AppSection section : {AppSection::rules, AppSection::organize, AppSection::history})
            QCOMPARE(visibleNavigationSection(section), section);
    }

    // Intervals are stored as text with a space between number and unit. The checks cover writing,
    // reading, the two ways in which reading can fail, and the resulting periods.
    void scheduledIntervalStoredForm()
    {
        QCOMPARE(JsonCoding<ScheduledScanInterval>::encode(ScheduledScanInterval::everyThirtyMinutes),
                 QJsonValue(QStringLiteral("30 分钟")));
        QCOMPARE(JsonCoding<ScheduledScanInterval>::decode(QStringLiteral("1 小时")), ScheduledScanInterval::hourly);
        QVERIFY(!caseFromRaw<ScheduledScanInterval>(QStringLiteral("30分钟")));
        const auto withoutSpace = JsonCoding<ScheduledScanInterval>::decode(QStringLiteral("30分钟"));
        QVERIFY(!withoutSpace);
        // The kind of error tells the causes apart: text that matches no case is corrupted data,
        // while the number 30 below has the wrong type altogether.
        QCOMPARE(withoutSpace.error().kind, DecodeError::Kind::dataCorrupted);
        QCOMPARE(JsonCoding<ScheduledScanInterval>::decode(30).error().kind, DecodeError::Kind::typeMismatch);
        // Off gives no period at all instead of one of zero seconds, so callers have to test for a
        // value before using it. The others are 30 * 60 = 1800 and 60 * 60 = 3600 seconds.
        QCOMPARE(scanPeriod(ScheduledScanInterval::off), std::nullopt);
        QCOMPARE(scanPeriod(ScheduledScanInterval::everyThirtyMinutes), std::chrono::seconds(1800));
        QCOMPARE(scanPeriod(ScheduledScanInterval::hourly), std::chrono::seconds(3600));
    }

    void titlesByKeyPosition()
    {
        using K = ZavikLocalizationKey;
        // Listed in the same order as the cases of OperationHistoryFilter, since the loop below
        // pairs the two lists by index. A new or moved filter needs the same change here.
        const QList<K> filterKeys{K::filterAll,    K::filterBackground, K::filterUndoable, K::filterRedoable,
                                  K::filterLocked, K::filterToday,      K::filterSnapshots};
        const QList<OperationHistoryFilter> &filters = allCases<OperationHistoryFilter>();
        // Has to come before the loop: with more than seven filters, filterKeys[at] would run past
        // the end of its list.
        QCOMPARE(filters.size(), 7);
        QCOMPARE(filters.first(), OperationHistoryFilter::all);
        QCOMPARE(filters.last(), OperationHistoryFilter::snapshots);
        for (ZavikLanguage language : allCases<ZavikLanguage>()) {
            for (qsizetype at = 0; at < filters.size(); ++at)
                QCOMPARE(localizedTitle(filters[at], language), ZavikLocalizer::text(filterKeys[at], language));
            QCOMPARE(localizedTitle(ScheduledScanInterval::off, language),
                     ZavikLocalizer::text(K::scheduledOff, language));
            QCOMPARE(localizedTitle(ScheduledScanInterval::everyThirtyMinutes, language),
                     ZavikLocalizer::text(K::scheduledThirtyMinutes, language));
            QCOMPARE(localizedTitle(ScheduledScanInterval::hourly, language),
                     ZavikLocalizer::text(K::scheduledHourly, language));
        }
        // The loop compares two results of the localizer, so it would not notice a changed
        // wording. This literal pins one.
        QCOMPARE(localizedTitle(OperationHistoryFilter::background, ZavikLanguage::english), QStringLiteral("Logs"));
    }

    // Titles change with the language, while the raw value stays Chinese in all of them. The
    // menuBar tab is shown as "Tray" in English, so a title need not follow its case name.
    void settingsTabTitles()
    {
        QCOMPARE(localizedTitle(ZavikSettingsTab::general, ZavikLanguage::german), QStringLiteral("Allgemein"));
        QCOMPARE(localizedTitle(ZavikSettingsTab::menuBar, ZavikLanguage::english), QStringLiteral("Tray"));
        QCOMPARE(localizedTitle(ZavikSettingsTab::sidebar, ZavikLanguage::english), QStringLiteral("Sidebar"));
        QCOMPARE(rawValue(ZavikSettingsTab::sidebar), QStringLiteral("侧边栏"));
        QCOMPARE(caseFromRaw<StatusDashboardTab>(QStringLiteral("操作历史")), StatusDashboardTab::history);
    }

    // Lists each trigger with its stored text and its English title. The two are separate:
    // scheduled is stored as "定时扫描", a timed scan, but shown as "Background Review".
    void scanTriggerTitles_data()
    {
        QTest::addColumn<ScanTrigger>("trigger");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("english");
        using enum ScanTrigger;
        QTest::newRow("manual") << manual << "手动扫描"
                                << "Manual Scan";
        QTest::newRow("launch") << launch << "启动扫描"
                                << "Launch Scan";
        QTest::newRow("scheduled") << scheduled << "定时扫描"
                                   << "Background Review";
        QTest::newRow("finder") << finder << "Finder 触发"
                                << "File Manager Trigger";
        QTest::newRow("folderChange") << folderChange << "目录变动复查"
                                      << "Folder Change Review";
        QTest::newRow("shortcuts") << shortcuts << "快捷指令"
                                   << "Shortcuts";
        QTest::newRow("stateRefresh") << stateRefresh << "状态刷新"
                                      << "State Refresh";
        QTest::newRow("initialIndex") << initialIndex << "建立索引"
                                      << "Indexing";
    }

    void scanTriggerTitles()
    {
        QFETCH(ScanTrigger, trigger);
        QFETCH(QString, raw);
        QFETCH(QString, english);
        QCOMPARE(rawValue(trigger), raw);
        // Reading the stored text has to give back the same trigger, so no two triggers may share
        // a raw value.
        QCOMPARE(caseFromRaw<ScanTrigger>(raw), trigger);
        QCOMPARE(localizedTitle(trigger, ZavikLanguage::english), english);
        // The stored value keeps its macOS word; only what is shown says file manager.
        const QString source = trigger == ScanTrigger::scheduled ? QStringLiteral("后台复查")
                               : trigger == ScanTrigger::finder  ? QStringLiteral("文件管理器触发")
                                                                 : raw;
        // In simplified Chinese the title is the stored text itself, except for scheduled and
        // finder, which have their own wording.
        QCOMPARE(localizedTitle(trigger, ZavikLanguage::simplifiedChinese), source);
    }

    void notificationName()
    {
        // The name is spelled out in full, so any change to it fails here.
        QCOMPARE(zavikBackgroundAutomationStateDidChange(),
                 QStringLiteral("cc.vessam.zavik.backgroundAutomationStateDidChange"));
    }
};

// These tests need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestNavigationTypes)
#include "tst_navigation_types.moc"
