#include "engine/rule_package_codec.h"
#include "model/record_coding.h"
#include "store/support_manual_time.h"
#include "ui/rules/rules_page_controller.h"
#include "ui/shell/system_dialogs_singleton.h"
#include "ui/support_fake_system_dialogs.h"
#include "ui/support_item_lookup.h"
#include "ui/support_rule_page_fixtures.h"
#include "ui/support_stamped_clicks.h"
#include "ui/support_view_harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QtTest>

namespace {

const QSize windowSize(1000, 680);

const QByteArray pageSource = R"(
import QtQuick
import Zavik.Ui
Item {
    NightSkyBackground {}
    RulesView {
        objectName: "rulesView"
        anchors.fill: parent
        anchors.topMargin: 22
    }
}
)";

MonitoredFolder folder(const QString &path)
{
    MonitoredFolder made;
    made.url = QUrl::fromLocalFile(path);
    return made;
}

OrganizationPlan plan(const QString &name)
{
    OrganizationPlan made;
    made.file.name = name;
    made.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Downloads/") + name);
    made.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Documents/") + name);
    return made;
}

OperationLog log()
{
    OperationLog made;
    made.summary = QStringLiteral("移动 invoice.pdf");
    return made;
}

QList<OrganizationRule> threeRules()
{
    OrganizationRule paused = pdfRule(QStringLiteral("Screenshots to Pictures"));
    paused.isEnabled = false;
    return {pdfRule(QStringLiteral("Invoices to Documents")), paused, pdfRule(QStringLiteral("Installers to Trash"))};
}

// The page in one look over a store made for the state, with dialogs that the test answers.
struct RulesPage {
    FakeSystemDialogs dialogs;
    QTemporaryDir packages;
    ManualTime time{QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC)};
    ViewHarness view;
    QQuickItem *root = nullptr;

    explicit RulesPage(ViewLook look = {}) : view(look)
    {
        SystemDialogsSingleton::setInstance(&dialogs);
        store().setFolders({});
        store().setRules({});
        store().setExclusions({});
        store().setLogs({});
        store().setPlans({});
    }
    ~RulesPage() { SystemDialogsSingleton::setInstance(nullptr); }

    ZavikStore &store() { return view.store(); }
    QQuickItem *load(QSize size = windowSize)
    {
        root = view.loadInline(pageSource, size);
        if (root) controller()->setTimerFactory(time.timers());
        return root;
    }
    RulesPageController *controller() const
    {
        return root->findChild<RulesPageController *>(QStringLiteral("rulesPageController"));
    }
    QQuickItem *item(const char *name) const { return find(root, name); }
    // Menus and dialogs live in the window's overlay.
    QQuickItem *overlayItem(const char *name) { return find(view.window().contentItem(), name); }
    QObject *object(const char *name) const { return root->findChild<QObject *>(QString::fromLatin1(name)); }
    void click(QQuickItem *button)
    {
        QVERIFY(button);
        QMetaObject::invokeMethod(button, "clicked");
        view.settleAnimations();
    }
    QQuickItem *card(const QUuid &ruleID)
    {
        for (QQuickItem *each : cards())
            if (each->property("ruleId").toString() == zavik::uuidText(ruleID)) return each;
        return nullptr;
    }
    QList<QQuickItem *> cards() const
    {
        QList<QQuickItem *> found;
        collect(root, found);
        return found;
    }
    static void collect(QQuickItem *item, QList<QQuickItem *> &found)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == u"ruleCard") found.append(child);
            collect(child, found);
        }
    }
    QString packageFile(const QList<OrganizationRule> &rules)
    {
        const QString path = packages.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".json"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write the package");
        out.write(RulePackageCodec::encode(rules, {}, time.now()));
        return path;
    }

    // The store as each reviewed state needs it, before the page loads.
    void prepare(const QString &state)
    {
        const QString downloads = QDir::home().filePath(QStringLiteral("Downloads"));
        if (state == u"first-launch") return;
        store().setFolders({folder(downloads)});
        store().setRules(threeRules());
        if (state == u"scanning-step") {
            store().setIsScanning(true);
        } else if (state == u"review-step") {
            store().setHasCompletedInitialScan(true);
            store().setPlans({plan(QStringLiteral("invoice-march.pdf"))});
        } else {
            store().setLogs({log()});
            if (state == u"no-rules" || state == u"more-menu-export-disabled") store().setRules({});
        }
    }
    // What happens after loading: menus opened, a notice shown, a question asked.
    void act(const QString &state)
    {
        if (state == u"new-rule-menu") {
            click(item("newRuleButton"));
        } else if (state == u"more-menu-export-disabled") {
            click(item("moreButton"));
        } else if (state == u"creation-notice") {
            controller()->addRule();
            view.settleAnimations();
        } else if (state == u"strategy-question" || state == u"risky-question") {
            QList<OrganizationRule> incoming{pdfRule(QStringLiteral("invoices to documents"))};
            if (state == u"risky-question")
                incoming.append(pdfRule(QStringLiteral("Tidy old downloads"), RuleActionKind::runShellScript,
                                        QStringLiteral("find \"$ZAVIK_FILE_DIR\" -name '*.tmp' -mtime +30 -delete")));
            // The package's rules are what another user typed: their names and script show as written.
            for (const OrganizationRule &rule : incoming)
                view.allowTexts({rule.name, rule.actionValue});
            controller()->packages()->importRulePackage();
            dialogs.answer(packageFile(incoming));
            letContinuationsRun();
            view.settleAnimations();
        }
    }
};

} // namespace

class TestRulesView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : reviewedLooks())
            for (const char *state : {"first-launch", "scanning-step", "review-step", "cards", "no-rules", "new-rule-menu",
                                      "more-menu-export-disabled", "creation-notice", "strategy-question", "risky-question"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
        for (const ViewLook &look : chineseLooks())
            for (const char *state : {"first-launch", "cards"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }
    // Every state in every reviewed look: nothing clipped, and the controls the state is about as it says.
    void states()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        RulesPage page(look);
        page.prepare(state);
        QVERIFY(page.load());
        page.act(state);

        page.view.screenshot(QStringLiteral("rules-page"), state);
        const QStringList stretched = page.view.stretchedTexts();
        QVERIFY2(stretched.isEmpty(), qPrintable(stretched.join(u" | ")));
        QVERIFY2(page.view.clippedTexts().isEmpty(), qPrintable(page.view.clippedTexts().join(u" | ")));
        const bool guideShown = state == u"first-launch" || state == u"scanning-step" || state == u"review-step";
        QCOMPARE(page.item("guide")->isVisible(), guideShown);
        if (state == u"scanning-step") {
            QVERIFY(!page.item("guideAction")->isEnabled());
            QVERIFY(!page.item("scanButton")->isEnabled());
        }
        if (state == u"more-menu-export-disabled") {
            auto *exportItem = qobject_cast<QQuickItem *>(page.object("export"));
            QVERIFY(exportItem && exportItem->isVisible());
            QVERIFY(!exportItem->isEnabled());
            QVERIFY(qobject_cast<QQuickItem *>(page.object("import"))->isEnabled());
        }
        if (state.endsWith(u"question")) {
            const int buttons = page.controller()->packages()->question().value(QStringLiteral("buttons")).toStringList().size();
            QCOMPARE(buttons, 4);
            QVERIFY(page.overlayItem("questionButton:3"));
            QCOMPARE(page.overlayItem("riskyRules") && page.overlayItem("riskyRules")->isVisible(), state == u"risky-question");
        }
        if (state == u"creation-notice") QVERIFY(page.item("creationNotice")->isVisible());
        QCOMPARE(page.view.networkRequests(), 0);
    }

    // A long summary next to the header's buttons: the summary gives way, the buttons keep their words.
    void narrowHeaderCutsOnlyTheSummary()
    {
        RulesPage page({false, ZavikLanguage::german});
        page.prepare(QStringLiteral("cards"));
        QVERIFY(page.load(QSize(700, 520)));
        const QStringList truncated = page.view.truncatedTexts();
        QVERIFY(truncated.contains(page.controller()->rulesSummaryText()));
        const QVariantMap texts = page.controller()->texts();
        for (const char *title : {"add", "folder", "scan"})
            QVERIFY2(!truncated.contains(texts.value(QString::fromLatin1(title)).toString()), title);
        page.view.screenshot(QStringLiteral("rules-page"), QStringLiteral("narrow-summary"));
    }

    void anExpandedCardStaysExpandedThroughARenameAndAnInsertAbove()
    {
        RulesPage page;
        page.prepare(QStringLiteral("cards"));
        QVERIFY(page.load());
        const QUuid id = page.store().rules().at(1).id;
        QQuickItem *card = nullptr;
        QVERIFY(page.view.settleUntil([&] { return (card = page.card(id)) != nullptr; }));
        card->setProperty("expanded", true);
        page.store().updateRule(id, [](OrganizationRule r) {
            r.name = QStringLiteral("Screens");
            return r;
        });
        page.controller()->addRule();
        QVERIFY(page.view.settleUntil([&] { return page.cards().size() == 4; }));
        QCOMPARE(page.card(id), card);
        QVERIFY(card->property("expanded").toBool());

        page.controller()->deleteRule(zavik::uuidText(page.store().rules().at(0).id));
        page.view.settleAnimations();
        QCOMPARE(page.card(id), card);
        QVERIFY(card->property("expanded").toBool());
    }

    // A card added above the others moves the current row down, and nothing more: the list's highlight (none
    // is drawn) must not glide after it, which would have the window draw frame after frame while it travels.
    void aNewCardMovesNoHighlight()
    {
        RulesPage page;
        page.prepare(QStringLiteral("cards"));
        QVERIFY(page.load());
        QQuickItem *list = page.item("ruleList");
        QVERIFY(page.view.settleUntil([&] { return page.cards().size() == 3; }));
        const qreal restingY = highlightYOf(list);
        page.controller()->addRule();
        QVERIFY(page.view.settleUntil([&] { return page.cards().size() == 4; }));
        page.view.advanceAnimations(std::chrono::milliseconds(500));
        QCOMPARE(highlightYOf(list), restingY);
    }

    void noticeUndoRemovesTheNewCard()
    {
        RulesPage page;
        page.prepare(QStringLiteral("cards"));
        QVERIFY(page.load());
        page.controller()->addRule();
        QVERIFY(page.view.settleUntil([&] { return page.cards().size() == 4; }));
        page.click(page.item("noticeUndo"));
        QVERIFY(page.view.settleUntil([&] { return page.cards().size() == 3; }));
        QVERIFY(!page.item("creationNotice")->isVisible() || !page.controller()->notice()->isShown());
    }

    // The page as the program places it, with no panel handed in: its own Dry Run panel and execution
    // overlay open. Their bindings are the module's compiled code, which once chose a panel that was not there.
    void theDryRunAndTheRunOpenInThePagesOwnPanels()
    {
        RulesPage page;
        page.prepare(QStringLiteral("cards"));
        QVERIFY(page.load());
        page.controller()->previewRule(zavik::uuidText(page.store().rules().at(0).id));
        page.view.settleAnimations();
        QVERIFY(page.item("dryRunPanel"));
        QVERIFY(page.item("dryRunPanel")->isVisible());
        page.controller()->closeDryRunPresentation();
        page.view.advanceAnimations(std::chrono::milliseconds(1500));
        QVERIFY(page.view.settleUntil([&] { return !page.item("dryRunPanel"); }));

        RuleExecutionSession session;
        session.ruleName = page.store().rules().at(0).name;
        page.store().setRuleExecutionSession(session);
        page.view.settleAnimations();
        QVERIFY(page.item("executionOverlay"));
        QVERIFY(page.item("executionOverlay")->isVisible());
        page.store().setRuleExecutionSession(std::nullopt);
    }

    void clicksOnALayerPanel_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<bool>("onThePanel");
        QTest::newRow("Trash clean-up, a corner of the panel") << "trashLayer" << true;
        QTest::newRow("Trash clean-up, the backdrop beside it") << "trashLayer" << false;
        QTest::newRow("Dry Run, a corner of the panel") << "dryRunLayer" << true;
        QTest::newRow("Dry Run, the backdrop beside it") << "dryRunLayer" << false;
    }

    // A click that lands on a panel of the page without reaching a control in it leaves the panel open; one on
    // the dimmed page around it closes it.
    void clicksOnALayerPanel()
    {
        QFETCH(QString, layer);
        QFETCH(bool, onThePanel);
        RulesPage page;
        page.prepare(QStringLiteral("cards"));
        QVERIFY(page.load());
        if (layer == u"trashLayer")
            page.store().setIsTrashPanelPresented(true);
        else
            page.controller()->previewRule(zavik::uuidText(page.store().rules().at(0).id));
        // The Dry Run's plans arrive from the store's workers and lay the panel out anew: the click comes after.
        QTRY_VERIFY(!page.controller()->dryRunPresentation() || !page.controller()->dryRunPresentation()->isRefreshing);
        page.view.settleAnimations();
        auto *panel = find(page.root, qPrintable(layer))->property("panelItem").value<QQuickItem *>();
        QVERIFY(panel && panel->isVisible());
        const QPointF point = onThePanel ? panel->mapToScene(QPointF(6, panel->height() - 6))
                                         : panel->mapToScene(QPointF(-8, panel->height() / 2));
        QTest::mouseClick(&page.view.window(), Qt::LeftButton, {}, point.toPoint());
        page.view.settleAnimations();
        const bool open = layer == u"trashLayer" ? page.store().isTrashPanelPresented()
                                                  : !page.controller()->property("dryRunRuleId").toString().isEmpty();
        QCOMPARE(open, onThePanel);
    }

    // A scan, however it was started (the page, the command line, a schedule), turns the symbols of the
    // header's scan button and of the guide's scan step while it runs, and only then.
    void scanSymbolsTurnWhileAScanRuns()
    {
        RulesPage page;
        page.prepare(QStringLiteral("scanning-step"));
        QVERIFY(page.load());
        QQuickItem *header = find(page.item("scanButton"), "toolbarSymbol");
        QQuickItem *guide = find(page.item("guideAction"), "toolbarSymbol");
        QVERIFY(header && guide);
        page.view.advanceAnimations(std::chrono::milliseconds(250));
        QVERIFY(header->rotation() > 0);
        QVERIFY(guide->rotation() > 0);
        QVERIFY(!page.item("scanButton")->isEnabled());

        page.store().setIsScanning(false);
        page.view.advanceAnimations(std::chrono::milliseconds(250));
        QCOMPARE(header->rotation(), 0.0);
        QVERIFY(page.item("scanButton")->isEnabled());
    }

    // A double click on the guide's "Scan Preview" whose scan ends between the two clicks and plans nothing:
    // the guide goes and the rule list moves up under the still pointer, the first rule's bin where the button
    // was. The second click was aimed at "Scan Preview" and deletes nothing; a click a moment later deletes.
    void aDoubleClickOnScanPreviewDeletesNoRule()
    {
        RulesPage page;
        page.store().setFolders({folder(QDir::home().filePath(QStringLiteral("Downloads")))});
        page.store().setRules(threeRules());
        QVERIFY(page.load());
        RulesPageController::StoreCalls calls;
        calls.scanAll = [](ZavikStore &store) { store.setHasCompletedInitialScan(true); };
        page.controller()->setStoreCalls(calls);
        const QList<OrganizationRule> rules = page.store().rules();
        const QPointF point = centreOf(page.item("guideAction"));
        QWindow &window = page.view.window();
        const int at = nextPointerTime();

        stampedClick(window, point, at);
        page.view.settleAnimations();
        QVERIFY(!page.item("guide")->isVisible());
        // On a loaded machine the list may still be on its way up after the settled frames: wait for it to land.
        QVERIFY(page.view.settleUntil([&] {
            QQuickItem *card = page.card(rules.first().id);
            return card && liesOn(find(card, "delete"), point);
        }));
        stampedClick(window, point, at + 120);
        page.view.settleAnimations();
        QCOMPARE(page.store().rules(), rules);

        stampedClick(window, point, at + 120 + 600);
        page.view.settleAnimations();
        QCOMPARE(page.store().rules(), rules.mid(1));
    }

    void emptyFolderLayerHostsTheCleanUpPanel()
    {
        RulesPage page;
        page.prepare(QStringLiteral("cards"));
        QVERIFY(page.load());
        page.store().setIsTrashPanelPresented(true);
        page.controller()->chooseEmptyFolderScanRoots();
        page.dialogs.answer(QDir::home().filePath(QStringLiteral("Downloads")));
        letContinuationsRun();
        page.view.settleAnimations();
        QVERIFY(page.item("emptyFolderPanel"));
        QVERIFY(page.item("emptyFolderPanel")->isVisible());
        page.controller()->closeEmptyFolderPanel();
        // The panel fades out, then is let go: the next opening starts fresh.
        page.view.advanceAnimations(std::chrono::milliseconds(1500));
        QVERIFY(page.view.settleUntil([&] { return !page.item("emptyFolderPanel"); }));
        QVERIFY(!page.item("emptyFolderLayer")->isVisible());
    }
};

ZAVIK_VIEW_TEST_MAIN(TestRulesView)
#include "tst_rules_view.moc"
