#include "persistence/state_file_store.h"
#include "platform/memory_key_store.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstring>

#include <deque>
#include <latch>
#include <thread>

using namespace zavik;

// A small state, so the file machinery is tested on its own.
struct NoteState {
    QString text;
    int revision = 0;
    auto fields() const { return std::tie(text, revision); }
};

template <> struct zavik::StateDocument<NoteState> {
    static StateResult<QByteArray> encode(const NoteState &state)
    {
        return jsonBytes(RecordWriter()
                             .set(QStringLiteral("text"), state.text)
                             .set(QStringLiteral("revision"), state.revision)
                             .object());
    }
    static Decoded<NoteState> decode(const QByteArray &json)
    {
        const auto object = jsonObjectFromBytes(json, QStringLiteral("NoteState"));
        if (!object) return std::unexpected(object.error());
        RecordReader reader(*object, QStringLiteral("NoteState"));
        NoteState state;
        reader.required(QStringLiteral("text"), state.text);
        reader.optional(QStringLiteral("revision"), state.revision);
        return reader.finish(std::move(state));
    }
};

using NoteStore = StateFileStore<NoteState>;
using Completion = NoteStore::Completion;

namespace {

// Runs blocks only when told to.
class ManualExecutor final : public SerialExecutor {
public:
    void async(std::function<void()> block) override { m_blocks.push_back(std::move(block)); }
    void sync(std::function<void()> block) override
    {
        runAll();
        block();
    }
    void runAll()
    {
        while (!m_blocks.empty()) {
            auto block = std::move(m_blocks.front());
            m_blocks.pop_front();
            block();
        }
    }
    qsizetype pending() const { return qsizetype(m_blocks.size()); }

private:
    std::deque<std::function<void()>> m_blocks;
};

// Runs each block at once, inside whatever block submitted it: the only way a save can enter the slot
// while a drain is in progress.
class InlineExecutor final : public SerialExecutor {
public:
    void async(std::function<void()> block) override { block(); }
    void sync(std::function<void()> block) override { block(); }
};

const QDateTime fixedNow = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0), Qt::UTC);

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// "absent", "text#revision" or "error: description", so a failed comparison says what happened.
QString loaded(NoteStore &store, bool allowKeychainInteraction)
{
    const auto result = store.load(allowKeychainInteraction);
    if (!result) return QStringLiteral("error: ") + result.error().description();
    return *result ? QStringLiteral("%1#%2").arg((*result)->text).arg((*result)->revision) : QStringLiteral("absent");
}

} // namespace

class TestStateFileStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    std::shared_ptr<MemoryKeyStore> m_keys;
    ZavikSecureStorage m_storage;
    QString m_directory;

    std::unique_ptr<NoteStore> makeStore(std::shared_ptr<SerialExecutor> queue = std::make_shared<ManualExecutor>())
    {
        NoteStore::Options options;
        options.dataDirectory = m_directory;
        options.secureStorage = m_storage;
        options.saveQueue = std::move(queue);
        options.now = [] { return fixedNow; };
        return std::make_unique<NoteStore>(std::move(options));
    }
    QString sealedPath() const { return m_directory + QStringLiteral("/state.zavik"); }
    QString legacyPath() const { return m_directory + QStringLiteral("/state.json"); }
    SymmetricKey localKey() const { return *m_storage.encryptionKey(true); }
    QByteArray sealedNote(const QString &text) const
    {
        return SealedBox::seal(*StateDocument<NoteState>::encode({text, 1}), localKey());
    }
    std::optional<NoteState> onDisk() const
    {
        const auto json = SealedBox::open(fileBytes(sealedPath()), localKey());
        if (!json) return std::nullopt;
        const auto state = StateDocument<NoteState>::decode(*json);
        return state ? std::optional(*state) : std::nullopt;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_root.isValid());
        m_directory = m_root.path() + QStringLiteral("/share/") + QString::fromLatin1(QTest::currentTestFunction()) +
                      QStringLiteral("-") +
                      QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) +
                      QStringLiteral("/Zavik");
        m_keys = std::make_shared<MemoryKeyStore>();
        m_storage = ZavikSecureStorage();
        m_storage.keyStore = m_keys;
        m_storage.keyCache = std::make_shared<EncryptionKeyCache>();
    }

    void dataDirectoryFollowsXdgDataHome()
    {
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_root.path().toUtf8());
        QCOMPARE(ZavikStorageNamespace::appSupportDirectory(), m_root.path() + QStringLiteral("/Zavik"));
        qputenv("XDG_DATA_HOME", previous);
    }

    void noFilesLoadsAsAbsentAndCreatesNothing()
    {
        const auto store = makeStore();
        QCOMPARE(loaded(*store, false), QStringLiteral("absent"));
        QVERIFY(!QFileInfo::exists(m_directory));
        QVERIFY(!store->isStateNotLoaded());
    }

    void saveCreatesPrivateFolderAndSealedFile()
    {
        const auto store = makeStore();
        QVERIFY(store->save({QStringLiteral("first"), 1}));
        QCOMPARE(modeOf(m_directory), 0700);
        QCOMPARE(modeOf(sealedPath()), 0600);
        const QByteArray first = fileBytes(sealedPath());
        QCOMPARE(first.size(), StateDocument<NoteState>::encode({QStringLiteral("first"), 1})->size() + 28);

        QVERIFY(store->save({QStringLiteral("first"), 1}));
        QVERIFY(fileBytes(sealedPath()) != first); // a new nonce every write
        QCOMPARE(loaded(*store, false), QStringLiteral("first#1"));
    }

    void legacyFileIsMigrated()
    {
        writeFile(legacyPath(), R"({"text":"old","revision":3})");
        const auto store = makeStore();
        // Without interaction and before any key exists: the migration's write still gets one.
        QCOMPARE(loaded(*store, false), QStringLiteral("old#3"));
        QVERIFY(!QFileInfo::exists(legacyPath()));
        QCOMPARE(onDisk(), std::optional(NoteState{QStringLiteral("old"), 3}));
        QCOMPARE(modeOf(sealedPath()), 0600);
    }

    void sealedFileWinsOverLeftoverLegacyFile()
    {
        writeFile(sealedPath(), sealedNote(QStringLiteral("sealed")));
        writeFile(legacyPath(), R"({"text":"legacy"})");
        const auto store = makeStore();
        for (int load = 0; load < 2; ++load)
            QCOMPARE(loaded(*store, false), QStringLiteral("sealed#1"));
        QCOMPARE(fileBytes(legacyPath()), QByteArray(R"({"text":"legacy"})"));
    }

    // Every failing load leaves the files as they were and refuses saves until a load succeeds.
    void failedLoadKeepsFilesAndRefusesSaves_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("27-byte sealed file") << "state.zavik"
                                             << "incorrectSize" << false;
        QTest::newRow("sealed empty text") << "state.zavik"
                                           << "decode" << false;
        QTest::newRow("sealed under another key") << "state.zavik"
                                                  << "authentication" << false;
        QTest::newRow("locked keyring") << "state.zavik"
                                        << "locked" << true;
        QTest::newRow("legacy file not a state") << "state.json"
                                                 << "decode" << false;
    }
    void failedLoadKeepsFilesAndRefusesSaves()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, failure);
        QFETCH(bool, refusal);
        const QString path = m_directory + QLatin1Char('/') + fileName;
        const SymmetricKey key = localKey();
        QByteArray content;
        if (failure == QLatin1String("incorrectSize"))
            content = QByteArray(27, 'z');
        else if (failure == QLatin1String("decode"))
            content =
                fileName == QLatin1String("state.json") ? QByteArray(R"({"revision":2})") : SealedBox::seal({}, key);
        else if (failure == QLatin1String("authentication"))
            content = SealedBox::seal(R"({"text":"x"})", *SymmetricKey::fromBytes(std::array<std::uint8_t, 32>{1}));
        else {
            content = sealedNote(QStringLiteral("kept"));
            m_keys->setLocked(true);
        }
        writeFile(path, content);

        const auto queue = std::make_shared<ManualExecutor>();
        const auto store = makeStore(queue);
        const auto result = store->load(false);
        QVERIFY(!result);
        QCOMPARE(result.error().isKeychainRefusal(), refusal);
        if (failure == QLatin1String("incorrectSize"))
            QCOMPARE(result.error().as<SealedBoxError>()->kind, SealedBoxError::Kind::incorrectSize);
        if (failure == QLatin1String("authentication"))
            QCOMPARE(result.error().as<SealedBoxError>()->kind, SealedBoxError::Kind::authenticationFailure);
        if (failure == QLatin1String("decode")) QVERIFY(result.error().as<DecodeError>());
        QVERIFY(store->isStateNotLoaded());

        std::optional<AppStateStoreError> reported;
        store->scheduleSave({QStringLiteral("defaults"), 0},
                            [&](std::optional<AppStateStoreError> error) { reported = error; });
        queue->runAll();
        QCOMPARE(reported, std::optional(AppStateStoreError{StateNotLoadedError{}}));
        QCOMPARE(store->save({QStringLiteral("defaults"), 0}).error(), AppStateStoreError{StateNotLoadedError{}});
        QCOMPARE(fileBytes(path), content);
        QCOMPARE(QFileInfo::exists(sealedPath()), fileName == QLatin1String("state.zavik"));

        if (refusal) { // once the keyring is unlocked the state reads and saves go through again
            m_keys->setLocked(false);
            QCOMPARE(loaded(*store, false), QStringLiteral("kept#1"));
            QVERIFY(!store->isStateNotLoaded());
            QVERIFY(store->save({QStringLiteral("later"), 2}));
            QCOMPARE(onDisk(), std::optional(NoteState{QStringLiteral("later"), 2}));
        }
    }

    // A second instance (or any that skipped its load) must not replace a state it has not read.
    void saveWithoutLoadingKeepsTheFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("readable");
        QTest::newRow("unreadable sealed file") << "state.zavik" << false;
        QTest::newRow("readable sealed file") << "state.zavik" << true;
        QTest::newRow("legacy file") << "state.json" << true;
    }
    void saveWithoutLoadingKeepsTheFile()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, readable);
        const QString path = m_directory + QLatin1Char('/') + fileName;
        QByteArray content = R"({"text":"old"})";
        if (fileName == QLatin1String("state.zavik"))
            content = readable ? sealedNote(QStringLiteral("old"))
                               : SealedBox::seal(content, *SymmetricKey::fromBytes(std::array<std::uint8_t, 32>{7}));
        writeFile(path, content);

        const auto queue = std::make_shared<ManualExecutor>();
        const auto store = makeStore(queue);
        QCOMPARE(store->save({QStringLiteral("defaults"), 0}).error(), AppStateStoreError{StateNotLoadedError{}});
        std::optional<AppStateStoreError> reported;
        store->scheduleSave({QStringLiteral("defaults"), 0},
                            [&](std::optional<AppStateStoreError> error) { reported = error; });
        queue->runAll();
        QCOMPARE(reported, std::optional(AppStateStoreError{StateNotLoadedError{}}));
        QCOMPARE(fileBytes(path), content);

        // Once this instance has read the file, its saves replace it.
        QCOMPARE(store->load(false).has_value(), readable);
        QCOMPARE(store->save({QStringLiteral("new"), 2}).has_value(), readable);
        if (readable)
            QCOMPARE(onDisk(), std::optional(NoteState{QStringLiteral("new"), 2}));
        else
            QCOMPARE(fileBytes(path), content);
    }

    void startAfreshSetsTheUnreadableFileAside()
    {
        const QByteArray unreadable =
            SealedBox::seal(R"({"text":"x"})", *SymmetricKey::fromBytes(std::array<std::uint8_t, 32>{9}));
        writeFile(sealedPath(), unreadable);
        const auto store = makeStore();
        QVERIFY(!store->load(true));

        QVERIFY(store->startAfresh({QStringLiteral("fresh"), 0}));
        QCOMPARE(fileBytes(sealedPath() + QStringLiteral(".unreadable-20261213T080000Z")), unreadable);
        QCOMPARE(onDisk(), std::optional(NoteState{QStringLiteral("fresh"), 0}));
        QVERIFY(!store->isStateNotLoaded());
    }

    void savesWaitingForTheQueueShareOneWrite()
    {
        const auto queue = std::make_shared<ManualExecutor>();
        const auto store = makeStore(queue);
        QStringList events;
        const auto record = [&](const QString &name) {
            return [&, name](std::optional<AppStateStoreError> error) {
                QVERIFY(!error);
                events.append(name + QLatin1Char('=') + onDisk().value_or(NoteState{}).text);
            };
        };
        store->scheduleSave({QStringLiteral("a"), 1}, record(QStringLiteral("a")));
        store->scheduleSave({QStringLiteral("b"), 2}, record(QStringLiteral("b")));
        QVERIFY(!QFileInfo::exists(sealedPath())); // nothing on the caller's thread
        queue->runAll();
        // "b" holds everything "a" held: one write, and "a" is told only once it is on disk.
        QCOMPARE(events, (QStringList{QStringLiteral("a=b"), QStringLiteral("b=b")}));
        store->scheduleSave({QStringLiteral("d"), 4}, record(QStringLiteral("d")));
        queue->runAll();
        QCOMPARE(events.last(), QStringLiteral("d=d"));
    }

    // Encoding ahead is for speed only: nothing is written, and the saves around it are as ever.
    void saveEnteringTheSlotDuringADrainReplacesTheWaitingOne()
    {
        const auto store = makeStore(std::make_shared<InlineExecutor>());
        QStringList events;
        const auto record = [&](const QString &name) {
            return [&, name](std::optional<AppStateStoreError> error) {
                QVERIFY(!error);
                events.append(name + QLatin1Char('=') + onDisk().value_or(NoteState{}).text);
            };
        };
        store->scheduleSave({QStringLiteral("a"), 1}, [&](std::optional<AppStateStoreError> error) {
            record(QStringLiteral("a"))(error);
            // Both arrive while the drain that wrote "a" is still running.
            store->scheduleSave({QStringLiteral("b"), 2}, record(QStringLiteral("b")));
            store->scheduleSave({QStringLiteral("c"), 3}, record(QStringLiteral("c")));
        });
        // "c" replaces "b", and "b" is told once "c" is on disk, never before.
        QCOMPARE(events, (QStringList{QStringLiteral("a=a"), QStringLiteral("b=c"), QStringLiteral("c=c")}));
    }

    void saveQueuedOnAReleasedStoreWritesNothing()
    {
        const auto queue = std::make_shared<ManualExecutor>();
        auto store = makeStore(queue);
        std::optional<std::optional<AppStateStoreError>> reported;
        store->scheduleSave({QStringLiteral("late"), 1},
                            [&](std::optional<AppStateStoreError> error) { reported.emplace(error); });
        store.reset();
        queue->runAll();
        QVERIFY(reported.has_value()); // called, and with no error
        QVERIFY(!reported->has_value());
        QVERIFY(!QFileInfo::exists(sealedPath()));
    }

    void flushWaitsForEveryScheduledSave()
    {
        const auto queue = std::make_shared<SerialQueue>(QStringLiteral("zavik.app-state-save"));
        const auto store = makeStore(queue);
        std::latch gate(1);
        queue->async([&] { gate.wait(); }); // the queue is busy until the gate opens
        std::atomic<int> completed = 0;
        for (int revision = 1; revision <= 3; ++revision)
            store->scheduleSave({QStringLiteral("r%1").arg(revision), revision},
                                [&](std::optional<AppStateStoreError> error) {
                                    QVERIFY(!error);
                                    ++completed;
                                });
        QCOMPARE(completed.load(), 0);

        int completedAtFlush = -1;
        std::thread terminating([&] {
            store->flushPendingSaves();
            completedAtFlush = completed;
        });
        gate.count_down();
        terminating.join();
        QCOMPARE(completedAtFlush, 3);
        QCOMPARE(onDisk(), std::optional(NoteState{QStringLiteral("r3"), 3}));
    }

    void aFullDiskOnSaveIsReportedAndKeepsTheFile()
    {
        const auto queue = std::make_shared<ManualExecutor>();
        const auto store = makeStore(queue);
        QVERIFY(store->save({QStringLiteral("kept"), 1}));
        const QByteArray before = fileBytes(sealedPath());

        const WholeFile::InjectedWriteFailure fullDisk(before.size() / 2);
        std::optional<AppStateStoreError> reported;
        store->scheduleSave({QStringLiteral("lost"), 2},
                            [&](std::optional<AppStateStoreError> error) { reported = error; });
        queue->runAll();
        QVERIFY(reported);
        QVERIFY2(reported->description().contains(QString::fromLocal8Bit(strerror(ENOSPC))),
                 qPrintable(reported->description()));
        QCOMPARE(fileBytes(sealedPath()), before);
        QCOMPARE(QDir(m_directory).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("state.zavik")});
    }

    void keyFailureOnSaveIsReportedAndKeepsTheFile()
    {
        const auto queue = std::make_shared<ManualExecutor>();
        const auto store = makeStore(queue);
        QVERIFY(store->save({QStringLiteral("kept"), 1}));
        const QByteArray before = fileBytes(sealedPath());

        m_storage.keyCache->keyData.reset();
        m_keys->setReadStatus(ZavikSecureStorage::standardKeyService, KeyStoreStatus::userCanceled);
        std::optional<AppStateStoreError> reported;
        store->scheduleSave({QStringLiteral("lost"), 2},
                            [&](std::optional<AppStateStoreError> error) { reported = error; });
        queue->runAll();
        QVERIFY(reported && reported->isKeychainRefusal());
        QCOMPARE(fileBytes(sealedPath()), before);
        QVERIFY(!store->isStateNotLoaded()); // a failed save is no failed load
    }
};

QTEST_GUILESS_MAIN(TestStateFileStore)
#include "tst_state_file_store.moc"
