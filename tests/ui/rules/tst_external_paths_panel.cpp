/*
 * Checks the panel that asks whether paths from outside may be used, and the dialog window around
 * it. Most tests load the panel from inline QML with a made-up request, send it keys and read back
 * the answers it recorded; the layout tests ask the view harness for faults in many languages, in
 * light and dark. The last test goes through the store instead: an external URL brings the window
 * up, and the scan may begin only once Allow is pressed.
 */
#include "store/external_path_confirmation.h"
#include "ui/support_view_harness.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds the variant map the panel takes as its `request`, worded in the given language. With a
// count of 3 the paths run from "Client 1" to "Client 3"; the spaces and the tag-like text in them
// must come through as plain characters.
QVariantMap request(int pathCount, ZavikLanguage language)
{
    QList<QUrl> urls;
    for (int i = 0; i < pathCount; ++i)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/media/usb/Projects/Client %1/<b>Exports</b>").arg(i + 1)));
    return ExternalPathConfirmation::make(7, urls, language).toVariant();
}

QQuickItem *child(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// The panel with the answers it gave recorded in its `answers` property.
QQuickItem *loadPanel(ViewHarness &view, int pathCount)
{
    // The handler assigns a new array made by concat, so the answers keep their order and a
    // repeated one is recorded as well.
    return view.loadInline(R"(
        import QtQuick
        import Zavik.Ui
        ExternalPathsPanel {
            property var answers: []
            focus: true
            onAnswered: (allowed) => answers = answers.concat([allowed])
        })",
                           QSize(600, 400), {{QStringLiteral("request"), request(pathCount, view.look().language)}});
}

// The panel filling the window at its smallest: the window less the margins it leaves around the panel.
const QSize smallestPanel = QSize(360, 280) - QSize(24, 24);

// Callers compare the whole list, so an answer too many fails a test just as a missing one does.
QVariantList answers(QQuickItem *panel)
{
    return panel->property("answers").toList();
}

} // namespace

class TestExternalPathsPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each data row, so no test function has to ask for it.
    void init() { ViewHarness::failOnAnyWarning(); }

    void looks_data()
    {
        QTest::addColumn<int>("pathCount");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<ZavikLanguage>("language");
        // Two counts, two schemes and three languages make 12 rows. Three paths make a short list,
        // while 40 are more than the panel can show without scrolling.
        for (int count : {3, 40})
            for (bool dark : {false, true})
                for (ZavikLanguage language : {ZavikLanguage::english, ZavikLanguage::german, ZavikLanguage::japanese})
                    QTest::addRow("%d paths, %s, %d", count, dark ? "dark" : "light", int(language))
                        << count << dark << language;
    }

    void looks()
    {
        QFETCH(int, pathCount);
        QFETCH(bool, dark);
        QFETCH(ZavikLanguage, language);
        ViewHarness view({.dark = dark, .language = language});
        QQuickItem *panel = loadPanel(view, pathCount);
        QVERIFY(panel);
        view.screenshot(QStringLiteral("external-paths"), QString::number(pathCount));
        // The offending texts are joined into the failure message, so a failed row names them.
        const QStringList stretched = view.stretchedTexts();
        QVERIFY2(stretched.isEmpty(), qPrintable(stretched.join(u" | ")));
        QCOMPARE(view.clippedTexts(), QStringList());
        QCOMPARE(view.unreachableByTab(), QStringList());
    }

    void fitsAtTheSmallestSize_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<bool>("dark");
        const QList<std::pair<const char *, ZavikLanguage>> languages{
            {"en", ZavikLanguage::english}, {"de", ZavikLanguage::german},   {"fr", ZavikLanguage::french},
            {"it", ZavikLanguage::italian}, {"es", ZavikLanguage::spanish}, {"ja", ZavikLanguage::japanese}};
        for (const auto &[name, language] : languages)
            for (const bool dark : {false, true})
                QTest::addRow("%s %s", name, dark ? "dark" : "light") << language << dark;
    }

    // The question, the paths and both answers stay inside the window at its smallest, the answers apart.
    void fitsAtTheSmallestSize()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(bool, dark);
        ViewHarness view({.dark = dark, .language = language});
        // Loaded without the recording handler of loadPanel, since this test only measures and
        // needs another window size.
        QQuickItem *panel = view.loadInline(R"(
            import Zavik.Ui
            ExternalPathsPanel {})",
                                            smallestPanel, {{QStringLiteral("request"), request(3, language)}});
        QVERIFY(panel);
        view.screenshot(QStringLiteral("external-paths"), QStringLiteral("smallest"));
        // Both kinds of fault are gathered before the check, so one failure reports them together.
        const QStringList faults = view.crowdedLayouts() + view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // The panel's own area in scene coordinates: 360 by 280 less 24 each way gives 336 by 256.
        // A button that touches the edge still counts as inside.
        const QRectF inside(0, 0, smallestPanel.width(), smallestPanel.height());
        for (const char *name : {"cancel", "allow"}) {
            QQuickItem *button = child(panel, name);
            QVERIFY2(inside.contains(button->mapRectToScene(QRectF(0, 0, button->width(), button->height()))), name);
        }
    }

    // The key travels as a plain int and is cast back to Qt::Key when it is pressed.
    void cancelIsTheDefault_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("escape") << int(Qt::Key_Escape);
    }

    void cancelIsTheDefault()
    {
        QFETCH(int, key);
        ViewHarness view;
        QQuickItem *panel = loadPanel(view, 3);
        // The focus has to be on Cancel before any key is sent, so that a key pressed by habit
        // cannot allow anything.
        QCOMPARE(view.window().activeFocusItem(), child(panel, "cancel"));
        QTest::keyClick(&view.window(), Qt::Key(key));
        QCOMPARE(answers(panel), QVariantList{false});
    }

    // The panel does not go away after an answer, so one run can record two: false from Enter
    // while Allow has the focus, then true from Space.
    void allowIsReachedOnPurpose()
    {
        ViewHarness view;
        QQuickItem *panel = loadPanel(view, 3);
        QTest::keyClick(&view.window(), Qt::Key_Tab);
        QCOMPARE(view.window().activeFocusItem(), child(panel, "allow"));
        QTest::keyClick(&view.window(), Qt::Key_Return); // Enter stays Cancel, wherever the focus is
        QTest::keyClick(&view.window(), Qt::Key_Space);
        QCOMPARE(answers(panel), (QVariantList{false, true}));
    }

    void everyPathIsListedAndScrollsByKeyboard()
    {
        ViewHarness view;
        QQuickItem *panel = loadPanel(view, 40);
        auto *list = child(panel, "paths");
        // The list must hold all 40 paths, with none cut off or summed up, since the user is asked
        // to agree to them all.
        QCOMPARE(list->property("count").toInt(), 40);
        list->forceActiveFocus();
        QTest::keyClick(&view.window(), Qt::Key_Down);
        // A changed contentY shows that the view itself moved, and not just a current item inside
        // it.
        QVERIFY(list->property("contentY").toReal() > 0);
        QTest::keyClick(&view.window(), Qt::Key_End);
        QVERIFY(list->property("atYEnd").toBool());
        QTest::keyClick(&view.window(), Qt::Key_Return); // Enter still answers Cancel from the list
        QCOMPARE(answers(panel), QVariantList{false});
    }

    // The window the program shows: up while a request waits, the command run only after Allow.
    void dialogWindowAsksThenRuns()
    {
        ViewHarness view;
        QTemporaryDir outside;
        // Starts with no watched folders, so the single folder counted at the end can only come
        // from the request.
        view.store().setFolders({});
        QQmlComponent component(&view.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/ExternalPathsDialog.qml")));
        // create() hands ownership to the caller. The object is declared after the harness and the
        // component, so it is destroyed first, while the engine still exists.
        std::unique_ptr<QObject> created(component.create());
        auto *window = qobject_cast<QQuickWindow *>(created.get());
        // The cast gives null both when the QML fails to load and when its root is not a window;
        // the component's error text explains the first case.
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(!window->isVisible());

        view.store().handleExternalURL("zavik://scan?path=" + outside.path());
        QTRY_VERIFY(window->isVisible());
        // Focus and key presses count only in an active window, so this has to come before the
        // checks on them.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("cancel"));
        // Laid out for the request's words, not for the empty window it came to.
        window->grabWindow(); // a frame drawn: its layouts have run
        QCOMPARE(ViewHarness::crowdedLayouts(*window).join(u" | "), QString());
        // Connected before the answer is given. Scanning an empty folder can be over before a test
        // looks at isScanning(), but the spy still holds the signal.
        QSignalSpy scanning(&view.store(), &ZavikStore::isScanningChanged);
        QVERIFY(!view.store().isScanning());

        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(scanning.count() > 0); // the scan began after Allow
        QCOMPARE(view.store().folders().size(), 1); // the outside folder, watched after Allow
    }
};

ZAVIK_VIEW_TEST_MAIN(TestExternalPathsPanel)
#include "tst_external_paths_panel.moc"
