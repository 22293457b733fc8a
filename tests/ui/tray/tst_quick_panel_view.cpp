// The quick panel and its history readout as a user sees them, in every reviewed look: states of the
// automation, the pinned rules, Undo and the update row; hover; a row that acts and closes the panel.

#include "model/zavik_localizer.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/support_item_lookup.h"
#include "ui/support_scoped_desktop_tray.h"
#include "ui/support_update_service_fixture.h"
#include "ui/support_view_harness.h"
#include "ui/tray/quick_history_presentation.h"
#include "ui/tray/quick_panel_presentation.h"

#include <QQuickItem>
#include <QtTest>

namespace {

// Shown as written in every language: the automation's subtitles, the 30-day counter, the rule names.
OrganizationRule pinned(const QString &name, bool enabled = true)
{
    OrganizationRule made;
    made.name = name;
    made.isPinnedToMenuBar = true;
    made.isEnabled = enabled;
    return made;
}

HistoricalOrganizationMetrics someHistory()
{
    HistoricalOrganizationMetrics metrics;
    const QList<qint64> counts{3, 0, 12, 27, 1, 0, 9};
    for (qsizetype i = 0; i < counts.size(); ++i)
        metrics.recentDailyStats.append({QDateTime(QDate(2026, 2, 23).addDays(i), QTime(0, 0)), counts.at(i), 0});
    metrics.fileTypeStats = {
        {QStringLiteral("PDF"), 31, 0, {}}, {QStringLiteral("PNG"), 14, 0, {}}, {QStringLiteral("ZIP"), 2, 0, {}}};
    metrics.totalItems = 1204;
    metrics.todayItems = 9;
    metrics.last30DaysItems = 188;
    return metrics;
}

// Weekday abbreviations come from the language's locale, legend entries from the store's translated type names
// with their counts: no phrase-table row stands for either.
void allowBuiltTexts(ViewHarness &view, QQuickItem *summary)
{
    const auto *history = summary->property("presentation").value<QuickHistoryPresentation *>();
    for (const QVariantList &rows : {history->dailyColumns(), history->legend()})
        for (const QVariant &row : rows) {
            const QVariantMap values = row.toMap();
            view.allowTexts(
                {values.value(QStringLiteral("dayLabel")).toString(), values.value(QStringLiteral("text")).toString()});
        }
}

struct PanelView {
    UpdateServiceFixture updates;
    ViewHarness view;
    QStringList closes;
    QStringList windows;
    StatusQuickPanelViewModel viewModel{
        [this](bool animated) { closes << (animated ? QStringLiteral("fade") : QStringLiteral("now")); }};
    QQuickItem *root = nullptr;

    explicit PanelView(ViewLook look) : updates(look.language), view(look)
    {
        UpdateServiceSingleton::setInstance(updates.service.get());
        QuickPanelWindowCalls &calls = QuickPanelWindowCalls::program();
        calls.showMainWindow = [this](std::optional<AppSection>) { windows << QStringLiteral("main"); };
        calls.quit = [this] { windows << QStringLiteral("quit"); };
    }
    ~PanelView()
    {
        QuickPanelWindowCalls::program() = {};
        UpdateServiceSingleton::setInstance(nullptr);
    }

    QQuickItem *load()
    {
        root = view.loadModuleFile(QStringLiteral("ZavikMenuBarPanel.qml"), QSize(306, 700),
                                   {{QStringLiteral("viewModel"), QVariant::fromValue(&viewModel)}});
        return root;
    }
    // The window as large as the panel, as the controller makes it.
    void fit()
    {
        view.settleAnimations();
        // The layouts take their sizes when the window is polished, before a frame: a section shown since
        // the last frame counts only then.
        (void)view.window().grabWindow();
        const QSize size(std::max(306, int(std::ceil(root->implicitWidth()))), int(std::ceil(root->implicitHeight())));
        view.window().resize(size);
        root->setSize(QSizeF(size));
        view.settleAnimations();
    }
    void shoot(const QString &state)
    {
        fit();
        allowBuiltTexts(view, find(root, "historySummary"));
        view.screenshot(QStringLiteral("quick-panel"), state);
        const QStringList faults = view.userFacingFaults() + view.wordBreakFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }
    QPoint centreOf(const char *name)
    {
        return find(root, name)->mapToScene(find(root, name)->boundingRect().center()).toPoint();
    }
};

} // namespace

class TestQuickPanelView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks(true))
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // Running and stopped, without and with five pinned rules, Undo off and on, an update downloading and one
    // ready: every text whole and translated, no row reachable by Tab.
    void states()
    {
        QFETCH(ViewLook, look);
        PanelView p(look);
        ZavikStore &store = p.view.store();
        store.setIsBackgroundAutomationRunning(true);
        OperationLog undoable;
        undoable.canUndo = true;
        store.setLogs({undoable});
        QVERIFY(p.load());
        QVERIFY(!find(p.root, "rulesSection")->isVisible());
        // The tray's own menu quits Zavik.
        QVERIFY(find(p.root, "quitRow") && !find(p.root, "quitRow")->isVisible());
        p.shoot(QStringLiteral("running"));
        p.shoot(QStringLiteral("pinned-0"));

        // The automation row closes the panel; the next opening builds it anew with the other subtitle.
        store.setIsBackgroundAutomationRunning(false);
        QVERIFY(p.load());
        p.shoot(QStringLiteral("stopped"));

        const QStringList names{QStringLiteral("Invoices to Documents"), QStringLiteral("Screenshots"),
                                QStringLiteral("Old installers to Trash"), QStringLiteral("Photos by month"),
                                QStringLiteral("Receipts")};
        QList<OrganizationRule> rules;
        for (const QString &name : names)
            rules << pinned(name, name != names.at(2));
        p.view.allowTexts(names);
        store.setRules(rules);
        const qreal withoutRules = p.root->implicitHeight();
        p.shoot(QStringLiteral("pinned-5"));
        QVERIFY(find(p.root, "rulesSection")->isVisible());
        QVERIFY(p.root->implicitHeight() > withoutRules + 5 * 40);

        store.setLogs({});
        p.fit();
        QQuickItem *undo = find(p.root, "undoRow");
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->opacity(), 0.68);
        p.shoot(QStringLiteral("undo-off"));

        p.updates.download();
        QVERIFY(!find(p.root, "updateRow")->isEnabled());
        p.shoot(QStringLiteral("downloading"));
        p.updates.readyToRestart();
        QVERIFY(find(p.root, "updateRow")->isEnabled());
        // Opened again, as the controller builds the panel anew for each opening, it takes the width the
        // longer German restart row needs.
        QVERIFY(p.load());
        p.shoot(QStringLiteral("ready"));
        QCOMPARE(p.view.networkRequests(), 0);
    }

    // Hovering a row turns it to the selection colours on the selection fill; the disabled Undo row does
    // not react. A row closes the panel at once and opens the main window.
    void hoverAndAct()
    {
        PanelView p({});
        QVERIFY(p.load());
        p.fit();
        QTest::mouseMove(&p.view.window(), p.centreOf("settingsRow"));
        p.view.settleAnimations();
        QCOMPARE(find(find(p.root, "settingsRow"), "selectionFill")->opacity(), 1.0);
        QCOMPARE(find(find(p.root, "settingsRow"), "rowTitle")->property("color").value<QColor>(),
                 find(p.root, "settingsRow")->property("titleColor").value<QColor>());
        QVERIFY(find(p.root, "settingsRow")->property("isHovered").toBool());
        allowBuiltTexts(p.view, find(p.root, "historySummary"));
        p.view.screenshot(QStringLiteral("quick-panel"), QStringLiteral("hover"));

        QTest::mouseMove(&p.view.window(), p.centreOf("undoRow"));
        p.view.settleAnimations();
        QVERIFY(!find(p.root, "undoRow")->property("isHovered").toBool());
        QCOMPARE(find(find(p.root, "undoRow"), "selectionFill")->opacity(), 0.0);

        QTest::mouseClick(&p.view.window(), Qt::LeftButton, {}, p.centreOf("openRow"));
        QCOMPARE(p.closes, QStringList{"now"});
        QCOMPARE(p.windows, QStringList{"main"});
        // No row takes the keyboard focus.
        QVERIFY(!find(p.root, "openRow")->hasActiveFocus());
    }

    void quitRow_data() { states_data(); }

    // Opened from the main window where no tray shows Zavik, the panel ends its window section with Quit
    // Zavik, whole in every language; the row closes the panel at once and quits.
    void quitRow()
    {
        QFETCH(ViewLook, look);
        ScopedDesktopTray tray(false);
        PanelView p(look);
        QVERIFY(p.load());
        p.fit();
        QQuickItem *quit = find(p.root, "quitRow");
        QVERIFY(quit && quit->isVisible());
        QCOMPARE(quit->property("title").toString(),
                 ZavikLocalizer::phrase(QStringLiteral("退出 Zavik"), look.language));
        QVERIFY(quit->mapToScene(QPointF(0, 0)).y() > find(p.root, "settingsRow")->mapToScene(QPointF(0, 0)).y());
        p.shoot(QStringLiteral("no-tray"));
        QTest::mouseClick(&p.view.window(), Qt::LeftButton, {}, p.centreOf("quitRow"));
        QCOMPARE(p.closes, QStringList{"now"});
        QCOMPARE(p.windows, QStringList{"quit"});
    }

    // A pinned rule's switch turns only its rule off and leaves the panel open.
    void ruleSwitch()
    {
        PanelView p({});
        p.view.store().setRules({pinned(QStringLiteral("A")), pinned(QStringLiteral("B"))});
        QVERIFY(p.load());
        p.fit();
        QQuickItem *firstSwitch = find(p.root, "ruleSwitch");
        QTest::mouseClick(&p.view.window(), Qt::LeftButton, {},
                          firstSwitch->mapToScene(firstSwitch->boundingRect().center()).toPoint());
        QVERIFY(!p.view.store().rules().at(0).isEnabled);
        QVERIFY(p.view.store().rules().at(1).isEnabled);
        QVERIFY(p.closes.isEmpty());
    }

    void history_data() { states_data(); }

    // The readout with a week of history and without any; a click anywhere in it runs its action.
    void history()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("ZavikQuickHistorySummary.qml"), QSize(280, 160));
        QVERIFY(root);
        auto *presentation = root->property("presentation").value<QuickHistoryPresentation *>();
        presentation->setMetrics(someHistory());
        allowBuiltTexts(view, root);
        view.settleAnimations();
        const auto fit = [&] {
            view.window().resize(280, int(std::ceil(root->implicitHeight())));
            root->setSize(QSizeF(280, std::ceil(root->implicitHeight())));
            view.settleAnimations();
        };
        fit();
        view.screenshot(QStringLiteral("quick-history"), QStringLiteral("data"));
        QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        presentation->setMetrics(HistoricalOrganizationMetrics{});
        fit();
        view.screenshot(QStringLiteral("quick-history"), QStringLiteral("empty"));
        faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        QSignalSpy clicked(root, SIGNAL(clicked()));
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, QPoint(12, int(root->height()) - 6));
        QCOMPARE(clicked.size(), 1);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestQuickPanelView)
#include "tst_quick_panel_view.moc"
