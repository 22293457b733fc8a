#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QtTest>

// The design kit's gallery in every look a reviewer checks: no cut text, every control reachable by
// Tab, nothing fetched, and a screenshot of each.
class TestGallery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void gallery_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks(true))
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    void gallery()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        QQuickItem *gallery = view.loadTestFile(QStringLiteral("kit/Gallery.qml"), QSize(1040, 720));
        QVERIFY(gallery);
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        QMetaObject::invokeMethod(gallery, "focusSample");
        view.screenshot(QStringLiteral("gallery"), QStringLiteral("all"));
        QCOMPARE(view.networkRequests(), 0);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestGallery)
#include "tst_gallery.moc"
