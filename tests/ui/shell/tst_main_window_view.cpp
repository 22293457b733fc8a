/*
 * Loads the main window's QML on a store of its own and checks it as a user meets it: with clicks,
 * keys, screenshots and a search for texts that are cut off or controls that Tab misses.
 * MainWindow publishes the update service first, then the QML is loaded, and from then on a test
 * changes the store and looks items up by their object names. Changes that set off a transition
 * are settled before anything is measured, except where a click in the middle of one is the point.
 * Toast times run on the store's clock, which the tests advance by hand.
 */
#include "app/sidebar_window_system.h"
#include "model/record_coding.h"
#include "model/zavik_localizer.h"
#include "ui/dryrun/rule_dry_run_panel_presentation.h"
#include "ui/kit/color_scheme.h"
#include "ui/rules/rules_page_controller.h"
#include "ui/shell/content_view_presentation.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/support_item_lookup.h"
#include "ui/support_rule_editor_views.h"
#include "ui/support_rule_page_fixtures.h"
#include "ui/support_scoped_desktop_tray.h"
#include "ui/support_update_service_fixture.h"
#include "ui/support_view_harness.h"
#include "ui/tray/quick_panel_window_calls.h"

#include <QDir>
#include <QFuture>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Used for load() and the sheets, and again as the "smallest" size in the status line's table.
const QSize windowSize(1120, 720);

// The paths are only there to be shown. Nothing in this function creates the file, so a plan made
// here suits a list, not a run.
OrganizationPlan plan(const QString &name)
{
    OrganizationPlan made;
    made.file.name = name;
    made.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Downloads/") + name);
    made.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Documents/Invoices/") + name);
    return made;
}

// The snapshot ID is fixed so that sections() can give the same one to a log entry, which is what
// makes the store treat the run as one that can be undone.
ZavikUndoToastState toast(OperationExecutionOrigin origin)
{
    ZavikUndoToastState made;
    made.fileCount = 12;
    made.snapshotID = QUuid::fromString(QStringLiteral("{3f2a9c1e-7b44-4d0a-9e11-c0ffee000001}"));
    made.executionOrigin = origin;
    return made;
}

// The Dry Run of the store's first rule opened on `page` with `plans`, its destinations checked at once (no
// collision): the panel ("dryRunPanel" under `root`) shows them, settled.
void showDryRun(ViewHarness &view, QQuickItem *root, RulesPageController &page, const QList<OrganizationPlan> &plans)
{
    RulesPageController::DryRunCalls calls;
    // The plans are captured by value, because the page keeps the call and may use it after this
    // function's argument is gone.
    calls.stageFreshPlansForDryRun = [plans](ZavikStore &, const QUuid &, bool) {
        return QtFuture::makeReadyFuture(QList<OrganizationPlan>(plans)); // one result: the whole list
    };
    // Says that the scan cache is fresh, so that the preview goes straight to the plans given
    // above.
    calls.dryRunScanCacheNeedsRefresh = [](ZavikStore &) { return false; };
    page.setDryRunCalls(calls);
    // Everything is in place before this line: the calls are set and the store has at least one
    // rule, since first() must not be called on an empty list.
    page.previewRule(zavik::uuidText(view.store().rules().first().id));
    view.settleAnimations();
    QQuickItem *panel = find(root, "dryRunPanel");
    // A failed check leaves only this function. The caller goes on, and its own checks then report
    // the missing panel.
    QVERIFY(panel);
    // The check can be replaced only now, because the state belongs to the presentation of a panel
    // that exists once the preview is open. Passing the store's timers puts its waiting on the
    // clock that is advanced below.
    panel->property("presentation").value<RuleDryRunPanelPresentation *>()->state().setConflictCheck(
        [](const QList<OrganizationPlan> &, PlanConflictDetector::Strategy) {
            return QtFuture::makeReadyFuture(QList<PlanConflictDetector::Conflict>());
        },
        view.storeTime().timers());
    // The order matters: the finished futures hand over their results first, then 150 ms on the
    // store's clock let the waiting check start, and its own result needs a second round before
    // the panel is settled.
    letContinuationsRun();
    view.storeTime().advance(150);
    letContinuationsRun();
    view.settleAnimations();
}

// Launch at login switched on, with what the store's refresh says of an enabled login item.
void enableLoginItem(ZavikStore &store, ZavikLanguage language)
{
    // The store holds these messages as finished text and not as keys, so they have to be written
    // in the look's language to pass the search for untranslated texts.
    store.setLaunchAtLoginStatusMessage(ZavikLocalizer::phrase(QStringLiteral("已启用"), language));
    store.setLaunchAtLoginDetailMessage(
        ZavikLocalizer::phrase(QStringLiteral("登录后自动以菜单栏形式启动 Zavik。"), language));
    store.setLaunchAtLogin(true);
}

// The main window in one look, on a store and an update service of its own.
struct MainWindow {
    // Declared first and so destroyed last: the view, which may still refer to the service, is
    // gone before it.
    UpdateServiceFixture updates;
    ViewHarness view;
    // Null until load() or a test sets it. The helpers below read it without a check, so they may
    // be called only afterwards.
    QQuickItem *root = nullptr;

    explicit MainWindow(ViewLook look)
        : updates(look.language)
        , view(look)
    {
        // Done before any QML is loaded, because the QML reaches the service through this
        // singleton while it is being built.
        UpdateServiceSingleton::setInstance(updates.service.get());
    }
    // The body runs before the members are destroyed, so the singleton is emptied while the
    // service still exists. Two of these objects must not overlap, as the first to go would empty
    // it for both.
    ~MainWindow() { UpdateServiceSingleton::setInstance(nullptr); }

    // Returns the root item as well as keeping it, so a test can check both steps at once with
    // QVERIFY(w.load()). Tests that need another window size load the file themselves and set
    // root.
    QQuickItem *load()
    {
        root = view.loadModuleFile(QStringLiteral("ContentView.qml"), windowSize);
        return root;
    }
    ContentViewPresentation *presentation() const
    {
        return root->property("presentation").value<ContentViewPresentation *>();
    }
    // Reads the page from the item actually shown and not from the store, so it also proves that
    // the view followed. An empty name means that there is no current item.
    QString currentPage() const
    {
        auto *pages = find(root, "pages");
        auto *current = pages->property("currentItem").value<QQuickItem *>();
        return current ? current->objectName() : QString();
    }
};

} // namespace

class TestMainWindowView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every row of every test, so a QML warning in any of them, such as a broken
    // binding, fails that row.
    void init() { ViewHarness::failOnAnyWarning(); }

    // One row for each reviewed look. Other tables in this class call this function to run over
    // the same looks.
    void sections_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // Each section with the badge in one of its states; the toast of a manual and a background run; the
    // alert over everything. No text clipped, every control reached by Tab.
    void sections()
    {
        QFETCH(ViewLook, look);
        MainWindow w(look);
        w.view.store().setPlans({plan(QStringLiteral("invoice-2026-03.pdf")), plan(QStringLiteral("receipt.png"))});
        // Offered before loading, so the badge has to be there from the first frame and not only
        // after a later signal.
        w.updates.offer();
        QVERIFY(w.load());
        QCOMPARE(w.currentPage(), QStringLiteral("rulesPage"));
        QVERIFY(find(w.root, "updateBadge")->isVisible());
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("rules-badge-offered"));

        w.updates.service->downloadVisibleUpdateInBackground();
        // Plays the updater's part: it reports the download as begun, which the service alone
        // would not see in a test.
        Q_EMIT w.updates.updater.willDownloadUpdate(w.updates.item);
        // The pages are changed together with the badge's states, so three pictures cover three
        // pages and three badges instead of nine.
        w.view.store().setSelectedSection(AppSection::organize);
        w.view.settleAnimations();
        QCOMPARE(w.currentPage(), QStringLiteral("organizePage"));
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("organize-badge-downloading"));

        w.updates.readyToRestart();
        w.view.store().setSelectedSection(AppSection::history);
        w.view.settleAnimations();
        QCOMPARE(w.currentPage(), QStringLiteral("historyPage"));
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("history-badge-ready"));
        // The faults are gathered into one text, so that a failing row names all of them at once.
        QStringList faults = w.view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        w.view.store().setSelectedSection(AppSection::dashboard);
        // The run behind the toasts: something of it can still be undone, so its toast offers the undo.
        OperationLog undoable;
        // The log entry shares the toast's snapshot ID and can still be undone. Without such an
        // entry the toast appears without its button, as the last case below shows.
        undoable.canUndo = true;
        undoable.snapshotID = toast(OperationExecutionOrigin::manual).snapshotID;
        w.view.store().setLogs({undoable});
        w.view.store().setUndoToast(toast(OperationExecutionOrigin::manual));
        w.view.settleAnimations();
        QVERIFY(find(w.root, "undoToast")->isVisible());
        QVERIFY(find(w.root, "toastUndo")->isVisible());
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("toast-manual"));
        // The log is still in place, so only the origin differs from the picture before.
        w.view.store().setUndoToast(toast(OperationExecutionOrigin::background));
        w.view.settleAnimations();
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("toast-background"));
        // An undo only reports; a redo offers the undo again.
        for (const auto &[kind, state] : {std::pair{UndoToastKind::undone, QStringLiteral("toast-undone")},
                                          std::pair{UndoToastKind::redone, QStringLiteral("toast-redone")}}) {
            ZavikUndoToastState reported = toast(OperationExecutionOrigin::manual);
            reported.kind = kind;
            w.view.store().setUndoToast(reported);
            w.view.settleAnimations();
            // Both kinds use the same snapshot and the same log, so the button can only depend on
            // the kind: hidden after an undo, shown after a redo.
            QCOMPARE(find(w.root, "toastUndo")->isVisible(), kind == UndoToastKind::redone);
            QVERIFY(!find(w.root, "toastSnapshot")->isVisible());
            w.view.screenshot(QStringLiteral("main-window"), state);
        }
        // A run with nothing left to undo (scripts, permanent deletions) is reported without the undo.
        w.view.store().setLogs({});
        // The same manual toast as at the start, now with an empty log. The card has to stay
        // visible while its button goes.
        w.view.store().setUndoToast(toast(OperationExecutionOrigin::manual));
        w.view.settleAnimations();
        QVERIFY(find(w.root, "undoToast")->isVisible());
        QVERIFY(!find(w.root, "toastUndo")->isVisible());
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("toast-nothing-to-undo"));
        faults = w.view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        // The alert is raised while a toast stands, to show that it lies over everything else.
        w.view.store().setLastError(
            ZavikLocalizer::phrase(QStringLiteral("撤销失败，文件可能已被移动或删除"), look.language));
        w.view.settleAnimations();
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("alert"));
        faults = w.view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // Asked at the very end, so it covers each state that the window went through.
        QCOMPARE(w.view.networkRequests(), 0);
    }

    // Each settings tab (sync off, on, in flight), then About over the settings; texts whole, every
    // control reached by Tab.
    void panels_data() { sections_data(); }

    void panels()
    {
        QFETCH(ViewLook, look);
        MainWindow w(look);
        ZavikStore &store = w.view.store();
        // The login messages and the settings flag are set before loading, so the panel is built
        // open and in its final state.
        enableLoginItem(store, look.language);
        store.setIsSettingsWindowPresented(true);
        QVERIFY(w.load());
        QVERIFY(find(w.root, "settingsWindow")->isVisible());
        // The button belongs to a sync that is on. It is hidden here, shown once sync is enabled
        // and disabled while a sync runs.
        QVERIFY(!find(w.root, "syncNow")->isVisible());
        w.view.screenshot(QStringLiteral("settings"), QStringLiteral("general-sync-off"));
        QStringList faults = w.view.userFacingFaults() + w.view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        // The configuration is read as a copy, changed and set back. Changing the copy alone would
        // not reach the store or the view.
        RuleSyncConfiguration configuration = store.ruleSyncConfiguration();
        configuration.isEnabled = true;
        store.setRuleSyncConfiguration(configuration);
        w.view.settleAnimations();
        QVERIFY(find(w.root, "syncNow")->isVisible());
        w.view.screenshot(QStringLiteral("settings"), QStringLiteral("general-sync-on"));
        // The flag and the status are set together, as they are two separate values: one says that
        // a sync is running, the other what the row reports about it.
        store.setIsRuleSyncInFlight(true);
        store.setRuleSyncStatus(RuleSyncStatus::syncing());
        w.view.settleAnimations();
        QVERIFY(!find(w.root, "syncNow")->isEnabled());
        w.view.screenshot(QStringLiteral("settings"), QStringLiteral("general-sync-in-flight"));

        store.setSettingsTab(ZavikSettingsTab::menuBar);
        w.view.settleAnimations();
        w.view.screenshot(QStringLiteral("settings"), QStringLiteral("menu-bar"));
        faults = w.view.userFacingFaults() + w.view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        store.setSettingsTab(ZavikSettingsTab::sidebar);
        w.view.settleAnimations();
        // The sidebar is switched off at this point, so the choice of its side has nothing to act
        // on.
        QVERIFY(!find(w.root, "switchSide")->isEnabled());
        w.view.screenshot(QStringLiteral("settings"), QStringLiteral("sidebar-off"));
        // Off X11 (this offscreen platform too) the sidebar cannot dock: even switched on in the stored state,
        // its settings stay disabled and the switch's detail says why.
        store.setSidebarEnabled(true);
        // Both controls are disabled now, the switch included, although the stored state says on.
        // That tells this case from the one before, where the sidebar was merely off.
        w.view.settleAnimations();
        QVERIFY(!find(w.root, "switchSide")->isEnabled());
        QVERIFY(!find(w.root, "sidebarSwitch")->isEnabled());
        w.view.screenshot(QStringLiteral("settings"), QStringLiteral("sidebar-wayland"));
        faults = w.view.userFacingFaults() + w.view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // On X11 the switch's detail says what the sidebar does instead.
        SidebarWindowSystem::assume(true);
        // Takes the assumption back on every way out, also when a check below returns early.
        // Otherwise the tests after this one would believe they run on X11.
        const auto sessionsOwn = qScopeGuard([] { SidebarWindowSystem::assume(std::nullopt); });
        // The stored state is still on from the case before. Going off and on again makes it a
        // real change, which the view sees under the new assumption.
        store.setSidebarEnabled(false);
        store.setSidebarEnabled(true);
        w.view.settleAnimations();
        QVERIFY(find(w.root, "switchSide")->isEnabled());
        w.view.screenshot(QStringLiteral("settings"), QStringLiteral("sidebar-x11"));
        faults = w.view.userFacingFaults() + w.view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        // The settings are left open underneath, so that the Escape below has two panels to choose
        // from.
        store.setIsAboutPresented(true);
        w.view.settleAnimations();
        QVERIFY(find(w.root, "aboutWindow")->isVisible());
        w.view.screenshot(QStringLiteral("about"), QStringLiteral("over-settings"));
        faults = w.view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // One Escape closes the uppermost panel only: About goes and the settings stay.
        QTest::keyClick(&w.view.window(), Qt::Key_Escape);
        QVERIFY(!store.isAboutPresented());
        QVERIFY(store.isSettingsWindowPresented());
        QCOMPARE(w.view.networkRequests(), 0);
    }

    // Two renderers, two colour schemes and three sheets give twelve rows, with names such as
    // "settings light software".
    void sheetsHideWhatLiesBehind_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("software");
        for (const bool software : {true, false})
            for (const bool dark : {false, true})
                for (const char *sheet : {"settings", "about", "dryRun"})
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(QLatin1String(sheet), dark ? u"dark" : u"light",
                                                                            software ? u"software" : u"hardware")))
                        << ViewLook{dark} << QString::fromLatin1(sheet) << software;
    }

    // Nothing blurs what lies behind a sheet, so its glass is opaque whatever draws it: the sheet looks the same
    // over a black page and over a white one. On the software renderer the kit decides from the renderer, as in
    // the program; the hardware rows take the transparency a hardware renderer leaves on, the harness's default.
    void sheetsHideWhatLiesBehind()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, sheet);
        QFETCH(bool, software);
        // Each sheet is built alone from a few lines of QML, without the main window behind it.
        // The Dry Run brings a page controller along, because its panel reads its plans from one.
        static const QHash<QString, QByteArray> sheets{
            {QStringLiteral("settings"),
             "SettingsWindow { host: ContentViewPresentation { store: Store; updateService: UpdateService } }"},
            {QStringLiteral("about"), "AboutWindow {}"},
            {QStringLiteral("dryRun"), "RuleDryRunPanel { objectName: \"dryRunPanel\"; "
                                       "page: RulesPageController { objectName: \"page\"; store: Store } }"},
        };
        // Wanted for its store, its harness and the published service. Its root stays null, as the
        // sheet is loaded inline below.
        MainWindow w(look);
        QQuickItem *root =
            w.view.loadInline("import QtQuick\nimport Zavik.Ui\nItem {\n" + sheets.value(sheet) + "\n}", windowSize);
        QVERIFY(root);
        // Only the Dry Run's QML contains a controller, so the other two sheets skip this step.
        if (auto *page = root->findChild<RulesPageController *>(QStringLiteral("page"))) {
            // Its plans shown, not its loading state, whose spinner never stands still.
            w.view.store().setRules({pdfRule(QStringLiteral("Invoices into the Finance folder"))});
            showDryRun(w.view, root, *page, {plan(QStringLiteral("invoice-2026-03.pdf"))});
        }
        QQuickWindow &window = w.view.window();
        // The window draws in software in every row, the hardware ones too. What differs between
        // them is the transparency setting forced below, not the renderer.
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        // With nullopt the kit decides from the renderer, which reduces transparency here; with
        // false it is told to keep it, as on hardware. The next line confirms that the setting
        // took effect.
        ZavikColorScheme::shared().force(look.dark, software ? std::nullopt : std::optional<bool>(false));
        QCOMPARE(ZavikColorScheme::shared().reduceTransparency(), software);
        // The sheet is the one element written directly inside the outer Item, so it is that
        // item's first child.
        QQuickItem *card = root->childItems().constFirst();
        const qreal inset = 24; // past the rounded corners
        // The corners are left out because the page does show beside a rounded edge. With an inset
        // of 24 the compared area is 48 narrower and 48 lower than the card.
        const QRect inside = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()))
                                 .adjusted(inset, inset, -inset, -inset)
                                 .toAlignedRect();
        QVERIFY(!inside.isEmpty());
        const QString state = sheet + (software ? QStringLiteral("-software") : QStringLiteral("-hardware"));
        // The window's own colour stands for the page behind the sheet. Black and white lie
        // furthest apart, so even a faint transparency changes a pixel between the two pictures.
        window.setColor(Qt::black);
        const QImage overBlack = w.view.screenshot(QStringLiteral("sheet-over-black"), state).copy(inside);
        window.setColor(Qt::white);
        const QImage overWhite = w.view.screenshot(QStringLiteral("sheet-over-white"), state).copy(inside);
        // Counts all differing pixels instead of stopping at the first, so that the message tells
        // a stray edge from a sheet that shows through as a whole.
        qsizetype showsThrough = 0;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x)
                if (overBlack.pixel(x, y) != overWhite.pixel(x, y)) ++showsThrough;
        QVERIFY2(showsThrough == 0, qPrintable(QStringLiteral("%1 of %2 pixels show the page")
                                                   .arg(showsThrough)
                                                   .arg(qsizetype(inside.width()) * inside.height())));
    }

    // The sync folder and code rows while sync is on: no folder yet, waiting, synced, the code shown,
    // the code field, a refused code. Texts whole, every control reached by Tab.
    void ruleSyncRows_data() { sections_data(); }

    void ruleSyncRows()
    {
        QFETCH(ViewLook, look);
        MainWindow w(look);
        ZavikStore &store = w.view.store();
        QTemporaryDir shared;
        // The synced folder is a subfolder with a fixed name, because the row shows it in the
        // pictures and the name of a temporary directory changes with each run.
        QVERIFY(QDir(shared.path()).mkdir(QStringLiteral("Shared")));
        store.setIsSettingsWindowPresented(true);
        QVERIFY(w.load());
        // Settles, takes the picture and then looks for faults, so a state that fails still leaves
        // its picture behind.
        const auto shoot = [&w](const char *state) {
            w.view.settleAnimations();
            w.view.screenshot(QStringLiteral("settings"), QStringLiteral("general-sync-") + QLatin1String(state));
            const QStringList faults = w.view.userFacingFaults() + w.view.wordBreakFaults();
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        };
        // The folder row belongs to an enabled sync and has to be hidden before that.
        QVERIFY(!find(w.root, "syncFolderRow")->isVisible());

        RuleSyncConfiguration configuration = store.ruleSyncConfiguration();
        configuration.isEnabled = true;
        store.setRuleSyncConfiguration(configuration);
        // Enabled without a folder, sync has nowhere to write yet. It waits, and there is no code
        // to show, so that button is still disabled.
        QCOMPARE(store.ruleSyncStatus().kind, RuleSyncStatus::Kind::waiting);
        QVERIFY(find(w.root, "syncFolderRow")->isVisible());
        QVERIFY(!find(w.root, "showSyncCode")->isEnabled());
        shoot("no-folder");

        QVERIFY(store.chooseRuleSyncFolder(QDir(shared.path()).filePath(QStringLiteral("Shared"))));
        // The first pass runs in the background, so its result is awaited and not read at once.
        QTRY_COMPARE(store.ruleSyncStatus().kind, RuleSyncStatus::Kind::synced);
        QVERIFY(find(w.root, "showSyncCode")->isEnabled());
        shoot("synced");
        // The real status is kept and put back after the picture, so that the steps after it work
        // on a store that is synced again.
        const RuleSyncStatus synced = store.ruleSyncStatus();
        store.setRuleSyncStatus(RuleSyncStatus::waiting()); // as between a restart of monitoring and its pass
        shoot("waiting");
        store.setRuleSyncStatus(synced);

        // Sends the button's signal directly. This test is about the states of the rows; clicking
        // and typing have a test of their own below.
        QMetaObject::invokeMethod(find(w.root, "showSyncCode"), "clicked");
        QVERIFY(find(w.root, "copySyncCode")->isVisible());
        shoot("code-shown");

        QMetaObject::invokeMethod(find(w.root, "enterSyncCode"), "clicked");
        QVERIFY(find(w.root, "syncCodeEntry")->isVisible());
        shoot("code-entry");
        // Handed to the store without the field, since only the row's look after a refusal matters
        // here. This code is not one that the store accepts.
        store.enterRuleSyncCode(QStringLiteral("ABCD-EFGH"));
        QVERIFY(find(w.root, "syncCodeError")->isVisible());
        shoot("code-refused");
    }

    void aTypedCodeIsUsedByReturnOrTheButton_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Return in the field") << false;
        QTest::newRow("the Use button, clicked") << true;
    }

    // A code typed into the field and then used, by Return or by a click on Use (which takes the focus from
    // the field first), reaches the store alike: a mistyped one is refused in words and stays in the field.
    void aTypedCodeIsUsedByReturnOrTheButton()
    {
        QFETCH(bool, byButton);
        MainWindow w(ViewLook{});
        ZavikStore &store = w.view.store();
        QTemporaryDir shared;
        store.setIsSettingsWindowPresented(true);
        RuleSyncConfiguration configuration = store.ruleSyncConfiguration();
        // Sync has to be on before the window is loaded and a folder is chosen afterwards; the
        // code's rows hang on both.
        configuration.isEnabled = true;
        store.setRuleSyncConfiguration(configuration);
        QVERIFY(w.load());
        QVERIFY(store.chooseRuleSyncFolder(shared.path()));
        w.view.settleAnimations();
        QMetaObject::invokeMethod(find(w.root, "enterSyncCode"), "clicked");
        w.view.settleAnimations();
        QQuickItem *field = find(w.root, "syncCodeField");
        // Opening the entry puts the cursor into the field by itself, so the keys below need no
        // click first.
        QVERIFY(field->hasActiveFocus());
        const QString typed = QStringLiteral("ABCD-EFGH");
        // One key at a time, through the window, so the text passes through the field's own input
        // handling. The hyphen is typed like the letters.
        for (const QChar character : typed)
            QTest::keyClick(&w.view.window(), character.toLatin1());
        // A real click and not a sent signal: the press moves the focus away from the field first,
        // and the typed text has to survive that.
        if (byButton) {
            QQuickItem *use = find(w.root, "useSyncCode");
            QTest::mouseClick(&w.view.window(), Qt::LeftButton, {},
                              use->mapToScene(use->boundingRect().center()).toPoint());
        } else {
            QTest::keyClick(&w.view.window(), Qt::Key_Return);
        }
        w.view.settleAnimations();
        // The refusal proves that the code reached the store. It is compared as a whole sentence
        // in the store's language.
        QCOMPARE(store.ruleSyncCodeError(),
                 ZavikLocalizer::phrase(QStringLiteral("同步码无效，请检查后重试。"), store.appLanguage()));
        QVERIFY(find(w.root, "syncCodeError")->isVisible());
        // The mistyped code stays in place, so that the user can correct it instead of typing it
        // again.
        QCOMPARE(field->property("text").toString(), typed);
    }

    // A click on the tab moves the store's tab; the sidebar switch writes the store.
    void settingsControlsWriteTheStore()
    {
        MainWindow w(ViewLook{});
        ZavikStore &store = w.view.store();
        store.setIsSettingsWindowPresented(true);
        QVERIFY(w.load());
        // Tab 2 is the sidebar tab, as the store's value shows after the click.
        QQuickItem *tab = find(w.root, "settingsTab2");
        QVERIFY(tab);
        QMetaObject::invokeMethod(tab, "clicked");
        QCOMPARE(store.settingsTab(), ZavikSettingsTab::sidebar);
        w.view.settleAnimations();
        QQuickItem *toggle = find(w.root, "sidebarSwitch");
        // A press is played in its two parts: toggle flips the switch and toggled reports it. The
        // store is looked at after both.
        QMetaObject::invokeMethod(toggle, "toggle");
        QMetaObject::invokeMethod(toggle, "toggled");
        QVERIFY(store.sidebarEnabled());
        // The switch still agrees with the store once the store has answered.
        QVERIFY(toggle->property("checked").toBool());
        QQuickItem *backdrop = find(w.root, "settingsBackdrop");
        QMetaObject::invokeMethod(backdrop, "dismiss");
        QVERIFY(!store.isSettingsWindowPresented());
        // Closing the panel leaves the chosen tab in the store, so the settings open again where
        // they were left.
        QCOMPARE(store.settingsTab(), ZavikSettingsTab::sidebar);
    }

    // Each row names a panel, a spot and whether a click there leaves the panel open. Only the two
    // backdrop rows close one.
    void clicksOnAPanel_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("spot");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("settings, empty spot beside the tabs") << "settings" << "besideTabs" << true;
        QTest::newRow("settings, Enabled pill of the tray tab") << "settings" << "trayIconState" << true;
        QTest::newRow("settings, a row's title") << "settings" << "settingTitle" << true;
        QTest::newRow("settings, the backdrop beside it") << "settings" << "backdrop" << false;
        QTest::newRow("About, empty spot") << "about" << "besideLines" << true;
        QTest::newRow("About, the backdrop beside it") << "about" << "backdrop" << false;
    }

    // A click on a panel that nothing in it takes (an empty spot, a pill, a label) leaves the panel open;
    // only a click on the dimmed window around it closes it.
    void clicksOnAPanel()
    {
        QFETCH(QString, panel);
        QFETCH(QString, spot);
        QFETCH(bool, staysOpen);
        MainWindow w(ViewLook{});
        ZavikStore &store = w.view.store();
        store.setIsSettingsWindowPresented(true);
        // The tray pill exists on the menu bar tab only, so that row opens that tab; the others
        // use the general one.
        store.setSettingsTab(spot == u"trayIconState" ? ZavikSettingsTab::menuBar : ZavikSettingsTab::general);
        // The settings are open in the About rows too, which lets the last check see that closing
        // About leaves them.
        store.setIsAboutPresented(panel == u"about");
        QVERIFY(w.load());
        w.view.settleAnimations();
        QQuickItem *shown = find(w.root, panel == u"about" ? "aboutWindow" : "settingsWindow");
        QVERIFY(shown && shown->isVisible());
        QPointF point;
        // Turns the spot's name into a point in the window: 100 to the right of the tabs, the
        // middle of a named item, 12 in from the panel's lower right corner, or 40 to the left of
        // the panel for the backdrop.
        if (spot == u"besideTabs") {
            QQuickItem *tabs = find(w.root, "settingsTabs");
            point = tabs->mapToScene(QPointF(tabs->width() + 100, tabs->height() / 2));
        } else if (spot == u"trayIconState" || spot == u"settingTitle") {
            QQuickItem *item = find(shown, qPrintable(spot));
            QVERIFY(item && item->isVisible());
            point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        } else if (spot == u"besideLines") {
            point = shown->mapToScene(QPointF(shown->width() - 12, shown->height() - 12));
        } else {
            point = shown->mapToScene(QPointF(-40, shown->height() / 2));
        }
        // Makes sure that the point lies where the row says. A panel that changed its size could
        // otherwise put an "empty spot" outside and test the wrong thing.
        QVERIFY(shown->contains(shown->mapFromScene(point)) == (spot != u"backdrop"));
        QTest::mouseClick(&w.view.window(), Qt::LeftButton, {}, point.toPoint());
        w.view.settleAnimations();
        const bool open = panel == u"about" ? store.isAboutPresented() : store.isSettingsWindowPresented();
        QCOMPARE(open, staysOpen);
        // Closing About leaves the settings under it.
        QVERIFY(store.isSettingsWindowPresented() || panel != u"about");
    }

    // The Language menu closes on a choice, re-translates the panel it belongs to and stays closed.
    void languageMenuClosesOnAChoice()
    {
        MainWindow w(ViewLook{});
        ZavikStore &store = w.view.store();
        // Begins with the system setting, so that the choice of German is a change of the stored
        // value.
        store.setAppLanguage(ZavikLanguage::system);
        QVERIFY(w.load());
        store.setIsSettingsWindowPresented(true);
        w.view.settleAnimations();
        QQuickItem *picker = find(w.root, "languagePicker");
        // Looked up as a QObject below the picker, because a popup is not an item of the visual
        // tree.
        QObject *menu = picker->findChild<QObject *>(QStringLiteral("menu"));
        QTest::mouseClick(&w.view.window(), Qt::LeftButton, {},
                          picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2)).toPoint());
        w.view.settleAnimations();
        // The menu has to be fully open before the choice is clicked, or the click might land on
        // the panel beneath.
        QVERIFY(menu->property("opened").toBool());
        // The open menu's entries hang under the window's content item and not under the main
        // window's root, so the search starts there. Each entry's name ends in the number of its
        // language.
        QQuickItem *german =
            find(w.view.window().contentItem(), "choice" + QByteArray::number(int(ZavikLanguage::german)));
        QVERIFY(german);
        QTest::mouseClick(&w.view.window(), Qt::LeftButton, {},
                          german->mapToScene(QPointF(german->width() / 2, german->height() / 2)).toPoint());
        w.view.settleAnimations();
        QCOMPARE(store.appLanguage(), ZavikLanguage::german);
        // Asks for visible and not opened, because a popup stops counting as opened while it is
        // still fading out.
        QVERIFY(!menu->property("visible").toBool());
        QVERIFY(store.isSettingsWindowPresented());
        // The picker shows the language by its own name, also after the panel around it was
        // translated.
        QCOMPARE(picker->property("currentText").toString(), QStringLiteral("Deutsch"));
    }

    void trayTabWithoutATray_data() { sections_data(); }

    // Where no tray shows Zavik, the settings' tray tab says how to come back to Zavik and where its quick
    // actions are, and its pills claim no tray icon; whole in every look.
    void trayTabWithoutATray()
    {
        QFETCH(ViewLook, look);
        // Stands before the window, so that the window is built without a tray, and is taken back
        // only after the window is gone.
        ScopedDesktopTray tray(false);
        MainWindow w(look);
        ZavikStore &store = w.view.store();
        enableLoginItem(store, look.language);
        store.setSettingsTab(ZavikSettingsTab::menuBar);
        store.setIsSettingsWindowPresented(true);
        QVERIFY(w.load());
        w.view.settleAnimations();
        QQuickItem *state = find(w.root, "trayIconState");
        // The login item is enabled in the store, and still the pill has to say that the tray icon
        // is not available, without the emphasis of an active one.
        QCOMPARE(state->property("text").toString(), ZavikLocalizer::phrase(QStringLiteral("不可用"), look.language));
        QVERIFY(!state->property("isEmphasized").toBool());
        w.view.screenshot(QStringLiteral("settings"), QStringLiteral("menu-bar-no-tray"));
        const QStringList faults = w.view.userFacingFaults() + w.view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // The alert takes the keys: Escape dismisses it and clears the error; an empty error still shows it.
    void alertKeys_data()
    {
        QTest::addColumn<int>("key");
        // Both keys have to do the same: the alert has a single button, so accepting and
        // cancelling both mean dismissing it.
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("return") << int(Qt::Key_Return);
    }

    void alertKeys()
    {
        QFETCH(int, key);
        MainWindow w(ViewLook{});
        QVERIFY(w.load());
        // The error is empty but present, so the alert has to come up and take the key all the
        // same.
        w.view.store().setLastError(QString());
        w.view.settleAnimations();
        QVERIFY(find(w.root, "alertOK"));
        QTest::keyClick(&w.view.window(), Qt::Key(key));
        // The error is cleared by the key itself, before any animation. The button disappears only
        // after the alert has faded.
        QCOMPARE(w.view.store().lastError(), std::nullopt);
        w.view.settleAnimations();
        // After the animation the button is no longer found at all, so the alert is taken out of
        // the tree and not just hidden.
        QVERIFY(!find(w.root, "alertOK"));
    }

    void quickPanelButton_data() { sections_data(); }

    // Only where no tray shows Zavik does the header carry the quick panel's button: it reads the automation's
    // state and opens the panel under itself.
    void quickPanelButton()
    {
        QFETCH(ViewLook, look);
        {
            // A block of its own, so that this window is destroyed before the tray is declared
            // missing and the second window publishes its update service.
            MainWindow withTray(look);
            QVERIFY(withTray.load());
            QVERIFY(!find(withTray.root, "quickPanelButton")->isVisible());
        }
        QList<QRect> opened;
        ScopedDesktopTray tray(false);
        // These calls are shared by the whole program, so whatever is put in here would be used by
        // later tests as well.
        QuickPanelWindowCalls &calls = QuickPanelWindowCalls::program();
        calls.showQuickPanelBelow = [&opened](QRect anchor) { opened << anchor; };
        MainWindow w(look);
        // Set before loading, so the button has to read the state when it is made. Its text is the
        // phrase for running.
        w.view.store().setIsBackgroundAutomationRunning(true);
        QVERIFY(w.load());
        QQuickItem *button = find(w.root, "quickPanelButton");
        QVERIFY(button->isVisible());
        QCOMPARE(button->property("text").toString(), ZavikLocalizer::text(ZavikLocalizationKey::running, look.language));
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("no-tray"));
        const QStringList faults = w.view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // Taken before the click, as the place of the button at the moment it was pressed is what
        // the panel should be given.
        const QPointF corner = button->mapToGlobal(QPointF(0, 0));
        QTest::mouseClick(&w.view.window(), Qt::LeftButton, {},
                          button->mapToScene(button->boundingRect().center()).toPoint());
        // Removes the recorder straight after the click. It holds a reference to opened, which
        // ends with this function.
        calls = {};
        // One click opens the panel once, and the anchor is the button's whole rectangle in screen
        // coordinates, rounded outwards to whole pixels.
        QCOMPARE(opened, (QList<QRect>{QRectF(corner, button->size()).toAlignedRect()}));
    }

    void statusLine_data() { sections_data(); }

    // A sixth pinned rule is refused with the store's status line, which stays along the window's bottom
    // on every page; a report longer than two lines is cut on its second and shown whole on hover.
    void statusLine()
    {
        QFETCH(ViewLook, look);
        MainWindow w(look);
        ZavikStore &store = w.view.store();
        QList<OrganizationRule> rules;
        for (int i = 1; i <= 6; ++i) {
            OrganizationRule rule;
            rule.name = QStringLiteral("Rule %1").arg(i);
            // Rules 1 to 5 are pinned and the sixth is not, so the limit is just reached and the
            // next request is the first to be refused.
            rule.isPinnedToMenuBar = i <= 5;
            rules.append(rule);
        }
        store.setRules(rules);
        QVERIFY(w.load());
        // The call says no by its return value and explains itself in the status message, which is
        // what the line has to show.
        QVERIFY(!store.setRulePinnedToMenuBar(rules.last().id, true));
        const QString limit = ZavikLocalizer::phrase(QStringLiteral("菜单栏最多显示 5 条常用规则"), look.language);
        QCOMPARE(store.statusMessage(), limit);
        QQuickItem *line = find(w.root, "statusLineText");
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->property("text").toString(), limit);
        // The line's lower edge must not lie below the window, so the text is in view and not
        // merely marked visible.
        QVERIFY(line->mapToScene(QPointF(0, line->height())).y() <= w.root->height());
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("status-line-rules"));
        const QStringList faults = w.view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        // The same line item is kept through the page changes. It belongs to the window and not to
        // a page, so the pointer stays good and the text stays the same.
        for (const AppSection section : {AppSection::organize, AppSection::history}) {
            store.setSelectedSection(section);
            w.view.settleAnimations();
            QVERIFY(line->isVisible());
            QCOMPARE(line->property("text").toString(), limit);
        }
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("status-line-history"));

        // Three copies of a two-line report are far longer than two lines of the window, and the
        // breaks inside them have to go.
        store.setStatusMessage(
            QStringLiteral("Exported 240 rules to /home/mira/Documents/Backups/Zavik/rules-2026-03-01.zavikrules\n"
                           "Every rule kept its folders, its tags and its schedule.")
                .repeated(3));
        w.view.settleAnimations();
        // Read from the item because the line shows the report without its breaks, and the harness
        // has to be told the text as it is shown.
        w.view.allowTexts({line->property("text").toString()}); // the test's own line, in English throughout
        // Two lines and truncated together mean that the text was cut on the second line, not that
        // it happened to fit.
        QCOMPARE(line->property("lineCount").toInt(), 2);
        QVERIFY(line->property("truncated").toBool());
        QVERIFY(!line->property("text").toString().contains(QLatin1Char('\n')));
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("status-line-long"));
    }

    void reportThatSaysWhatToDoIsWhole_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QSize>("size");
        // One dark look in German and five light ones make six looks, and each is tried at two
        // sizes, which gives twelve rows.
        QList<ViewLook> looks{{true, ZavikLanguage::german, false}};
        for (const ZavikLanguage language : {ZavikLanguage::english, ZavikLanguage::german, ZavikLanguage::spanish,
                                             ZavikLanguage::french, ZavikLanguage::japanese})
            looks.append({false, language, false});
        for (const ViewLook &look : looks) {
            // The default window is wider and higher than the smallest by 83 and 53, so a text can
            // fit on one line here and need two in the row below.
            QTest::newRow(qPrintable(look.suffix() + u" default"_s)) << look << QSize(1203, 773);
            QTest::newRow(qPrintable(look.suffix() + u" smallest"_s)) << look << windowSize;
        }
    }

    // The review queue's "nothing was run" report ends on what to do next: at the window's first and
    // smallest size the status line shows it whole, on a second line where one is not enough, above the
    // window's bottom edge and without covering the page.
    void reportThatSaysWhatToDoIsWhole()
    {
        QFETCH(ViewLook, look);
        QFETCH(QSize, size);
        MainWindow w(look);
        // Loaded directly, because load() always uses the one fixed size. Root has to be set by
        // hand for the lookups that follow.
        w.root = w.view.loadModuleFile(u"ContentView.qml"_s, size);
        QVERIFY(w.root);
        const QString report = ZavikLocalizer::phrase(
            u"未执行任何动作：所选步骤都在等待同一文件的前一步，而那一步未被选中或已不在复查队列中。请一并选中前一步，或刷新复查队列。"_s,
            look.language);
        w.view.store().setSelectedSection(AppSection::organize);
        w.view.store().setStatusMessage(report);
        QQuickItem *line = find(w.root, "statusLineText");
        QQuickItem *band = find(w.root, "statusLine");
        // Waits for the text itself to arrive, so that the measurements below are not taken from
        // an earlier or empty line.
        QVERIFY(w.view.settleUntil([&] { return line->property("text").toString() == report; }));
        QVERIFY2(!line->property("truncated").toBool(), qPrintable(report));
        QVERIFY(line->property("lineCount").toInt() <= 2);
        // Three edges are compared from the inside out: the text ends within its band, the band
        // within the window, and the page ends where the band begins.
        QVERIFY(line->mapToScene(QPointF(0, line->height())).y() <= band->mapToScene(QPointF(0, band->height())).y());
        QVERIFY(band->mapToScene(QPointF(0, band->height())).y() <= w.root->height());
        // Half a pixel is allowed, because a layout can put an edge between two pixels without
        // anything being covered.
        QVERIFY(find(w.root, "pages")->mapToScene(QPointF(0, find(w.root, "pages")->height())).y() <=
                band->mapToScene(QPointF(0, 0)).y() + 0.5);
        w.view.screenshot(u"main-window"_s, u"status-line-nothing-run-%1x%2"_s.arg(size.width()).arg(size.height()));
        const QStringList faults = w.view.userFacingFaults() + w.view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // The header's segments and Ctrl+1, 2 and 3 switch the page; under the settings panel the keys do not.
    void pageSwitchAndKeys()
    {
        MainWindow w(ViewLook{});
        QVERIFY(w.load());
        ZavikStore &store = w.view.store();
        QQuickItem *review = find(w.root, "pageTab1");
        QVERIFY(review && review->isVisible());
        // Clicks are sent in the window's coordinates, so the middle of the tab is mapped from its
        // own system first.
        const QPoint centre = review->mapToScene(QPointF(review->width() / 2, review->height() / 2)).toPoint();
        QTest::mouseClick(&w.view.window(), Qt::LeftButton, {}, centre);
        QCOMPARE(store.selectedSection(), AppSection::organize);
        w.view.settleAnimations();
        QCOMPARE(w.currentPage(), QStringLiteral("organizePage"));

        // Goes on from the review page, so key 3 and then key 1 each have to make a change. The
        // store is read at once, as the key acts on it and the page follows.
        QTest::keyClick(&w.view.window(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(store.selectedSection(), AppSection::history);
        QTest::keyClick(&w.view.window(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(store.selectedSection(), AppSection::rules);
        w.view.settleAnimations();
        QCOMPARE(w.currentPage(), QStringLiteral("rulesPage"));

        // Opened over the rules page. Ctrl+2 would lead to the review page, so an unchanged
        // section shows that the key was held back.
        store.setIsSettingsWindowPresented(true);
        w.view.settleAnimations();
        QTest::keyClick(&w.view.window(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(store.selectedSection(), AppSection::rules);
    }

    // A page takes clicks from the moment it shows: "Undo Last Organization", pressed while the history page
    // is still coming in, right after a clean-up, reaches the store (whose undo then reports, here that the
    // file is gone), where the press used to be swallowed by the page change.
    void aPageComingInTakesClicks()
    {
        MainWindow w(ViewLook{});
        OperationLog cleaned;
        cleaned.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/.config/quill/settings.ini"));
        cleaned.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/.local/share/Trash/files/settings.ini"));
        // The entry describes a clean-up whose file does not exist in the trash. The undo
        // therefore has to fail, and its error is the sign that the click arrived.
        cleaned.actionKind = RuleActionKind::moveToTrash;
        cleaned.outcome = OperationLogOutcome::completed;
        cleaned.canUndo = true;
        ZavikStore &store = w.view.store();
        store.setLogs({cleaned});
        QVERIFY(w.load());
        // Clears whatever was reported while loading, so that an error found later can only come
        // from the undo.
        store.setLastError(std::nullopt);

        store.setSelectedSection(AppSection::history);
        // Moves the animation on by 100 ms instead of settling it, so the page is still coming in
        // when the click falls.
        w.view.advanceAnimations(std::chrono::milliseconds(100));
        QCOMPARE(w.currentPage(), QStringLiteral("historyPage"));
        // Searched inside the history page only, so that another item with this name in the window
        // cannot be hit instead.
        QQuickItem *undo = find(find(w.root, "historyPage"), "undo");
        QVERIFY(undo && undo->isVisible() && undo->isEnabled());
        const QPointF centre = undo->mapToScene(QPointF(undo->width() / 2, undo->height() / 2));
        QTest::mouseClick(&w.view.window(), Qt::LeftButton, {}, centre.toPoint());
        // The undo reports from the background, so the error is awaited for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(store.lastError().has_value(), 5000);
        w.view.settleAnimations();
    }

    void dryRunRowsAtTheSmallestWindow_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // In a window of 1,200 × 770 the Dry Run's list takes the panel's free height and shows at least eight
    // whole rows, the protected ones with their note among them.
    void dryRunRowsAtTheSmallestWindow()
    {
        QFETCH(ViewLook, look);
        MainWindow w(look);
        ZavikStore &store = w.view.store();
        store.setRules({pdfRule(QStringLiteral("Invoices into the Finance folder"))});
        // The size is set here, so this test also fills in root itself instead of calling load().
        w.root = w.view.loadModuleFile(QStringLiteral("ContentView.qml"), QSize(1200, 770));
        QVERIFY(w.root);
        QList<OrganizationPlan> plans;
        for (int n = 1; n <= 20; ++n) {
            // The number is padded to two digits, from invoice-2026-01.pdf to invoice-2026-20.pdf,
            // so the names are equally long.
            plans.append(plan(QStringLiteral("invoice-2026-%1.pdf").arg(n, 2, 10, QChar(u'0'))));
            // Rows 7 and 14 are blocked. The first of them lies within the first eight rows, so
            // the note's extra text has to fit into the count checked below.
            if (n % 7 == 0) plans.last().executionBlockReason = QStringLiteral("已跳过 · 位于项目内");
        }
        // The controller is the one that the loaded page made for itself, so the preview opens in
        // the real window and not in a separate panel.
        auto *page = w.root->findChild<RulesPageController *>(QStringLiteral("rulesPageController"));
        QVERIFY(page);
        showDryRun(w.view, w.root, *page, plans);

        QQuickItem *list = find(w.root, "planRows");
        QVERIFY(list && list->isVisible());
        // The list's rectangle in the window. A row counts only when it lies completely inside it,
        // so one cut off at the lower edge is left out.
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        qsizetype whole = 0;
        // A list makes its rows as they are needed, so the harness is asked to wait for eight of
        // them before they are measured.
        for (QQuickItem *row : w.view.itemsOnceMade(list, "planRow", 8))
            if (row->isVisible() && shown.contains(row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))))
                ++whole;
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("dry-run-1200x770"));
        QVERIFY2(whole >= 8, qPrintable(QStringLiteral("%1 whole rows").arg(whole)));
        QStringList faults = w.view.userFacingFaults();
        // Faults that quote one of this test's own paths are put aside. They are long sample data,
        // not texts of the program.
        faults.removeIf([](const QString &fault) { return fault.contains(u"/home/mira/"); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // The toast stays while the pointer is over it, also when a newer toast takes its place there, and has
    // its full time again once the pointer leaves.
    void toastHeldUnderThePointer()
    {
        MainWindow w(ViewLook{});
        QVERIFY(w.load());
        ZavikStore &store = w.view.store();
        store.showUndoToast(7, QUuid::createUuid(), OperationExecutionOrigin::manual);
        w.view.settleAnimations();
        QQuickItem *card = find(w.root, "undoToast");
        QVERIFY(card && card->isVisible());
        // A point on the card, a third of the way across and half way down, kept for the whole
        // test so that the pointer stays still when the toast changes.
        const QPoint over = card->mapToScene(QPointF(card->width() / 3, card->height() / 2)).toPoint();
        QTest::mouseMove(&w.view.window(), over);
        // The hover state arrives through the event loop, and the hold depends on it, so it has to
        // be there before the clock moves.
        QTRY_VERIFY(card->property("hovered").toBool());
        w.view.storeTime().advance(60'000);
        QVERIFY(store.undoToast());
        QCOMPARE(store.undoToast()->fileCount, 7);

        // The pointer does not move here. The newer toast appears beneath it and has to be held
        // without a new hover event.
        store.showUndoToast(2, QUuid::createUuid(), OperationExecutionOrigin::background);
        w.view.settleAnimations();
        w.view.storeTime().advance(60'000);
        QVERIFY(store.undoToast());
        QCOMPARE(store.undoToast()->fileCount, 2);

        // Goes straight up to a height of 10, which is off the card, so the hover ends.
        QTest::mouseMove(&w.view.window(), QPoint(over.x(), 10));
        QTRY_VERIFY(!card->property("hovered").toBool());
        // Checks the boundary from both sides: one millisecond before the full time the toast
        // still stands, and with the last one it goes. The time spent under the pointer is not
        // counted.
        w.view.storeTime().advance(ZavikStore::undoToastDuration.count() - 1);
        QVERIFY(store.undoToast());
        w.view.storeTime().advance(1);
        QCOMPARE(store.undoToast(), std::nullopt);
    }

    // A finished run's toast stands clear of the run panel at the smallest window, where the two meet; the
    // panel keeps its size as the toast arrives (a panel resized as its run ends brought the window down).
    void toastClearOfTheRunPanel_data()
    {
        // Three looks instead of all: the texts of English, German and Japanese differ in length,
        // and one of the rows is dark.
        QTest::addColumn<ViewLook>("look");
        QTest::newRow("light-en") << ViewLook{};
        QTest::newRow("dark-de") << ViewLook{true, ZavikLanguage::german, false};
        QTest::newRow("light-ja") << ViewLook{false, ZavikLanguage::japanese, false};
    }

    void toastClearOfTheRunPanel()
    {
        QFETCH(ViewLook, look);
        MainWindow w(look);
        QVERIFY(w.load());
        ZavikStore &store = w.view.store();
        store.setSelectedSection(AppSection::rules);
        RuleExecutionSession run;
        run.ruleName = QStringLiteral("Invoices");
        // The action is stored as its Chinese source phrase and translated for display, as the
        // text expected further down shows.
        run.actionName = QStringLiteral("移动到文件夹");
        for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")}) {
            RuleExecutionItem item;
            item.fileName = name;
            item.sourcePath = QStringLiteral("/home/u/Downloads");
            item.destinationName = QStringLiteral("Invoices");
            item.actionName = run.actionName;
            item.status = RuleExecutionItemStatus::succeeded(name);
            run.items.append(item);
        }
        // The session is put together by hand in its finished state, with counts that agree with
        // its three items. Nothing is moved on disk.
        run.stage = RuleExecutionStage::completed;
        run.processedCount = run.successCount = 3;
        store.setRuleExecutionSession(run);
        w.view.settleAnimations();
        QQuickItem *panel = find(w.root, "executionOverlay");
        QVERIFY(panel && panel->isVisible());
        // Measured while there is no toast, so that the comparison after it arrives can show any
        // change of height.
        const qreal heightBeforeTheToast = panel->height();
        store.showUndoToast(3, QUuid::createUuid(), OperationExecutionOrigin::manual);
        w.view.settleAnimations();
        QQuickItem *card = find(w.root, "undoToast");
        QVERIFY(card && card->isVisible());
        QCOMPARE(panel->height(), heightBeforeTheToast);
        // Both rectangles are mapped into the window, since the panel and the card have different
        // parents and their own coordinates cannot be compared.
        const QRectF panelArea = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        const QRectF cardArea = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        // Tells the harness about the run's own texts: the action's name as stored, and its
        // translation with the destination behind it.
        w.view.allowTexts({run.items.first().actionName, ZavikLocalizer::phrase(run.actionName, look.language) +
                                                             QStringLiteral(" → Invoices")});
        w.view.screenshot(QStringLiteral("main-window"), QStringLiteral("run-finished-with-toast"));
        // The message gives the upper and lower edges of both, so a failure shows by how much they
        // overlap.
        QVERIFY2(!panelArea.intersects(cardArea),
                 qPrintable(QStringLiteral("panel %1..%2, toast %3..%4").arg(panelArea.top()).arg(panelArea.bottom())
                                .arg(cardArea.top()).arg(cardArea.bottom())));
    }

    // The toast's close button clears the toast the card shows; the section change rebuilds the page.
    void toastCloseAndFreshPages()
    {
        MainWindow w(ViewLook{});
        QVERIFY(w.load());
        // Dashboard and rules both show the rules page, so this is the change where a kept page
        // would go unnoticed by its name.
        w.view.store().setSelectedSection(AppSection::dashboard);
        w.view.settleAnimations();
        // Kept only to compare the two addresses. The page may be gone after the change, so it
        // must not be used through this pointer.
        QObject *before = find(w.root, "pages")->property("currentItem").value<QObject *>();
        w.view.store().setSelectedSection(AppSection::rules);
        w.view.settleAnimations();
        QObject *after = find(w.root, "pages")->property("currentItem").value<QObject *>();
        QVERIFY(after && after != before);

        w.view.store().setUndoToast(toast(OperationExecutionOrigin::manual));
        w.view.settleAnimations();
        QQuickItem *close = find(w.root, "toastDismiss");
        QVERIFY(close && close->isVisible());
        // Clears the store's toast at once, while the card itself still has to fade away.
        QMetaObject::invokeMethod(close, "clicked");
        QCOMPARE(w.view.store().undoToast(), std::nullopt);
        w.view.settleAnimations();
        // Two more seconds of animation, so that the layer has every chance to finish fading. The
        // message below tells apart a layer that still counts as shown and one still animating.
        w.view.advanceAnimations(std::chrono::milliseconds(2000));
        QQuickItem *layer = find(w.root, "toastLayer");
        QVERIFY2(!layer->isVisible(), qPrintable(QStringLiteral("shown %1 animating %2")
                                                     .arg(layer->property("shown").toBool())
                                                     .arg(layer->property("animating").toBool())));
    }
};

ZAVIK_VIEW_TEST_MAIN(TestMainWindowView)
#include "tst_main_window_view.moc"
