#include "store/support_run_fixture.h"
#include "store/support_store_fixture.h"
#include "ui/history/review_plan_row_values.h"
#include "ui/history/review_queue_presentation.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(RuleActionKind)

namespace {

OrganizationPlan plan(const QString &name, std::optional<QString> blockReason = std::nullopt)
{
    OrganizationPlan made;
    made.file.name = name;
    made.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/") + name);
    made.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/Invoices/") + name);
    made.executionBlockReason = std::move(blockReason);
    return made;
}

QList<QUuid> ids(const QList<OrganizationPlan> &plans)
{
    QList<QUuid> result;
    for (const OrganizationPlan &each : plans)
        result.append(each.id);
    return result;
}

// The page over a store, with every store call written down in order, together with how many plans were
// ticked when it was made; or, when `recording` is false, with the store's own operations.
struct Page {
    StoreFixture fixture;
    ReviewQueuePresentation presentation;
    QStringList calls;
    QList<QSet<QUuid>> removed;
    QList<QList<QUuid>> applied;
    QList<QSet<QUuid>> releasedAtOnce;

    explicit Page(bool recording = true)
    {
        presentation.setStore(fixture.store.get());
        if (!recording) return;
        ReviewQueuePresentation::StoreCalls recorded;
        const auto note = [this](const QString &call) {
            calls.append(QStringLiteral("%1 (%2 ticked)").arg(call).arg(presentation.selectedCount()));
        };
        recorded.removePlans = [this, note](ZavikStore &, const QSet<QUuid> &planIDs) {
            removed.append(planIDs);
            note(QStringLiteral("removePlans"));
        };
        recorded.applyPlansInternal = [this, note](ZavikStore &, const QList<OrganizationPlan> &plans) {
            applied.append(ids(plans));
            note(QStringLiteral("applyPlansInternal"));
        };
        recorded.requestApplyCurrentPlans = [note](ZavikStore &, std::optional<int> limit) {
            note(limit ? QStringLiteral("requestApplyCurrentPlans(%1)").arg(*limit)
                       : QStringLiteral("requestApplyCurrentPlans(none)"));
        };
        recorded.confirmPendingApply = [note](ZavikStore &) { note(QStringLiteral("confirmPendingApply")); };
        recorded.setNewFolderHoldReleased = [this, note](ZavikStore &store, const QUuid &id, bool released) {
            note(released ? QStringLiteral("release") : QStringLiteral("hold"));
            store.setNewFolderHoldReleased(id, released);
        };
        recorded.releaseNewFolderHolds = [this, note](ZavikStore &store, const QSet<QUuid> &planIDs) {
            releasedAtOnce.append(planIDs);
            note(QStringLiteral("release at once"));
            store.setNewFolderHoldsReleased(planIDs, true);
        };
        presentation.setStoreCalls(recorded);
    }

    void show(const QList<OrganizationPlan> &plans) { fixture.store->setPlans(plans); }
    QVariant shown(int row, const char *role) const
    {
        const auto *model = presentation.plansModel();
        return model->data(model->index(row), model->roleNames().key(role));
    }
    void tick(const OrganizationPlan &each) { presentation.toggle(each.id.toString()); }
    bool tickShown(int row) const
    {
        const auto *model = presentation.plansModel();
        return model->data(model->index(row), model->roleNames().key("isSelected")).toBool();
    }
};

} // namespace

class TestReviewQueuePresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blockedCount_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("reasons");
        QTest::addColumn<int>("blocked");
        using Reasons = QList<std::optional<QString>>;
        QTest::newRow("none") << Reasons{std::nullopt, std::nullopt} << 0;
        QTest::newRow("an empty reason blocks nothing") << Reasons{QString(), std::nullopt} << 0;
        QTest::newRow("one real reason") << Reasons{QStringLiteral("已跳过 · 位于项目内"), QString(), std::nullopt} << 1;
        QTest::newRow("all") << Reasons{QStringLiteral("a"), QStringLiteral("b")} << 2;
    }

    void blockedCount()
    {
        QFETCH(QList<std::optional<QString>>, reasons);
        QFETCH(int, blocked);
        Page page;
        QList<OrganizationPlan> plans;
        for (const auto &reason : reasons)
            plans.append(plan(QStringLiteral("f%1.pdf").arg(plans.size()), reason));
        page.show(plans);
        QCOMPARE(page.presentation.planCount(), reasons.size());
        QCOMPARE(page.presentation.blockedCount(), blocked);
        QCOMPARE(page.presentation.blockedText().isEmpty(), blocked == 0);
    }

    // The header counts held plans by what holds them, as their rows say it: only the project and
    // destination guards are the safety policy. A ticked step behind its unticked first step waits with it,
    // as one whose first step was taken out of the queue does.
    void heldCountsByCause_data()
    {
        QTest::addColumn<QString>("held"); // one letter a plan: p a project file, n a new folder, e an earlier
                                           // step out of the queue, u a ticked step behind its unticked first,
                                           // c a ticked Trash step behind its unticked copy
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("a project file") << "p" << 1 << "1 blocked by the safety policy";
        QTest::newRow("a new folder") << "nn" << 2 << "2 wait for a new folder’s confirmation";
        QTest::newRow("its first step removed") << "e" << 1 << "1 waits for an earlier step";
        QTest::newRow("its first step unticked") << "u" << 1 << "1 waits for an earlier step";
        QTest::newRow("its copy unticked") << "c" << 1 << "1 waits for an earlier step";
        QTest::newRow("every cause") << "pnnue" << 5
                                     << "1 blocked by the safety policy · 2 wait for a new folder’s confirmation · "
                                        "2 wait for an earlier step";
    }

    void heldCountsByCause()
    {
        QFETCH(QString, held);
        QFETCH(int, count);
        QFETCH(QString, text);
        Page page;
        page.fixture.store->setAppLanguage(ZavikLanguage::english);
        QList<OrganizationPlan> plans{plan(QStringLiteral("free.pdf"))};
        QList<QUuid> ticked{plans.first().id};
        for (const QChar cause : held) {
            OrganizationPlan made = plan(QStringLiteral("f%1.pdf").arg(plans.size()));
            if (cause == u'p') made.block(QStringLiteral("Skipped · inside a project"));
            if (cause == u'n')
                made.block(QStringLiteral("Skipped · new folder, not yet confirmed"),
                           OrganizationPlanBlockKind::newFolder);
            if (cause == u'e')
                made.block(QStringLiteral("Skipped · an earlier step does not run"),
                           OrganizationPlanBlockKind::earlierStep);
            if (cause == u'c') {
                // The copy leaves the file where it is; the Trash step after it rests on the copy.
                made.actionKind = RuleActionKind::copyToFolder;
                OrganizationPlan then = plan(made.file.name);
                then.file.id = made.file.id;
                then.actionKind = RuleActionKind::moveToTrash;
                plans.append(made);
                made = then;
                ticked.append(then.id);
            }
            if (cause == u'u') {
                // A move, then a step of the same file planned where the move puts it; only the second ticked.
                OrganizationPlan then = plan(made.file.name);
                then.file.id = made.file.id;
                then.sourceURL = made.destinationURL;
                plans.append(made);
                made = then;
                ticked.append(then.id); // the unticked move itself is not held: it only does not run
            }
            plans.append(made);
        }
        page.show(plans);
        for (const QUuid &id : ticked)
            page.presentation.toggle(id.toString());
        QCOMPARE(page.presentation.blockedCount(), count);
        QCOMPARE(page.presentation.blockedText(), text);
    }

    // Every header text translates: the title (also the page switch's name), the counts, the buttons.
    void textsInEnglish()
    {
        Page page;
        page.fixture.store->setAppLanguage(ZavikLanguage::english);
        page.show({plan(QStringLiteral("a.pdf"), QStringLiteral("blocked")), plan(QStringLiteral("b.pdf"))});
        QCOMPARE(page.presentation.texts().value(QStringLiteral("title")).toString(), QStringLiteral("Review Queue"));
        QCOMPARE(page.presentation.countText(), QStringLiteral("2 operations to review"));
        QCOMPARE(page.presentation.blockedText(), QStringLiteral("1 blocked by the safety policy"));
        QCOMPARE(page.presentation.texts().value(QStringLiteral("refresh")).toString(), QStringLiteral("Refresh"));
        // The row's × takes the plan out of the queue, not out of a Dry Run.
        QCOMPARE(page.presentation.texts().value(QStringLiteral("removeHelp")).toString(),
                 QStringLiteral("Remove from Review Queue"));
        // A row names its action in the language, and follows a change of it.
        const auto actionName = [&page] {
            RecordListModelBase *rows = page.presentation.plansModel();
            return rows->data(rows->index(0), rows->roleNames().key("actionName")).toString();
        };
        QCOMPARE(actionName(), QStringLiteral("Move to Folder"));
        page.fixture.store->setAppLanguage(ZavikLanguage::simplifiedChinese);
        QCOMPARE(page.presentation.texts().value(QStringLiteral("selectAll")).toString(), QStringLiteral("全选"));
        QCOMPARE(actionName(), QStringLiteral("移动到文件夹"));
    }

    void emptyQueueOffersOnlyRefresh()
    {
        Page page;
        QVERIFY(!page.presentation.canSelectAll());
        QVERIFY(!page.presentation.canRemoveSelected());
        QVERIFY(!page.presentation.canRunSelected());
        QVERIFY(!page.presentation.canRun());
        page.show({plan(QStringLiteral("a.pdf"))});
        QVERIFY(page.presentation.canSelectAll());
        QVERIFY(page.presentation.canRun());
        QVERIFY(!page.presentation.canRunSelected());
    }

    // Ticks on plans a refresh replaced keep both selection buttons enabled; pressing them hands the store
    // nothing it can act on and empties the selection.
    void staleSelection()
    {
        Page page;
        const OrganizationPlan old = plan(QStringLiteral("a.pdf"));
        page.show({old});
        page.tick(old);
        page.show({plan(QStringLiteral("a.pdf"))});
        QVERIFY(page.presentation.canRemoveSelected());
        QVERIFY(page.presentation.canRunSelected());
        QVERIFY(!page.tickShown(0));

        page.presentation.runSelected();
        QCOMPARE(page.applied, QList<QList<QUuid>>{{}});
        QCOMPARE(page.presentation.selectedCount(), 0);

        page.tick(old);
        page.presentation.removeSelected();
        QCOMPARE(page.removed, QList<QSet<QUuid>>{{old.id}});
        QCOMPARE(page.calls.last(), QStringLiteral("removePlans (1 ticked)"));
        QCOMPARE(page.presentation.selectedCount(), 0);
        QCOMPARE(page.fixture.store->plans().size(), 1);
    }

    void runSelectedFollowsStoreOrder()
    {
        Page page;
        const QList<OrganizationPlan> plans{plan(QStringLiteral("a")), plan(QStringLiteral("b")), plan(QStringLiteral("c"))};
        page.show(plans);
        page.tick(plans[2]);
        page.tick(plans[0]);
        page.presentation.runSelected();
        QCOMPARE(page.applied, (QList<QList<QUuid>>{{plans[0].id, plans[2].id}}));
        QCOMPARE(page.calls, QStringList{QStringLiteral("applyPlansInternal (2 ticked)")});
        QCOMPARE(page.presentation.selectedCount(), 0);
        QVERIFY(!page.tickShown(0));
    }

    // "Run" asks for every plan and confirms at once; the selection is emptied only after both calls.
    void runRequestsThenConfirms()
    {
        Page page;
        const QList<OrganizationPlan> plans{plan(QStringLiteral("a")), plan(QStringLiteral("b"))};
        page.show(plans);
        page.tick(plans[1]);
        page.presentation.run();
        QCOMPARE(page.calls, (QStringList{QStringLiteral("requestApplyCurrentPlans(none) (1 ticked)"),
                                          QStringLiteral("confirmPendingApply (1 ticked)")}));
        QCOMPARE(page.presentation.selectedCount(), 0);
    }

    void rowRemoveUnticksOnlyThatRow()
    {
        Page page;
        const QList<OrganizationPlan> plans{plan(QStringLiteral("a")), plan(QStringLiteral("b"))};
        page.show(plans);
        page.tick(plans[0]);
        page.tick(plans[1]);
        page.presentation.removePlan(plans[0].id.toString());
        QCOMPARE(page.removed, QList<QSet<QUuid>>{{plans[0].id}});
        QCOMPARE(page.presentation.selectedPlanIDs(), QSet<QUuid>{plans[1].id});
        QCOMPARE(page.calls, QStringList{QStringLiteral("removePlans (2 ticked)")});
        // Removing an unticked row leaves the selection alone.
        page.presentation.removePlan(QUuid::createUuid().toString());
        QCOMPARE(page.presentation.selectedPlanIDs(), QSet<QUuid>{plans[1].id});
    }

    // A refresh with new ids: surviving rows keep their ticks in place, the rebuilt plan shows unticked,
    // and the model follows with one removal and one insertion instead of a reset.
    void refreshKeepsRowsAndTicks()
    {
        Page page;
        const QList<OrganizationPlan> plans{plan(QStringLiteral("a")), plan(QStringLiteral("b")), plan(QStringLiteral("c"))};
        page.show(plans);
        page.tick(plans[0]);
        page.tick(plans[1]);
        QAbstractItemModel *model = page.presentation.plansModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
        const OrganizationPlan rebuilt = plan(QStringLiteral("b"));
        page.show({plans[0], rebuilt, plans[2]});
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removals.size(), 1);
        QCOMPARE(removals.at(0).at(1).toInt(), 1);
        QCOMPARE(insertions.size(), 1);
        QCOMPARE(insertions.at(0).at(1).toInt(), 1);
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(page.tickShown(0), true);
        QCOMPARE(page.tickShown(1), false);
        QCOMPARE(page.presentation.selectedCount(), 2);
    }

    // New plans after the rows already shown come in as one insertion, in their order.
    void newRowsAtTheEnd()
    {
        Page page;
        const QList<OrganizationPlan> plans{plan(QStringLiteral("a")), plan(QStringLiteral("b")),
                                           plan(QStringLiteral("c")), plan(QStringLiteral("d"))};
        page.show(plans.first(2));
        QAbstractItemModel *model = page.presentation.plansModel();
        QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
        page.show(plans);
        QCOMPARE(insertions.size(), 1);
        QCOMPARE(insertions.at(0).at(1).toInt(), 2);
        QCOMPARE(insertions.at(0).at(2).toInt(), 3);
        const int name = model->roleNames().key("fileName");
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row) names.append(model->index(row, 0).data(name).toString());
        QCOMPARE(names, (QStringList{plans[0].file.name, plans[1].file.name, plans[2].file.name, plans[3].file.name}));
    }

    // With the store's own removal, selecting all and removing is one change of the list.
    void selectAllAndRemoveIsOneChange()
    {
        Page page(false);
        QList<OrganizationPlan> plans;
        for (int i = 0; i < 50; ++i)
            plans.append(plan(QStringLiteral("f%1").arg(i)));
        page.show(plans);
        page.presentation.selectAll();
        QCOMPARE(page.presentation.selectedCount(), 50);
        QVERIFY(page.tickShown(49));
        QSignalSpy removals(page.presentation.plansModel(), &QAbstractItemModel::rowsRemoved);
        page.presentation.removeSelected();
        QCOMPARE(removals.size(), 1);
        QVERIFY(page.fixture.store->plans().isEmpty());
        QCOMPARE(page.presentation.selectedCount(), 0);
    }

    // "Run" on the store itself: the request is confirmed at once, and plans that are all blocked end in
    // the store's error without touching anything.
    void runReachesTheStore()
    {
        Page page(false);
        page.fixture.store->setAppLanguage(ZavikLanguage::english);
        page.show({plan(QStringLiteral("a.pdf"), QStringLiteral("inside a project")),
                   plan(QStringLiteral("b.pdf"), QStringLiteral("inside a project"))});
        page.presentation.run();
        QVERIFY(!page.fixture.store->isConfirmingApply());
        QVERIFY(!page.fixture.store->isApplyingPlans());
        QCOMPARE(page.fixture.store->lastError().value_or(QString()),
                 QStringLiteral("The selected Dry Run contains only protected project files. No action was taken."));
    }

    // A plan held because its folder is new shows its reason in a box that releases it, as a Dry Run's
    // protected row does; released, the box is clear and a press holds the plan again. Other reasons have
    // no box: a destination that escapes the watched folder is never let through from here. What the plan
    // is held by decides, never how its reason reads.
    void holdBox_data()
    {
        QTest::addColumn<QString>("reason"); // empty: none
        QTest::addColumn<bool>("byGuard");   // the hold's kind: the new-folder guard's, or another
        QTest::addColumn<bool>("releaseFirst");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("press"); // the store call a press makes; empty: none
        const QString newFolder = QStringLiteral("Skipped · new folder, not yet confirmed");
        QTest::newRow("held") << newFolder << true << false << "held" << newFolder
                              << "Untick to include this item in the real run" << "release";
        QTest::newRow("held, worded in German") << QStringLiteral("Übersprungen · neuer Ordner, noch nicht bestätigt")
                                                << true << false << "held"
                                                << QStringLiteral("Übersprungen · neuer Ordner, noch nicht bestätigt")
                                                << "Untick to include this item in the real run" << "release";
        QTest::newRow("held, worded as no table says") << QStringLiteral("Neuer Ordner") << true << false << "held"
                                                       << QStringLiteral("Neuer Ordner")
                                                       << "Untick to include this item in the real run" << "release";
        QTest::newRow("released") << newFolder << true << true << "released" << "New folder · confirmed"
                                  << "Tick again to skip this item" << "hold";
        QTest::newRow("another hold worded as the guard's") << newFolder << false << false << "" << "" << "" << "";
        QTest::newRow("inside a project") << QStringLiteral("Skipped · inside a project") << false << false << "" << ""
                                          << "" << "";
        QTest::newRow("escapes the watched folder")
            << QStringLiteral("The destination leaves the watched folder; blocked") << false << false << "" << ""
            << "" << "";
        QTest::newRow("not held") << QString() << false << false << "" << "" << "" << "";
    }

    void holdBox()
    {
        QFETCH(QString, reason);
        QFETCH(bool, byGuard);
        QFETCH(bool, releaseFirst);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(QString, help);
        QFETCH(QString, press);
        Page page;
        page.fixture.store->setAppLanguage(ZavikLanguage::english);
        OrganizationPlan held = plan(QStringLiteral("scan.pdf"));
        if (!reason.isEmpty())
            held.block(reason, byGuard ? OrganizationPlanBlockKind::newFolder : OrganizationPlanBlockKind::other);
        page.show({held});
        if (releaseFirst) page.fixture.store->setNewFolderHoldReleased(held.id, true);
        QCOMPARE(page.shown(0, "holdState").toString(), state);
        QCOMPARE(page.shown(0, "holdText").toString(), text);
        QCOMPARE(page.shown(0, "holdHelp").toString(), help);

        page.presentation.toggleHold(held.id.toString());
        QCOMPARE(page.calls, press.isEmpty() ? QStringList() : QStringList{press + QStringLiteral(" (0 ticked)")});
        QVERIFY(page.presentation.selectedPlanIDs().isEmpty());
        if (press.isEmpty()) return;
        // The press reached the plan itself, which keeps its place and its id.
        QCOMPARE(page.fixture.store->plans().size(), 1);
        QCOMPARE(page.fixture.store->plans().first().id, held.id);
        QCOMPARE(page.shown(0, "holdState").toString(), press == u"release" ? u"released" : u"held");
        QCOMPARE(page.presentation.blockedCount(), press == u"release" ? 0 : 1);
    }

    // A rename, then a move planned where the rename puts the file, with a stranger's file already of that
    // name. With the rename unticked, or taken out of the queue, the ticked move goes along held (its row
    // says why, also after another plan's release) and nothing moves: not the file, not the stranger's.
    void aLaterStepFollowsItsEarlierStep_data()
    {
        QTest::addColumn<QString>("rename");
        QTest::newRow("the rename unticked") << QStringLiteral("unticked");
        QTest::newRow("the rename removed") << QStringLiteral("removed");
    }

    void aLaterStepFollowsItsEarlierStep()
    {
        QFETCH(QString, rename);
        RunFixture r;
        ReviewQueuePresentation page;
        page.setStore(&r.store);
        const QString mine = writeFile(r.home(QStringLiteral("Downloads/scan.pdf")), "mine");
        const QString renamed = writeFile(r.home(QStringLiteral("Downloads/2026-scan.pdf")), "stranger");
        const QString placed = r.home(QStringLiteral("Sorted/2026-scan.pdf"));
        QVERIFY(QDir().mkpath(r.home(QStringLiteral("Sorted"))));
        const OrganizationPlan first = r.plan(mine, renamed, RuleActionKind::renameWithTemplate);
        OrganizationPlan then = r.plan(renamed, placed);
        then.file.id = first.file.id; // the same file's pipeline
        // Another file's plan, held in its new folder, released while the move waits.
        OrganizationPlan other = r.plan(writeFile(r.home(QStringLiteral("Downloads/other.pdf")), "other"),
                                        r.home(QStringLiteral("Elsewhere/other.pdf")));
        other.allowsProtectedExecution = false;
        other.block(QStringLiteral("Skipped · new folder, not yet confirmed"), OrganizationPlanBlockKind::newFolder);
        r.store.setPlans({first, then, other});

        if (rename == u"removed") page.removePlan(first.id.toString());
        page.toggle(then.id.toString());
        r.store.setNewFolderHoldReleased(other.id, true);
        const auto *rows = page.plansModel();
        const int row = rename == u"removed" ? 0 : 1;
        QCOMPARE(rows->data(rows->index(row), rows->roleNames().key("fileName")).toString(), then.file.name);
        QCOMPARE(rows->data(rows->index(row), rows->roleNames().key("hasBlockReason")).toBool(), true);
        QCOMPARE(rows->data(rows->index(row), rows->roleNames().key("blockReason")).toString(),
                 QStringLiteral("Skipped · an earlier step does not run"));

        page.runSelected();
        QVERIFY(QTest::qWaitFor([&] { return !r.store.isApplyingPlans(); }, 20'000));
        QCOMPARE(readFile(mine), QByteArray("mine"));
        QCOMPARE(readFile(renamed), QByteArray("stranger"));
        QVERIFY(!QFile::exists(placed));
        QVERIFY(r.logsWithOutcome(OperationLogOutcome::completed).isEmpty());
        // Nothing failed: the queue did as asked, and says plainly why nothing ran.
        QVERIFY(!r.store.lastError());
        QCOMPARE(r.store.statusMessage(),
                 QStringLiteral("Nothing was run: every chosen step waits for an earlier step of the same file, which "
                                "is not chosen or no longer in the Review Queue. Select that step too, or refresh the "
                                "queue."));
    }

    void rowValues_data()
    {
        QTest::addColumn<std::optional<QString>>("ruleName");
        QTest::addColumn<std::optional<QString>>("blockReason");
        QTest::addColumn<std::optional<QString>>("shownRule");
        QTest::addColumn<bool>("showsReason");
        QTest::newRow("smart suggestion") << std::optional<QString>() << std::optional<QString>() << std::optional<QString>() << false;
        QTest::newRow("blank rule name") << std::optional<QString>(QStringLiteral(" \n\t")) << std::optional<QString>()
                                         << std::optional<QString>() << false;
        QTest::newRow("trimmed rule name") << std::optional<QString>(QStringLiteral("  Invoices\n"))
                                           << std::optional<QString>() << std::optional<QString>(QStringLiteral("Invoices"))
                                           << false;
        QTest::newRow("empty reason still shown") << std::optional<QString>() << std::optional<QString>(QString())
                                                  << std::optional<QString>() << true;
        QTest::newRow("markup shown as written") << std::optional<QString>(QStringLiteral("<b>%1 %@</b>"))
                                                 << std::optional<QString>(QStringLiteral("<i>x</i>"))
                                                 << std::optional<QString>(QStringLiteral("<b>%1 %@</b>")) << true;
    }

    // Plans held in a new folder are released a folder at a time: the release beside a held row's box lets
    // every plan its folder holds go (the folder however written), and leaves other folders' plans held. A
    // plan held alone in its folder has its box only.
    void aFolderIsReleasedAtOnce()
    {
        Page page;
        page.fixture.store->setAppLanguage(ZavikLanguage::german);
        const QString reason = QStringLiteral("Übersprungen · neuer Ordner, noch nicht bestätigt");
        const auto heldIn = [&reason](const QString &folder, const QString &name) {
            OrganizationPlan made = plan(name);
            made.sourceURL = QUrl::fromLocalFile(folder + u'/' + name);
            made.block(reason, OrganizationPlanBlockKind::newFolder);
            return made;
        };
        QList<OrganizationPlan> plans;
        for (int i = 0; i < 3; ++i)
            plans.append(heldIn(QStringLiteral("/home/u/Scans"), QStringLiteral("scan-%1.pdf").arg(i)));
        plans.append(heldIn(QStringLiteral("/home/u/Other"), QStringLiteral("alone.pdf")));
        // The folder written another way is the same folder.
        plans[2].sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/./Scans/scan-2.pdf"));
        page.show(plans);
        QCOMPARE(page.shown(0, "folderReleaseText").toString(), QStringLiteral("Alle 3 in diesem Ordner bestätigen"));
        QCOMPARE(page.shown(2, "folderReleaseText").toString(), QStringLiteral("Alle 3 in diesem Ordner bestätigen"));
        QCOMPARE(page.shown(0, "folderReleaseHelp").toString(),
                 QStringLiteral("Alle übersprungenen Objekte dieses neuen Ordners in die echte Ausführung aufnehmen"));
        QCOMPARE(page.shown(3, "folderReleaseText").toString(), QString());

        page.fixture.store->setNewFolderHoldReleased(plans[1].id, true);
        QCOMPARE(page.shown(0, "folderReleaseText").toString(), QStringLiteral("Alle 2 in diesem Ordner bestätigen"));
        QCOMPARE(page.shown(1, "folderReleaseText").toString(), QString()); // released: its box holds it again

        page.calls.clear();
        // One change of the store's plans, however many the folder holds: each one walks them all.
        QSignalSpy plansChanged(page.fixture.store.get(), &ZavikStore::plansChanged);
        page.presentation.releaseFolder(plans[2].id.toString());
        QCOMPARE(plansChanged.size(), 1);
        // The still held plans, each by its own release, in one call, and nothing ticked.
        QCOMPARE(page.calls, QStringList{QStringLiteral("release at once (0 ticked)")});
        QCOMPARE(page.releasedAtOnce, (QList<QSet<QUuid>>{{plans[0].id, plans[2].id}}));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(page.shown(row, "holdState").toString(), QStringLiteral("released"));
            QCOMPARE(page.shown(row, "folderReleaseText").toString(), QString());
        }
        QCOMPARE(page.shown(3, "holdState").toString(), QStringLiteral("held"));
        QCOMPARE(page.presentation.blockedCount(), 1);
        QVERIFY(page.presentation.selectedPlanIDs().isEmpty());
        // The releases are the plans' own: each one holds again alone.
        page.presentation.toggleHold(plans[0].id.toString());
        QCOMPARE(page.shown(0, "holdState").toString(), QStringLiteral("held"));
        QCOMPARE(page.shown(2, "holdState").toString(), QStringLiteral("released"));
    }

    // The release counts files: a pipeline's rename and move, both held in the new folder, are one file.
    // A file counts while any of its steps is held there.
    void aFolderReleaseCountsFiles()
    {
        Page page;
        page.fixture.store->setAppLanguage(ZavikLanguage::german);
        QList<OrganizationPlan> plans;
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
            const FileRecord file;
            const QString renamed = QStringLiteral("2026-") + name + QStringLiteral(".pdf");
            for (const auto &[from, to] : {std::pair{name + QStringLiteral(".pdf"), renamed},
                                           std::pair{renamed, QStringLiteral("Sorted/") + renamed}}) {
                OrganizationPlan step = plan(from);
                step.file.id = file.id;
                step.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Scans/") + from);
                step.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Scans/") + to);
                step.block(QStringLiteral("Übersprungen · neuer Ordner, noch nicht bestätigt"),
                           OrganizationPlanBlockKind::newFolder);
                plans.append(step);
            }
        }
        page.show(plans);
        const QString both = QStringLiteral("Alle 2 in diesem Ordner bestätigen");
        for (int row = 0; row < 4; ++row)
            QCOMPARE(page.shown(row, "folderReleaseText").toString(), both);
        page.fixture.store->setNewFolderHoldReleased(plans[0].id, true); // a's rename; its move is still held
        QCOMPARE(page.shown(1, "folderReleaseText").toString(), both);
        page.fixture.store->setNewFolderHoldReleased(plans[1].id, true);
        QCOMPARE(page.shown(2, "folderReleaseText").toString(), QString()); // b alone: its boxes
    }

    // A row that deletes its file for good says it cannot be undone, in the language of the moment; a row
    // that moves its file to the Trash, or anywhere else, says nothing of the kind.
    void permanentDeletionSaysItCannotBeUndone_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("delete permanently") << RuleActionKind::deletePermanently << QStringLiteral("Cannot be undone")
                                            << QStringLiteral("Kann nicht rückgängig gemacht werden");
        QTest::newRow("move to the Trash") << RuleActionKind::moveToTrash << QString() << QString();
        QTest::newRow("move") << RuleActionKind::moveToFolder << QString() << QString();
    }

    void permanentDeletionSaysItCannotBeUndone()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, english);
        QFETCH(QString, german);
        Page page;
        page.fixture.store->setAppLanguage(ZavikLanguage::english);
        OrganizationPlan deleted = plan(QStringLiteral("old.log"));
        deleted.actionKind = kind;
        page.show({plan(QStringLiteral("a.pdf")), deleted});
        QCOMPARE(page.shown(0, "irreversibleNote").toString(), QString());
        QCOMPARE(page.shown(1, "irreversibleNote").toString(), english);
        page.fixture.store->setAppLanguage(ZavikLanguage::german);
        QCOMPARE(page.shown(1, "irreversibleNote").toString(), german);
    }

    void rowValues()
    {
        QFETCH(std::optional<QString>, ruleName);
        QFETCH(std::optional<QString>, blockReason);
        QFETCH(std::optional<QString>, shownRule);
        QFETCH(bool, showsReason);
        OrganizationPlan shown = plan(QStringLiteral("Q1 report.pdf"), blockReason);
        shown.actionKind = RuleActionKind::copyToFolder;
        if (ruleName) {
            shown.rule = OrganizationRule();
            shown.rule->name = *ruleName;
        }
        const ReviewPlanRowValues values = reviewPlanRowValues(shown);
        QCOMPARE(values.fileName, QStringLiteral("Q1 report.pdf"));
        QCOMPARE(values.route, QStringLiteral("/home/u/Downloads → /home/u/Documents/Invoices"));
        QCOMPARE(values.actionName, zavik::rawValue(RuleActionKind::copyToFolder));
        QCOMPARE(values.ruleName, shownRule);
        QCOMPARE(values.blockReason.has_value(), showsReason);
        QCOMPARE(values.blockReason, blockReason);
    }
};

QTEST_GUILESS_MAIN(TestReviewQueuePresentation)
#include "tst_review_queue_presentation.moc"
