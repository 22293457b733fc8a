/*
 * Loads UpdatePanel.qml over a real UpdatePanelModel and checks it in four outcomes: checking, new
 * version, current version and error. A case builds the model first, then the harness, hands the
 * harness's store to the model, puts the model into its outcome through showState and only then
 * loads the view. One test crosses the outcomes with the reviewed looks and takes shots, one sends
 * key presses and counts the model's signals, and one changes the language in the store while the
 * panel is loaded.
 */
#include "ui/support_view_harness.h"
#include "updates/update_panel_model.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QSize panelSize(440, 180);

// Any name other than the first three ends in the error branch, so a new state needs a branch of
// its own here before a data table uses it.
void showState(UpdatePanelModel &panel, const QString &state)
{
    if (state == u"checking")
        panel.showChecking();
    else if (state == u"new-version")
        panel.showNewVersion(QStringLiteral("2.4.0"));
    else if (state == u"current-version")
        panel.showCurrentVersion(QStringLiteral("2.3.1"));
    else // the longest message, with a path in it
        panel.showError(UpdateError{UpdateError::Kind::notPermitted, QStringLiteral("/usr/local/bin/zavik")});
}

// The panel model of one case, reading the language of the harness's store once that exists.
struct PanelUnderTest {
    // Borrowed from the harness, which owns the store; null until the test assigns it, and the
    // model reads English as long as it is.
    ZavikStore *store = nullptr;
    // The lambda looks at `store` on each call, so a model built before the harness still picks up
    // the store assigned later.
    UpdatePanelModel model{[this] { return store ? store->appLanguage() : ZavikLanguage::english; }};
};

} // namespace

// The updater's panel in each outcome of a check, as its window shows it.
class TestUpdatePanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row, so the warning rule is in force before the row loads
    // its view.
    void init() { ViewHarness::failOnAnyWarning(); }

    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : reviewedLooks())
            for (const char *state : {"checking", "new-version", "current-version", "error"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }

    // Every outcome fits its window in every language, its buttons are reached by Tab, and only an
    // offered version can be downloaded.
    void states()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        // Declared before the view, so it is destroyed after it: the loaded items are bound to the
        // model and must not outlive it.
        PanelUnderTest panel;
        ViewHarness view(look);
        // Set before showState and the load, so that whatever they read of the language comes from
        // the harness's store and not from the English fallback.
        panel.store = &view.store();
        showState(panel.model, state);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("UpdatePanel.qml"), panelSize,
                                               {{QStringLiteral("panel"), QVariant::fromValue(&panel.model)}});
        QVERIFY(root);
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // Items are looked up by objectName, so a rename in the QML has to be repeated here.
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("download"))->isVisible(), state == u"new-version");
        // U+2060, the word joiner, is invisible. It is taken out of the shown text before the
        // comparison, so the view may put joiners into a long path without differing from the
        // model's message.
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("message"))->property("text").toString().remove(u'\u2060'),
                 panel.model.message());
        // The shot shows the default look: no button focused by the Tab walk.
        root->forceActiveFocus();
        view.screenshot(QStringLiteral("update-panel"), state);
        // Starting from the root, the first Tab lands on Close and the second on the download
        // button, the same order the keyboard rows rely on.
        if (state == u"new-version") {
            QTest::keyClick(&view.window(), Qt::Key_Tab);
            QTest::keyClick(&view.window(), Qt::Key_Tab);
            QCOMPARE(view.window().activeFocusItem()->objectName(), QStringLiteral("download"));
            view.screenshot(QStringLiteral("update-panel"), state + QStringLiteral("-focus"));
        }
        // Checked last, so the count covers the load, the shots and the Tab walk: showing an
        // outcome must not cause a request.
        QCOMPARE(view.networkRequests(), 0);
    }

    void keyboard_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("downloads");
        // With the focus still on the root, Return acts as the default: it downloads when a
        // version is offered and merely closes otherwise. Return and Enter are separate keys in
        // Qt, so both appear in the table.
        QTest::newRow("Return downloads an offered version") << "new-version" << QList<int>{Qt::Key_Return} << 1;
        QTest::newRow("Tab to Close, Return") << "new-version" << QList<int>{Qt::Key_Tab, Qt::Key_Return} << 0;
        QTest::newRow("Tab to Download, Enter")
            << "new-version" << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Enter} << 1;
        QTest::newRow("Tab to Download, Space")
            << "new-version" << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space} << 1;
        QTest::newRow("Escape closes") << "new-version" << QList<int>{Qt::Key_Escape} << 0;
        QTest::newRow("Return closes when nothing is offered") << "current-version" << QList<int>{Qt::Key_Return} << 0;
        QTest::newRow("Return closes an error") << "error" << QList<int>{Qt::Key_Return} << 0;
    }

    // The panel is worked with the keyboard alone; every way out closes it once.
    void keyboard()
    {
        QFETCH(QString, state);
        QFETCH(QList<int>, keys);
        QFETCH(int, downloads);
        PanelUnderTest panel;
        ViewHarness view;
        panel.store = &view.store();
        showState(panel.model, state);
        // The spies start after showState, so they count only what the load and the keys cause.
        QSignalSpy downloadRequests(&panel.model, &UpdatePanelModel::downloadRequested);
        QSignalSpy closings(&panel.model, &UpdatePanelModel::closed);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("UpdatePanel.qml"), panelSize,
                                               {{QStringLiteral("panel"), QVariant::fromValue(&panel.model)}});
        QVERIFY(root);
        // Keys are sent to the window, which passes them to its active focus item; without the
        // focus on the root the first key would not start from the place the rows assume.
        view.window().requestActivate();
        root->forceActiveFocus();
        for (const int key : keys)
            QTest::keyClick(&view.window(), Qt::Key(key));
        QCOMPARE(downloadRequests.size(), downloads);
        // One closing is expected in the download rows too, so asking for the download must also
        // close the panel, and must not do it twice.
        QCOMPARE(closings.size(), 1);
        QVERIFY(!panel.model.isVisible());
    }

    // A language chosen while the panel is open retitles it.
    void followsTheLanguage()
    {
        PanelUnderTest panel;
        ViewHarness view;
        panel.store = &view.store();
        showState(panel.model, QStringLiteral("new-version"));
        QQuickItem *root = view.loadModuleFile(QStringLiteral("UpdatePanel.qml"), panelSize,
                                               {{QStringLiteral("panel"), QVariant::fromValue(&panel.model)}});
        QVERIFY(root);
        // The same item is read before and after the switch, and showState is not called again:
        // the new text has to come from the loaded view following the store, with the version
        // number kept.
        auto *message = root->findChild<QQuickItem *>(QStringLiteral("message"));
        QCOMPARE(message->property("text").toString(), QStringLiteral("New version 2.4.0 available"));
        view.store().setAppLanguage(ZavikLanguage::german);
        QCOMPARE(message->property("text").toString(), QStringLiteral("Neue Version 2.4.0 verfügbar"));
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("download"))->property("text").toString(),
                 QStringLiteral("Update herunterladen"));
    }
};

ZAVIK_VIEW_TEST_MAIN(TestUpdatePanel)
#include "tst_update_panel.moc"
