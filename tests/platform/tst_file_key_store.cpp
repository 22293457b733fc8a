#include "platform/file_key_store.h"
#include "platform/key_store.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zavik;

namespace {
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
// "absent", the secret in hex, or "status N".
QString readText(KeyStore &store, const QString &service, const QString &account)
{
    const auto read = store.read(service, account, false);
    if (!read) return QStringLiteral("status %1").arg(read.error());
    return *read ? QString::fromLatin1((*read)->toByteArray().toHex()) : QStringLiteral("absent");
}
} // namespace

class TestFileKeyStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

private Q_SLOTS:
    void privateWritesAreOwnerOnly()
    {
        const QString folder = m_root.path() + QStringLiteral("/a/b/Zavik");
        QVERIFY(PrivateFiles::ensureDirectory(folder));
        QCOMPARE(modeOf(folder), 0700);
        const QString file = folder + QStringLiteral("/data.bin");
        QVERIFY(PrivateFiles::writeAtomically(file, "one"));
        QCOMPARE(modeOf(file), 0600);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther); // replaced ones too
        QVERIFY(PrivateFiles::writeAtomically(file, "two"));
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(PrivateFiles::readAll(file), QByteArray("two"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")});
    }

    void failedWriteKeepsTheEarlierFile()
    {
        const QString folder = m_root.path() + QStringLiteral("/readonly");
        QVERIFY(PrivateFiles::ensureDirectory(folder));
        const QString file = folder + QStringLiteral("/data.bin");
        QVERIFY(PrivateFiles::writeAtomically(file, "kept"));
        const QString missing = m_root.path() + QStringLiteral("/absent/data.bin");
        const auto failed = PrivateFiles::writeAtomically(missing, "lost");
        QVERIFY(!failed);
        QCOMPARE(failed.error().fileName, QStringLiteral("data.bin"));
        QVERIFY(!failed.error().description().contains(m_root.path())); // no folder names in messages
        QCOMPARE(PrivateFiles::readAll(file), QByteArray("kept"));
    }

    void storesReadsAndNeverReplacesItems()
    {
        const QString folder = m_root.path() + QStringLiteral("/config/zavik");
        FileKeyStore store(folder);
        const QString service = QStringLiteral("cc.vessam.zavik.local-encryption");
        const QString account = QStringLiteral("ainniqc-urp-s2");
        QCOMPARE(readText(store, service, account), QStringLiteral("absent"));

        const SecretBytes key = SecretBytes::fromByteArray(QByteArray(32, '\x11'));
        QCOMPARE(store.add(service, account, key, false), KeyStoreStatus::success);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(store.itemPath(service, account)), 0600);
        QCOMPARE(readText(store, service, account), QString(32, QLatin1Char('1')).repeated(2));

        const SecretBytes other = SecretBytes::fromByteArray(QByteArray(32, '\x22'));
        QCOMPARE(store.add(service, account, other, true), KeyStoreStatus::duplicateItem);
        QCOMPARE(readText(store, service, account), QString(32, QLatin1Char('1')).repeated(2));
        QCOMPARE(readText(store, QStringLiteral("com.zavik.local-encryption"), account), QStringLiteral("absent"));
        // Only the item file is left behind, nothing temporary.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // Replacing is the one way over an item, and it stays owner-only.
        QCOMPARE(store.replace(service, account, other, true), KeyStoreStatus::success);
        QCOMPARE(readText(store, service, account), QString(32, QLatin1Char('2')).repeated(2));
        QCOMPARE(modeOf(store.itemPath(service, account)), 0600);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void namesCannotLeaveTheFolder()
    {
        FileKeyStore store(m_root.path() + QStringLiteral("/keys"));
        const QString path = store.itemPath(QStringLiteral("../../etc"), QStringLiteral("a/b"));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_root.path() + QStringLiteral("/keys")).absoluteFilePath());
    }
};

QTEST_GUILESS_MAIN(TestFileKeyStore)
#include "tst_file_key_store.moc"
