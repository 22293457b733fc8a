/*
 * Runs the kit's components inside real views and checks them as a user would meet them: by
 * clicks, keys, wheel turns, measured sizes and drawn pixels. A typical test builds a ViewHarness,
 * loads a small QML scene from a string, acts on its window and reads the outcome back through QML
 * properties such as click counters. Geometry, folder cutting and symbol drawing are called
 * directly, without a view. Two suites share this executable and main() picks one per process; the
 * second holds views that must fail, and a test of the first starts it as a child process and
 * reads its exit code and output.
 */
#include "ui/kit/kit_geometry.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/symbol_table.h"
#include "ui/support_item_lookup.h"
#include "ui/support_view_harness.h"

#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QQuickItem>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Written into the child's environment by consoleWarnFailsItsTest and looked up in main(), so both
// must use this one name. Its presence alone switches the suite; the value is not read.
const char deliberateWarningsVariable[] = "ZAVIK_DELIBERATE_WARNINGS";
}

// Views that warn on purpose. `consoleWarnFailsItsTest` runs them in a child process and expects each to fail.
class DeliberateWarnings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each data row as well as each function, so the rule is in force
    // before any row builds its view.
    void init() { ViewHarness::failOnAnyWarning(); }

    // Each row must produce a warning by a different route: a script's own call, the engine
    // failing to resolve a name, and a kit component given a bad value. The row names appear again
    // in consoleWarnFailsItsTest, which also expects exactly three failures, so a row added or
    // renamed here has to be followed there.
    void viewWarns_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::newRow("console.warn") << QByteArray(
            "import QtQuick\nItem { Component.onCompleted: console.warn(\"deliberate warning\") }");
        QTest::newRow("binding error") << QByteArray("import QtQuick\nItem { width: missingItem.width }");
        QTest::newRow("unknown symbol") << QByteArray("import Zavik.Ui\nSymbolImage { name: \"not.a.symbol\" }");
    }

    // Contains no check of its own. The row fails only because loading the QML raises a warning,
    // which is exactly what the parent process wants to see.
    void viewWarns()
    {
        QFETCH(QByteArray, qml);
        ViewHarness view;
        // The returned item is ignored on purpose: a null check here could fail the row for a
        // reason other than its warning.
        view.loadInline(qml, QSize(20, 20));
    }
};

// The kit's components as the views use them, through the real module and store.
class TestKitComponents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Holds for every test below: even one whose checks all pass fails if its view warns along the
    // way.
    void init() { ViewHarness::failOnAnyWarning(); }

    void backdrop_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("without dismiss") << false;
        QTest::newRow("with dismiss") << true;
    }

    // Clicks and wheel turns never reach the page; only a dismissible backdrop closes, once per click.
    void backdrop()
    {
        QFETCH(bool, dismissible);
        // The value under test goes in as an initial property of the root, so the backdrop is
        // built with it instead of being switched after loading.
        ViewHarness view;
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            Item {
                property int pageClicks: 0
                property int dismissals: 0
                property bool dismissible
                Flickable {
                    objectName: "page"
                    anchors.fill: parent
                    contentHeight: 2000
                    MouseArea { width: 400; height: 2000; onClicked: pageClicks++ }
                }
                ModalBackdrop { dismissible: parent.dismissible; onDismiss: dismissals++ }
            })",
                                           QSize(400, 300), {{QStringLiteral("dismissible"), dismissible}});
        QVERIFY(root);
        // The point lies over both the backdrop and the page's MouseArea beneath it, which covers
        // 400 x 2000. A click let through would therefore show up in pageClicks.
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(root->property("pageClicks").toInt(), 0);
        // Checking for exactly 1 also catches a backdrop that dismisses on press and again on
        // release.
        QCOMPARE(root->property("dismissals").toInt(), dismissible ? 1 : 0);

        // An angle delta of -240 is two notches of an ordinary wheel, turned downwards, with no
        // pixel delta as a touchpad would send.
        QWheelEvent wheel(QPointF(200, 150), QPointF(200, 150), {}, QPoint(0, -240), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view.window(), &wheel);
        // The page is 2000 high in a view of 300, so it has room to scroll; contentY staying at 0
        // means the turn was stopped above it, not that there was nowhere to go.
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("page"))->property("contentY").toReal(), 0.0);
    }

    // The card spans x 60 to 340 unscaled. Scaled by 0.98 about its centre at x 200, its half
    // width of 140 becomes 137.2, so it covers 62.8 to 337.2. The last row presses at x 339:
    // outside the card as it is drawn now, inside it at full size, and so a dismissal. A hit test
    // that ignored the transform would give 0 there.
    void backdropSparesItsPanel_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<int>("dismissals");
        QTest::newRow("an empty spot of the panel") << QPoint(300, 250) << 0;
        QTest::newRow("a label in the panel") << QPoint(140, 130) << 0;
        QTest::newRow("beside the panel") << QPoint(40, 150) << 1;
        QTest::newRow("where the panel lies once it has scaled in") << QPoint(339, 150) << 1;
    }

    // A press on the panel that nothing in it takes falls through to the backdrop under it: that is no
    // dismissal, however far the panel has scaled in its arrival.
    void backdropSparesItsPanel()
    {
        QFETCH(QPoint, where);
        QFETCH(int, dismissals);
        ViewHarness view;
        // The card is a sibling placed after the backdrop, so it is stacked above it and gets the
        // press first. The backdrop knows it only through its panel property. The fixed Scale
        // stands for one moment of the arrival, which keeps the test free of timing.
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            Item {
                property int dismissals: 0
                ModalBackdrop { dismissible: true; panel: card; onDismiss: parent.dismissals++ }
                Item {
                    id: card
                    x: 60; y: 30; width: 280; height: 240
                    transform: Scale { origin.x: 140; origin.y: 120; xScale: 0.98; yScale: 0.98 }
                    GlassSurface { anchors.fill: parent }
                    StatusPill { x: 60; y: 88; text: "Enabled"; isEmphasized: true }
                }
            })",
                                           QSize(400, 300));
        QVERIFY(root);
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, where);
        // The pill drawn at (120, 118) in the scene covers the label row's point (140, 130), so
        // that row tests a press on a child of the panel, and (300, 250) one on its bare surface.
        QCOMPARE(root->property("dismissals").toInt(), dismissals);
    }

    // Covers three paths: a new choice, the choice already in force, which must still be reported
    // once, and the keyboard. The keyboard row uses choice 1 because that is the value at which
    // the scene rewrites all its texts.
    void menuPicker_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("another choice, clicked") << 2 << false;
        QTest::newRow("the chosen one, clicked") << 0 << false;
        QTest::newRow("another choice, by Return") << 1 << true;
    }

    // A choice closes the menu and is handed on once, also when the caller answers it with a new list of
    // choices (a language re-translates its own menu); the menu opens again only when asked.
    void menuPicker()
    {
        QFETCH(int, choice);
        QFETCH(bool, byKeyboard);
        ViewHarness view;
        // Choosing 1 changes `selected`, which re-evaluates `choices` and adds "!" to every text
        // while the menu is still handling the choice. The handler assigns a new array from
        // concat, since pushing into the old one would not notify a var property. As each report
        // is appended, a double report shows as two entries.
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            Item {
                property int selected: 0
                property var chosen: []
                MenuPicker {
                    objectName: "picker"
                    x: 20; y: 20
                    choices: [0, 1, 2].map(v => ({ value: v, text: "Choice " + v + (selected === 1 ? "!" : ""),
                                                   isSelected: v === selected }))
                    onChosen: (value) => { parent.chosen = parent.chosen.concat([value]); parent.selected = value }
                }
            })",
                                           QSize(300, 240));
        QVERIFY(root);
        auto *picker = find(root, "picker");
        // Looked up as a QObject because a popup is not a QQuickItem.
        QObject *menu = picker->findChild<QObject *>(QStringLiteral("menu"));
        QVERIFY(menu);
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, picker->mapToScene(QPointF(10, 10)).toPoint());
        // The menu is on the harness's animation clock, so its opening has to be played out before
        // `opened` is read or an entry is clicked.
        view.settleAnimations();
        QVERIFY(menu->property("opened").toBool());
        if (byKeyboard) {
            // One press more than the index: the menu opens with no entry highlighted and the
            // first Down lands on entry 0. For choice 1 that makes two presses, then Return.
            for (int step = 0; step <= choice; ++step)
                QTest::keyClick(&view.window(), Qt::Key_Down);
            QTest::keyClick(&view.window(), Qt::Key_Return);
        } else {
            // The search starts at the window's content item, since an open popup's entries are
            // shown in the window's overlay and not beneath the picker.
            QQuickItem *entry = find(view.window().contentItem(), qPrintable(QStringLiteral("choice%1").arg(choice)));
            QVERIFY(entry);
            QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                              entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
        }
        view.settleAnimations();
        // Read only after the animations have settled, so a second report made while the menu
        // closes would be counted too.
        QCOMPARE(root->property("chosen").toList(), QVariantList{choice});
        QVERIFY(!menu->property("visible").toBool());
        // For choice 1 the expected text is "Choice 1!": the picker must show the text from the
        // new list, not the one that was clicked. The other rows leave the suffix off.
        QCOMPARE(picker->property("currentText").toString(),
                 QStringLiteral("Choice %1%2").arg(choice).arg(choice == 1 ? QStringLiteral("!") : QString()));
    }

    // One of several: the chosen entry is marked with the kit's check mark, as a menu marks its choice; no
    // entry shows the style's tick box.
    void menuPickerMarksTheChoice()
    {
        ViewHarness view;
        // These texts are made up for the test and are no phrases of the app, so they are allowed
        // before the screenshot, whose language check would otherwise report them.
        view.allowTexts({QStringLiteral("Choice 0"), QStringLiteral("Choice 1"), QStringLiteral("Choice 2")});
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            MenuPicker {
                x: 20; y: 20
                choices: [0, 1, 2].map(v => ({ value: v, text: "Choice " + v, isSelected: v === 1 }))
            })",
                                           QSize(300, 240));
        QVERIFY(root);
        // The picker is the root here, and mapping through the scene keeps the click on it
        // wherever the root is placed.
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, root->mapToScene(QPointF(10, 10)).toPoint());
        view.settleAnimations();
        view.screenshot(QStringLiteral("menu-picker"), QStringLiteral("open"));
        for (int choice = 0; choice < 3; ++choice) {
            QQuickItem *entry = find(view.window().contentItem(), qPrintable(QStringLiteral("choice%1").arg(choice)));
            QVERIFY(entry);
            // Having no indicator and having a hidden one are both accepted; only a visible tick
            // box is wrong.
            const auto *indicator = entry->property("indicator").value<QQuickItem *>();
            QVERIFY2(!indicator || !indicator->isVisible(), qPrintable(QStringLiteral("a tick box at %1").arg(choice)));
            // Every entry has the mark as an item, and only its visibility tells the choice.
            // Looking for a missing mark on entries 0 and 2 would therefore fail.
            const QQuickItem *mark = find(entry, "checkmark");
            QVERIFY(mark);
            QCOMPARE(mark->isVisible(), choice == 1);
        }
    }

    void pills_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emptyText");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("text") << QStringLiteral("Enabled") << false;
    }

    // Both pills share one geometry; emphasis changes only the colours.
    void pills()
    {
        QFETCH(QString, text);
        QFETCH(bool, emptyText);
        ViewHarness view;
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            Row {
                property string text
                property int clicks: 0
                StatusPill { objectName: "status"; text: parent.text }
                NeutralActionPill { objectName: "action"; text: parent.text; onClicked: parent.clicks++ }
            })",
                                           QSize(300, 60), {{QStringLiteral("text"), text}});
        // The action pill is compared with the status pill and not with numbers of its own, so a
        // change of geometry has to reach both.
        QVERIFY(root);
        auto *status = root->findChild<QQuickItem *>(QStringLiteral("status"));
        auto *action = root->findChild<QQuickItem *>(QStringLiteral("action"));
        QCOMPARE(status->height(), 28.0);
        QCOMPARE(action->size(), status->size());
        // With no text only the padding is left, which fixes the pill's smallest width at 24.
        if (emptyText)
            QCOMPARE(status->width(), 24.0);
        // Size and fill are recorded before the emphasis is set, as the same item is then changed
        // in place and compared with itself.
        const QSizeF plain = status->size();
        const QColor plainFill = status->property("color").value<QColor>();
        status->setProperty("isEmphasized", true);
        QCOMPARE(status->size(), plain);
        QVERIFY(status->property("color").value<QColor>() != plainFill);

        // A click on the padding, left of the text, runs the action once.
        const QPointF padding = action->mapToScene(QPointF(4, 14));
        // The point is 4 in from the left edge and at half of the 28 high pill. It hits the empty
        // pill as well, which is 24 wide, so a pill without text must still be clickable.
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, padding.toPoint());
        QCOMPARE(root->property("clicks").toInt(), 1);
    }

    // The pill is inset by 4 above and below and by 2 at each side: a 9 x 12 knob at y 10 gives 5
    // x 4 at (2, 14). A knob 3 wide keeps its full width, as the side insets would use it up. At 8
    // high the two insets of 4 leave nothing, and a part of no width has nothing to draw, so both
    // rows expect no pill.
    void scrollerPill_data()
    {
        QTest::addColumn<QRectF>("part");
        QTest::addColumn<QRectF>("pill");
        QTest::newRow("knob 9 x 12") << QRectF(0, 10, 9, 12) << QRectF(2, 14, 5, 4);
        QTest::newRow("narrow knob") << QRectF(0, 0, 3, 40) << QRectF(0, 4, 3, 32);
        QTest::newRow("8 high") << QRectF(0, 0, 9, 8) << QRectF();
        QTest::newRow("zero wide") << QRectF(4, 0, 0, 40) << QRectF();
    }

    void scrollerPill()
    {
        QFETCH(QRectF, part);
        QFETCH(QRectF, pill);
        // The leading :: reaches the free function, which this test method of the same name would
        // hide. Having no pill is turned into a null rectangle so that one comparison serves all
        // rows.
        QCOMPARE(::scrollerPill(part).value_or(QRectF()), pill);
    }

    // Folders cut to a width are cut between two folders, never inside one's name; the innermost folder stays
    // even where it alone overflows. The width is given as the text that must just fit.
    void elidedFolders_data()
    {
        QTest::addColumn<QString>("folders");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("shown");
        // Four folders deep, so that dropping the outermost, or all but the innermost, gives
        // results that can be told apart.
        const QString screenshots = u"/home1/Downloads/Images/Screenshots/"_s;
        // Room exactly equal to the text counts as enough: nothing is cut.
        QTest::newRow("fits") << screenshots << screenshots << screenshots;
        QTest::newRow("one letter short") << screenshots << u"…/Downloads/Images/Screenshots/"_s
                                          << u"…/Downloads/Images/Screenshots/"_s;
        // The room is one character wider than the cut text. That character must stay unused,
        // since filling it would show the tail of "home1" as if it were a folder's name.
        QTest::newRow("between two cuts") << screenshots << u"…1/Downloads/Images/Screenshots/"_s
                                          << u"…/Downloads/Images/Screenshots/"_s;
        QTest::newRow("innermost only") << screenshots << u"…/Scre"_s << u"…/Screenshots/"_s;
        QTest::newRow("relative") << u"Documents/PDF/"_s << u"…/PDF/"_s << u"…/PDF/"_s;
        // With a single folder there is nothing outside it to drop, so it comes back whole and
        // without an ellipsis, though the room holds only two characters.
        QTest::newRow("one folder") << u"/Screenshots/"_s << u"…/"_s << u"/Screenshots/"_s;
    }

    void elidedFolders()
    {
        QFETCH(QString, folders);
        QFETCH(QString, room);
        QFETCH(QString, shown);
        // Room and result are measured with the same metrics, so the rows hold for whatever
        // default font the machine has.
        const QFontMetricsF metrics{QFont()};
        QCOMPARE(::elidedFolders(folders, metrics, metrics.horizontalAdvance(room)), shown);
    }

    void symbols()
    {
        const QList<QString> names = symbolNames();
        // A lower bound and not an exact count, so symbols can be added freely, while an empty or
        // badly shortened table cannot pass the loop below by having little to check.
        QVERIFY(names.size() >= 120);
        for (const QString &name : names) {
            // Relies on symbolResource() knowing every name that symbolNames() lists, as its
            // result is dereferenced directly.
            QVERIFY2(QFile::exists(*symbolResource(name)), qPrintable(name));
            const QImage image = SymbolImage::render(name, Qt::red, QSize(32, 32));
            // One pixel that is not fully transparent is enough, and both loops stop there. A null
            // image has no pixels, leaves this false and fails with the symbol's name.
            bool inked = false;
            for (int y = 0; y < image.height() && !inked; ++y)
                for (int x = 0; x < image.width() && !inked; ++x)
                    inked = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(inked, qPrintable(name));
        }
        // The icons' licence text has to be built into the resources along with them.
        QVERIFY(QFile::exists(QStringLiteral(":/qt/qml/Zavik/Ui/icons/LICENSE")));
    }

    // Symbols are drawn once and kept: the same symbol asked for again in another colour or size is drawn
    // in that colour and size, not handed back as first drawn.
    void symbolsDrawnAgain()
    {
        // Takes the first fully opaque pixel, because edge pixels are smoothed and only partly
        // covered. If there is none, the invalid QColor it returns equals no expected colour.
        const auto ink = [](const QImage &image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) == 255) return QColor(image.pixel(x, y));
            return QColor();
        };
        const QImage red = SymbolImage::render(QStringLiteral("trash"), Qt::red, QSize(32, 32));
        QCOMPARE(ink(red), QColor(Qt::red));
        // Asked for right after the red one at the same size, so an image kept by name alone would
        // come back red.
        QCOMPARE(ink(SymbolImage::render(QStringLiteral("trash"), Qt::blue, QSize(32, 32))), QColor(Qt::blue));
        QCOMPARE(SymbolImage::render(QStringLiteral("trash"), Qt::red, QSize(20, 20)).size(), QSize(20, 20));
        // Back to the first request after another colour and another size have been drawn: the
        // result must match the first image pixel for pixel.
        QCOMPARE(SymbolImage::render(QStringLiteral("trash"), Qt::red, QSize(32, 32)), red);
        // An unknown name gives a null image, which the caller has to expect.
        QVERIFY(SymbolImage::render(QStringLiteral("no such symbol"), Qt::red, QSize(32, 32)).isNull());
    }

    // A file name that reads like markup is shown as written and fetches nothing.
    void markupNameIsPlainText()
    {
        ViewHarness view;
        // The tags matter: a Text left on its default format would detect them, hide them and load
        // the image. The name is passed as a property, so its quotes need no escaping in the QML.
        const QString name = QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"><b>report</b>.pdf");
        QQuickItem *text = view.loadInline("import Zavik.Ui\nZText { property string name; text: name }",
                                           QSize(600, 40), {{QStringLiteral("name"), name}});
        QVERIFY(text);
        QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
        // A second line would mean that the name had been laid out as something other than one
        // plain run of text.
        QCOMPARE(text->property("lineCount").toInt(), 1);
        QCOMPARE(view.networkRequests(), 0);
        view.screenshot(QStringLiteral("ztext"), QStringLiteral("markup-name"));
    }

    // Rows marked true are texts the check must let through: phrases, formats filled with numbers,
    // paths, file names, and several of these joined by a dot or comma. In a joined text one
    // foreign part is enough: "Trash · Regeln" is reported though "Trash" is a phrase. A slash
    // alone does not make a path, so "Lesen/Schreiben erlaubt" is still caught.
    void untranslatedTextsAreFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isEnglish");
        QTest::newRow("a phrase") << QStringLiteral("Rules") << true;
        QTest::newRow("a format with a slash") << QStringLiteral("Processing 3 / 5") << true;
        QTest::newRow("that format in Chinese") << QStringLiteral("正在处理 3 / 5") << false;
        QTest::newRow("that format in German") << QStringLiteral("Verarbeitung 3 / 5") << false;
        QTest::newRow("words around a slash") << QStringLiteral("Lesen/Schreiben erlaubt") << false;
        QTest::newRow("an absolute path") << QStringLiteral("/home/ana/Rechnungen 2024/März.pdf") << true;
        QTest::newRow("a relative path") << QStringLiteral("Downloads/PDF") << true;
        QTest::newRow("a path behind a sign") << QStringLiteral("≠ /home/ana/Desktop") << true;
        QTest::newRow("two phrases joined") << QStringLiteral("Trash · Rules") << true;
        QTest::newRow("two German phrases joined") << QStringLiteral("Papierkorb · Regeln") << false;
        QTest::newRow("a phrase and a German one") << QStringLiteral("Trash · Regeln") << false;
        QTest::newRow("a phrase and a file name") << QStringLiteral("Trash · Rechnung.pdf") << true;
        QTest::newRow("three phrases joined") << QStringLiteral("Trash · Rules · Settings") << true;
        QTest::newRow("a list of phrases") << QStringLiteral("Trash, Rules") << true;
        QTest::newRow("a German list") << QStringLiteral("Papierkorb, Regeln") << false;
    }

    // The check behind every screenshot: a text in another language fails it, wherever it hides (beside a
    // "/", inside a format that has no words of its own).
    void untranslatedTextsAreFound()
    {
        QFETCH(QString, text);
        QFETCH(bool, isEnglish);
        ViewHarness view;
        QVERIFY(view.loadInline("import Zavik.Ui\nZText { property string shown; text: shown }", QSize(600, 40),
                                {{QStringLiteral("shown"), text}}));
        // The whole text is reported, not just the foreign part of it, and exactly once.
        QCOMPARE(view.untranslatedTexts(), isEnglish ? QStringList() : QStringList{text});
    }

    // A toast rises into place on the harness's clock, stays the same item while its text changes and
    // is hidden only once its removal has played.
    void toastPresence()
    {
        ViewHarness view;
        // The ZText reaches the title through two parents, as Presence puts its content inside a
        // body item of its own. That body is what the test watches.
        QQuickItem *presence = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            Presence {
                kind: "toast"
                property string title: "3 files"
                ZText { objectName: "title"; text: parent.parent.title }
            })",
                                               QSize(200, 60));
        QVERIFY(presence);
        // Taken while the toast is still hidden, so the body must exist before the first showing
        // and stay the same item through the whole test.
        auto *body = presence->childItems().constFirst();
        QVERIFY(!presence->isVisible());

        presence->setProperty("shown", true);
        // Visible at once but still at opacity 0: setting `shown` starts the arrival, and nothing
        // moves until the harness advances its clock.
        QVERIFY(presence->isVisible());
        QCOMPARE(body->opacity(), 0.0);
        view.advanceAnimations(std::chrono::milliseconds(100));
        // At 100 ms the arrival must be under way and not finished, so it has to last longer than
        // that.
        QVERIFY(body->opacity() > 0 && body->opacity() < 1);
        view.settleAnimations();
        QCOMPARE(body->opacity(), 1.0);

        QQuickItem *title = presence->findChild<QQuickItem *>(QStringLiteral("title"));
        presence->setProperty("title", QStringLiteral("4 files"));
        // The pointers are compared: a toast rebuilt for the new text would have another title
        // item, and the opacity check after it would catch an arrival played again.
        QCOMPARE(presence->findChild<QQuickItem *>(QStringLiteral("title")), title);
        QCOMPARE(body->opacity(), 1.0);

        presence->setProperty("shown", false);
        view.advanceAnimations(std::chrono::milliseconds(100));
        // `shown` is already false, yet the item must stay visible while it fades, or its removal
        // would be cut off.
        QVERIFY(presence->isVisible());
        view.settleAnimations();
        QVERIFY(!presence->isVisible());
    }

    void reviewPanelKit_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // The review panels' white pill and metric cards: cards share a row evenly at 52 points whatever
    // their figure, a long figure shrinks before it is cut, and the pill presses down and clicks once.
    void reviewPanelKit()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        // The equal preferred widths make the row share its space evenly, where the cards' own
        // contents would otherwise weigh in. On a page 560 wide the row has 560 - 36 = 524, less
        // two gaps of 10, so 168 for each card. The three figures are a short one, a placeholder
        // and one far too long for that width. The disabled pill is there for the screenshot and
        // the check for cut text.
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import QtQuick.Layouts
            import Zavik.Ui
            Column {
                id: page
                property int clicks: 0
                padding: 18
                spacing: 14
                RowLayout {
                    width: page.width - 36
                    spacing: 10
                    RuleDryRunMetricCard {
                        objectName: "card0"; Layout.fillWidth: true; Layout.preferredWidth: 1
                        title: Localizer.phrase("命中项目", Store.appLanguage); value: "12"
                        systemImage: "scope"; tint: Colors.zavikAccent
                    }
                    RuleDryRunMetricCard {
                        objectName: "card1"; Layout.fillWidth: true; Layout.preferredWidth: 1
                        title: Localizer.phrase("受保护", Store.appLanguage); value: "..."
                        systemImage: "shield.lefthalf.filled"; tint: Colors.zavikWarning
                    }
                    RuleDryRunMetricCard {
                        objectName: "card2"; Layout.fillWidth: true; Layout.preferredWidth: 1
                        title: Localizer.phrase("预计影响", Store.appLanguage); value: "1,234,567,890,123,456 GB"
                        systemImage: "externaldrive"; tint: Colors.zavikAccent
                    }
                }
                Row {
                    spacing: 10
                    ZavikWhitePillButtonStyle {
                        objectName: "pill"
                        text: Localizer.phrase("确认执行", Store.appLanguage)
                        fontSize: 13; horizontalPadding: 18; height: 32
                        onClicked: page.clicks++
                    }
                    ZavikWhitePillButtonStyle {
                        text: Localizer.phrase("完成", Store.appLanguage)
                        fontSize: 13; horizontalPadding: 18; height: 34
                        enabled: false; opacity: 0.45
                    }
                }
            })",
                                           QSize(560, 150));
        QVERIFY(root);
        QList<QQuickItem *> cards;
        for (const char *name : {"card0", "card1", "card2"})
            cards.append(root->findChild<QQuickItem *>(QLatin1String(name)));
        for (QQuickItem *card : cards) {
            // The height is the same for the long figure, so shrinking it must not make its card
            // taller or lower than its neighbours.
            QCOMPARE(card->height(), 52.0);
            QCOMPARE(card->width(), cards.first()->width());
        }
        auto *pill = root->findChild<QQuickItem *>(QStringLiteral("pill"));
        QCOMPARE(pill->height(), 32.0);
        // Worked out before the press, while the pill is at full size. The centre stays on the
        // pill when it shrinks, so the release still counts as a click.
        const QPoint centre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint();
        // Press and release are sent separately, as a whole click would leave no moment at which
        // the pressed scale could be read.
        QTest::mousePress(&view.window(), Qt::LeftButton, {}, centre);
        view.settleAnimations();
        QCOMPARE(pill->scale(), 0.96);
        QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centre);
        view.settleAnimations();
        QCOMPARE(pill->scale(), 1.0);
        QCOMPARE(root->property("clicks").toInt(), 1);
        view.screenshot(QStringLiteral("review-panel-kit"), QStringLiteral("pills-and-cards"));
        // The long figure is data and may be cut; every label stays whole.
        QStringList faults = view.userFacingFaults();
        // Faults are matched by how they end, and in this scene only the long figure ends in "GB".
        // A label ending that way would be dropped from the check unnoticed.
        faults.removeIf([](const QString &fault) { return fault.endsWith(QStringLiteral("GB")); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(" | "))));
    }

    // Any warning of a view fails its test: a script's console.warn as much as the engine's own.
    void consoleWarnFailsItsTest()
    {
        // The failures have to happen in another process, because in this one they would count
        // against this suite. The child is the same executable with the variable added to a copy
        // of the environment; it runs only DeliberateWarnings, so it does not start a child in
        // turn.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(deliberateWarningsVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        // Started without arguments, so a test name or output option given to this process does
        // not narrow or redirect what the child prints.
        child.start(QCoreApplication::applicationFilePath(), {});
        // Also false when the child could not be started; the limit is two minutes.
        QVERIFY(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        // QTest::qExec returns the number of failed tests, and main() passes it on. Each data row
        // counts once, so three rows give 3; a crash or a row that passes gives another number.
        QCOMPARE(child.exitCode(), 3);
        for (const char *row : {"console.warn", "binding error", "unknown symbol"})
            QVERIFY2(output.contains(QStringLiteral("FAIL!  : DeliberateWarnings::viewWarns(%1)").arg(QLatin1String(row))),
                     qPrintable(output));
        // The messages must be in the output as well, which shows that the rows failed for their
        // own warnings and not for some other reason.
        QVERIFY(output.contains(QStringLiteral("deliberate warning")));
        QVERIFY(output.contains(QStringLiteral("No symbol named \"not.a.symbol\"")));
    }

    // The views write store properties with the store's own cases and follow the language.
    void storeBindings()
    {
        // Works in both directions: a change made in C++ must reach the bound text, and a value
        // written from QML must arrive as the matching C++ case.
        ViewHarness view;
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            ZText {
                text: Localizer.text("close", Store.appLanguage)
                function openMenuBarTab() { Store.settingsTab = Cases.ZavikSettingsTab.menuBar }
            })",
                                           QSize(200, 30));
        QVERIFY(root);
        QCOMPARE(root->property("text").toString(), QStringLiteral("Close"));
        // Nothing is reloaded. The binding reads Store.appLanguage, so changing that property
        // alone must evaluate the text again.
        view.store().setAppLanguage(ZavikLanguage::german);
        QCOMPARE(root->property("text").toString(), QStringLiteral("Schließen"));

        QMetaObject::invokeMethod(root, "openMenuBarTab");
        QCOMPARE(view.store().settingsTab(), ZavikSettingsTab::menuBar);
    }
};

// Runs one of the two suites and returns its number of failures as the exit code, which
// consoleWarnFailsItsTest depends on. The suites are created after the application object and so
// are destroyed before it.
int main(int argc, char **argv)
{
    // Comes before QGuiApplication, which picks its platform from the environment while it is
    // constructed; settings made later would have no effect on that.
    prepareViewTestEnvironment();
    QGuiApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(deliberateWarningsVariable)) {
        // Returns before the ordinary suite is created, so the expected failures are the only ones
        // in the child's count.
        DeliberateWarnings warnings;
        return QTest::qExec(&warnings, argc, argv);
    }
    TestKitComponents test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kit_components.moc"
