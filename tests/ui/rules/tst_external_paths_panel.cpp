#include "store/external_path_confirmation.h"
#include "ui/support_view_harness.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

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

QVariantList answers(QQuickItem *panel)
{
    return panel->property("answers").toList();
}

} // namespace

class TestExternalPathsPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void looks_data()
    {
        QTest::addColumn<int>("pathCount");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<ZavikLanguage>("language");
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
        const QStringList stretched = view.stretchedTexts();
        QVERIFY2(stretched.isEmpty(), qPrintable(stretched.join(u" | ")));
        QCOMPARE(view.clippedTexts(), QStringList());
        QCOMPARE(view.unreachableByTab(), QStringList());
    }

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
        QCOMPARE(view.window().activeFocusItem(), child(panel, "cancel"));
        QTest::keyClick(&view.window(), Qt::Key(key));
        QCOMPARE(answers(panel), QVariantList{false});
    }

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
        QCOMPARE(list->property("count").toInt(), 40);
        list->forceActiveFocus();
        QTest::keyClick(&view.window(), Qt::Key_Down);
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
        view.store().setFolders({});
        QQmlComponent component(&view.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/ExternalPathsDialog.qml")));
        std::unique_ptr<QObject> created(component.create());
        auto *window = qobject_cast<QQuickWindow *>(created.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(!window->isVisible());

        view.store().handleExternalURL("zavik://scan?path=" + outside.path());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("cancel"));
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
