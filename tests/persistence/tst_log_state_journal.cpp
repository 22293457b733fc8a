#include "persistence/log_state_journal.h"
#include "platform/memory_key_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;

namespace {

using Overrides = QMap<QUuid, OperationLogStateOverride>;

const QUuid first = QUuid::fromString(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));
const QUuid second = QUuid::fromString(QStringLiteral("{22222222-2222-4222-8222-222222222222}"));

OperationLogStateOverride undone(const QString &source, int second)
{
    return {false, true, source, QStringLiteral("/home/u/Sorted/a.txt"),
            QDateTime(QDate(2026, 12, 15), QTime(10, 0, second), Qt::UTC)};
}

OperationLogStateOverride redone(const QString &destination)
{
    return {true, false, QStringLiteral("/home/u/Downloads/a.txt"), destination, std::nullopt};
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestLogStateJournal : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    ZavikSecureStorage m_storage;
    QString m_directory;

    std::unique_ptr<LogStateJournal> journal() const
    {
        return std::make_unique<LogStateJournal>(m_directory, m_storage);
    }

    // A journal holding three records: `first` undone, `second` undone, `first` redone.
    void writeThreeRecords()
    {
        const auto writer = journal();
        Overrides nothing;
        QCOMPARE(writer->replay(nothing, 0), 0u);
        QCOMPARE(writer->append({{first, undone(QStringLiteral("/home/u/Downloads/a.txt"), 1)}}), 1u);
        QCOMPARE(writer->append({{second, undone(QStringLiteral("/home/u/Downloads/b \"\u00e9\".txt"), 2)}}), 2u);
        QCOMPARE(writer->append({{first, redone(QStringLiteral("/home/u/Sorted/a 2.txt"))}}), 3u);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_root.isValid());
        m_directory = m_root.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction()) +
                      QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        m_storage = ZavikSecureStorage();
        m_storage.keyStore = std::make_shared<MemoryKeyStore>();
        m_storage.keyCache = std::make_shared<EncryptionKeyCache>();
    }

    // The records newer than the saved state are laid over it in the order written; older ones are
    // already in it and are passed over, whatever they say.
    void replayLaysNewerRecordsOverTheSavedState_data()
    {
        QTest::addColumn<quint64>("savedSequence");
        QTest::addColumn<quint64>("newest");
        QTest::addColumn<Overrides>("expected");
        const OperationLogStateOverride saved = redone(QStringLiteral("/saved"));
        const auto bUndone = undone(QStringLiteral("/home/u/Downloads/b \"\u00e9\".txt"), 2);
        QTest::addRow("none saved") << quint64(0) << quint64(3)
                                    << Overrides{{first, redone(QStringLiteral("/home/u/Sorted/a 2.txt"))},
                                                 {second, bUndone}};
        QTest::addRow("first saved") << quint64(1) << quint64(3)
                                     << Overrides{{first, redone(QStringLiteral("/home/u/Sorted/a 2.txt"))},
                                                  {second, bUndone}};
        QTest::addRow("two saved") << quint64(2) << quint64(3)
                                   << Overrides{{first, redone(QStringLiteral("/home/u/Sorted/a 2.txt"))},
                                                {second, saved}};
        QTest::addRow("all saved") << quint64(3) << quint64(3) << Overrides{{first, saved}, {second, saved}};
        // A state saved after records the journal lost: nothing in it is newer.
        QTest::addRow("saved beyond") << quint64(7) << quint64(7) << Overrides{{first, saved}, {second, saved}};
    }

    void replayLaysNewerRecordsOverTheSavedState()
    {
        QFETCH(quint64, savedSequence);
        QFETCH(quint64, newest);
        QFETCH(Overrides, expected);
        writeThreeRecords();
        Overrides state{{first, redone(QStringLiteral("/saved"))}, {second, redone(QStringLiteral("/saved"))}};
        const auto reader = journal();
        QCOMPARE(reader->replay(state, savedSequence), newest);
        QCOMPARE(state, expected);
        // Numbering goes on after every record found and after the saved state.
        QCOMPARE(reader->append({}), std::max<quint64>(savedSequence, 3) + 1);
    }

    // A record cut short by a crash, or one that does not open, ends the reading there: what came
    // before it still counts.
    void damagedRecordEndsTheReading_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addRow("cut inside the length") << QStringLiteral("length");
        QTest::addRow("cut inside the box") << QStringLiteral("box");
        QTest::addRow("a byte of the box changed") << QStringLiteral("flip");
    }

    void damagedRecordEndsTheReading()
    {
        QFETCH(QString, damage);
        const auto writer = journal();
        Overrides nothing;
        writer->replay(nothing, 0);
        QVERIFY(writer->append({{first, undone(QStringLiteral("/a"), 1)}}));
        const qsizetype intact = fileBytes(writer->path()).size();
        QVERIFY(writer->append({{second, undone(QStringLiteral("/b"), 2)}}));
        QByteArray bytes = fileBytes(writer->path());
        if (damage == QStringLiteral("length")) bytes.truncate(intact + 2);
        if (damage == QStringLiteral("box")) bytes.chop(5);
        if (damage == QStringLiteral("flip")) bytes[bytes.size() - 9] = char(bytes.at(bytes.size() - 9) ^ 0x40);
        writeBytes(writer->path(), bytes);

        Overrides state;
        QCOMPARE(journal()->replay(state, 0), 1u);
        QCOMPARE(state, (Overrides{{first, undone(QStringLiteral("/a"), 1)}}));
    }

    // The file goes once a saved state holds every record in it, and only then.
    void discardWaitsForEveryRecord()
    {
        writeThreeRecords();
        const auto reader = journal();
        Overrides state;
        reader->replay(state, 0);
        QVERIFY(QFile::exists(reader->path()));
        reader->discardThrough(2);
        QVERIFY(QFile::exists(reader->path()));
        QVERIFY(reader->append({{second, redone(QStringLiteral("/c"))}})); // record 4
        reader->discardThrough(3);
        QVERIFY(QFile::exists(reader->path()));
        reader->discardThrough(4);
        QVERIFY(!QFile::exists(reader->path()));

        QCOMPARE(reader->append({{second, redone(QStringLiteral("/d"))}}), 5u);
        reader->discardAll();
        QVERIFY(!QFile::exists(reader->path()));
    }

    // Sealed under the local key and private: neither a path nor an id can be read from the file.
    void recordsAreSealedAndPrivate()
    {
        writeThreeRecords();
        const QString path = journal()->path();
        const QByteArray bytes = fileBytes(path);
        QVERIFY(!bytes.isEmpty());
        const QString folder = QStringLiteral("Downloads");
        QVERIFY(!bytes.contains(folder.toUtf8()));
        QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(folder.utf16()), folder.size() * 2)));
        QVERIFY(!bytes.contains(first.toRfc4122()));
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        // Under another key nothing opens, and nothing is laid over the state.
        m_storage.keyStore = std::make_shared<MemoryKeyStore>();
        m_storage.keyCache = std::make_shared<EncryptionKeyCache>();
        Overrides state;
        QCOMPARE(journal()->replay(state, 0), 0u);
        QVERIFY(state.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLogStateJournal)
#include "tst_log_state_journal.moc"
