#include "model/system_languages.h"
#include "model/zavik_localizer.h"
#include "store/support_held_executor.h"
#include "store/support_store_fixture.h"
#include "sync/rule_sync_code.h"
#include "sync/rule_sync_key.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zavik;

namespace {

// One computer: its own data folder, key store and clock, its passes held until the test runs them.
// The mount table is empty, so the sync folder counts as present while it exists.
struct Machine {
    std::shared_ptr<HeldExecutor> passes = std::make_shared<HeldExecutor>();
    StoreFixture f{[this](ZavikStoreDependencies &dependencies) {
        dependencies.ruleSyncExecutor = passes;
        dependencies.readMountTable = [] { return QList<MountEntry>(); };
    }};

    Machine() { f.store->startUp(); }
    // A computer whose saved state holds `rules`: starter rules made in another run carry identifiers of
    // their own, as every run makes its own.
    explicit Machine(const QList<OrganizationRule> &rules)
    {
        PersistedAppState state;
        state.rules = rules;
        state.backgroundRulePermissionsRepaired = true;
        // Written through a store that has not started, so no save of its own lands over it.
        if (f.store->stateStore().load(false) && f.store->stateStore().save(state)) f.reopen().startUp();
    }
    Machine(const Machine &) = delete;

    ZavikStore &store() { return *f.store; }

    void setSyncEnabled(bool enabled)
    {
        RuleSyncConfiguration configuration = store().ruleSyncConfiguration();
        configuration.isEnabled = enabled;
        store().setRuleSyncConfiguration(configuration);
        store().updateRuleSyncEnabled();
    }

    // Chooses the folder, switches sync on and runs the pass that starts.
    void share(const QString &folder)
    {
        QVERIFY(store().chooseRuleSyncFolder(folder));
        setSyncEnabled(true);
        passes->runAll();
    }

    // Renames the rule and saves, as an edit in the editor does; the debounced pass then waits.
    void rename(const QUuid &id, const QString &name)
    {
        QList<OrganizationRule> rules = store().rules();
        for (OrganizationRule &rule : rules)
            if (rule.id == id) rule.name = name;
        store().setRules(rules);
        store().saveState();
    }

    // Switches the rule off or on and saves, as its switch on the rules page does.
    void setRuleEnabled(const QUuid &id, bool enabled)
    {
        QList<OrganizationRule> rules = store().rules();
        for (OrganizationRule &rule : rules)
            if (rule.id == id) rule.isEnabled = enabled;
        store().setRules(rules);
        store().saveState();
    }

    // Waits out the poll and runs the pass it starts.
    void poll()
    {
        f.time.advance(30'000);
        passes->runAll();
    }

    QString code()
    {
        const auto code = store().ruleSyncCode();
        return code.value_or(QString());
    }

    std::optional<QByteArray> syncKey() const { return f.keys->item(RuleSyncKey::service, RuleSyncKey::account); }
};

QStringList names(const QList<OrganizationRule> &rules)
{
    QStringList names;
    for (const OrganizationRule &rule : rules)
        names.append(rule.name);
    return names;
}

// Each rule's name and switch, sorted: what two computers that agree show alike.
QStringList switches(const QList<OrganizationRule> &rules)
{
    QStringList shown;
    for (const OrganizationRule &rule : rules)
        shown.append(rule.name + (rule.isEnabled ? QStringLiteral(": on") : QStringLiteral(": off")));
    shown.sort();
    return shown;
}

QString documentPath(const QTemporaryDir &folder)
{
    return folder.filePath(QStringLiteral("Zavik/Zavik Rules.zavikrules"));
}

RuleSyncStatus::Kind statusOf(Machine &machine)
{
    return machine.store().ruleSyncStatus().kind;
}

} // namespace

class TestStoreRuleSyncPass : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoMachinesConvergeThroughTheFolderAndTheCode()
    {
        QTemporaryDir shared;
        Machine a;
        a.share(shared.path());
        QCOMPARE(statusOf(a), RuleSyncStatus::Kind::synced);
        QVERIFY(a.syncKey());
        const QByteArray firstUpload = StoreFixture::fileBytes(documentPath(shared));
        QVERIFY(firstUpload.contains(R"("schemaVersion":2)"));
        QVERIFY(!firstUpload.contains(a.syncKey()->toBase64())); // the key itself never goes there

        // The second computer has no key: it asks for the code and leaves the folder alone.
        Machine b;
        b.share(shared.path());
        QCOMPARE(statusOf(b), RuleSyncStatus::Kind::failed);
        QVERIFY(b.store().ruleSyncNeedsCode());
        b.store().setAppLanguage(ZavikLanguage::english);
        QVERIFY(b.store().ruleSyncDetailText().endsWith(QStringLiteral("Enter that computer’s sync code.")));
        QVERIFY(!b.syncKey());
        QCOMPARE(b.code(), QString());
        QCOMPARE(StoreFixture::fileBytes(documentPath(shared)), firstUpload);

        QSignalSpy accepted(&b.store(), &ZavikStore::ruleSyncCodeAccepted);
        b.store().enterRuleSyncCode(a.code().toLower().replace(QLatin1Char('-'), QLatin1Char(' ')));
        b.passes->runAll();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(b.syncKey(), a.syncKey());
        QCOMPARE(statusOf(b), RuleSyncStatus::Kind::synced);
        QVERIFY(!b.store().ruleSyncNeedsCode());
        QCOMPARE(names(b.store().rules()), names(a.store().rules()));
        QCOMPARE(b.store().rules(), a.store().rules()); // the same identifiers: the copies collapsed

        // Idle passes on both sides write nothing.
        const QByteArray settled = StoreFixture::fileBytes(documentPath(shared));
        a.poll();
        b.poll();
        QCOMPARE(statusOf(a), RuleSyncStatus::Kind::synced);
        QCOMPARE(StoreFixture::fileBytes(documentPath(shared)), settled);

        // A local edit is written 1.2 s after its save; the other side takes it without writing.
        const QUuid edited = b.store().rules().first().id;
        b.f.time.advance(5'000);
        b.rename(edited, QStringLiteral("Invoices from B"));
        QCOMPARE(b.passes->pending(), 0);
        b.f.time.advance(1'200);
        b.passes->runAll();
        const QByteArray withEdit = StoreFixture::fileBytes(documentPath(shared));
        QVERIFY(withEdit != settled);
        a.poll();
        QCOMPARE(a.store().rules().first().name, QStringLiteral("Invoices from B"));
        QCOMPARE(a.store().rules(), b.store().rules());
        QCOMPARE(StoreFixture::fileBytes(documentPath(shared)), withEdit);

        // And it stays: a relaunch of A reads its saved lists and the next pass changes nothing.
        a.f.settle();
        a.f.reopen().startUp();
        a.passes->runAll();
        QCOMPARE(a.store().rules().first().name, QStringLiteral("Invoices from B"));
        QCOMPARE(StoreFixture::fileBytes(documentPath(shared)), withEdit);
    }

    // A switched a starter rule off and shares; B joins with the starter rules it made itself. An untouched
    // starter rule of B's is the same rule as A's whatever its switch, and A's switch holds; a starter rule
    // B has switched, even back to where it was, is B's own and both keep it.
    void theFirstMergeKeepsTheSwitchOfTheSharedStarterRule_data()
    {
        QTest::addColumn<int>("switchedOnB"); // the starter rule B switches off first, or -1
        QTest::addColumn<bool>("switchedBackOnB");
        QTest::addColumn<QStringList>("extraOnBoth"); // beside A's three rules
        const QList<OrganizationRule> &starters = OrganizationRule::starterRules();
        QTest::newRow("B's starter rules untouched") << -1 << false << QStringList();
        QTest::newRow("B switched another starter rule off")
            << 1 << false << QStringList{starters.at(1).name + QStringLiteral(": off")};
        QTest::newRow("B switched that rule off and on again")
            << 2 << true << QStringList{starters.at(2).name + QStringLiteral(": on")};
    }

    void theFirstMergeKeepsTheSwitchOfTheSharedStarterRule()
    {
        QFETCH(int, switchedOnB);
        QFETCH(bool, switchedBackOnB);
        QFETCH(QStringList, extraOnBoth);
        QTemporaryDir shared;
        Machine a;
        const QUuid archives = a.store().rules().at(2).id;
        a.setRuleEnabled(archives, false);
        a.share(shared.path());
        QStringList expected = switches(a.store().rules()) + extraOnBoth;
        expected.sort();

        QList<OrganizationRule> madeOnB = OrganizationRule::starterRules();
        for (OrganizationRule &rule : madeOnB)
            rule.id = QUuid::createUuid();
        Machine b(madeOnB);
        QCOMPARE(b.store().rules(), madeOnB);
        if (switchedOnB >= 0) {
            b.setRuleEnabled(madeOnB.at(switchedOnB).id, false);
            if (switchedBackOnB) b.setRuleEnabled(madeOnB.at(switchedOnB).id, true);
        }
        b.share(shared.path());
        b.store().enterRuleSyncCode(a.code());
        b.passes->runAll();
        QCOMPARE(statusOf(b), RuleSyncStatus::Kind::synced);
        a.poll();
        b.poll();

        QCOMPARE(switches(b.store().rules()), expected);
        QCOMPARE(b.store().rules(), a.store().rules());
        const auto found = std::ranges::find(b.store().rules(), archives, &OrganizationRule::id);
        QVERIFY(found != b.store().rules().end());
        QVERIFY(!found->isEnabled);
    }

    void foreignAndDamagedDocumentsAreNeverMerged()
    {
        QTemporaryDir shared;
        Machine a;
        a.share(shared.path());
        const QString planted = documentPath(shared);

        // A third computer with a key of its own fails and writes nothing.
        Machine c;
        std::array<std::uint8_t, SymmetricKey::size> other;
        other.fill(9);
        c.f.keys->setItem(RuleSyncKey::service, RuleSyncKey::account,
                          QByteArray(reinterpret_cast<const char *>(other.data()), other.size()));
        const QByteArray before = StoreFixture::fileBytes(planted);
        const QList<OrganizationRule> rulesBefore = c.store().rules();
        c.store().setAppLanguage(ZavikLanguage::english);
        c.share(shared.path());
        QCOMPARE(statusOf(c), RuleSyncStatus::Kind::failed);
        QVERIFY(!c.store().ruleSyncNeedsCode());
        // It says how to go on: with the code of the computer that signed the file.
        QCOMPARE(c.store().ruleSyncDetailText(),
                 QStringLiteral("Sync failed: The sync folder holds rules from another computer. "
                                "Enter that computer’s sync code."));
        // In the language chosen in Zavik, whatever the desktop's.
        c.store().setAppLanguage(ZavikLanguage::german);
        c.poll();
        QVERIFY(c.store().ruleSyncDetailText().endsWith(QStringLiteral("Gib den Sync-Code dieses Computers ein.")));
        QCOMPARE(StoreFixture::fileBytes(planted), before);
        QCOMPARE(c.store().rules(), rulesBefore);

        // A code that is well formed but not the folder's is refused and not kept.
        c.store().enterRuleSyncCode(RuleSyncCode::text(SymmetricKey(std::array<std::uint8_t, 32>{1, 2, 3})));
        c.passes->runAll();
        QVERIFY(!c.store().ruleSyncCodeError().isEmpty());
        QCOMPARE(c.syncKey(), QByteArray(reinterpret_cast<const char *>(other.data()), other.size()));
        // A mistyped one is refused at once.
        c.store().enterRuleSyncCode(QStringLiteral("ABCD-EFGH"));
        QCOMPARE(c.passes->pending(), 0);
        QVERIFY(!c.store().ruleSyncCodeError().isEmpty());

        // Whatever else lands in the folder, bare documents included, is an error and stays as it is. The
        // desktop speaks French here, Zavik German.
        zavik::setSystemLanguageSource({[] { return QStringList{QStringLiteral("fr")}; }, {}});
        const auto backToTheSystem = qScopeGuard([] { zavik::setSystemLanguageSource({}); });
        a.store().setAppLanguage(ZavikLanguage::german);
        const QList<QByteArray> garbage{"not a document", R"({"rules":[],"schemaVersion":1})"};
        for (const QByteArray &bytes : garbage) {
            QVERIFY(PrivateFiles::writeAtomically(planted, bytes));
            a.poll();
            QCOMPARE(statusOf(a), RuleSyncStatus::Kind::failed);
            QCOMPARE(StoreFixture::fileBytes(planted), bytes);
        }
        // Damage is told as damage (no computer's code opens it), in Zavik's language, and in the next one
        // chosen.
        const QString damaged = QStringLiteral("iCloud 规则同步文档校验失败，已忽略本次同步。");
        const auto failedText = [&damaged](ZavikLanguage language) {
            return ZavikLocalizer::phrase(QStringLiteral("同步失败：%@"), language,
                                          {ZavikLocalizer::phrase(damaged, language)});
        };
        QCOMPARE(a.store().ruleSyncDetailText(), failedText(ZavikLanguage::german));
        a.store().setAppLanguage(ZavikLanguage::english);
        QCOMPARE(a.store().ruleSyncDetailText(),
                 QStringLiteral("Sync failed: The rule sync document failed verification and was ignored."));
    }

    void passesRunAtLaunchOnEachPollAndAfterTheLastOfSeveralSaves()
    {
        QTemporaryDir shared;
        Machine m;
        m.share(shared.path());
        m.f.settle();
        m.f.reopen().startUp(); // sync on at launch: a pass at once
        QCOMPARE(statusOf(m), RuleSyncStatus::Kind::syncing);
        QCOMPARE(m.passes->pending(), 1);
        m.passes->runAll();
        QCOMPARE(statusOf(m), RuleSyncStatus::Kind::synced);
        m.f.time.advance(29'999);
        QCOMPARE(m.passes->pending(), 0);
        m.f.time.advance(1);
        QCOMPARE(m.passes->pending(), 1);
        m.passes->runAll();

        const QUuid id = m.store().rules().first().id;
        for (int save = 0; save < 3; ++save) {
            m.rename(id, QStringLiteral("Edit %1").arg(save));
            m.f.time.advance(400);
        }
        m.f.time.advance(1'199 - 400);
        QCOMPARE(m.passes->pending(), 0);
        m.f.time.advance(1);
        QCOMPARE(m.passes->pending(), 1);
        m.passes->runAll();
        QVERIFY(StoreFixture::fileBytes(documentPath(shared)).size() > 0);
    }

    void editsAndTheSwitchDuringAPassAreKept()
    {
        QTemporaryDir shared;
        Machine m;
        m.share(shared.path());
        const QUuid id = m.store().rules().first().id;

        // An edit saved while a pass runs: the pass's outcome is dropped and a new pass carries the edit.
        m.store().syncRulesNow();
        QCOMPARE(m.passes->pending(), 1);
        m.f.time.advance(2'000);
        m.rename(id, QStringLiteral("Edited during the pass"));
        m.passes->runNext();
        QCOMPARE(m.passes->pending(), 1);
        QCOMPARE(m.store().rules().first().name, QStringLiteral("Edited during the pass"));
        m.passes->runAll();
        QCOMPARE(m.store().rules().first().name, QStringLiteral("Edited during the pass"));
        QVERIFY(StoreFixture::fileBytes(documentPath(shared)).size() > 0);
        Machine other;
        other.f.keys->setItem(RuleSyncKey::service, RuleSyncKey::account, *m.syncKey());
        other.share(shared.path());
        QCOMPARE(other.store().rules().first().name, QStringLiteral("Edited during the pass"));

        // Switched off while a pass runs: it stays off and the pass's result is not saved.
        m.f.time.advance(60'000);
        QCOMPARE(m.passes->pending(), 1); // the poll
        m.setSyncEnabled(false);
        m.passes->runAll();
        QVERIFY(!m.store().ruleSyncConfiguration().isEnabled);
        QCOMPARE(statusOf(m), RuleSyncStatus::Kind::disabled);
        m.f.settle();
        QVERIFY(!m.f.reopen().stateStore().load(false).value()->ruleSyncConfiguration.isEnabled);
    }

    void aMissingFolderIsUnavailable()
    {
        Machine m;
        {
            QTemporaryDir shared;
            m.share(shared.path());
        }
        m.poll();
        QCOMPARE(statusOf(m), RuleSyncStatus::Kind::unavailable);
        m.store().setAppLanguage(ZavikLanguage::english);
        QCOMPARE(m.store().ruleSyncDetailText(),
                 QStringLiteral("The sync folder was not found. Choose one in the settings first."));
    }

    void theSyncFolderIsNeverWatched_data()
    {
        QTest::addColumn<QString>("candidate"); // below the temporary root; "Sync" is the sync folder
        QTest::addColumn<bool>("syncFolderSet");
        QTest::addColumn<bool>("watched");
        QTest::newRow("the folder itself") << "Sync" << true << false;
        QTest::newRow("inside it") << "Sync/Work" << true << false;
        QTest::newRow("'..' into it") << "Other/../Sync/Work" << true << false;
        QTest::newRow("a link into it") << "LinkToWork" << true << false;
        QTest::newRow("a sibling with a longer name") << "Sync Backup" << true << true;
        QTest::newRow("no sync folder set") << "Sync/Work" << false << true;
    }

    void theSyncFolderIsNeverWatched()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, syncFolderSet);
        QFETCH(bool, watched);
        QTemporaryDir root;
        const QDir folder(root.path());
        for (const char *name : {"Sync/Work", "Other", "Sync Backup"})
            folder.mkpath(QString::fromLatin1(name));
        QVERIFY(
            QFile::link(folder.filePath(QStringLiteral("Sync/Work")), folder.filePath(QStringLiteral("LinkToWork"))));
        Machine m;
        if (syncFolderSet) QVERIFY(m.store().chooseRuleSyncFolder(folder.filePath(QStringLiteral("Sync"))));
        const qsizetype before = m.store().folders().size();
        m.store().addFolder(QUrl::fromLocalFile(folder.filePath(candidate)));
        QCOMPARE(m.store().folders().size(), before + (watched ? 1 : 0));
    }

    void aChosenFolderLeavesTheWatchedListAndALoadedStateDropsIt()
    {
        QTemporaryDir root;
        const QDir folder(root.path());
        folder.mkpath(QStringLiteral("Sync/Inside"));
        folder.mkpath(QStringLiteral("Watched"));
        Machine m;
        // Inside a watched folder: refused, and nothing changes.
        m.store().addFolder(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Watched"))));
        folder.mkpath(QStringLiteral("Watched/Sync"));
        QVERIFY(!m.store().chooseRuleSyncFolder(folder.filePath(QStringLiteral("Watched/Sync"))));
        QVERIFY(m.store().lastError().has_value());
        QCOMPARE(m.store().ruleSyncFolderPath(), QString());

        // A state saved with a watched folder inside the sync folder loses that folder and its event id.
        const QString inside = folder.filePath(QStringLiteral("Sync/Inside"));
        const QString watched = folder.filePath(QStringLiteral("Watched"));
        PersistedAppState state;
        MonitoredFolder a{QUuid::createUuid(), QUrl::fromLocalFile(watched)};
        MonitoredFolder b{QUuid::createUuid(), QUrl::fromLocalFile(inside)};
        state.folders = {a, b};
        state.folderMonitorEventIDs = {{watched, 7}, {inside, 9}};
        state.ruleSyncFolder = RuleSyncFolder{folder.filePath(QStringLiteral("Sync")), QString()};
        state.backgroundRulePermissionsRepaired = true;
        // Written through a store that has not started, so no save of its own lands over it.
        m.f.settle();
        ZavikStore &fresh = m.f.reopen();
        QVERIFY(fresh.stateStore().load(false)); // read first: an unread state file is never written over
        QVERIFY(fresh.stateStore().save(state));
        m.f.reopen().startUp();
        QCOMPARE(m.store().folders().size(), 1);
        QCOMPARE(m.store().folders().first().id, a.id);
        QCOMPARE(m.store().folderMonitorEventIDs().keys(), QList<QString>{watched});
        QCOMPARE(m.store().ruleSyncFolderPath(), folder.filePath(QStringLiteral("Sync")));
    }
};

QTEST_GUILESS_MAIN(TestStoreRuleSyncPass)
#include "tst_store_rule_sync_pass.moc"
