/*
 * Checks what the main window shows without loading its QML: functions that turn a state into
 * symbols and texts, and presentation objects that follow a store. Tables feed the functions,
 * while the tests built on Window change its store, read the presentation back and compare the
 * store calls written down in calls. Signal spies are created or cleared after the setup, so that
 * their counts cover just the steps under test. Toasts run out on the fixture's clock, which moves
 * when a test advances it, so nothing here waits in real time.
 */
#include "model/zavik_localizer.h"
#include "store/support_run_fixture.h"
#include "store/support_store_fixture.h"
#include "ui/kit/window_appearance_configurator.h"
#include "ui/shell/content_view_presentation.h"
#include "ui/shell/undo_toast_values.h"
#include "ui/shell/update_badge_presentation.h"
#include "ui/support_recorded_store_calls.h"
#include "ui/support_update_service_fixture.h"
#include "ui/support_view_harness.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets the enum travel through a QVariant, which is how a test table hands its columns to QFETCH.
Q_DECLARE_METATYPE(RuleActionKind)

namespace {

// Builds a toast with a fixed snapshot ID, so that its short form 3F2A9C1E can be written out in
// the expected texts. Two toasts made here share that ID, and only their count and origin are set
// apart.
ZavikUndoToastState toast(OperationExecutionOrigin origin, qint64 count = 3)
{
    ZavikUndoToastState made;
    made.fileCount = count;
    made.snapshotID = QUuid::fromString(QStringLiteral("{3f2a9c1e-7b44-4d0a-9e11-c0ffee000001}"));
    made.executionOrigin = origin;
    return made;
}

// The Chinese source text is the lookup key of a phrase, so the expected English comes from the
// same table that the tested code reads.
QString english(const char16_t *phrase)
{
    return ZavikLocalizer::phrase(QString::fromUtf16(phrase), ZavikLanguage::english);
}

// The main window's presentation over a store, with every store call it makes written down in order.
struct Window {
    // Declared before the presentation and so destroyed after it: the presentation is given a bare
    // pointer to this fixture's store.
    StoreFixture fixture;
    ContentViewPresentation presentation;
    QStringList calls;

    // The recording calls go in before the store, so that a call made while the store is being
    // attached would be written down too.
    Window()
    {
        presentation.setStoreCalls(recordedStoreCalls(calls));
        presentation.setStore(fixture.store.get());
    }
    ZavikStore &store() { return *fixture.store; }
};

} // namespace

class TestMainWindowPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An invalid QVariant in the progress column means that no progress is known, which is not the
    // same as 0.0. The symbol, label and help columns are the whole expected look.
    void badgeLook_data()
    {
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<QVariant>("progress");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("help");
        const QString update = english(u"下载更新") + QStringLiteral(" 1.2");
        const QString downloading = english(u"下载中") + QStringLiteral(" 1.2");
        const QString download = english(u"下载");
        const QString restart = english(u"重启完成更新");
        QTest::newRow("offered: v and the version, no space")
            << false << QVariant() << false << "sparkles" << "v1.2" << update;
        // The half that is already there must not leak into the label: without downloading, the
        // row expects exactly what the plain offer shows.
        QTest::newRow("a stale progress counts only while downloading")
            << false << QVariant(0.5) << false << "sparkles" << "v1.2" << update;
        // Without a fraction the version takes the place of the percentage, so label and tooltip
        // are the same text.
        QTest::newRow("downloading, no progress yet")
            << true << QVariant() << false << "arrow.down.circle.fill" << downloading << downloading;
        // 0.125 has an exact binary form, so 0.125 × 100 is 12.5 with nothing lost, and the
        // expected 13 tests the rounding of a true half rather than a floating-point accident.
        QTest::newRow("12.5 per cent rounds up to 13")
            << true << QVariant(0.125) << false << "arrow.down.circle.fill" << download + QStringLiteral(" 13%") << downloading;
        QTest::newRow("0 per cent") << true << QVariant(0.0) << false << "arrow.down.circle.fill" << download + QStringLiteral(" 0%")
                                    << downloading;
        QTest::newRow("100 per cent") << true << QVariant(1.0) << false << "arrow.down.circle.fill"
                                      << download + QStringLiteral(" 100%") << downloading;
        // All three inputs are set at once here, and ready decides alone: the 40 per cent appears
        // nowhere and the version is dropped as well.
        QTest::newRow("ready beats a download still under way")
            << true << QVariant(0.4) << true << "arrow.triangle.2.circlepath.circle.fill" << restart << restart;
    }

    // The tooltip never carries a percentage; the version and the percentage are appended untranslated.
    void badgeLook()
    {
        QFETCH(bool, downloading);
        QFETCH(QVariant, progress);
        QFETCH(bool, ready);
        QFETCH(QString, symbol);
        QFETCH(QString, label);
        QFETCH(QString, help);
        // Validity decides, not the value: QVariant(0.0) is valid and becomes a fraction of 0,
        // which gives 0%, while an empty QVariant becomes nullopt and gives the version.
        const std::optional<double> fraction = progress.isValid() ? std::optional(progress.toDouble()) : std::nullopt;
        const UpdateBadgeLook look = updateBadgeLook(QStringLiteral("1.2"), downloading, fraction, ready,
                                                     ZavikLanguage::english);
        QCOMPARE(look, (UpdateBadgeLook{symbol, label, help}));
        QVERIFY(!look.help.contains(u'%'));
        // The same inputs in a second language show which parts depend on it: the symbol must not,
        // and the label's last word must not either.
        const UpdateBadgeLook german = updateBadgeLook(QStringLiteral("1.2"), downloading, fraction, ready,
                                                       ZavikLanguage::german);
        QCOMPARE(german.symbol, look.symbol);
        // Takes the last word of the English label: for one ending in " 13%" that is 13%, and
        // v1.2, which has no space, counts as a whole. The ready label carries neither a version
        // nor a percentage, so there is nothing to compare.
        if (!ready) QVERIFY(german.label.endsWith(look.label.section(u' ', -1)));
    }

    // The badge follows the service: absent without a version, then offer, download and restart; a
    // press hands over to the service.
    void badgeFollowsTheUpdateService()
    {
        StoreFixture fixture;
        UpdateServiceFixture updates;
        UpdateBadgePresentation badge;
        badge.setStore(fixture.store.get());
        badge.setUpdateService(updates.service.get());
        QVERIFY(!badge.isShown());
        // Created after the store and the service are attached, so that the changes counted below
        // begin with the offer.
        QSignalSpy changed(&badge, &UpdateBadgePresentation::changed);
        updates.offer();
        QVERIFY(badge.isShown());
        QCOMPARE(badge.label(), QStringLiteral("v1.2"));
        updates.service->downloadVisibleUpdateInBackground();
        QCOMPARE(updates.updater.backgroundChecks, 1);
        QCOMPARE(badge.symbol(), QStringLiteral("arrow.down.circle.fill"));
        // Once started, the service reports a progress of 0 rather than none; otherwise the label
        // would end in the version, as in the row without progress above.
        QCOMPARE(badge.label(), english(u"下载") + QStringLiteral(" 0%"));
        updates.readyToRestart();
        QCOMPARE(badge.label(), english(u"重启完成更新"));
        // The offer, the download and the restart each have to announce themselves. A lower bound
        // is used because one step may change several things and announce each.
        QVERIFY(changed.size() >= 3);
        // A change of language has to reach a badge that is already showing, with no new event
        // from the service.
        fixture.store->setAppLanguage(ZavikLanguage::japanese);
        QCOMPARE(badge.label(), ZavikLocalizer::phrase(QStringLiteral("重启完成更新"), ZavikLanguage::japanese));
    }

    // The count is 1234 in these rows, so they also show that a number is written without a
    // thousands separator in the four languages. The accessible name joins title and snapshot line
    // with the language's own mark: a comma and a space in English and German, a full-width comma
    // in Chinese and an ideographic comma in Japanese.
    void toastValues_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("snapshotLine");
        QTest::addColumn<QString>("accessibleName");
        const int manual = int(OperationExecutionOrigin::manual);
        const int background = int(OperationExecutionOrigin::background);
        QTest::newRow("manual en") << manual << ZavikLanguage::english << "checkmark"
                                   << "Organized 1234 files"
                                   << "Created restorable snapshot 3F2A9C1E"
                                   << "Organized 1234 files, Created restorable snapshot 3F2A9C1E";
        QTest::newRow("background de") << background << ZavikLanguage::german << "bolt.horizontal"
                                       << "Im Hintergrund 1234 Dateien aufgeräumt"
                                       << "Wiederherstellbarer Snapshot 3F2A9C1E erstellt"
                                       << "Im Hintergrund 1234 Dateien aufgeräumt, Wiederherstellbarer Snapshot "
                                          "3F2A9C1E erstellt";
        QTest::newRow("manual zh") << manual << ZavikLanguage::simplifiedChinese << "checkmark"
                                   << "已整理 1234 个文件"
                                   << "已创建可回滚快照 3F2A9C1E"
                                   << "已整理 1234 个文件，已创建可回滚快照 3F2A9C1E";
        // This title comes from the phrase table instead of being written out, so the row checks
        // which phrase is picked and how it is joined, not its wording.
        QTest::newRow("background ja") << background << ZavikLanguage::japanese << "bolt.horizontal"
                                       << ZavikLocalizer::phrase(u"后台已整理 %d 个文件"_s, ZavikLanguage::japanese,
                                                                 {1234})
                                       << "復元可能なスナップショット 3F2A9C1E を作成しました"
                                       << ZavikLocalizer::phrase(u"后台已整理 %d 个文件"_s, ZavikLanguage::japanese,
                                                                 {1234}) +
                                              u"、復元可能なスナップショット 3F2A9C1E を作成しました"_s;
    }

    // Every text in the chosen language; the snapshot line shows eight upper-case characters, no hyphen; one
    // merged accessible name.
    void toastValues()
    {
        QFETCH(int, origin);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(QString, snapshotLine);
        QFETCH(QString, accessibleName);
        // The origin travels through the table as an int and is cast back here. The fixed snapshot
        // ID begins with 3f2a9c1e, which has to come out as 3F2A9C1E.
        const UndoToastValues values = undoToastValues(toast(OperationExecutionOrigin(origin), 1234), language);
        QCOMPARE(values.symbol, symbol);
        QCOMPARE(values.title, title);
        QCOMPARE(values.snapshotLine, snapshotLine);
        QCOMPARE(values.undoText, ZavikLocalizer::phrase(QStringLiteral("撤销"), language));
        QCOMPARE(values.undoHelp, ZavikLocalizer::phrase(QStringLiteral("撤销本次整理"), language));
        QCOMPARE(values.closeHelp, ZavikLocalizer::text(ZavikLocalizationKey::close, language));
        QCOMPARE(values.accessibleName, accessibleName);
        // A count of one needs the singular, which the table cannot show with its 1234: the text
        // must end in "1 file", not "1 files".
        QCOMPARE(undoToastValues(toast(OperationExecutionOrigin::manual, 1), ZavikLanguage::english).title,
                 QStringLiteral("Organized 1 file"));
    }

    // An undo's toast only reports; a redo's offers the undo when the run had a snapshot to undo through.
    void undoAndRedoToastValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withSnapshot");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("offersUndo");
        QTest::newRow("undone") << int(UndoToastKind::undone) << true << "arrow.uturn.backward"
                                << "Undid 7 files" << false;
        QTest::newRow("redone") << int(UndoToastKind::redone) << true << "arrow.uturn.forward"
                                << "Redid 7 files" << true;
        // A redo with a null snapshot ID has nothing to undo through, so it keeps its symbol and
        // title and loses only the offer.
        QTest::newRow("redone without a snapshot") << int(UndoToastKind::redone) << false << "arrow.uturn.forward"
                                                   << "Redid 7 files" << false;
    }

    void undoAndRedoToastValues()
    {
        QFETCH(int, kind);
        QFETCH(bool, withSnapshot);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(bool, offersUndo);
        // The origin is background on purpose: for an undone or redone toast the kind decides, so
        // neither the bolt symbol nor the background wording may appear.
        ZavikUndoToastState shown = toast(OperationExecutionOrigin::background, 7);
        shown.kind = UndoToastKind(kind);
        // A null QUuid is how the toast state says that there is no snapshot.
        if (!withSnapshot) shown.snapshotID = QUuid();
        const UndoToastValues values = undoToastValues(shown, ZavikLanguage::english);
        QCOMPARE(values.symbol, symbol);
        QCOMPARE(values.title, title);
        // Neither kind names a snapshot, so the accessible name has to be the title alone, with no
        // separator left hanging at its end.
        QCOMPARE(values.snapshotLine, QString());
        QCOMPARE(values.accessibleName, title);
        // Empty texts are how the values say that no undo is offered, and the button's text and
        // its help have to agree on that.
        QCOMPARE(values.undoText.isEmpty(), !offersUndo);
        QCOMPARE(values.undoHelp.isEmpty(), !offersUndo);
        QCOMPARE(values.closeHelp, QStringLiteral("Close"));
    }

    // A run's toast offers the undo, and names the snapshot to restore from, only when the run left something
    // to undo: a script or a permanent deletion did what it did for good, a move can be taken back.
    void runToastOffersUndoOnlyWithSomethingToUndo_data()
    {
        // The three kinds go through the same run of two files, so a difference in the toast can
        // only come from what the kind leaves behind to undo.
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<bool>("offersUndo");
        QTest::newRow("a script") << RuleActionKind::runShellScript << false;
        QTest::newRow("a permanent deletion") << RuleActionKind::deletePermanently << false;
        QTest::newRow("a move") << RuleActionKind::moveToFolder << true;
    }
    void runToastOffersUndoOnlyWithSomethingToUndo()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(bool, offersUndo);
        RunFixture r;
        QList<OrganizationPlan> plans = r.moves(2);
        // The plans are made as moves and then given the kind under test, so their files and paths
        // are the same in each row.
        for (OrganizationPlan &plan : plans) {
            plan.actionKind = kind;
            // A script step needs a command to run. The shell's true does nothing and reports
            // success, so the run can complete.
            if (kind == RuleActionKind::runShellScript) plan.actionValue = u"true"_s;
        }
        const RuleExecutionSession session = r.run(plans);
        QCOMPARE(session.stage, RuleExecutionStage::completed);
        // The presentation is created after the run, so it has to pick up a toast that already
        // stands in the store, not merely hear of a new one.
        ContentViewPresentation presentation;
        presentation.setStore(&r.store);
        QVERIFY(r.store.undoToast());
        QCOMPARE(presentation.toast().value(u"title"_s).toString(), u"Organized 2 files"_s);
        QCOMPARE(presentation.toast().value(u"undoText"_s).toString().isEmpty(), !offersUndo);
        QCOMPARE(presentation.toast().value(u"undoHelp"_s).toString().isEmpty(), !offersUndo);
        const QString snapshotLine = presentation.toast().value(u"snapshotLine"_s).toString();
        // Only the beginning is compared, because the snapshot ID is made during the run and
        // cannot be known beforehand.
        QCOMPARE(snapshotLine.startsWith(u"Created restorable snapshot "_s), offersUndo);
        QCOMPARE(snapshotLine.isEmpty(), !offersUndo);
        // Without an undo the title stands alone; with one, the snapshot line follows after a
        // comma and a space, whatever ID it carries.
        QCOMPARE(presentation.toast().value(u"accessibleName"_s).toString(),
                 offersUndo ? u"Organized 2 files, "_s + snapshotLine : u"Organized 2 files"_s);
    }

    // The pointer over the card holds its toast, and a newer one that appears under it; leaving lets it go.
    void heldToast()
    {
        Window w;
        ZavikStore &store = w.store();
        store.showUndoToast(3, QUuid::createUuid(), OperationExecutionOrigin::manual);
        // A hold is taken by toast ID, so the ID is read from the presentation at the moment the
        // pointer would enter.
        w.presentation.holdToast(w.presentation.toastID(), true);
        w.fixture.time.advance(60'000);
        QVERIFY(store.undoToast());
        QCOMPARE(store.undoToast()->fileCount, 3);
        // No second hold is taken for this toast. It replaces the held one under the pointer and
        // has to inherit the hold, or the next 60 seconds would clear it.
        store.showUndoToast(5, QUuid::createUuid(), OperationExecutionOrigin::manual);
        w.fixture.time.advance(60'000);
        QVERIFY(store.undoToast());
        QCOMPARE(store.undoToast()->fileCount, 5);
        // Released with the ID of the toast now showing, not with the one the hold began with.
        w.presentation.holdToast(w.presentation.toastID(), false);
        // A toast shown after the release must run out in the normal time again, which proves that
        // the hold did not outlast the pointer.
        store.showUndoToast(6, QUuid::createUuid(), OperationExecutionOrigin::manual);
        w.fixture.time.advance(ZavikStore::undoToastDuration.count());
        QCOMPARE(store.undoToast(), std::nullopt);
    }

    // Undo and dismiss act on the toast they were shown with: a late press for an older toast leaves the
    // newer one and its undo offer alone.
    void toastActionsKeepANewerToast()
    {
        Window w;
        // Both toasts carry the same snapshot ID, because toast() fixes it. The actions below
        // therefore have to tell them apart by the ID that toastID gives, not by the snapshot.
        const ZavikUndoToastState older = toast(OperationExecutionOrigin::manual);
        w.store().setUndoToast(older);
        // Kept as a card would keep it that was drawn before the newer toast arrived.
        const QString olderID = w.presentation.toastID();
        QCOMPARE(w.presentation.toast().value(QStringLiteral("title")).toString(),
                 ZavikLocalizer::phrase(u"已整理 %d 个文件"_s, w.store().appLanguage(), {3}));
        const ZavikUndoToastState newer = toast(OperationExecutionOrigin::background, 5);
        w.store().setUndoToast(newer);

        w.presentation.undoToast(olderID);
        w.presentation.dismissToast(olderID);
        // The whole state is compared, so a late press may not change any part of the newer toast
        // either.
        QCOMPARE(w.store().undoToast(), std::optional(newer));
        QVERIFY(w.calls.isEmpty());

        // With the current ID the press goes through to the store call. The toast still stands
        // afterwards, so the dismissal below has something to clear.
        w.presentation.undoToast(w.presentation.toastID());
        QCOMPARE(w.calls, QStringList{QStringLiteral("performToastUndo")});
        QSignalSpy cleared(w.fixture.store.get(), &ZavikStore::undoToastChanged);
        w.presentation.dismissToast(w.presentation.toastID());
        QCOMPARE(w.store().undoToast(), std::nullopt);
        QCOMPARE(w.presentation.toastID(), QString());
        // One dismissal gives one change. A second signal would mean that the toast was cleared
        // twice or set again on the way.
        QCOMPARE(cleared.size(), 1);
    }

    // An empty error still presents the alert; dismissal clears it and a later error presents it again.
    void alert()
    {
        Window w;
        QVERIFY(!w.presentation.isAlertPresented());
        QSignalSpy changed(&w.presentation, &ContentViewPresentation::alertChanged);
        // An empty string inside the optional is still an error: whether the alert shows hangs on
        // there being a value, not on its text.
        w.store().setLastError(QString());
        QVERIFY(w.presentation.isAlertPresented());
        QCOMPARE(w.presentation.alertMessage(), QString());
        QCOMPARE(w.presentation.alertTitle(), QStringLiteral("Zavik could not complete the operation"));
        QCOMPARE(w.presentation.okText(), QStringLiteral("OK"));
        w.presentation.dismissAlert();
        QCOMPARE(w.store().lastError(), std::nullopt);
        QVERIFY(!w.presentation.isAlertPresented());
        w.store().setLastError(QStringLiteral("Disk full"));
        QVERIFY(w.presentation.isAlertPresented());
        QCOMPARE(w.presentation.alertMessage(), QStringLiteral("Disk full"));
        // The three changes are the empty error, its dismissal and the second error.
        QCOMPARE(changed.size(), 3);
    }

    // The status line follows the store's message, on one line whatever the message spans.
    void statusLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("one line") << QStringLiteral("Added monitored folder: Inbox")
                                  << QStringLiteral("Added monitored folder: Inbox");
        // Traced: the line break with the two spaces after it becomes one space, and the break at
        // the end, \r\n, is cut off, which leaves "Import failed: the file is damaged".
        QTest::newRow("several lines") << QStringLiteral("Import failed:\n  the file is damaged\r\n")
                                       << QStringLiteral("Import failed: the file is damaged");
        QTest::newRow("empty") << QString() << QString();
    }

    void statusLine()
    {
        QFETCH(QString, message);
        QFETCH(QString, line);
        Window w;
        // Sets a different message first. Without it the empty row might set what is already
        // there, and the one signal expected below would not come.
        w.store().setStatusMessage(QStringLiteral("before"));
        QSignalSpy changed(&w.presentation, &ContentViewPresentation::statusLineChanged);
        w.store().setStatusMessage(message);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(w.presentation.statusLine(), line);
        // Without a store the line is empty and keeps nothing of the last message.
        w.presentation.setStore(nullptr);
        QCOMPARE(w.presentation.statusLine(), QString());
    }

    // The first activity seen triggers nothing; becoming active again refreshes access, then keep-alive;
    // going inactive refreshes nothing.
    void activationRefreshes()
    {
        Window w;
        // The window becoming active at launch is only the first observation. It sets the state
        // that later changes are measured against.
        w.presentation.noteWindowActive(true);
        QVERIFY(w.calls.isEmpty());
        w.presentation.noteWindowActive(false);
        // Repeated reports of the same state count for nothing, here for inactive and below for
        // active, so the two calls at the end stand for a single return to the window.
        w.presentation.noteWindowActive(false);
        QVERIFY(w.calls.isEmpty());
        w.presentation.noteWindowActive(true);
        w.presentation.noteWindowActive(true);
        // The order is part of the check: the disk access is refreshed before the keep-alive
        // status.
        QCOMPARE(w.calls, (QStringList{QStringLiteral("refreshFullDiskAccessStatus"),
                                       QStringLiteral("refreshKeepAliveStatus")}));
    }

    void pages()
    {
        Window w;
        QSignalSpy changed(&w.presentation, &ContentViewPresentation::pageChanged);
        w.store().setSelectedSection(AppSection::organize);
        // Whether choosing organize was a change depends on the section the store began with, so
        // its signal is thrown away and the count starts from a known section.
        changed.clear();
        // Each section differs from the one before it, beginning after organize, so four steps
        // have to give four signals. The step from dashboard to rules is the telling one, as the
        // page name stays rules.
        const QList<std::pair<AppSection, QString>> sections{{AppSection::history, QStringLiteral("history")},
                                                              {AppSection::dashboard, QStringLiteral("rules")},
                                                              {AppSection::rules, QStringLiteral("rules")},
                                                              {AppSection::organize, QStringLiteral("organize")}};
        for (const auto &[section, page] : sections) {
            w.store().setSelectedSection(section);
            QCOMPARE(w.presentation.page(), page);
        }
        // Dashboard and rules show the same page, yet the change is announced and the page rebuilt.
        QCOMPARE(changed.size(), 4);
    }

    // About opens over settings and closing it keeps settings; sync-now does nothing while sync is off.
    void panelsAndSyncNow()
    {
        Window w;
        // Both panels have flags of their own in the store. Opening About must not clear the
        // settings flag, so that the settings are still there once About is closed.
        w.store().setIsSettingsWindowPresented(true);
        w.presentation.onOpenAbout();
        QVERIFY(w.store().isAboutPresented());
        w.presentation.closeAbout();
        QVERIFY(!w.store().isAboutPresented());
        QVERIFY(w.store().isSettingsWindowPresented());
        // The configuration is left as the fixture made it, with sync off, so the request has to
        // end before it reaches the store.
        w.presentation.onRuleSyncNow();
        QVERIFY(w.calls.isEmpty());
        RuleSyncConfiguration configuration = w.store().ruleSyncConfiguration();
        configuration.isEnabled = true;
        w.store().setRuleSyncConfiguration(configuration);
        // Switching sync on may lead to calls of its own. They are dropped, so that the list below
        // holds just what the request caused.
        w.calls.clear();
        w.presentation.onRuleSyncNow();
        QCOMPARE(w.calls, QStringList{QStringLiteral("syncRulesNow")});
        w.presentation.closeSettings();
        QVERIFY(!w.store().isSettingsWindowPresented());
    }

    // The header's switch shows the dashboard as the rules page and selects only its three pages.
    void pageSwitch_data()
    {
        QTest::addColumn<AppSection>("before");
        QTest::addColumn<int>("shownIndex");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<AppSection>("after");
        // Index 0 is already shown on the dashboard, yet choosing it still moves the store from
        // dashboard to rules.
        QTest::newRow("dashboard shows rules") << AppSection::dashboard << 0 << 0 << AppSection::rules;
        QTest::newRow("rules to review") << AppSection::rules << 0 << 1 << AppSection::organize;
        QTest::newRow("review to history") << AppSection::organize << 1 << 2 << AppSection::history;
        QTest::newRow("history back to rules") << AppSection::history << 2 << 0 << AppSection::rules;
        // The valid indexes are 0 to 2. One step outside on either side has to leave the section
        // as it was, not clamp to the nearest page.
        QTest::newRow("below the first") << AppSection::history << 2 << -1 << AppSection::history;
        QTest::newRow("past the last") << AppSection::organize << 1 << 3 << AppSection::organize;
    }
    void pageSwitch()
    {
        QFETCH(AppSection, before);
        QFETCH(int, shownIndex);
        QFETCH(int, chosen);
        QFETCH(AppSection, after);
        Window w;
        w.store().setSelectedSection(before);
        QCOMPARE(w.presentation.pageIndex(), shownIndex);
        // Created after the starting section is set, so it sees only what selectPage does.
        QSignalSpy changed(&w.presentation, &ContentViewPresentation::pageChanged);
        w.presentation.selectPage(chosen);
        QCOMPARE(w.store().selectedSection(), after);
        // A refused index must not announce a page change. In the other rows the section differs
        // before and after, and one signal is due.
        QCOMPARE(changed.count(), before == after ? 0 : 1);
    }

    void pageTitlesFollowTheLanguage()
    {
        Window w;
        // German is set first so that the later step to English is a real change, whatever
        // language the store began with.
        w.store().setAppLanguage(ZavikLanguage::german);
        QCOMPARE(w.presentation.pageTitles(), (QStringList{u"Regeln"_s, u"Prüfliste"_s, u"Verlauf"_s}));
        QSignalSpy texts(&w.presentation, &ContentViewPresentation::textsChanged);
        w.store().setAppLanguage(ZavikLanguage::english);
        // One language change gives one announcement, although all three titles change with it.
        QCOMPARE(texts.count(), 1);
        QCOMPARE(w.presentation.pageTitles(), (QStringList{u"Rules"_s, u"Review Queue"_s, u"History"_s}));
    }

    // The window keeps its native frame and is brought forward twice, the second time 0.12 s later; later
    // updates change nothing. A background agent's window is hidden on every update and never brought forward.
    void windowConfiguration_data()
    {
        QTest::addColumn<bool>("agent");
        QTest::newRow("normal launch") << false;
        QTest::newRow("background agent") << true;
    }

    void windowConfiguration()
    {
        QFETCH(bool, agent);
        WindowAppearanceConfigurator configurator;
        configurator.setIsBackgroundAgent(agent);
        QList<std::chrono::milliseconds> delays;
        QList<std::function<void()>> later;
        int activations = 0;
        // Stands in for the timer: the delay and the work are kept and nothing runs by itself, so
        // the test can look at the state between the first activation and the second.
        configurator.setSchedule([&](std::chrono::milliseconds delay, std::function<void()> work) {
            delays.append(delay);
            later.append(std::move(work));
        });
        // Counts instead of raising a window, which an offscreen or tiled desktop might not do in
        // a way that can be seen.
        configurator.setActivate([&](QQuickWindow *) { ++activations; });

        // A null window is ignored and must not use up the one-time activation: the real window
        // configured next is still brought forward.
        configurator.configure(nullptr);
        QCOMPARE(activations, 0);
        QQuickWindow window;
        window.resize(200, 100);
        window.show();
        // Read before configuring, so the comparison shows that the background colour is left
        // alone.
        const QColor opaque = window.color();
        configurator.configure(&window);
        QVERIFY(!window.flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.color(), opaque);
        QCOMPARE(window.isVisible(), !agent);
        QCOMPARE(activations, agent ? 0 : 1);
        // Plays the passing of the delay. For an agent the list is empty, so its count stays at 0;
        // otherwise it goes from 1 to 2.
        for (const auto &work : later)
            work();
        QCOMPARE(activations, agent ? 0 : 2);
        QCOMPARE(delays, agent ? QList<std::chrono::milliseconds>{}
                               : QList<std::chrono::milliseconds>{std::chrono::milliseconds(120)});

        // The second update tells the two cases apart: an agent's window that was shown again is
        // hidden again, while a normal window stays and is not brought forward a third time.
        window.show();
        configurator.configure(&window);
        QCOMPARE(window.isVisible(), !agent);
        QCOMPARE(activations, agent ? 0 : 2);
        QCOMPARE(configurator.didActivateWindow(), !agent);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestMainWindowPresentation)
#include "tst_main_window_presentation.moc"
