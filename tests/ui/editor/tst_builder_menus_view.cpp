// The rule builder's pull-down menus open as wide as their longest entry: in German no kind or strategy
// is cut ("Nicht geändert seit über (Tag…", "Nachfolgende Regeln stop…"), nor in Japanese.

#include "ui/support_item_lookup.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QtTest>

class TestBuilderMenusView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, so the rule is set again for every pairing of look
    // and button.
    void init() { ViewHarness::failOnAnyWarning(); }

    // The button's name joins the look's suffix in the tag, because one look yields two rows that
    // would otherwise share a name.
    void menusShowEveryEntryWhole_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QByteArray>("button");
        for (const ViewLook &look : reviewedLooks())
            for (const QByteArray &button : {QByteArrayLiteral("kindMenu"), QByteArrayLiteral("strategy")})
                QTest::newRow(qPrintable(look.suffix() + u'-' + QString::fromLatin1(button))) << look << button;
    }

    void menusShowEveryEntryWhole()
    {
        QFETCH(ViewLook, look);
        QFETCH(QByteArray, button);
        ViewHarness view(look);
        view.allowTexts({QStringLiteral("30")});
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            Column {
                padding: 16
                spacing: 12
                RuleBuilderConditionRow { objectName: "row"; width: 560; kind: "超过未修改天数"; value: "30" }
                ConflictStrategyMenu { objectName: "strategy"; kind: "rule"; selection: "命中后停止" }
            })",
                                           QSize(640, 720));
        QVERIFY(root);
        // "strategy" is named in the page above, while "kindMenu" is a button inside the condition
        // row.
        QQuickItem *opener = find(root, button.constData());
        QVERIFY(opener);
        // The click takes window coordinates, so the button's centre is mapped out of its own
        // space first.
        QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                          opener->mapToScene(QPointF(opener->width() / 2, opener->height() / 2)).toPoint());
        // A popup counts as opened only when its enter transition has ended, so the check below
        // has to wait for it.
        view.settleAnimations();
        auto *menu = opener->property("menu").value<QObject *>();
        QVERIFY(menu && menu->property("opened").toBool());
        view.screenshot(QStringLiteral("builder-menu"), QString::fromLatin1(button));
        // Both lists are joined so that a failure names each cut text at once; the screenshot
        // comes first and exists even then.
        const QStringList cut = view.clippedTexts() + view.truncatedTexts();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u" | ")));
    }
};

ZAVIK_VIEW_TEST_MAIN(TestBuilderMenusView)
#include "tst_builder_menus_view.moc"
