// The rule editor's connector lines drawn by Qt's software renderer, the one a machine without a GPU draws
// the windows with: the renderer repaints only what changed, so a line drawn outside the rule list would stay
// over whatever lies around it until the window is next drawn whole.

#include "model/organization_rule.h"
#include "ui/support_rule_editor_views.h"
#include "ui/support_view_harness.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QtTest>

namespace {

// Two bands the colour of nothing else in the page stand for the window's header and status line; the rules
// page scrolls between them.
const QByteArray pageSource = R"(
import QtQuick
import Zavik.Ui
Item {
    Rectangle { objectName: "header"; width: parent.width; height: 80; color: "#ff00ff" }
    Rectangle { objectName: "statusLine"; y: parent.height - 40; width: parent.width; height: 40; color: "#ff00ff" }
    RulesView {
        objectName: "rulesView"
        y: 80
        width: parent.width
        height: parent.height - 120
    }
}
)";

RuleCondition condition(const QString &value)
{
    RuleCondition made;
    made.value = value;
    return made;
}

// Five conditions joined by "and" and two actions: connectors down the whole height of the editor.
OrganizationRule branchedRule(const QString &name)
{
    OrganizationRule rule;
    rule.name = name;
    rule.conditionValue = QStringLiteral("pdf");
    rule.additionalConditions = {condition(QStringLiteral("invoice")), condition(QStringLiteral("receipt")),
                                 condition(QStringLiteral("bill")), condition(QStringLiteral("statement"))};
    rule.actionKind = RuleActionKind::moveToFolder;
    rule.actionValue = QStringLiteral("Documents/PDF");
    RuleActionStep tag;
    tag.kind = RuleActionKind::assignLocalTag;
    tag.value = QStringLiteral("paid");
    rule.actionSteps = {tag};
    return rule;
}

// Pixels of a band that are not the band's colour: what something drawn over it left.
int strayPixels(const QImage &window, const QQuickItem *band)
{
    const QRect area = band->mapRectToScene(QRectF(0, 0, band->width(), band->height())).toAlignedRect();
    const QRgb colour = qRgb(0xff, 0x00, 0xff);
    int stray = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (window.pixel(x, y) != colour) ++stray;
    return stray;
}

} // namespace

class TestBranchConnectorDrawing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    // Open editors scrolled under the header and the status line, a step at a time as a wheel scrolls:
    // after each step, what the window holds (the renderer's own buffer, not a fresh drawing of the scene)
    // shows the bands untouched.
    void scrolledConnectorsStayInsideTheList()
    {
        ViewHarness view;
        const QList<OrganizationRule> rules{branchedRule(QStringLiteral("Invoices")), branchedRule(QStringLiteral("Bills")),
                                            branchedRule(QStringLiteral("Receipts"))};
        view.store().setRules(rules);
        QQuickItem *root = view.loadInline(pageSource, QSize(900, 640));
        QVERIFY(root);
        QList<QQuickItem *> cards = view.itemsOnceMade(root, "ruleCard", 3);
        QCOMPARE(cards.size(), 3);
        for (QQuickItem *card : cards)
            card->setProperty("expanded", true);
        auto *list = child(root, "ruleList");
        QVERIFY(list);
        // The open editors drawn and the list grown by them, which a loaded machine can leave for a later pass.
        const auto end = [list] { return list->property("contentHeight").toReal() - list->height(); };
        QVERIFY(view.settleUntil([&] {
            QQuickItem *branch = child(root, "whenBranch");
            return branch && !branch->property("paths").toStringList().isEmpty() && end() > 200;
        }));
        const QQuickItem *header = child(root, "header");
        const QQuickItem *statusLine = child(root, "statusLine");
        QScreen *screen = view.window().screen();
        for (qreal at = 0; at <= end(); at += 37) {
            list->setProperty("contentY", at);
            view.settleAnimations();
            QCoreApplication::processEvents();
            // What the window shows now: the renderer draws only what changed into it.
            const QImage shown = screen->grabWindow(view.window().winId()).toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY(!shown.isNull());
            QCOMPARE(strayPixels(shown, header), 0);
            QCOMPARE(strayPixels(shown, statusLine), 0);
        }
    }
};

int main(int argc, char **argv)
{
    prepareViewTestEnvironment();
    // Qt's software renderer, as the program chooses it where OpenGL would rasterise on the CPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestBranchConnectorDrawing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_branch_connector_drawing.moc"
