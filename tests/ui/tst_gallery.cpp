/*
 * Loads one QML page afresh for each combination of dark mode, language and reduced transparency,
 * and fails with the offending texts or controls joined into one message. Each row builds its own
 * harness, so no window or page carries over from one look to the next.
 */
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
        QTest::addColumn<bool>("dark");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<bool>("reduceTransparency");
        // Two themes, three languages and two transparency settings give 2 x 3 x 2 = 12 rows.
        for (const bool dark : {false, true})
            for (const ZavikLanguage language : {ZavikLanguage::english, ZavikLanguage::german, ZavikLanguage::japanese})
                for (const bool reduce : {false, true}) {
                    const ViewLook look{dark, language, reduce};
                    QTest::newRow(qPrintable(look.suffix())) << dark << language << reduce;
                }
    }

    void gallery()
    {
        // QFETCH finds columns by name at run time, so these names and types must match those
        // added in gallery_data().
        QFETCH(bool, dark);
        QFETCH(ZavikLanguage, language);
        QFETCH(bool, reduceTransparency);
        ViewHarness view({dark, language, reduceTransparency});
        QQuickItem *gallery = view.loadTestFile(QStringLiteral("Gallery.qml"), QSize(1040, 720));
        QVERIFY(gallery);
        const QStringList clipped = view.clippedTexts();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u" | ")));
        const QStringList truncated = view.truncatedTexts();
        QVERIFY2(truncated.isEmpty(), qPrintable(truncated.join(u" | ")));
        const QStringList unreachable = view.unreachableByTab();
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(u" | ")));
        // Called after the text and Tab checks, so what it changes can reach only the screenshot
        // and the request count.
        QMetaObject::invokeMethod(gallery, "focusSample");
        view.screenshot(QStringLiteral("gallery"), QStringLiteral("all"));
        QCOMPARE(view.networkRequests(), 0);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestGallery)
#include "tst_gallery.moc"
