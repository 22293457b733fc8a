#include "persistence/app_state_store.h"
#include "platform/memory_key_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace zavik;

namespace {

Decoded<PersistedAppState> read(const QByteArray &json)
{
    return StateDocument<PersistedAppState>::decode(json);
}

QByteArray written(const PersistedAppState &state)
{
    const auto json = StateDocument<PersistedAppState>::encode(state);
    return json ? *json : QByteArray("<failed>");
}

QJsonObject writtenObject(const PersistedAppState &state)
{
    return *jsonObjectFromBytes(written(state), QStringLiteral("PersistedAppState"));
}

QDateTime utc(int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, millisecond), Qt::UTC);
}

PersistedAppState filledState()
{
    PersistedAppState state;
    MonitoredFolder folder;
    folder.url = QUrl::fromLocalFile(QStringLiteral("/home/user/Downloads"));
    folder.lastScannedAt = utc(8, 30, 0);
    state.folders = {folder};
    state.rules = OrganizationRule::starterRules();
    OperationBatchRecord batch;
    batch.createdAt = batch.updatedAt = utc(12, 0, 0);
    batch.totalCount = 3;
    state.operationBatches = {batch};
    state.tags = {};
    state.organizeShowsFirstTen = false;
    state.launchScanOnStart = true;
    state.scheduledScanInterval = ScheduledScanInterval::hourly;
    state.appLanguage = ZavikLanguage::german;
    state.folderMonitorEventIDs = {{QStringLiteral("/home/user/Downloads"), 9007199254740993ULL}};
    state.ruleSyncConfiguration.isEnabled = true;
    state.ruleSyncConfiguration.ruleModifiedAt = {{QStringLiteral("A"), utc(9, 0, 0)}};
    state.ruleSyncConfiguration.lastSyncAt = utc(10, 0, 0);
    state.logStateOverrides = {
        {QUuid::createUuid(), {true, false, QStringLiteral("/a/b.txt"), QStringLiteral("/c/b.txt")}},
        {QUuid::createUuid(), {false, true, QStringLiteral("/a/c.txt"), QStringLiteral("/c/c.txt"), utc(11, 0, 0)}}};
    state.sidebarEnabled = true;
    state.sidebarDockSide = SidebarDockSide::left;
    state.sidebarVerticalRatio = 0.25;
    state.sidebarScreenNumber = 2;
    state.sidebarOverFullscreen = false;
    return state;
}

} // namespace

class TestPersistedAppState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentWithOnlyFoldersAndRulesGetsEveryDefault()
    {
        const auto state = read(R"({"folders":[],"rules":[]})");
        QVERIFY(state);
        QVERIFY(state->folders.isEmpty() && state->rules.isEmpty());
        QVERIFY(state->exclusions.isEmpty() && state->operationBatches.isEmpty() &&
                state->fileTagAssignments.isEmpty());
        QCOMPARE(state->tags, ZavikTag::starterTags());
        for (const bool value :
             {state->organizeShowsFirstTen, state->hasCompletedPermissionOnboarding, state->hasCompletedInitialScan,
              state->keepMenuBarItemVisible, state->launchAtLogin, state->skipIntroPage,
              state->isBackgroundAutomationRunning, state->sidebarOverFullscreen})
            QVERIFY(value);
        QVERIFY(!state->launchScanOnStart && !state->keepAliveAfterDockQuit && !state->sidebarEnabled);
        QVERIFY(!state->backgroundRulePermissionsRepaired);
        QCOMPARE(state->scheduledScanInterval, ScheduledScanInterval::off);
        QCOMPARE(state->appLanguage, ZavikLanguage::system);
        QVERIFY(state->folderMonitorEventIDs.isEmpty());
        QCOMPARE(state->cleanupPolicy, CleanupPolicy::defaultPolicy());
        QCOMPARE(state->ruleSyncConfiguration, RuleSyncConfiguration::defaultConfiguration());
        QVERIFY(state->logStateOverrides.isEmpty());
        QCOMPARE(state->sidebarDockSide, SidebarDockSide::right);
        QCOMPARE(state->sidebarVerticalRatio, 0.5);
        QCOMPARE(state->sidebarScreenNumber, std::nullopt);

        // The shared defaults keep their identifiers for the whole run.
        const auto again = read(R"({"folders":[],"rules":[],"tags":null,"ruleSyncConfiguration":null})");
        QCOMPARE(again->ruleSyncConfiguration.deviceID, state->ruleSyncConfiguration.deviceID);
        QCOMPARE(again->tags, state->tags);
        QVERIFY(!RuleSyncConfiguration::defaultConfiguration().isEnabled);
    }

    void emptyListIsNotAMissingKey()
    {
        const auto state = read(R"({"folders":[],"rules":[],"tags":[]})");
        QVERIFY(state);
        QVERIFY(state->tags.isEmpty());
    }

    void malformedDocumentsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failingKey");
        QTest::newRow("no rules") << QByteArray(R"({"folders":[],"exclusions":[],"tags":[]})") << "rules";
        QTest::newRow("no folders") << QByteArray(R"({"rules":[]})") << "folders";
        QTest::newRow("unknown interval")
            << QByteArray(R"({"folders":[],"rules":[],"scheduledScanInterval":"weekly"})") << "scheduledScanInterval";
        QTest::newRow("unknown dock side")
            << QByteArray(R"({"folders":[],"rules":[],"sidebarDockSide":"top"})") << "sidebarDockSide";
        QTest::newRow("bool of wrong type")
            << QByteArray(R"({"folders":[],"rules":[],"launchAtLogin":"yes"})") << "launchAtLogin";
        QTest::newRow("override without destination")
            << QByteArray(R"({"folders":[],"rules":[],"logStateOverrides":{"6F1C2E2A-0D3B-4C1E-9E55-2A7F7C1B9D10":)"
                          R"({"canUndo":true,"canRedo":false,"sourcePath":"\/a"}}})")
            << "logStateOverrides";
        QTest::newRow("override under no uuid")
            << QByteArray(R"({"folders":[],"rules":[],"logStateOverrides":{"x":{"canUndo":true,"canRedo":false,)"
                          R"("sourcePath":"a","destinationPath":"b"}}})")
            << "logStateOverrides";
        QTest::newRow("malformed date")
            << QByteArray(R"({"folders":[],"rules":[],"ruleSyncConfiguration":{"isEnabled":false,)"
                          R"("deviceID":"6F1C2E2A-0D3B-4C1E-9E55-2A7F7C1B9D10","hasCompletedInitialMerge":false,)"
                          R"("ruleModifiedAt":{},"exclusionModifiedAt":{},"deletedRules":{},"deletedExclusions":{},)"
                          R"("lastSyncAt":"yesterday"}})")
            << "ruleSyncConfiguration";
        QTest::newRow("not an object") << QByteArray("[]") << "";
    }
    void malformedDocumentsFail()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failingKey);
        const auto state = read(json);
        QVERIFY(!state);
        QCOMPARE(state.error().codingPath.value(0), failingKey);
    }

    void writtenStateReadsBackEqual()
    {
        const PersistedAppState state = filledState();
        QCOMPARE(read(written(state)), state);
        QCOMPARE(read(written(PersistedAppState())), PersistedAppState());
    }

    // A batch date no four-digit UTC year can name is saved as the nearest one, so the state still loads.
    void batchDatesOutsideTheStoredYearsStillLoad()
    {
        PersistedAppState state = filledState();
        state.operationBatches[0].createdAt = QDateTime(QDate(10000, 1, 1), QTime(13, 59, 59), Qt::UTC);
        state.operationBatches[0].updatedAt = QDateTime();
        const auto loaded = read(written(state));
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().description()));
        QCOMPARE(isoDateText(loaded->operationBatches[0].createdAt), QStringLiteral("9999-12-31T23:59:59Z"));
        QCOMPARE(isoDateText(loaded->operationBatches[0].updatedAt), QStringLiteral("0000-01-01T00:00:00Z"));
    }

    void writerFormat()
    {
        PersistedAppState state = filledState();
        state.folders[0].lastScannedAt = utc(12, 0, 0, 750);
        const QByteArray json = written(state);
        QVERIFY(!json.contains('\n') && !json.contains("\": ") && !json.contains(", \"")); // compact
        QVERIFY(json.contains(R"("\/home\/user\/Downloads":9007199254740993)"));
        QCOMPARE(json.count('/'), json.count("\\/")); // every slash escaped
        QVERIFY(json.contains(R"("lastScannedAt":"2024-05-01T12:00:00Z")"));
        QVERIFY(json.contains(R"("sidebarScreenNumber":2)"));
        QCOMPARE(read(json)->folders[0].lastScannedAt, utc(12, 0, 0));
        QCOMPARE(read(json)->folderMonitorEventIDs.value(QStringLiteral("/home/user/Downloads")), 9007199254740993ULL);

        // Keys sorted at the top level (and so, QJsonObject being sorted, at every depth).
        const QJsonObject object = writtenObject(state);
        QCOMPARE(object.size(), 27);
        qsizetype last = -1;
        for (const QString &key : object.keys()) {
            const qsizetype at = json.indexOf('"' + key.toUtf8() + "\":");
            QVERIFY2(at > last, qPrintable(key));
            last = at;
        }

        state.sidebarScreenNumber.reset();
        QVERIFY(!written(state).contains("sidebarScreenNumber"));
        QCOMPARE(read(written(state))->sidebarScreenNumber, std::nullopt);
    }

    // The overrides' texts are kept from one save to the next: every save must still write exactly the
    // document of the state it is given, whatever changed since the save before.
    void overridesFollowEachSave()
    {
        const auto wholeDocument = [](const PersistedAppState &state) {
            return jsonBytes(state.toJson()).replace("/", "\\/");
        };
        PersistedAppState state = filledState();
        const QUuid kept = state.logStateOverrides.firstKey();
        const QUuid removed = state.logStateOverrides.lastKey();
        QCOMPARE(written(state), wholeDocument(state));

        const QString composed = QStringLiteral("/a/Caf\u00e9.txt");
        const QString decomposed = QStringLiteral("/a/Cafe\u0301.txt");
        state.logStateOverrides[kept].canUndo = !state.logStateOverrides[kept].canUndo;
        state.logStateOverrides[kept].sourcePath = composed;
        state.logStateOverrides.remove(removed);
        state.logStateOverrides.insert(QUuid::createUuid(), {false, false, QStringLiteral("/d/e.txt"), {}});
        QCOMPARE(written(state), wholeDocument(state));
        QCOMPARE(read(written(state)), state);

        // Canonically the same text, but another name on disk: the file holds the new one.
        state.logStateOverrides[kept].sourcePath = decomposed;
        QCOMPARE(written(state), wholeDocument(state));
        QCOMPARE(read(written(state))->logStateOverrides.value(kept).sourcePath.toUtf8(), decomposed.toUtf8());

        state.logStateOverrides.clear();
        QCOMPARE(written(state), wholeDocument(state));
        QCOMPARE(read(written(state)), state);
    }

    // An override's text is written without the JSON writer where its paths allow: it must come out as
    // the writer's, whatever the path holds.
    void overrideTextsMatchTheJsonWriter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("undone");
        QTest::addRow("plain") << QStringLiteral("/home/user/Sorted/report 2024.pdf") << true;
        QTest::addRow("never undone") << QStringLiteral("/home/user/a.txt") << false;
        QTest::addRow("empty") << QString() << true;
        QTest::addRow("quote and backslash") << QStringLiteral("/a/\"q\"\\b.txt") << true;
        QTest::addRow("two- and three-byte") << QStringLiteral("/a/Caf\u00e9/\u65e5\u672c\u8a9e.txt") << true;
        QTest::addRow("outside the basic plane") << QStringLiteral("/a/\U0001F600.txt") << true;
        QTest::addRow("lone surrogate") << (QStringLiteral("/a/") + QChar(0xd800) + QStringLiteral(".txt")) << true;
        QTest::addRow("control characters") << QStringLiteral("/a/tab\there\x01\n.txt") << true;
        QTest::addRow("delete") << QStringLiteral("/a/\x7f.txt") << true;
    }

    void overrideTextsMatchTheJsonWriter()
    {
        QFETCH(QString, path);
        QFETCH(bool, undone);
        PersistedAppState state;
        const std::optional<QDateTime> undoneAt = undone ? std::optional(utc(9, 15, 30)) : std::nullopt;
        state.logStateOverrides.insert(QUuid::createUuid(), {false, true, path, QStringLiteral("/b/c.txt"), undoneAt});
        state.logStateOverrides.insert(QUuid::createUuid(), {true, false, QStringLiteral("/d.txt"), path, {}});
        QCOMPARE(written(state), jsonBytes(state.toJson()).replace("/", "\\/"));
        QCOMPARE(read(written(state)), state);
    }

    void verticalRatioIsClampedWhenWritten_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("stored");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.5;
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << 1.0;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 0.0;
        QTest::newRow("above") << 1.5 << 1.0;
        QTest::newRow("below") << -0.2 << 0.0;
        QTest::newRow("inside") << 0.1 << 0.1;
    }
    void verticalRatioIsClampedWhenWritten()
    {
        QFETCH(double, ratio);
        QFETCH(double, stored);
        PersistedAppState state;
        state.sidebarVerticalRatio = ratio;
        QVERIFY(StateDocument<PersistedAppState>::encode(state));
        QCOMPARE(writtenObject(state).value(QStringLiteral("sidebarVerticalRatio")).toDouble(), stored);
    }

    void stateTravelsThroughTheSealedFile()
    {
        QTemporaryDir root;
        ZavikSecureStorage storage;
        storage.keyStore = std::make_shared<MemoryKeyStore>();
        storage.keyCache = std::make_shared<EncryptionKeyCache>();
        const QString directory = root.path() + QStringLiteral("/Zavik");

        // An older plain file, slashes escaped as it wrote them.
        QDir().mkpath(directory);
        QFile legacy(directory + QStringLiteral("/state.json"));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write(R"({"folders":[],"rules":[],"folderMonitorEventIDs":{"\/home\/u":7},"launchAtLogin":false})");
        legacy.close();

        AppStateStore::Options options;
        options.dataDirectory = directory;
        options.secureStorage = storage;
        AppStateStore store(options);
        const auto loaded = store.load(false);
        QVERIFY(loaded && *loaded);
        QCOMPARE((*loaded)->folderMonitorEventIDs.value(QStringLiteral("/home/u")), 7ULL);
        QVERIFY(!(*loaded)->launchAtLogin);
        QVERIFY(!QFileInfo::exists(directory + QStringLiteral("/state.json")));

        const PersistedAppState state = filledState();
        std::optional<AppStateStoreError> reported;
        store.scheduleSave(state, [&](std::optional<AppStateStoreError> error) { reported = error; });
        store.flushPendingSaves();
        QCOMPARE(reported, std::nullopt);
        AppStateStore reopened(options);
        QCOMPARE(reopened.load(false).value(), std::optional(state));
    }
};

QTEST_GUILESS_MAIN(TestPersistedAppState)
#include "tst_persisted_app_state.moc"
