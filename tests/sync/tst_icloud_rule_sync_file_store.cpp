/*
 * Checks the rule file store against real temporary folders and a mount table supplied by the
 * test, so no actual mount is needed. The cases cover when the store counts as available, how a
 * document is written, replaced and read back, and what is refused: a linked folder and a document
 * above the size limit. Reads go mostly through a helper that turns the three possible outcomes
 * into text, so one comparison tells a missing document from a failed read.
 */
#include "sync/icloud_rule_sync_file_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using zavik::MountEntry;

namespace {

// A mount table with one entry, at `mountPoint`.
ICloudRuleSyncFileStore::MountTableReader mountedAt(const QString &mountPoint)
{
    // The mount point is encoded once and captured by value, so the reader stays valid after the
    // caller's string is gone.
    return [point = QFile::encodeName(mountPoint)] { return QList<MountEntry>{{"/dev/test", point, "ext4"}}; };
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too, so a test cannot go on with a truncated file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What a read gave, as text: the bytes, "none" or "error".
QString readText(const ICloudRuleSyncFileStore &store)
{
    // Two layers: the outer one is empty on an error, the inner one when there is no document yet.
    // An empty document gives an empty string, not "none".
    const auto read = store.read();
    if (!read) return QStringLiteral("error");
    return *read ? QString::fromUtf8(**read) : QStringLiteral("none");
}

} // namespace

class TestICloudRuleSyncFileStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty `keptMount` stands for the temporary root itself, which is the single entry in the
    // mount table.
    void availability_data()
    {
        QTest::addColumn<QString>("folder");    // below the temporary root
        QTest::addColumn<QString>("keptMount"); // below the temporary root
        QTest::addColumn<bool>("available");
        QTest::newRow("a folder on its mount") << "Sync"
                                               << "" << true;
        QTest::newRow("no folder set") << ""
                                       << "" << false;
        QTest::newRow("missing folder") << "Gone"
                                        << "" << false;
        QTest::newRow("a plain file") << "file"
                                      << "" << false;
        // The folder exists, but its kept mount point is root/Sync while the table mounts just the
        // root, as when the drive it was chosen on is no longer mounted.
        QTest::newRow("chosen on another mount") << "Sync"
                                                 << "Sync" << false;
    }

    void availability()
    {
        QFETCH(QString, folder);
        QFETCH(QString, keptMount);
        QFETCH(bool, available);
        QTemporaryDir root;
        QDir(root.path()).mkdir(QStringLiteral("Sync"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("file")), "x"));
        // The table mounts the temporary root; the folder was chosen with `keptMount` as its mount point.
        const QString kept = root.path() + (keptMount.isEmpty() ? QString() : QLatin1Char('/') + keptMount);
        // An empty folder name is passed on as an empty path; joining it to the root would give
        // the root, which exists.
        const ICloudRuleSyncFileStore store(folder.isEmpty() ? QString() : root.filePath(folder),
                                            QFile::encodeName(kept), mountedAt(root.path()));
        QCOMPARE(store.isAvailable(), available);
    }

    void readsNothingUntilWrittenAndReplacesAtomically()
    {
        QTemporaryDir root;
        const ICloudRuleSyncFileStore store(root.path(), QFile::encodeName(root.path()), mountedAt(root.path()));
        QCOMPARE(store.documentPath(), root.filePath(QStringLiteral("Zavik/Zavik Rules.zavikrules")));
        // A document that was never written is a normal state and not an error.
        QCOMPARE(readText(store), QStringLiteral("none"));
        QVERIFY(store.write("first"));
        // The first write creates the subfolder itself; the test made nothing but the root.
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("Zavik"))).isDir());
        QCOMPARE(readText(store), QStringLiteral("first"));
        QVERIFY(store.write("second"));
        QCOMPARE(readText(store), QStringLiteral("second"));
        // Only the document: no temporary file is left beside it.
        QCOMPARE(QDir(store.directoryPath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ICloudRuleSyncFileStore::documentName});
    }

    void refusesALinkedFolderAndAnOversizedDocument()
    {
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        // The mount table and the kept mount point are empty here, so the refusals below do not
        // come from a mount mismatch.
        const ICloudRuleSyncFileStore store(root.path(), {}, [] { return QList<MountEntry>(); });
        // The link leads to a real folder that holds a readable document, so "error" shows that
        // the link was refused; following it would give "planted".
        QVERIFY(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("Zavik"))));
        QVERIFY(writeFile(elsewhere.filePath(ICloudRuleSyncFileStore::documentName), "planted"));
        QCOMPARE(readText(store), QStringLiteral("error"));
        QVERIFY(!store.write("mine"));
        // The refused write left no additional file behind the link.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{ICloudRuleSyncFileStore::documentName});

        QTemporaryDir big;
        const ICloudRuleSyncFileStore bigStore(big.path(), {}, [] { return QList<MountEntry>(); });
        // Writing first creates the folder and the document, which the resizes below then grow by
        // name.
        QVERIFY(bigStore.write("x"));
        QFile file(bigStore.documentPath());
        // The limit is inclusive: a document of exactly the maximum size is read, one byte more is
        // an error.
        QVERIFY(file.resize(ICloudRuleSyncFileStore::maximumDocumentSize));
        QVERIFY(bigStore.read());
        QVERIFY(file.resize(ICloudRuleSyncFileStore::maximumDocumentSize + 1));
        const auto read = bigStore.read();
        QVERIFY(!read);
        // The message has to name the document, so that the user can tell which file is too large.
        QVERIFY(read.error().description().contains(ICloudRuleSyncFileStore::documentName));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestICloudRuleSyncFileStore)
#include "tst_icloud_rule_sync_file_store.moc"
