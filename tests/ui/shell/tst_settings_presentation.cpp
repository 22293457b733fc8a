/*
 * Checks the presentation objects behind the Settings window, the About panel and the onboarding
 * without loading any QML. Tests build a StoreFixture, attach a presentation to its store, change
 * one of the two and read the texts, flags and signals that result. SettingsPresentation writes to
 * the store, while ContentViewPresentation watches the same store as long as Settings is open and
 * fires the callbacks that Host records. Platform answers such as X11 and the tray are replaced
 * for the test. Expected texts mostly come from the localizer, looked up by their Chinese source
 * phrase, and some are spelled out.
 */
#include "app/sidebar_window_system.h"
#include "model/zavik_localizer.h"
#include "store/support_store_fixture.h"
#include "sync/rule_sync_code.h"
#include "ui/shell/about_presentation.h"
#include "ui/shell/app_version_text.h"
#include "ui/shell/content_view_presentation.h"
#include "ui/shell/onboarding_presentation.h"
#include "ui/shell/settings_presentation.h"
#include "ui/support_recorded_store_calls.h"
#include "ui/support_scoped_desktop_tray.h"
#include "ui/support_update_service_fixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Change = std::function<void(ZavikStore &)>;

// The Chinese source phrase is the lookup key. A comparison with this result checks which phrase a
// presentation chose, not how good its English wording is.
QString english(const char16_t *phrase)
{
    return ZavikLocalizer::phrase(QString::fromUtf16(phrase), ZavikLanguage::english);
}

// The main window's presentation with its settings callbacks written down.
struct Host {
    // Declared before the presentation, so it is destroyed after it and the store pointer handed
    // to the presentation stays valid for the presentation's whole life.
    StoreFixture fixture;
    ContentViewPresentation presentation;
    // Holds the names of the callbacks in the order they fired, which lets a test check the order
    // as well as the number.
    QStringList calls;

    // Puts the callbacks in before the store, then turns the sidebar on while Settings is still
    // closed. That last write must leave no trace in calls, which the tests confirm by expecting
    // an empty list after opening.
    Host()
    {
        presentation.setStoreCalls(recordedStoreCalls(calls));
        presentation.setStore(fixture.store.get());
        fixture.store->setSidebarEnabled(true);
    }
    ZavikStore &store() { return *fixture.store; }
};

MonitoredFolder folder(const QString &path, bool enabled = true)
{
    MonitoredFolder made;
    made.url = QUrl::fromLocalFile(path);
    made.isEnabled = enabled;
    return made;
}

// This computer holds a sync key of bytes `fill` and took part in a pass, so its code can be shown.
zavik::SymmetricKey holdSyncKey(StoreFixture &fixture, std::uint8_t fill)
{
    // Every byte of the key has the same value, so the tests get a predictable key from one
    // number.
    std::array<std::uint8_t, zavik::SymmetricKey::size> key;
    key.fill(fill);
    // Writes the raw bytes into the fixture's key store under the service and account that
    // RuleSyncKey names, so the code under test finds them as its own. QByteArray copies the
    // bytes, so the local array may go out of scope.
    fixture.keys->setItem(RuleSyncKey::service, RuleSyncKey::account,
                          QByteArray(reinterpret_cast<const char *>(key.data()), key.size()));
    // Reads the whole configuration, changes one field and writes it back. Starting from an empty
    // configuration would lose what the test set before, such as the chosen folder.
    RuleSyncConfiguration configuration = fixture.store->ruleSyncConfiguration();
    configuration.hasCompletedInitialMerge = true;
    fixture.store->setRuleSyncConfiguration(configuration);
    // Returned so that the caller can work out the expected code from the very key that was
    // stored.
    return zavik::SymmetricKey(key);
}

// Takes the name out of each row and keeps the order. A row without a name gives an empty string
// instead of vanishing, so a comparison still notices it.
QStringList names(const QVariantList &folders)
{
    QStringList result;
    for (const QVariant &each : folders)
        result.append(each.toMap().value(QStringLiteral("name")).toString());
    return result;
}

} // namespace

// These types are used as test data columns, which store their values in QVariant, and QVariant
// needs them declared as metatypes.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ZavikLanguage)
Q_DECLARE_METATYPE(TrashRetentionUnit)

class TestSettingsPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The offscreen platform has no X11: the sidebar's controls are looked at as an X11 session has them.
    void initTestCase() { SidebarWindowSystem::assume(true); }

    // Each row pairs a change to the store with the callbacks it must cause, in order. An empty
    // list means that the change must go unnoticed.
    void observers_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("calls");
        const auto calls = [](std::initializer_list<const char *> names) {
            QStringList list;
            for (const char *name : names)
                list.append(QString::fromLatin1(name));
            return list;
        };
        // Inverts the current value instead of setting a fixed one, so the write is a real change
        // whatever the store starts with.
        QTest::newRow("launch at login") << Change([](ZavikStore &s) { s.setLaunchAtLogin(!s.launchAtLogin()); })
                                         << calls({"updateLaunchAtLogin"});
        QTest::newRow("language") << Change([](ZavikStore &s) { s.setAppLanguage(ZavikLanguage::german); })
                                  << calls({"savePreferences"});
        // The configuration is written as a whole, but only the switch inside it differs. Together
        // with the next row this shows that the observer compares the switch and not the whole
        // configuration.
        QTest::newRow("rule sync switch") << Change([](ZavikStore &s) {
            RuleSyncConfiguration configuration = s.ruleSyncConfiguration();
            configuration.isEnabled = true;
            s.setRuleSyncConfiguration(configuration);
        }) << calls({"updateRuleSyncEnabled"});
        // Goes through the same setter as the row above with the switch left alone. A new sync
        // time must not be taken for the user turning sync on or off.
        QTest::newRow("sync configuration without the switch") << Change([](ZavikStore &s) {
            RuleSyncConfiguration configuration = s.ruleSyncConfiguration();
            configuration.lastSyncAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
            s.setRuleSyncConfiguration(configuration);
        }) << QStringList();
        // The comparison covers the order too: the timer is updated before the state is saved.
        QTest::newRow("scheduled scan") << Change([](ZavikStore &s) {
            s.setScheduledScanInterval(ScheduledScanInterval::hourly);
        }) << calls({"updateScheduledScanTimer", "saveState"});
        // Turning the sidebar off is a change because the Host constructor turned it on.
        QTest::newRow("sidebar shown") << Change([](ZavikStore &s) { s.setSidebarEnabled(false); })
                                       << calls({"saveState", "syncSidebarFromStore"});
        QTest::newRow("dock side changed elsewhere (sidebar dragged)")
            << Change([](ZavikStore &s) { s.setSidebarDockSide(SidebarDockSide::left); })
            << calls({"saveState", "syncSidebarFromStore"});
        QTest::newRow("over full screen") << Change([](ZavikStore &s) { s.setSidebarOverFullscreen(!s.sidebarOverFullscreen()); })
                                          << calls({"saveState", "syncSidebarFromStore"});
        // Writes back the values the store already holds. No callback may follow, or a setter
        // called without a real change would cause needless saves.
        QTest::newRow("equal writes") << Change([](ZavikStore &s) {
            s.setLaunchAtLogin(s.launchAtLogin());
            s.setAppLanguage(s.appLanguage());
            s.setSidebarDockSide(s.sidebarDockSide());
        }) << QStringList();
    }

    // Opening fires nothing; each change fires its callback once, in order; a closed panel fires nothing.
    void observers()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, calls);
        Host host;
        // Sets the side to right before Settings opens, so the row that docks left is a real
        // change and this preparation isn't recorded.
        host.store().setSidebarDockSide(SidebarDockSide::right);
        host.store().setIsSettingsWindowPresented(true);
        // Opening starts the observation but isn't itself a change, so nothing may have fired yet.
        QVERIFY(host.calls.isEmpty());
        change(host.store());
        QCOMPARE(host.calls, calls);

        // A second host takes the same change after Settings was opened and closed again. It tells
        // an observer that stopped from one that never started, since this one was running in
        // between.
        Host closed;
        closed.store().setSidebarDockSide(SidebarDockSide::right);
        closed.store().setIsSettingsWindowPresented(true);
        closed.store().setIsSettingsWindowPresented(false);
        QVERIFY(!closed.presentation.isObservingSettings());
        change(closed.store());
        QVERIFY(closed.calls.isEmpty());
    }

    // Docked left, pressing left fires nothing, right fires once; switching twice returns and fires twice;
    // with the sidebar off the side controls change nothing.
    void dockSide()
    {
        Host host;
        // Works on the same store as the host's presentation. A choice made here is written to the
        // store, and the host's observer sees the write and records the callbacks.
        SettingsPresentation settings;
        settings.setStore(&host.store());
        host.store().setSidebarDockSide(SidebarDockSide::left);
        host.store().setIsSettingsWindowPresented(true);
        // The side is already left, so this choice writes an equal value and must not reach the
        // callbacks.
        settings.chooseDockSide(int(SidebarDockSide::left));
        QVERIFY(host.calls.isEmpty());
        settings.chooseDockSide(int(SidebarDockSide::right));
        QVERIFY(settings.isDockSide(int(SidebarDockSide::right)));
        // One change of side fires two callbacks, saveState and syncSidebarFromStore.
        QCOMPARE(host.calls.size(), 2);
        settings.switchDockSide();
        settings.switchDockSide();
        QCOMPARE(host.store().sidebarDockSide(), SidebarDockSide::right);
        // One sync comes from choosing right and two from the switches, which go from right to
        // left and back again: 1 + 2 = 3.
        QCOMPARE(host.calls.count(QStringLiteral("syncSidebarFromStore")), 3);

        // Cleared so that the comparison at the end covers only what happens from switching the
        // sidebar off onwards.
        host.calls.clear();
        settings.setSidebarEnabled(false);
        QVERIFY(!settings.sidebarControlsEnabled());
        settings.switchDockSide();
        settings.chooseDockSide(int(SidebarDockSide::left));
        // Remembered so that the refused write below can be checked against the value from before
        // it, whatever the default is.
        const bool overFullscreen = host.store().sidebarOverFullscreen();
        settings.setSidebarOverFullscreen(!overFullscreen);
        QCOMPARE(host.store().sidebarDockSide(), SidebarDockSide::right);
        QCOMPARE(host.store().sidebarOverFullscreen(), overFullscreen);
        // These two entries come from switching the sidebar off. The three attempts after it add
        // none, so they were stopped before reaching the store.
        QCOMPARE(host.calls, (QStringList{QStringLiteral("saveState"), QStringLiteral("syncSidebarFromStore")}));
        settings.setSidebarEnabled(true);
        QVERIFY(settings.sidebarControlsEnabled());
    }

    // Off X11 the sidebar cannot dock: its switch says why in the user's language, and its controls stay
    // disabled even when the stored state has it on.
    void theSidebarNeedsX11()
    {
        Host host;
        SettingsPresentation settings;
        settings.setStore(&host.store());
        host.store().setAppLanguage(ZavikLanguage::german);
        host.store().setSidebarEnabled(true);
        // The answer changes while the presentation is alive and without any write to the store.
        // The checks below therefore fail if the presentation keeps the answer it had at the
        // start.
        SidebarWindowSystem::assume(false);
        QVERIFY(!settings.property("sidebarAvailable").toBool());
        QVERIFY(!settings.sidebarControlsEnabled());
        // The German sentence is spelled out instead of being looked up, so a missing translation
        // fails here.
        QCOMPARE(settings.texts().value(QStringLiteral("showSidebarDetail")).toString(),
                 QStringLiteral("Die Seitenleiste benötigt eine X11-Sitzung."));
        // Sets back the answer from initTestCase, which runs only once and on which the other
        // sidebar tests depend. It also shows that the controls return with it, as the store had
        // the sidebar on all along.
        SidebarWindowSystem::assume(true);
        QVERIFY(settings.sidebarControlsEnabled());
        QVERIFY(settings.texts().value(QStringLiteral("showSidebarDetail")).toString() !=
                QStringLiteral("Die Seitenleiste benötigt eine X11-Sitzung."));
    }

    // The sync pill: absent while sync is off, "同步中…" and disabled while a pass runs; the detail line
    // follows the status.
    void ruleSyncRow()
    {
        StoreFixture fixture;
        ZavikStore &store = *fixture.store;
        store.setAppLanguage(ZavikLanguage::english);
        SettingsPresentation settings;
        settings.setStore(&store);
        QVERIFY(!settings.ruleSyncPillVisible());
        QCOMPARE(settings.ruleSyncDetail(), english(u"规则仅保存在当前 Mac。"));
        settings.setRuleSyncEnabled(true);
        // Called by hand because no ContentViewPresentation is attached here. With one observing,
        // the write in the line above would fire this callback by itself.
        store.updateRuleSyncEnabled();
        QVERIFY(settings.ruleSyncPillVisible());
        QCOMPARE(store.ruleSyncStatus(), RuleSyncStatus::waiting());
        QCOMPARE(settings.ruleSyncDetail(), english(u"等待同步到 iCloud Drive。"));
        QCOMPARE(settings.ruleSyncPillText(), english(u"立即同步"));
        QVERIFY(settings.ruleSyncPillEnabled());
        // Sets only the in-flight flag and leaves the status alone. The pill follows the flag,
        // while the detail line follows the status.
        store.setIsRuleSyncInFlight(true);
        QCOMPARE(settings.ruleSyncPillText(), english(u"同步中…"));
        QVERIFY(!settings.ruleSyncPillEnabled());
        // The detail shows the time of day without the date. The expected text is formatted with
        // the English locale instead of being written out, so it fits whatever short form that
        // locale uses.
        store.setRuleSyncStatus(RuleSyncStatus::synced(QDateTime(QDate(2026, 3, 1), QTime(14, 5))));
        QCOMPARE(settings.ruleSyncDetail(),
                 english(u"最近同步：") + QLocale(QStringLiteral("en")).toString(QTime(14, 5), QLocale::ShortFormat));
        // The reason is passed through as the store gives it, after the translated beginning of
        // the sentence.
        store.setRuleSyncStatus(RuleSyncStatus::failed(QStringLiteral("Disk full")));
        QCOMPARE(settings.ruleSyncDetail(), QStringLiteral("Sync failed: Disk full"));
        // Turning sync off takes the same two steps as turning it on: the switch changes the
        // configuration, then the update brings the status in line.
        settings.setRuleSyncEnabled(false);
        store.updateRuleSyncEnabled();
        QCOMPARE(store.ruleSyncStatus(), RuleSyncStatus::disabled());
        QVERIFY(!settings.ruleSyncPillVisible());
    }

    // The folder row names the folder once chosen; the code can be shown only once this computer took
    // part in a pass, and shows the stored key's code; an entry error shows only while the field is open.
    void ruleSyncFolderAndCodeRows()
    {
        StoreFixture fixture;
        ZavikStore &store = *fixture.store;
        store.setAppLanguage(ZavikLanguage::english);
        SettingsPresentation settings;
        settings.setStore(&store);
        QCOMPARE(settings.ruleSyncFolderDetail(), english(u"选择一个由同步软件保持一致的文件夹。"));
        QCOMPARE(settings.ruleSyncCodeDetail(), english(u"首次上传后才会有同步码。"));
        QVERIFY(!settings.ruleSyncCodeCanShow());
        // Without a completed pass the toggle must do nothing. Checking only ruleSyncCodeCanShow
        // would not show that the toggle itself respects it.
        settings.toggleRuleSyncCode();
        QVERIFY(!settings.ruleSyncCodeShown());

        QTemporaryDir shared;
        QVERIFY(store.chooseRuleSyncFolder(shared.path()));
        QCOMPARE(settings.ruleSyncFolderDetail(), shared.path());
        // The key and the completed pass arrive while the presentation is already attached. The
        // row must become available without being set up again.
        const zavik::SymmetricKey key = holdSyncKey(fixture, 3);
        QVERIFY(settings.ruleSyncCodeCanShow());
        QCOMPARE(settings.ruleSyncCodeDetail(), english(u"在其他电脑上输入此同步码，即可共享规则。"));
        settings.toggleRuleSyncCode();
        QVERIFY(settings.ruleSyncCodeShown());
        // The shown code must match the one worked out from the stored key, so showing a fresh or
        // different key would fail here.
        QCOMPARE(settings.ruleSyncCodeDetail(), RuleSyncCode::text(key));
        settings.toggleRuleSyncCode();
        QVERIFY(!settings.ruleSyncCodeShown());

        // The draft is used while the entry field is closed. The refusal is kept but not shown,
        // and opening the field afterwards brings it out.
        settings.setRuleSyncCodeDraft(QStringLiteral("not a code"));
        settings.useRuleSyncCode();
        QCOMPARE(settings.ruleSyncCodeError(), QString());
        settings.setRuleSyncCodeEntryVisible(true);
        QCOMPARE(settings.ruleSyncCodeError(), english(u"同步码无效，请检查后重试。"));

        // The refusal goes at the first edit of the code and comes back only when a code is used again, the
        // same refusal too.
        QSignalSpy changed(&settings, &SettingsPresentation::changed);
        // The spy is created after the refusal appeared, so it counts this edit alone. The new
        // draft and the vanished refusal are announced by one signal, not by two.
        settings.setRuleSyncCodeDraft(QStringLiteral("not a cod"));
        QCOMPARE(settings.ruleSyncCodeError(), QString());
        QCOMPARE(changed.size(), 1);
        // Typing the refused text again isn't enough to bring the refusal back, because the text
        // is judged when it is used and not while it is typed.
        settings.setRuleSyncCodeDraft(QStringLiteral("not a code"));
        QCOMPARE(settings.ruleSyncCodeError(), QString());
        // The store refuses the same text with the same message as before. The message must show
        // again although it is equal to the earlier one.
        settings.useRuleSyncCode();
        QCOMPARE(settings.ruleSyncCodeError(), english(u"同步码无效，请检查后重试。"));
    }

    // Closing Settings hides a shown code, closes the entry and forgets what was typed and its refusal:
    // opened again, Settings shows neither the code nor an error about an earlier attempt.
    void closingSettingsForgetsTheCodeAndItsRefusal()
    {
        StoreFixture fixture;
        ZavikStore &store = *fixture.store;
        store.setAppLanguage(ZavikLanguage::english);
        SettingsPresentation settings;
        settings.setStore(&store);
        QTemporaryDir shared;
        QVERIFY(store.chooseRuleSyncFolder(shared.path()));
        holdSyncKey(fixture, 5);

        // Settings must be open first, otherwise closing it below would be an equal write and
        // nothing would be cleared.
        store.setIsSettingsWindowPresented(true);
        settings.toggleRuleSyncCode();
        settings.setRuleSyncCodeEntryVisible(true);
        settings.setRuleSyncCodeDraft(QStringLiteral("not a code"));
        settings.useRuleSyncCode();
        // Makes sure that a shown code and a refusal are both there before closing. Without this
        // the checks after reopening could pass for having had nothing to clear.
        QVERIFY(settings.ruleSyncCodeShown());
        QCOMPARE(settings.ruleSyncCodeError(), english(u"同步码无效，请检查后重试。"));

        // Closing must announce a change, since a view bound to these values reads them again only
        // when told to. The spy is emptied of earlier signals by being created here.
        QSignalSpy changed(&settings, &SettingsPresentation::changed);
        store.setIsSettingsWindowPresented(false);
        QVERIFY(!changed.isEmpty());
        store.setIsSettingsWindowPresented(true);
        QVERIFY(!settings.ruleSyncCodeShown());
        // The key is still stored, so the row offers the code again with its usual hint; only the
        // showing was undone.
        QCOMPARE(settings.ruleSyncCodeDetail(), english(u"在其他电脑上输入此同步码，即可共享规则。"));
        QVERIFY(!settings.ruleSyncCodeEntryVisible());
        QCOMPARE(settings.ruleSyncCodeDraft(), QString()); // nor what was typed
        // The error is hidden while the entry is closed, so the entry has to be opened before an
        // empty error proves anything.
        settings.setRuleSyncCodeEntryVisible(true);
        QCOMPARE(settings.ruleSyncCodeError(), QString());
        // Checks the store as well, because the refusal must be gone there and not merely hidden
        // by the presentation.
        QCOMPARE(store.ruleSyncCodeError(), QString());
    }

    // The update pill is disabled exactly when the updater cannot check; a running check changes only
    // its title. The login pill is emphasised exactly when on and approved.
    void updateAndLoginRows()
    {
        StoreFixture fixture;
        ZavikStore &store = *fixture.store;
        store.setAppLanguage(ZavikLanguage::english);
        UpdateServiceFixture updates;
        SettingsPresentation settings;
        settings.setStore(&store);
        settings.setUpdateService(updates.service.get());
        // The version is handed in as finished text and appears in both the update row and the
        // about row.
        settings.setVersionText(QStringLiteral("v2.0 (15)"));
        QVERIFY(settings.updatePillEnabled());
        QCOMPARE(settings.updatePillText(), english(u"检查更新"));
        QCOMPARE(settings.updateDetail(), QStringLiteral("Current version v2.0 (15)"));
        QCOMPARE(settings.aboutDetail(), QStringLiteral("Version v2.0 (15) · Halvenor"));
        // Changes the updater behind the service directly. The pill has to ask it at the time of
        // reading, as no signal is awaited here.
        updates.updater.canCheck = false;
        QVERIFY(!settings.updatePillEnabled());
        updates.updater.canCheck = true;
        // Starts a check that is still running at the next two lines. The title changes while the
        // pill stays enabled.
        updates.service->checkForUpdatesWithPanel();
        QCOMPARE(settings.updatePillText(), english(u"检查中…"));
        QVERIFY(settings.updatePillEnabled());
        // A build made without a feed: the pill stays greyed out and the row says why.
        updates.updater.configured = false;
        // The last value given to canCheck was true, so it is the missing configuration that
        // disables the pill here.
        QVERIFY(!settings.updatePillEnabled());
        QCOMPARE(settings.updateDetail(), english(u"此版本不检查更新"));

        // Each entry holds on, needs approval and emphasised. An item that is on but still waits
        // for approval gives (true, true, false): it isn't emphasised, since it doesn't work yet.
        const QList<std::tuple<bool, bool, bool>> login{{true, false, true}, {true, true, false}, {false, false, false}};
        for (const auto &[on, needsApproval, emphasised] : login) {
            store.setLaunchAtLogin(on);
            store.setLaunchAtLoginNeedsApproval(needsApproval);
            QCOMPARE(settings.launchAtLoginPillEmphasized(), emphasised);
        }
    }

    // Both rows expect German texts, so a phrase that stays untranslated or follows the wrong
    // language is noticed. The rows differ in the tray alone, and each text column must change
    // with it.
    void trayTab_data()
    {
        QTest::addColumn<bool>("trayShown");
        QTest::addColumn<QString>("iconDetail");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("quickActionsDetail");
        QTest::addColumn<QString>("loginDetail");
        const auto german = [](const QString &source) { return ZavikLocalizer::phrase(source, ZavikLanguage::german); };
        QTest::newRow("a tray") << true
                                << ZavikLocalizer::text(ZavikLocalizationKey::menuBarResidentDetail,
                                                        ZavikLanguage::german)
                                << QStringLiteral("Aktiviert")
                                << ZavikLocalizer::text(ZavikLocalizationKey::quickActionsDetail, ZavikLanguage::german)
                                << german(QStringLiteral("登录后自动以菜单栏形式启动 Zavik。"));
        QTest::newRow("no tray")
            << false
            << ZavikLocalizer::phrase(
                   QStringLiteral(
                       "此桌面不显示托盘图标。关闭窗口后 Zavik 仍在运行；从应用启动器再次打开 Zavik 即可回到窗口。"),
                   ZavikLanguage::german)
            << QStringLiteral("Nicht verfügbar")
            << ZavikLocalizer::phrase(QStringLiteral("窗口左上角的按钮打开快捷操作，其中也有“退出 Zavik”。"),
                                      ZavikLanguage::german)
            << german(QStringLiteral("登录后自动在后台启动 Zavik，不打开窗口。"));
    }

    // The tray tab tells of the tray only where the desktop shows one; elsewhere its rows say where Zavik went
    // and how to come back to it, its pills claim no tray icon and a login start is said to open nothing.
    void trayTab()
    {
        QFETCH(bool, trayShown);
        QFETCH(QString, iconDetail);
        QFETCH(QString, state);
        QFETCH(QString, quickActionsDetail);
        QFETCH(QString, loginDetail);
        // Created before the presentation, so the tray's answer is already replaced when the texts
        // are first built.
        ScopedDesktopTray tray(trayShown);
        StoreFixture fixture;
        fixture.store->setAppLanguage(ZavikLanguage::german);
        // What the store says of an enabled login item.
        fixture.store->setLaunchAtLoginDetailMessage(
            ZavikLocalizer::phrase(QStringLiteral("登录后自动以菜单栏形式启动 Zavik。"), ZavikLanguage::german));
        SettingsPresentation settings;
        settings.setStore(fixture.store.get());
        const QVariantMap texts = settings.texts();
        QCOMPARE(settings.isTrayShown(), trayShown);
        QCOMPARE(texts.value(QStringLiteral("menuBarResidentDetail")).toString(), iconDetail);
        QCOMPARE(texts.value(QStringLiteral("trayState")).toString(), state);
        QCOMPARE(texts.value(QStringLiteral("quickActionsDetail")).toString(), quickActionsDetail);
        // The store gives the same message in both rows, the one that speaks of the menu bar. With
        // a tray it is shown as it stands; without one the presentation replaces it with the
        // sentence about starting in the background.
        QCOMPARE(settings.launchAtLoginDetail(), loginDetail);
        // Any other state of the login item reads as the store says it.
        fixture.store->setLaunchAtLoginDetailMessage(
            ZavikLocalizer::phrase(QStringLiteral("登录后不会自动启动 Zavik。"), ZavikLanguage::german));
        // Only that one message is replaced. This one says that nothing starts at login, holds
        // with and without a tray, and must come through unchanged.
        QCOMPARE(settings.launchAtLoginDetail(), fixture.store->launchAtLoginDetailMessage());
    }

    // Endonyms stay; the system entry, the tabs and the intervals follow the language; one check mark.
    void pickersAndTabs()
    {
        StoreFixture fixture;
        fixture.store->setAppLanguage(ZavikLanguage::german);
        SettingsPresentation settings;
        settings.setStore(fixture.store.get());
        const QVariantList languages = settings.languageChoices();
        // Nine entries are the system choice at index 0 and eight languages after it.
        QCOMPARE(languages.size(), 9);
        QCOMPARE(languages[0].toMap().value(QStringLiteral("text")).toString(),
                 ZavikLocalizer::text(ZavikLocalizationKey::languageSystem, ZavikLanguage::german));
        // The interface is German here, yet each language keeps its own name for itself, so a user
        // can find it whatever language is active.
        QCOMPARE(languages[1].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("English"));
        QCOMPARE(languages[5].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Français"));
        // Adds up the flags, as true counts as 1. A sum of 1 together with the selected entry at
        // index 6, which is German, proves that no other entry is marked.
        int checked = 0;
        for (const QVariant &each : languages)
            checked += each.toMap().value(QStringLiteral("isSelected")).toBool();
        QCOMPARE(checked, 1);
        QVERIFY(languages[6].toMap().value(QStringLiteral("isSelected")).toBool());
        QCOMPARE(settings.tabTitles().at(2), ZavikLocalizer::phrase(QStringLiteral("侧边栏"), ZavikLanguage::german));
        QCOMPARE(settings.scheduledScanChoices().size(), 3);
        // Choices go in as plain integers, and the store must end up with the matching enum value.
        settings.chooseScheduledScanInterval(int(ScheduledScanInterval::everyThirtyMinutes));
        QCOMPARE(fixture.store->scheduledScanInterval(), ScheduledScanInterval::everyThirtyMinutes);
        settings.selectTab(int(ZavikSettingsTab::sidebar));
        QCOMPARE(fixture.store->settingsTab(), ZavikSettingsTab::sidebar);
    }

    // The build number alone identifies no version: an empty short version gives Unknown even when
    // a build is known. A missing build merely drops the brackets, so 2.0 without a build reads
    // v2.0.
    void versionText_data()
    {
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << "2.0" << "15" << "v2.0 (15)";
        QTest::newRow("no build") << "2.0" << "" << "v2.0";
        QTest::newRow("no short version, a build") << "" << "15" << "Unknown";
        QTest::newRow("neither") << "" << "" << "Unknown";
    }

    void versionText()
    {
        QFETCH(QString, shortVersion);
        QFETCH(QString, build);
        QFETCH(QString, text);
        QCOMPARE(appVersionText(shortVersion, build, ZavikLanguage::english), text);
    }

    // The two links open only the panel's own https addresses; anything else is plain text.
    void aboutLinks()
    {
        StoreFixture fixture;
        fixture.store->setAppLanguage(ZavikLanguage::english);
        AboutPresentation about;
        about.setStore(fixture.store.get());
        QList<QUrl> opened;
        // Collects the addresses instead of opening them, so the test starts no browser and can
        // count what would have been opened.
        about.setOpenUrl([&opened](const QUrl &url) { opened.append(url); });
        QVERIFY(about.websiteLink().startsWith(u"https://"));
        about.openLink(about.websiteLink());
        // A link that isn't one of the panel's own is ignored. The comparison below expects one
        // opened address after two calls.
        about.openLink(QStringLiteral("file:///etc/passwd"));
        QCOMPARE(opened, QList<QUrl>{QUrl(about.websiteLink())});
        // One address has the wrong scheme and the other isn't an address at all. Both links
        // become empty, which leaves the texts to stand alone.
        about.setAddresses(QStringLiteral("http://zavik.example"), QStringLiteral("not an address"));
        QCOMPARE(about.websiteLink(), QString());
        QCOMPARE(about.developerLink(), QString());
        QCOMPARE(about.texts().value(QStringLiteral("versionTitle")).toString(), QStringLiteral("Version"));
        QCOMPARE(about.texts().value(QStringLiteral("websiteTitle")).toString(),
                 ZavikLocalizer::phrase(QStringLiteral("官网"), ZavikLanguage::english));
    }

    // Progress per step; no way back from the welcome; "继续" only with access, appearing as soon as the
    // store's flag flips; the folders step continues with or without folders.
    void onboardingSteps()
    {
        StoreFixture fixture;
        OnboardingPresentation flow;
        flow.setStore(fixture.store.get());
        fixture.store->setHasFullDiskAccess(false);
        QVERIFY(!flow.canGoBack());
        // Four steps share the progress evenly and the current one counts as reached, so the first
        // of four gives 0.25 and the last gives 1.0.
        QCOMPARE(flow.progress(), 0.25);
        // There is no step before the welcome, so going back must leave the step where it is
        // instead of running below the first.
        flow.goBack();
        QCOMPARE(flow.step(), int(OnboardingPresentation::Welcome));
        flow.goForward();
        QCOMPARE(flow.progress(), 0.5);
        // Access is still missing, so the second attempt to move on is refused and the step stays
        // on Permission.
        flow.goForward();
        QCOMPARE(flow.step(), int(OnboardingPresentation::Permission));
        // Counts the signals from here on. The one write to the store must be announced exactly
        // once, as the view's button depends on it.
        QSignalSpy access(&flow, &OnboardingPresentation::accessChanged);
        fixture.store->setHasFullDiskAccess(true);
        QCOMPARE(access.size(), 1);
        QVERIFY(flow.hasFullDiskAccess());
        flow.goForward();
        QCOMPARE(flow.progress(), 0.75);
        // An empty folder list must not hold the user up, so the next step forward reaches the
        // last one.
        fixture.store->setFolders({});
        flow.goForward();
        QCOMPARE(flow.progress(), 1.0);
        // The completion step is the end, so going forward again changes nothing and the step
        // stays in range.
        flow.goForward();
        QCOMPARE(flow.step(), int(OnboardingPresentation::Completion));
        flow.goBack();
        QCOMPARE(flow.step(), int(OnboardingPresentation::Folders));

        // Here the step is set before the store is attached, as a host does that starts on a later
        // step. Attaching the store must not set it back to the welcome.
        OnboardingPresentation again;
        again.setStep(OnboardingPresentation::Permission);
        again.setStore(fixture.store.get());
        QCOMPARE(again.progress(), 0.5);
        again.goBack();
        QCOMPARE(again.step(), int(OnboardingPresentation::Welcome));
    }

    // The two rows differ in the detail, the pill's text and its symbol. All three must switch
    // together, or the step would show a tray icon next to a text about the launcher.
    void onboardingLastStep_data()
    {
        QTest::addColumn<bool>("trayShown");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("pillSymbol");
        QTest::newRow("a tray") << true
                                << english(u"今后可以从菜单栏中的 Zavik 图标快速暂停整理、撤销操作或打开完整窗口。")
                                << english(u"Zavik 会在菜单栏中保持可用") << QStringLiteral("MenuBarIconOpen");
        QTest::newRow("no tray") << false << english(u"今后可以用窗口左上角的按钮快速暂停整理、撤销操作或退出 Zavik。")
                                 << english(u"关闭窗口后，可从应用启动器再次打开 Zavik") << QStringLiteral("app");
    }

    // The hand-over points at the tray only where the desktop shows one; elsewhere it names the window's
    // button and the launcher that brings Zavik back.
    void onboardingLastStep()
    {
        QFETCH(bool, trayShown);
        QFETCH(QString, detail);
        QFETCH(QString, pill);
        QFETCH(QString, pillSymbol);
        ScopedDesktopTray tray(trayShown);
        StoreFixture fixture;
        fixture.store->setAppLanguage(ZavikLanguage::english);
        OnboardingPresentation flow;
        flow.setStore(fixture.store.get());
        QCOMPARE(flow.texts().value(QStringLiteral("readyDetail")).toString(), detail);
        QCOMPARE(flow.texts().value(QStringLiteral("menuBarPill")).toString(), pill);
        QCOMPARE(flow.completionPillSymbol(), pillSymbol);
        // Checks the English wording itself, as the lookups above would agree with any
        // translation. The word tray must appear in both texts with a tray and in neither without
        // one.
        QCOMPARE(detail.contains(QStringLiteral("tray")), trayShown);
        QCOMPARE(pill.contains(QStringLiteral("tray")), trayShown);
    }

    // The first four enabled folders in store order, the root by its full path, the last row marked.
    void onboardingFolders()
    {
        StoreFixture fixture;
        // Seven folders, one of them disabled. The switched-off folder is skipped without using up
        // a place, so the four rows are the root, Downloads, Desktop and Documents, while Pictures
        // and Music fall beyond the limit.
        fixture.store->setFolders({folder(QStringLiteral("/")), folder(QStringLiteral("/home/mira/Off"), false),
                                   folder(QStringLiteral("/home/mira/Downloads")),
                                   folder(QStringLiteral("/home/mira/Desktop")), folder(QStringLiteral("/home/mira/Documents")),
                                   folder(QStringLiteral("/home/mira/Pictures")), folder(QStringLiteral("/home/mira/Music"))});
        OnboardingPresentation flow;
        flow.setStore(fixture.store.get());
        const QVariantList listed = flow.folders();
        QCOMPARE(names(listed), (QStringList{QStringLiteral("/"), QStringLiteral("Downloads"),
                                             QStringLiteral("Desktop"), QStringLiteral("Documents")}));
        // The mark belongs to the last row shown, here Documents, and not to the last folder in
        // the store. Otherwise a cut list would have no marked row.
        QCOMPARE(listed.last().toMap().value(QStringLiteral("isLast")).toBool(), true);
        QCOMPARE(listed.first().toMap().value(QStringLiteral("isLast")).toBool(), false);
    }

    // Each pick goes to the store on its own, in the order picked; nothing without a folder.
    void onboardingPicks()
    {
        StoreFixture fixture;
        OnboardingPresentation flow;
        flow.setStore(fixture.store.get());
        QList<QUrl> added;
        // Replaces the call that would add a folder with one that writes the address down, so the
        // test sees exactly what is passed on and the store's own folders play no part.
        flow.setPendingStoreCalls({[&added](ZavikStore &, const QUrl &url) { added.append(url); }});
        const QList<QUrl> picks{QUrl::fromLocalFile(QStringLiteral("/home/mira/A")),
                                QUrl::fromLocalFile(QStringLiteral("/home/mira/B")),
                                QUrl::fromLocalFile(QStringLiteral("/home/mira/C"))};
        for (const QUrl &pick : picks)
            flow.addChosenFolder(pick);
        // An empty address stands for a pick without a folder. It must be dropped, so the list
        // still equals the three picks.
        flow.addChosenFolder(QUrl());
        QCOMPARE(added, picks);
    }

    // The last step tells of the automatic Trash clean-up: the retention in force with its unit, where to
    // change it, and nothing while the age rule is off; a change of the policy is shown at once.
    void onboardingTrashNotice_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<TrashRetentionUnit>("unit");
        QTest::addColumn<QString>("notice");
        // The no-break spaces hold the two words of a menu name together on one line, and the
        // comparison is exact, so a plain space in their place fails.
        QTest::newRow("the default") << ZavikLanguage::english << true << qint64(30) << TrashRetentionUnit::day
                                     << QStringLiteral("Items that stay in Trash longer than 30 days are deleted for "
                                                       "good automatically. You can change this in Rules › More\u00a0"
                                                       "Actions › Trash\u00a0Cleanup.");
        // An amount of 1 needs the singular, 1 week and not 1 weeks. The German rows test the same
        // with 1 Tag and 12 Stunden.
        QTest::newRow("one week") << ZavikLanguage::english << true << qint64(1) << TrashRetentionUnit::week
                                  << QStringLiteral("Items that stay in Trash longer than 1 week are deleted for "
                                                    "good automatically. You can change this in Rules › More\u00a0"
                                                    "Actions › Trash\u00a0Cleanup.");
        QTest::newRow("German, one day") << ZavikLanguage::german << true << qint64(1) << TrashRetentionUnit::day
                                         << QStringLiteral("Objekte, die länger als 1 Tag im Papierkorb liegen, werden "
                                                           "automatisch endgültig gelöscht. Einstellbar unter Regeln › "
                                                           "Weitere\u00a0Aktionen › Papierkorb-Bereinigung.");
        QTest::newRow("German, hours") << ZavikLanguage::german << true << qint64(12) << TrashRetentionUnit::hour
                                       << QStringLiteral("Objekte, die länger als 12 Stunden im Papierkorb liegen, "
                                                         "werden automatisch endgültig gelöscht. Einstellbar unter "
                                                         "Regeln › Weitere\u00a0Aktionen › Papierkorb-Bereinigung.");
        // With the age rule off the notice is empty, even though an amount and a unit are still
        // set.
        QTest::newRow("age rule off") << ZavikLanguage::english << false << qint64(30) << TrashRetentionUnit::day
                                      << QString();
    }
    void onboardingTrashNotice()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(bool, enabled);
        QFETCH(qint64, amount);
        QFETCH(TrashRetentionUnit, unit);
        StoreFixture fixture;
        fixture.store->setAppLanguage(language);
        OnboardingPresentation flow;
        flow.setStore(fixture.store.get());
        // Created after the language and the store are set, so it counts only what the policy
        // change below causes.
        QSignalSpy texts(&flow, &OnboardingPresentation::textsChanged);
        // Starts from the policy in force, so the fields that the row doesn't name keep their
        // values.
        CleanupPolicy policy = fixture.store->cleanupPolicy();
        policy.trashDeleteOlderThanEnabled = enabled;
        policy.trashMinimumAgeValue = amount;
        policy.trashMinimumAgeUnit = unit;
        // Worked out before the write, because afterwards the two would be equal. A row may match
        // the policy the store already has; then no signal is expected, while any real difference
        // must be announced.
        const bool changes = policy != fixture.store->cleanupPolicy();
        fixture.store->setCleanupPolicy(policy);
        QCOMPARE(!texts.isEmpty(), changes);
        QTEST(flow.texts().value(QStringLiteral("trashRetention")).toString(), "notice");
    }

    // Coming back to the window re-probes access; the first activity seen does not.
    void onboardingReprobes()
    {
        int probes = 0;
        // Replaces the folder access check with one that counts its calls and reports every folder
        // as readable. The counter is declared before the fixture, so it outlives the functions
        // that refer to it.
        StoreFixture fixture([&probes](ZavikStoreDependencies &dependencies) {
            dependencies.folderAccess = [&probes](const QString &) {
                ++probes;
                return zavik::FolderAccess::readable;
            };
        });
        OnboardingPresentation flow;
        flow.setStore(fixture.store.get());
        // The first activation is the window simply appearing, so it must not probe. Leaving the
        // window doesn't either, and the count is still 0 after both.
        flow.noteWindowActive(true);
        flow.noteWindowActive(false);
        QCOMPARE(probes, 0);
        flow.noteWindowActive(true);
        // Asks only for at least one probe, because one return to the window may check several
        // folders.
        QVERIFY(probes > 0);
    }
};

// Runs on a QCoreApplication without a GUI, which is enough because the tests deal with
// presentation objects and create no window.
QTEST_GUILESS_MAIN(TestSettingsPresentation)
#include "tst_settings_presentation.moc"
