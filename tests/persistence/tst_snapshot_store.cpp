#include "persistence/snapshot_store.h"

#include "platform/file_manager.h"
#include "platform/whole_file.h"
#include "support_test_keys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

using namespace zavik;

namespace {

const QDateTime fixedNow(QDate(2026, 12, 13), QTime(9, 30, 0), QTimeZone::utc());

struct Fixture {
    QTemporaryDir dir;
    TestKeys keys;
    QString folder() const { return dir.filePath(QStringLiteral("Zavik/Snapshots")); }
    SnapshotStore store() const
    {
        return SnapshotStore(folder(), keys.encrypt(), [] { return fixedNow; });
    }
    QByteArray opened(const QString &name) const
    {
        QFile file(QDir(folder()).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return keys.decrypt()(file.readAll()).value_or(QByteArray());
    }
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList files() const
    {
        QStringList names = QDir(folder()).entryList(QDir::Files);
        names.sort();
        return names;
    }
};

OrganizationPlan plan(const QString &name, qint64 size, RuleActionKind kind)
{
    OrganizationPlan plan;
    plan.file.name = name;
    plan.file.byteSize = size;
    plan.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/") + name);
    plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/") + name);
    plan.actionKind = kind;
    plan.note = QStringLiteral("按规则整理");
    return plan;
}

int permissions(const QString &path)
{
    struct stat info {};
    return ::stat(path.toUtf8().constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class TestSnapshotStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapshotOfThePlans()
    {
        Fixture f;
        const QList<OrganizationPlan> plans{plan(QStringLiteral("a.pdf"), 10, RuleActionKind::moveToFolder),
                                            plan(QStringLiteral("b.png"), 20, RuleActionKind::copyToFolder)};
        const auto snapshot = f.store().createSnapshot(plans);
        QVERIFY2(snapshot, qPrintable(snapshot ? QString() : snapshot.error().description()));
        QCOMPARE(snapshot->createdAt, fixedNow);
        QCOMPARE(snapshot->items.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(snapshot->items[i].fileName, plans[i].file.name);
            QCOMPARE(snapshot->items[i].sourceURL, plans[i].sourceURL);
            QCOMPARE(snapshot->items[i].plannedDestinationURL, plans[i].destinationURL);
            QCOMPARE(snapshot->items[i].actionKind, plans[i].actionKind);
            QCOMPARE(snapshot->items[i].note, plans[i].note);
            QCOMPARE(snapshot->items[i].byteSize, plans[i].file.byteSize);
        }
        QVERIFY(snapshot->items[0].id != snapshot->items[1].id);

        const QString name = uuidText(snapshot->id) + QStringLiteral(".zavik");
        QCOMPARE(f.files(), QStringList{name});
        QCOMPARE(permissions(QDir(f.folder()).filePath(name)), 0600);
        QCOMPARE(permissions(f.folder()), 0700);
        const QByteArray json = f.opened(name);
        QVERIFY(json.startsWith("{\"createdAt\":\"2026-12-13T09:30:00Z\",\"id\":\""));
        QVERIFY(json.contains("\"items\":[{\"actionKind\":"));
        QCOMPARE(decodeRecord<OperationSnapshot>(json, QStringLiteral("OperationSnapshot")), *snapshot);
    }

    // Each item keeps the file it starts from: the one at its source, or the one an earlier item takes
    // there (a rename, then a move of the renamed file). A source that is not there has none, nor has a
    // folder.
    void itemsKeepTheFileTheyStartFrom()
    {
        Fixture f;
        const QDir home(f.dir.filePath(QStringLiteral("home")));
        home.mkpath(QStringLiteral("folder"));
        QFile file(home.filePath(QStringLiteral("a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
        file.close();
        const auto at = [&](const QString &name) { return QUrl::fromLocalFile(home.filePath(name)); };
        QList<OrganizationPlan> plans(4, plan(QStringLiteral("a.txt"), 3, RuleActionKind::renameWithTemplate));
        plans[0].sourceURL = at(QStringLiteral("a.txt"));
        plans[0].destinationURL = at(QStringLiteral("2026-a.txt"));
        plans[1].actionKind = RuleActionKind::moveToFolder;
        plans[1].sourceURL = at(QStringLiteral("2026-a.txt"));
        plans[1].destinationURL = at(QStringLiteral("folder/2026-a.txt"));
        plans[2].sourceURL = at(QStringLiteral("gone.txt"));
        plans[3].sourceURL = at(QStringLiteral("folder"));

        const auto snapshot = f.store().createSnapshot(plans);
        QVERIFY(snapshot);
        const std::optional<FileIdentity> present = FileManager().identity(home.filePath(QStringLiteral("a.txt")));
        QVERIFY(present);
        QCOMPARE(snapshot->items[0].sourceFile, present);
        QCOMPARE(snapshot->items[1].sourceFile, present);
        QVERIFY(!snapshot->items[2].sourceFile);
        QVERIFY(!snapshot->items[3].sourceFile);
        QCOMPARE(decodeRecord<OperationSnapshot>(f.opened(SnapshotStore::fileName(snapshot->id)),
                                                 QStringLiteral("OperationSnapshot")),
                 *snapshot);
    }

    void emptyPlansStillWriteASnapshot()
    {
        Fixture f;
        const auto first = f.store().createSnapshot({});
        const auto second = f.store().createSnapshot({}); // same second, another name
        QVERIFY(first && second);
        QVERIFY(first->items.isEmpty());
        QCOMPARE(f.files().size(), 2);
        QVERIFY(f.opened(SnapshotStore::fileName(first->id)).endsWith("\"items\":[]}"));
    }

    void failuresLeaveNoFile()
    {
        Fixture f;
        f.keys.makeUnavailable();
        const auto noKey = f.store().createSnapshot({plan(QStringLiteral("a"), 1, RuleActionKind::moveToTrash)});
        QVERIFY(!noKey);
        QCOMPARE(noKey.error().kind, PersistenceError::Kind::key);
        QVERIFY(f.files().isEmpty());

        f.keys.use(1);
        QFile blocker(f.dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto noFolder =
            SnapshotStore(blocker.fileName() + QStringLiteral("/Snapshots"), f.keys.encrypt()).createSnapshot({});
        QVERIFY(!noFolder);
        QCOMPARE(noFolder.error().kind, PersistenceError::Kind::fileSystem);

        const WholeFile::InjectedWriteFailure fullDisk(20);
        const auto noRoom = f.store().createSnapshot({plan(QStringLiteral("a"), 1, RuleActionKind::moveToTrash)});
        QVERIFY(!noRoom);
        QCOMPARE(noRoom.error().kind, PersistenceError::Kind::fileSystem);
        QVERIFY(f.files().isEmpty());
    }

    void migrationWithoutFolderDoesNothing()
    {
        Fixture f;
        QVERIFY(f.store().migrateLegacySnapshots());
        QVERIFY(!QFileInfo::exists(f.folder()));
    }

    void legacySnapshotsAreSealed()
    {
        Fixture f;
        f.writeFile(QStringLiteral("A.json"), "{\"id\":\"A\"}");
        f.writeFile(QStringLiteral("B.json"), "not json at all");
        f.writeFile(QStringLiteral("C.json"), "{\"id\":\"C\"}");
        f.writeFile(QStringLiteral("C.zavik"), "already sealed");
        f.writeFile(QStringLiteral("D.JSON"), "{}");
        QVERIFY(f.store().migrateLegacySnapshots());
        QCOMPARE(f.files(), (QStringList{"A.zavik", "B.zavik", "C.json", "C.zavik", "D.JSON"}));
        QCOMPARE(f.opened(QStringLiteral("A.zavik")), QByteArray("{\"id\":\"A\"}"));
        QCOMPARE(f.opened(QStringLiteral("B.zavik")), QByteArray("not json at all"));
        QFile untouched(QDir(f.folder()).filePath(QStringLiteral("C.zavik")));
        QVERIFY(untouched.open(QIODevice::ReadOnly));
        QCOMPARE(untouched.readAll(), QByteArray("already sealed"));
        QCOMPARE(permissions(QDir(f.folder()).filePath(QStringLiteral("A.zavik"))), 0600);
    }

    void migrationStopsAtTheFirstFailure()
    {
        Fixture f;
        f.writeFile(QStringLiteral("A.json"), "{}");
        f.keys.makeUnavailable();
        const auto result = f.store().migrateLegacySnapshots();
        QVERIFY(!result);
        QCOMPARE(result.error().kind, PersistenceError::Kind::key);
        QCOMPARE(f.files(), QStringList{"A.json"});

        f.keys.use(1);
        const WholeFile::InjectedWriteFailure fullDisk(1);
        const auto noRoom = f.store().migrateLegacySnapshots();
        QVERIFY(!noRoom);
        QCOMPARE(noRoom.error().kind, PersistenceError::Kind::fileSystem);
        QCOMPARE(f.files(), QStringList{"A.json"});
    }
};

QTEST_GUILESS_MAIN(TestSnapshotStore)
#include "tst_snapshot_store.moc"
