/*
 * Loads the empty folder panel's QML over a test store and checks what it shows and how the
 * keyboard drives it. Each case makes a PanelUnderTest and then a harness, attaches the two, ends
 * the scan by hand where the case needs results, and loads the QML with the presentation as a
 * property. Clicks on keys go to the harness's window, and their effect is read back from the
 * presentation or from the calls the driver recorded. The attaching has to come first, because it
 * starts the scan that the later steps finish.
 */
#include "ui/support_empty_folder_panel.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QSize panelSize(680, 560);

// The panel of one case over the harness's store, on two roots, brought into a state by hand. Made
// before the harness, so that the view goes first.
struct PanelUnderTest : EmptyFolderPanelDriver {
    // Setting the roots leaves a scan running, and bringTo() relies on that: for "scanning" it has
    // nothing more to do.
    void attach(ViewHarness &view)
    {
        presentation.setStore(&view.store());
        presentation.setRoots({QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads")),
                               QUrl::fromLocalFile(QStringLiteral("/media/u/Backup"))});
    }

    // The states build on one another: "cleaning" passes through the finished scan and the ticks
    // of "results". A name that is not tested for here ends up as "results".
    void bringTo(const QString &state)
    {
        if (state == u"scanning") return;
        // The prefix must agree with the names toggled below and with the texts that states()
        // allows.
        finishScan(state == u"nothing-found" ? 0 : 30, QStringLiteral("Old Drafts "));
        if (state == u"nothing-found") return;
        // Some ticks are needed, as the clean button is disabled without them. record() is called
        // again with the listed name to get the same id.
        for (const int number : {1, 2, 4, 7, 9})
            presentation.toggle(record(QStringLiteral("Old Drafts ") + QString::number(number)).id());
        // Nothing here finishes the cleanup, so the panel stays in this state for the whole case.
        if (state == u"cleaning") presentation.clean();
    }

    QQuickItem *load(ViewHarness &view)
    {
        return view.loadModuleFile(QStringLiteral("EmptyFolderCleanupPanel.qml"), panelSize,
                                   {{QStringLiteral("presentation"), QVariant::fromValue<QObject *>(&presentation)}});
    }
};

// Items by name down the visual tree: list rows belong to their view's content, not to the panel's objects.
QList<QQuickItem *> itemsNamed(QQuickItem *item, const QString &name)
{
    // Walks depth first and puts a match before the matches inside it, so rows come out in the
    // order of their parent's children. The starting item itself is not tested.
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name) found.append(child);
        found.append(itemsNamed(child, name));
    }
    return found;
}

// isVisible() is also false when an ancestor is hidden, so this counts the dividers in effect and
// not those whose own flag is set.
int visibleDividers(QQuickItem *root)
{
    int count = 0;
    for (QQuickItem *divider : itemsNamed(root, QStringLiteral("divider")))
        if (divider->isVisible()) ++count;
    return count;
}

} // namespace

class TestEmptyFolderCleanupPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every data row, so the rule holds for each of them.
    void init() { ViewHarness::failOnAnyWarning(); }

    // Four rows for each reviewed look, named like "cleaning-" plus the look's suffix, then five
    // rows that show the results alone.
    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : reviewedLooks())
            for (const char *state : {"scanning", "nothing-found", "results", "cleaning"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
        // The segment titles in every other language.
        for (const ZavikLanguage language : {ZavikLanguage::simplifiedChinese, ZavikLanguage::korean,
                                             ZavikLanguage::french, ZavikLanguage::italian, ZavikLanguage::spanish}) {
            const ViewLook look{false, language};
            QTest::newRow(qPrintable(QStringLiteral("results-") + look.suffix())) << look << QStringLiteral("results");
        }
    }

    // Every state fits the panel in every language with nothing cut and every control reached by Tab.
    void states()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        PanelUnderTest panel;
        ViewHarness view(look);
        // The same 30 names that bringTo() lists; they are data and not wording of the panel.
        for (int number = 1; number <= 30; ++number) // the empty folders' names
            view.allowTexts({QStringLiteral("Old Drafts ") + QString::number(number)});
        view.allowTexts({QStringLiteral("Downloads"), QStringLiteral("Backup")}); // the folders looked in
        panel.attach(view);
        panel.bringTo(state);
        QQuickItem *root = panel.load(view);
        QVERIFY(root);
        // The faults are joined into the failure message, so one run shows all of them.
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("scanning"))->isVisible(), state == u"scanning");
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("nothingFound"))->isVisible(), state == u"nothing-found");
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("folderList"))->isVisible(),
                 state == u"results" || state == u"cleaning");
        // Scanning and nothing-found have no ticks, and during a cleanup a second one must not
        // start, although the list stays visible.
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("clean"))->isEnabled(), state == u"results");
        root->forceActiveFocus();
        view.screenshot(QStringLiteral("empty-folder-panel"), state);
        QCOMPARE(view.networkRequests(), 0);
    }

    // Dividers stand between rows, so n rows show n - 1: one row gives 0 and three give 2.
    void dividers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dividers");
        QTest::newRow("one row") << 1 << 0;
        QTest::newRow("three rows") << 3 << 2;
    }

    void dividers()
    {
        QFETCH(int, rows);
        QFETCH(int, dividers);
        PanelUnderTest panel;
        ViewHarness view;
        panel.attach(view);
        panel.finishScan(rows);
        QQuickItem *root = panel.load(view);
        QVERIFY(root);
        QCOMPARE(visibleDividers(root), dividers);
    }

    // The two states with work under way, where closing must still be possible.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("scanning") << QStringLiteral("scanning");
        QTest::newRow("cleaning") << QStringLiteral("cleaning");
    }

    void escapeCloses()
    {
        QFETCH(QString, state);
        PanelUnderTest panel;
        ViewHarness view;
        panel.attach(view);
        panel.bringTo(state);
        QQuickItem *root = panel.load(view);
        QVERIFY(root);
        // The close signal is declared in QML and QQuickItem has no such member, so the spy needs
        // the string form.
        QSignalSpy closings(root, SIGNAL(close()));
        // The key is sent to the window, which passes it to the item with active focus; hence the
        // activation and the focus before it.
        view.window().requestActivate();
        root->forceActiveFocus();
        QTest::keyClick(&view.window(), Qt::Key_Escape);
        QCOMPARE(closings.size(), 1);
    }

    // Keyboard alone: Tab to a row's tick, Space ticks it; Tab on to its reveal, Enter reveals; the
    // select-all segment pressed with Return ticks every row and the clean button takes Space.
    void keyboard()
    {
        PanelUnderTest panel;
        ViewHarness view;
        panel.attach(view);
        panel.finishScan(2);
        QQuickItem *root = panel.load(view);
        QVERIFY(root);
        view.window().requestActivate();
        const QList<QQuickItem *> ticks = itemsNamed(root, QStringLiteral("tick"));
        QCOMPARE(ticks.size(), 2);
        // Focus is given with the Tab reason, as if the user had tabbed there.
        ticks.first()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&view.window(), Qt::Key_Space);
        QCOMPARE(panel.presentation.selectedCount(), 1);
        QTest::keyClick(&view.window(), Qt::Key_Tab);
        QCOMPARE(view.window().activeFocusItem()->objectName(), QStringLiteral("reveal"));
        // Key_Enter is the keypad's key and Key_Return the main one; the test uses each once.
        QTest::keyClick(&view.window(), Qt::Key_Enter);
        QCOMPARE(panel.revealed.size(), 1);
        // Revealing a folder must not change the ticks.
        QCOMPARE(panel.presentation.selectedCount(), 1);

        const QList<QQuickItem *> selectAll = itemsNamed(root, QStringLiteral("selectAll"));
        QCOMPARE(selectAll.size(), 1);
        selectAll.first()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&view.window(), Qt::Key_Return);
        // One row was ticked already, so the count going from 1 to 2 shows that the segment ticks
        // all rows and does not flip them.
        QCOMPARE(panel.presentation.selectedCount(), 2);
        QTest::keyClick(&view.window(), Qt::Key_Tab);
        QCOMPARE(view.window().activeFocusItem()->objectName(), QStringLiteral("invert"));
        root->findChild<QQuickItem *>(QStringLiteral("clean"))->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&view.window(), Qt::Key_Space);
        // One cleanup was asked for, and its list holds both records.
        QCOMPARE(panel.cleaned.size(), 1);
        QCOMPARE(panel.cleaned.first().size(), 2);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file.
ZAVIK_VIEW_TEST_MAIN(TestEmptyFolderCleanupPanel)
#include "tst_empty_folder_cleanup_panel.moc"
