#include "model/zavik_localizer.h"
#include "ui/history/review_queue_presentation.h"
#include "ui/support_item_lookup.h"
#include "ui/support_stamped_clicks.h"
#include "ui/support_view_harness.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QtTest>

Q_DECLARE_METATYPE(ZavikLanguage)

namespace {

const QSize pageSize(980, 560);

OrganizationPlan plan(const QString &name, const QString &from, const QString &to)
{
    OrganizationPlan made;
    made.file.name = name;
    made.sourceURL = QUrl::fromLocalFile(from + QLatin1Char('/') + name);
    made.destinationURL = QUrl::fromLocalFile(to + QLatin1Char('/') + name);
    return made;
}

// Ticked rows, a blocked plan, a smart suggestion, a permanent deletion with a route too long for its row;
// one name is markup.
QList<OrganizationPlan> queue(ZavikLanguage language = ZavikLanguage::english)
{
    OrganizationPlan invoice = plan(QStringLiteral("invoice-2026-03.pdf"), QStringLiteral("/home/mira/Downloads"),
                                    QStringLiteral("/home/mira/Documents/Invoices"));
    invoice.rule = OrganizationRule();
    invoice.rule->name = QStringLiteral("  Invoices  ");
    OrganizationPlan blocked = plan(QStringLiteral("Cargo.lock"), QStringLiteral("/home/mira/code/tracker"),
                                    QStringLiteral("/home/mira/Archive"));
    blocked.executionBlockReason = ZavikLocalizer::phrase(QStringLiteral("已跳过 · 位于项目内"), language);
    blocked.rule = OrganizationRule();
    blocked.rule->name = QStringLiteral("Old files");
    OrganizationPlan suggestion = plan(QStringLiteral("<b>holiday</b>.jpg"), QStringLiteral("/home/mira/Desktop"),
                                       QStringLiteral("/home/mira/Pictures"));
    suggestion.actionKind = RuleActionKind::copyToFolder;
    OrganizationPlan deep = plan(QStringLiteral("quarterly-figures.xlsx"),
                                 QStringLiteral("/home/mira/Downloads/shared/from-the-accounting-team/2026/first-quarter/drafts"),
                                 QStringLiteral("/home/mira/Documents/Finance/Reports/Quarterly/2026/First quarter/Final versions"));
    deep.rule = OrganizationRule();
    deep.rule->name = QStringLiteral("Spreadsheets");
    deep.actionKind = RuleActionKind::deletePermanently;
    // Three plans from a folder made today: two held, one the user released.
    const QString newFolder = ZavikLocalizer::phrase(QStringLiteral("已跳过 · 新目录，尚未确认"), language);
    OrganizationPlan held = plan(QStringLiteral("scan-0412.pdf"), QStringLiteral("/home/mira/Scans"),
                                 QStringLiteral("/home/mira/Documents"));
    held.block(newFolder, OrganizationPlanBlockKind::newFolder);
    OrganizationPlan alsoHeld = plan(QStringLiteral("scan-0414.pdf"), QStringLiteral("/home/mira/Scans"),
                                     QStringLiteral("/home/mira/Documents"));
    alsoHeld.block(newFolder, OrganizationPlanBlockKind::newFolder);
    OrganizationPlan released = plan(QStringLiteral("scan-0413.pdf"), QStringLiteral("/home/mira/Scans"),
                                     QStringLiteral("/home/mira/Documents"));
    released.block(newFolder, OrganizationPlanBlockKind::newFolder);
    return {invoice, blocked, suggestion, deep, held, alsoHeld, released};
}

// The queue's plans in the store, the last one released from its hold as the user would.
QList<OrganizationPlan> showQueue(ViewHarness &view)
{
    const QList<OrganizationPlan> plans = queue(view.look().language);
    view.store().setPlans(plans);
    view.store().setNewFolderHoldReleased(plans.last().id, true);
    return plans;
}

// A control beside the row's reason (its hold box, the folder's release), found through the item tree: the
// list's rows are items of its own, not children.
QQuickItem *rowControlOf(QQuickItem *item, const QString &name, const QString &fileName)
{
    if (item->objectName() == name && item->isVisible()) {
        const QQuickItem *row = item->parentItem()->parentItem()->parentItem();
        if (row->property("fileName").toString() == fileName) return item;
    }
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = rowControlOf(child, name, fileName)) return found;
    return nullptr;
}

QQuickItem *holdToggleOf(QQuickItem *item, const QString &fileName)
{
    return rowControlOf(item, QStringLiteral("holdToggle"), fileName);
}

// The control once the list has made and laid out its row, which a loaded machine can leave for a later pass.
QQuickItem *rowControlOnceMade(ViewHarness &view, QQuickItem *root, const QString &name, const QString &fileName)
{
    QQuickItem *found = nullptr;
    view.settleUntil([&] { return (found = rowControlOf(root, name, fileName)) != nullptr; });
    return found;
}

void clickCentre(ViewHarness &view, QQuickItem *item)
{
    QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    view.settleAnimations();
}

// What a user would see wrong, except data cut in the middle or at the end as designed.
QStringList faultsBesidesData(ViewHarness &view)
{
    QStringList faults = view.userFacingFaults();
    faults.removeIf([](const QString &fault) { return fault.startsWith(u"truncated: /home/"); });
    return faults;
}

ReviewQueuePresentation *presentationOf(QQuickItem *root)
{
    return root->property("presentation").value<ReviewQueuePresentation *>();
}

} // namespace

class TestOrganizeView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<bool>("filled");
        QList<ViewLook> looks = reviewedLooks();
        looks.append({false, ZavikLanguage::simplifiedChinese, false});
        // The longest words: the header must still fit the page.
        for (const ZavikLanguage language : {ZavikLanguage::french, ZavikLanguage::italian, ZavikLanguage::spanish})
            looks.append({false, language, false});
        for (const ViewLook &look : looks)
            for (const bool filled : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(filled ? u"filled" : u"empty", look.suffix())))
                    << look << filled;
    }

    // Both states fit the page in every language, every button and row is reached by Tab, and a file named like
    // markup shows its tags.
    void states()
    {
        QFETCH(ViewLook, look);
        QFETCH(bool, filled);
        ViewHarness view(look);
        const QList<OrganizationPlan> plans = filled ? showQueue(view) : queue(look.language);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), pageSize);
        QVERIFY(root);
        ReviewQueuePresentation *page = presentationOf(root);
        QVERIFY(page);
        if (filled) {
            page->toggle(plans[0].id.toString());
            page->toggle(plans[3].id.toString());
        }
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("emptyState"))->isVisible(), !filled);
        // The permanent deletion's row, and only that one, says it cannot be undone.
        QStringList irreversible;
        for (const QQuickItem *note : descendants(root, "irreversibleNote"))
            if (note->isVisible()) irreversible.append(note->property("text").toString());
        QCOMPARE(irreversible,
                 filled ? QStringList{ZavikLocalizer::phrase(QStringLiteral("永久删除后无法撤销"), look.language)}
                        : QStringList());
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("run"))->isEnabled(), filled);
        QVERIFY(root->findChild<QQuickItem *>(QStringLiteral("refresh"))->isEnabled());
        // The shot before the Tab walk, so that it shows no focused control.
        view.screenshot(QStringLiteral("organize"), filled ? QStringLiteral("filled") : QStringLiteral("empty"));
        const QStringList faults = faultsBesidesData(view) + view.crowdedLayouts();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        QCOMPARE(view.networkRequests(), 0);
    }

    // A page made narrower moves the counts above the buttons: the header decides from the page, not from itself.
    void theHeaderFollowsThePage()
    {
        ViewHarness view({.language = ZavikLanguage::german});
        showQueue(view);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), QSize(1400, pageSize.height()));
        QVERIFY(root);
        auto *toolbar = root->findChild<QQuickItem *>(QStringLiteral("toolbar"));
        QVERIFY(toolbar);
        QCOMPARE(toolbar->property("columns").toInt(), 2);
        root->setSize(pageSize);
        view.settleAnimations();
        QTRY_COMPARE(toolbar->property("columns").toInt(), 1);
        view.window().grabWindow(); // a frame drawn: its layouts have run
        QCOMPARE(view.crowdedLayouts().join(u" | "), QString());
    }

    // Plans found while the page is shown add rows and nothing more: the list's highlight (none is drawn) does
    // not glide after the current row as the rows below move down, which drew frame after frame meanwhile.
    void arrivingPlansMoveNoHighlight()
    {
        ViewHarness view;
        QList<OrganizationPlan> plans = queue();
        view.store().setPlans(plans);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), pageSize);
        QVERIFY(root);
        auto *list = root->findChild<QQuickItem *>(QStringLiteral("planList"));
        const qreal restingY = highlightYOf(list);
        for (int i = 0; i < 40; ++i) // the rows below move down by far more than a page
            plans.prepend(plan(QStringLiteral("arrived-%1.pdf").arg(i), QStringLiteral("/home/mira/Downloads"),
                               QStringLiteral("/home/mira/Documents")));
        view.store().setPlans(plans);
        QVERIFY(view.settleUntil([&] { return list->property("count").toInt() == plans.size(); }));
        view.advanceAnimations(std::chrono::milliseconds(500));
        QCOMPARE(highlightYOf(list), restingY);
    }

    // Three alike plans: a double click on the first one's remove button takes that plan out of the queue,
    // the next row moves up under the still pointer, and the second click takes nothing more.
    void aDoubleClickOnRemoveTakesOnePlan()
    {
        ViewHarness view;
        QList<OrganizationPlan> plans;
        for (const char *name : {"a.pdf", "b.pdf", "c.pdf"})
            plans.append(plan(QString::fromLatin1(name), QStringLiteral("/home/mira/Downloads"),
                              QStringLiteral("/home/mira/Documents")));
        view.store().setPlans(plans);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), pageSize);
        const auto removeButtons = [root] {
            QList<QQuickItem *> shown = descendants(root, "remove");
            shown.removeIf([](const QQuickItem *each) { return !each->isVisible(); });
            std::ranges::sort(shown, {}, [](const QQuickItem *each) { return each->mapToScene(QPointF()).y(); });
            return shown;
        };
        QVERIFY(view.settleUntil([&] { return removeButtons().size() == 3; }));
        const QPointF point = centreOf(removeButtons().first());
        const int at = nextPointerTime();
        stampedClick(view.window(), point, at);
        view.settleAnimations();
        QCOMPARE(view.store().plans().size(), 2);
        // On a loaded machine the glide may still be under way after the settled frames: wait for it to land.
        QVERIFY(view.settleUntil([&] { return liesOn(removeButtons().first(), point); }));
        stampedClick(view.window(), point, at + 120);
        view.settleAnimations();
        QCOMPARE(view.store().plans(), plans.mid(1));
    }

    // A press on a held plan's box releases the plan, a second holds it again; neither ticks the row.
    void theHoldBoxReleasesWithoutTicking()
    {
        ViewHarness view;
        const QList<OrganizationPlan> plans = showQueue(view);
        const OrganizationPlan &held = plans.at(4);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), pageSize);
        ReviewQueuePresentation *page = presentationOf(root);
        QQuickItem *toggle = rowControlOnceMade(view, root, QStringLiteral("holdToggle"), held.file.name);
        QVERIFY(toggle);
        QCOMPARE(toggle->property("checked").toBool(), true);
        const auto press = [&] { clickCentre(view, toggle); };
        press();
        QVERIFY(view.store().isReleasedFromNewFolderHold(view.store().plans().at(4)));
        QVERIFY(page->selectedPlanIDs().isEmpty());
        QCOMPARE(toggle->property("checked").toBool(), false);
        view.screenshot(QStringLiteral("organize"), QStringLiteral("released"));
        press();
        QVERIFY(view.store().plans().at(4).executionBlockReason.has_value());
        QVERIFY(page->selectedPlanIDs().isEmpty());
        QCOMPARE(toggle->property("checked").toBool(), true);
    }

    // Right after a press on a hold box, its tip says what the next press does: the shared tip, still waiting
    // out its delay under the pointer, took no new text and came up with the help from before the press.
    void theHoldBoxTipFollowsAPress()
    {
        ViewHarness view;
        const QList<OrganizationPlan> plans = showQueue(view);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), pageSize);
        QQuickItem *toggle = rowControlOnceMade(view, root, QStringLiteral("holdToggle"), plans.at(4).file.name);
        QVERIFY(toggle);
        toggle->setProperty("hoverEnabled", true); // the offscreen platform asks for no hover effects
        QTest::mouseMove(&view.window(),
                         toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(toggle->property("hovered").toBool());
        const auto tip = [toggle] {
            QQmlExpression text(qmlContext(toggle), toggle, QStringLiteral("ToolTip.toolTip.text"));
            return text.evaluate().toString();
        };
        QCOMPARE(tip(), QStringLiteral("Untick to include this item in the real run"));
        clickCentre(view, toggle);
        QCOMPARE(toggle->property("checked").toBool(), false);
        QCOMPARE(tip(), QStringLiteral("Tick again to skip this item"));
        clickCentre(view, toggle);
        QCOMPARE(tip(), QStringLiteral("Untick to include this item in the real run"));
    }

    // Two plans held in one new folder: beside each one's box, one press releases them both, and neither
    // row is ticked; a plan held alone in its folder has its box only.
    void theFolderReleaseLetsTheFolderGo_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("en") << ZavikLanguage::english << QStringLiteral("Confirm all 2 in this folder");
        QTest::newRow("de") << ZavikLanguage::german << QStringLiteral("Alle 2 in diesem Ordner bestätigen");
        QTest::newRow("ja") << ZavikLanguage::japanese << QStringLiteral("このフォルダの 2 件をすべて確認");
    }

    void theFolderReleaseLetsTheFolderGo()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, label);
        ViewHarness view({.language = language});
        const QList<OrganizationPlan> plans = showQueue(view);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), pageSize);
        ReviewQueuePresentation *page = presentationOf(root);
        QQuickItem *release = rowControlOnceMade(view, root, QStringLiteral("folderRelease"), plans.at(5).file.name);
        QVERIFY(release);
        QCOMPARE(release->property("text").toString(), label);
        QVERIFY(rowControlOf(root, QStringLiteral("folderRelease"), plans.at(4).file.name));
        QVERIFY(!rowControlOf(root, QStringLiteral("folderRelease"), plans.last().file.name)); // released already
        view.screenshot(QStringLiteral("organize"), QStringLiteral("folder-release"));
        const QStringList faults = faultsBesidesData(view) + view.crowdedLayouts();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        clickCentre(view, release);
        for (const qsizetype row : {4, 5, 6})
            QVERIFY(view.store().isReleasedFromNewFolderHold(view.store().plans().at(row)));
        QVERIFY(page->selectedPlanIDs().isEmpty());
        QVERIFY(!rowControlOf(root, QStringLiteral("folderRelease"), plans.at(4).file.name));
        QCOMPARE(holdToggleOf(root, plans.at(5).file.name)->property("checked").toBool(), false);
        view.screenshot(QStringLiteral("organize"), QStringLiteral("folder-released"));
    }

    // Space on a focused row ticks it; the list keeps its rows while ticking.
    void keyboardTicksRows()
    {
        ViewHarness view;
        const QList<OrganizationPlan> plans = showQueue(view);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), pageSize);
        ReviewQueuePresentation *page = presentationOf(root);
        QSignalSpy resets(page->plansModel(), &QAbstractItemModel::modelReset);
        QVERIFY(rowControlOnceMade(view, root, QStringLiteral("holdToggle"), plans.at(4).file.name));
        root->forceActiveFocus();
        QQuickItem *focused = nullptr;
        for (int press = 0; press < 12 && !focused; ++press) {
            QTest::keyClick(&view.window(), Qt::Key_Tab);
            QQuickItem *item = view.window().activeFocusItem();
            if (item && item->property("fileName").toString() == plans[1].file.name) focused = item;
        }
        QVERIFY2(focused, "Tab never reached the second row");
        QTest::keyClick(&view.window(), Qt::Key_Space);
        QCOMPARE(page->selectedPlanIDs(), QSet<QUuid>{plans[1].id});
        QCOMPARE(focused->property("isSelected").toBool(), true);
        view.screenshot(QStringLiteral("organize"), QStringLiteral("focused-row"));
        QTest::keyClick(&view.window(), Qt::Key_Space);
        QVERIFY(page->selectedPlanIDs().isEmpty());
        QCOMPARE(resets.size(), 0);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestOrganizeView)
#include "tst_organize_view.moc"
