// Where the sidebar rests when let go, which folders a drop stands for, and where its parts lie in the panel.

#include "app/edge_geometry.h"
#include "app/sidebar_docking.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// QTest keeps column values in QVariants, so both optional types are declared here, at global
// scope.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QRectF>)

class TestSidebarGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Bottom-up numbers: the frame's bottom edge y, the panel 498 high.
    void anchoredYSnapsWithin28Points_data()
    {
        QTest::addColumn<double>("visibleHeight");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("expected");
        // With 875 visible, y is first held between 8 and 875 - 498 - 8 = 369. The anchors are 16
        // from the bottom, 875 - 498 - 16 = 361 at the top, and the middle (875 - 498) / 2 =
        // 188.5. So 370 becomes 369, which is 8 from the top anchor and snaps to 361.
        QTest::newRow("near the top: clamped to 369, then top") << 875.0 << 370.0 << 361.0;
        QTest::newRow("near the middle") << 875.0 << 200.0 << 188.5;
        QTest::newRow("84 from the bottom anchor stays") << 875.0 << 100.0 << 100.0;
        QTest::newRow("near the bottom") << 875.0 << 30.0 << 16.0;
        // -50 is held to 8 first and then snaps to 16. Measured before the clamp it would be 66
        // away and would not snap.
        QTest::newRow("below the margin: clamped, then bottom") << 875.0 << -50.0 << 16.0;
        QTest::newRow("exactly 28 away still snaps") << 875.0 << 216.5 << 188.5;
        QTest::newRow("28.1 away stays") << 875.0 << 216.6 << 216.6;
        // With 600 visible the anchors are 86, 51 and 16. 68.5 is 17.5 from both top and middle,
        // and 33.5 is 17.5 from both middle and bottom; in each tie the higher anchor wins.
        QTest::newRow("tie of top and middle: top") << 600.0 << 68.5 << 86.0;
        QTest::newRow("tie of middle and bottom: middle") << 600.0 << 33.5 << 51.0;
        // The upper limit, 510 - 498 - 8 = 4, falls below the lower one of 8. The lower limit wins
        // and no snapping follows, although the bottom anchor at 16 is near.
        QTest::newRow("no room: always 8") << 510.0 << 300.0 << 8.0;
    }
    void anchoredYSnapsWithin28Points()
    {
        QFETCH(double, visibleHeight);
        QFETCH(double, y);
        QFETCH(double, expected);
        QCOMPARE(SidebarDocking::anchoredY(y, 498, {0, 0, 1440, visibleHeight}), expected);
    }

    void topDownFramesConvertBothWays()
    {
        // Flipping negates y: the top edge at 25 becomes maxY -25, and the bottom edge at 25 + 875
        // = 900 becomes minY -900.
        const SidebarDocking::UpRect up = SidebarDocking::upRect(QRectF(0, 25, 1440, 875));
        QCOMPARE(up.minY, -900.0);
        QCOMPARE(up.maxY(), -25.0);
        // The bottom edge lies at 188.5 + 498 = 686.5 from the top, negated. The next line goes
        // back and must give the same top again.
        QCOMPARE(SidebarDocking::bottomEdgeFromTop(188.5, 498), -686.5);
        QCOMPARE(SidebarDocking::topFromBottomEdge(-686.5, 498), 188.5);
    }

    void aDropBecomesFolders_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a file: its folder") << QStringList{"Desktop/a.pdf"} << QStringList{"Desktop"};
        // The trailing slash must go before comparing, or the same folder would be listed twice.
        QTest::newRow("a folder and a file in it: once")
            << QStringList{"Desktop/", "Desktop/a.pdf"} << QStringList{"Desktop"};
        QTest::newRow("dots resolved before comparing")
            << QStringList{"Documents/../Desktop", "Desktop"} << QStringList{"Desktop"};
        // The link points to the Desktop folder but is not followed: the folder that holds it
        // counts.
        QTest::newRow("a link is a file: its own folder") << QStringList{"Documents/link"} << QStringList{"Documents"};
        // "gone" is not created by the test, so it is a local path with nothing behind it; the web
        // address is no local path at all.
        QTest::newRow("gone and web skipped, order kept")
            << QStringList{"Documents", "gone", "https://example.com/x", "Desktop"}
            << QStringList{"Documents", "Desktop"};
    }
    void aDropBecomesFolders()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, expected);
        QTemporaryDir home;
        const QDir root(home.path());
        root.mkpath(QStringLiteral("Desktop"));
        root.mkpath(QStringLiteral("Documents"));
        // The temporary QFile closes at the end of the statement and leaves an empty file, which
        // is enough to tell a file from a folder.
        QFile(root.filePath(QStringLiteral("Desktop/a.pdf"))).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(root.filePath(QStringLiteral("Desktop")), root.filePath(QStringLiteral("Documents/link"))));
        QList<QUrl> urls;
        for (const QString &each : dropped)
            urls.append(each.startsWith(u"https") ? QUrl(each) : QUrl::fromLocalFile(root.filePath(each)));
        QList<QUrl> folders;
        // Expected paths are set under the same temporary root, and the lists are compared whole,
        // so order, duplicates and a stray trailing slash all show up.
        for (const QString &each : expected)
            folders.append(QUrl::fromLocalFile(root.filePath(each)));
        QCOMPARE(SidebarDropNormalizer::normalize(urls), folders);
    }

    void theRootFolderIsNeverWhitelisted()
    {
        QCOMPARE(SidebarDropNormalizer::normalize({QUrl::fromLocalFile(QStringLiteral("/"))}), QList<QUrl>());
        // A file directly in the root folder stands for nothing.
        QCOMPARE(SidebarDropNormalizer::directory(QUrl::fromLocalFile(QStringLiteral("/vmlinuz.test-missing"))),
                 std::nullopt);
        // Trailing slashes are cut, but for the root the single slash is the whole path and has to
        // stay, as the next check shows.
        QCOMPARE(SidebarDropNormalizer::cleanedPath(QUrl::fromLocalFile(QStringLiteral("/a/b//"))),
                 QStringLiteral("/a/b"));
        QCOMPARE(SidebarDropNormalizer::cleanedPath(QUrl::fromLocalFile(QStringLiteral("/"))), QStringLiteral("/"));
    }

    void cardRectSitsBesideTheOpenNotch_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<std::optional<int>>("cell");
        QTest::addColumn<double>("height");
        QTest::addColumn<std::optional<QRectF>>("expected");
        QTest::newRow("no cell") << true << std::optional<int>() << 100.0 << std::optional<QRectF>();
        // A cell's centre lies at 95 + 90 * cell, and the card is centred on it: for cell 0 and
        // height 100 the top is 95 - 50 = 45. On the right the card fills the 250 left of the open
        // notch; on the left it starts after the notch's 132.
        QTest::newRow("right, 0, 100") << true << std::optional(0) << 100.0 << std::optional(QRectF(0, 45, 250, 100));
        QTest::newRow("left, 0, 100") << false << std::optional(0) << 100.0 << std::optional(QRectF(132, 45, 250, 100));
        QTest::newRow("3, 200: centre 365")
            << true << std::optional(3) << 200.0 << std::optional(QRectF(0, 265, 250, 200));
        // Centring would put the top at 95 - 150 = -55, so it is raised to the margin of 6.
        QTest::newRow("0, 300: raised") << true << std::optional(0) << 300.0 << std::optional(QRectF(0, 6, 250, 300));
        // The card's bottom may reach 480 - 6 = 474, so the top may be at most 474 - 480 = -6.
        // This limit is applied after the margin of 6 and beats it.
        QTest::newRow("0, 480: upper bound wins")
            << true << std::optional(0) << 480.0 << std::optional(QRectF(0, -6, 250, 480));
    }
    void cardRectSitsBesideTheOpenNotch()
    {
        QFETCH(bool, right);
        QFETCH(std::optional<int>, cell);
        QFETCH(double, height);
        QFETCH(std::optional<QRectF>, expected);
        QCOMPARE(EdgeGeometry::cardRect(right ? SidebarDockSide::right : SidebarDockSide::left, cell, height),
                 expected);
    }

    void theOrbAndTheActivityCardFollowTheNotch()
    {
        // The orb sits at the notch's lower end, 480 when open and 148 when closed, and 15 in from
        // the docked edge: 382 - 15 = 367 on the right.
        QCOMPARE(EdgeGeometry::orbCenter(SidebarDockSide::right, true), QPointF(367, 480));
        QCOMPARE(EdgeGeometry::orbCenter(SidebarDockSide::right, false), QPointF(367, 148));
        QCOMPARE(EdgeGeometry::orbCenter(SidebarDockSide::left, true), QPointF(15, 480));
        QCOMPARE(EdgeGeometry::orbCenter(SidebarDockSide::left, false), QPointF(15, 148));
        // The activity card lies beside the closed notch: on the right it ends where the notch
        // begins, 326 - 250 = 76, and on the left it starts at the notch's width of 56.
        QCOMPARE(EdgeGeometry::activityContainerX(SidebarDockSide::right), 76.0);
        QCOMPARE(EdgeGeometry::activityContainerX(SidebarDockSide::left), 56.0);
        QCOMPARE(EdgeGeometry::notchRect(SidebarDockSide::right, false), QRectF(326, 0, 56, 148));
        QCOMPARE(EdgeGeometry::notchRect(SidebarDockSide::right, true), QRectF(250, 0, 132, 480));
        // Centred on the closed notch: 148 / 2 - 125 / 2 = 11.5. A count of 0 gets the same height
        // as 1.
        QCOMPARE(EdgeGeometry::activityRect(SidebarDockSide::right, 1), QRectF(76, 11.5, 250, 125));
        QCOMPARE(EdgeGeometry::activityRect(SidebarDockSide::left, 0), QRectF(56, 11.5, 250, 125));
        // One more entry adds 34 to the height, 125 + 34 = 159. Centring would give 74 - 79.5 =
        // -5.5, so the top is held at 6.
        QCOMPARE(EdgeGeometry::activityRect(SidebarDockSide::right, 2), QRectF(76, 6, 250, 159));
        // The height stops growing: 193 is 125 plus two steps of 34, not six.
        QCOMPARE(EdgeGeometry::activityRect(SidebarDockSide::right, 7), QRectF(76, 6, 250, 193));
    }
};

QTEST_GUILESS_MAIN(TestSidebarGeometry)
#include "tst_sidebar_geometry.moc"
