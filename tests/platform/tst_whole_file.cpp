#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zavik;

Q_DECLARE_METATYPE(WholeFile::Access)

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestWholeFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    QString target() const { return m_root.filePath(QStringLiteral("target")); }
    void writeOld(const QByteArray &bytes, int mode)
    {
        QFile file(target());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QVERIFY(::chmod(QFile::encodeName(target()).constData(), mode_t(mode)) == 0);
    }

private Q_SLOTS:
    void init() { QFile::remove(target()); }

    void replacesTheContent_data()
    {
        QTest::addColumn<WholeFile::Access>("access");
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << WholeFile::Access::ownerOnly << 0600;
        QTest::newRow("as usual keeps the old file's mode") << WholeFile::Access::asUsual << 0644;
    }
    void replacesTheContent()
    {
        QFETCH(WholeFile::Access, access);
        QFETCH(int, mode);
        writeOld("old content", 0644);
        QVERIFY(WholeFile::replace(target(), "new", access));
        QCOMPARE(bytesOf(target()), QByteArray("new"));
        QCOMPARE(modeOf(target()), mode);
    }

    void aFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<qint64>("bytesBeforeFailure");
        QTest::addColumn<bool>("hadOldFile");
        QTest::addColumn<WholeFile::Access>("access");
        QTest::newRow("at the first byte") << qint64(0) << true << WholeFile::Access::ownerOnly;
        QTest::newRow("half-way") << qint64(4) << true << WholeFile::Access::asUsual;
        QTest::newRow("at the last byte") << qint64(9) << true << WholeFile::Access::ownerOnly;
        QTest::newRow("no old file") << qint64(4) << false << WholeFile::Access::ownerOnly;
    }
    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(qint64, bytesBeforeFailure);
        QFETCH(bool, hadOldFile);
        QFETCH(WholeFile::Access, access);
        if (hadOldFile) writeOld("the old file", 0640);
        const QStringList before = QDir(m_root.path()).entryList(QDir::Files | QDir::Hidden);

        const WholeFile::InjectedWriteFailure fullDisk(bytesBeforeFailure);
        const auto written = WholeFile::replace(target(), "0123456789", access);
        QVERIFY(!written);
        QCOMPARE(written.error(), ENOSPC);
        QCOMPARE(bytesOf(target()), hadOldFile ? QByteArray("the old file") : QByteArray("<missing>"));
        if (hadOldFile) QCOMPARE(modeOf(target()), 0640);
        QCOMPARE(QDir(m_root.path()).entryList(QDir::Files | QDir::Hidden), before); // no temporary file left
    }

    void aMissingFolderIsReported()
    {
        const auto written =
            WholeFile::replace(m_root.filePath(QStringLiteral("absent/target")), "x", WholeFile::Access::asUsual);
        QVERIFY(!written);
        QVERIFY(written.error() != 0);
    }
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_whole_file.moc"
