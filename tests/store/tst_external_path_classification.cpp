/*
 * Runs classifyExternalPaths against a real directory tree with real links and checks which URLs
 * land on the inside list and which on the outside list. The tree and m_folders are set up once,
 * before the tests, and shared by them, so a test that needs a different folder list builds its
 * own. A data table covers single paths, and two further tests cover the order of several URLs and
 * a watched folder that is itself a link.
 */
#include "store/external_path_classification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// A watched tree made in the test: root/Downloads (watched), root/Disabled (watched, disabled),
// root/Downloads2 and root/Outside (not watched), with links from inside the watched folder to both sides.
class TestExternalPathClassification : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QList<MonitoredFolder> m_folders;

    QString path(const QString &relative) const
    {
        // The root is resolved first because the temporary directory may itself lie behind a link,
        // as /tmp does on macOS; expected URLs would then differ in text from resolved results.
        // Links inside `relative` stay unresolved.
        return QDir(QFileInfo(m_root.path()).canonicalFilePath()).filePath(relative);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        const QDir root(m_root.path());
        for (const char *folder : {"Downloads/sub", "Disabled", "Downloads2", "Outside"})
            QVERIFY(root.mkpath(QString::fromLatin1(folder)));
        QVERIFY(QFile::link(path("Outside"), path("Downloads/toOutside")));
        QVERIFY(QFile::link(path("Downloads/sub"), path("Downloads/toSub")));
        m_folders.append(MonitoredFolder::transient(QUrl::fromLocalFile(path("Downloads"))));
        MonitoredFolder disabled = MonitoredFolder::transient(QUrl::fromLocalFile(path("Disabled")));
        disabled.isEnabled = false;
        m_folders.append(disabled);
    }

    void classify_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("used"); // what the command goes on with

        QTest::newRow("equal") << "Downloads" << true << "Downloads";
        QTest::newRow("below") << "Downloads/sub" << true << "Downloads/sub";
        QTest::newRow("trailing slash") << "Downloads/" << true << "Downloads";
        QTest::newRow("disabled folder") << "Disabled" << true << "Disabled";
        // Shares its leading text with the watched Downloads, so a bare string prefix test would
        // wrongly put it inside.
        QTest::newRow("sibling with the same start") << "Downloads2" << false << "Downloads2";
        // The link's target decides the side, and the target, not the link, is what comes back.
        QTest::newRow("link inside to outside") << "Downloads/toOutside" << false << "Outside";
        QTest::newRow("link inside to inside") << "Downloads/toSub" << true << "Downloads/sub";
        // A path that does not exist counts as outside even below a watched folder, and comes back
        // as given.
        QTest::newRow("missing path") << "Downloads/missing" << false << "Downloads/missing";
    }

    void classify()
    {
        QFETCH(QString, given);
        QFETCH(bool, inside);
        QFETCH(QString, used);
        // cleanPath works on the text alone: it follows no link, so the link rows still reach the
        // call as links.
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(path(given)));
        const ExternalPathClassification result = classifyExternalPaths({url}, m_folders);
        const QList<QUrl> expected{QUrl::fromLocalFile(QDir::cleanPath(path(used)))};
        QCOMPARE(result.inside, inside ? expected : QList<QUrl>());
        QCOMPARE(result.outside, inside ? QList<QUrl>() : expected);
    }

    void keepsTheCommandsOrderOnEachSide()
    {
        const QList<QUrl> urls{QUrl::fromLocalFile(path("Outside")), QUrl::fromLocalFile(path("Downloads/sub")),
                               QUrl::fromLocalFile(path("Downloads2")), QUrl::fromLocalFile(path("Downloads"))};
        const ExternalPathClassification result = classifyExternalPaths(urls, m_folders);
        QCOMPARE(result.inside, (QList<QUrl>{urls[1], urls[3]}));
        QCOMPARE(result.outside, (QList<QUrl>{urls[0], urls[2]}));
    }

    void watchedFolderReachedThroughALinkCounts()
    {
        // A watched folder whose own path runs through a link still holds what lies below its target.
        QVERIFY(QFile::link(path("Downloads"), path("DownloadsLink")));
        // A list of its own, since m_folders holds Downloads itself and would match without the
        // link being followed.
        const QList<MonitoredFolder> folders{MonitoredFolder::transient(QUrl::fromLocalFile(path("DownloadsLink")))};
        const ExternalPathClassification result =
            classifyExternalPaths({QUrl::fromLocalFile(path("Downloads/sub"))}, folders);
        QCOMPARE(result.inside.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestExternalPathClassification)
#include "tst_external_path_classification.moc"
