#include "ui/kit/layout_shift_guard.h"
#include "ui/support_item_lookup.h"
#include "ui/support_stamped_clicks.h"
#include "ui/support_view_harness.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Three rows, each with a guarded button that removes its own row, under a banner that shows on request.
const QByteArray rowsSource = R"(
import QtQuick
import QtQuick.Templates as T
import Zavik.Ui
Column {
    property alias banner: banner.visible
    Rectangle { id: banner; width: 200; height: 40; visible: false }
    Repeater {
        id: rows
        model: ListModel { ListElement { name: "a" } ListElement { name: "b" } ListElement { name: "c" } }
        delegate: T.AbstractButton {
            required property int index
            required property string name
            objectName: "remove"
            width: 200
            height: 30
            onClicked: rows.model.remove(index)
            LayoutShiftGuard { anchors.fill: parent }
        }
    }
}
)";

// The rows left, top to bottom.
QStringList names(QQuickItem *root)
{
    QList<QQuickItem *> rows = descendants(root, "remove");
    std::ranges::sort(rows, {}, [](const QQuickItem *row) { return row->y(); });
    QStringList found;
    for (const QQuickItem *row : rows)
        found.append(row->property("name").toString());
    return found;
}

int doubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

} // namespace

class TestLayoutShiftGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void secondClick_data()
    {
        QTest::addColumn<int>("gap"); // from the first click's release to the second press
        QTest::addColumn<QStringList>("left");
        const int interval = doubleClickInterval();
        QTest::newRow("a double click") << 80 << QStringList{u"b"_s, u"c"_s};
        QTest::newRow("the interval's last moment") << interval - 1 << QStringList{u"b"_s, u"c"_s};
        QTest::newRow("once the interval is over") << interval << QStringList{u"c"_s};
        QTest::newRow("a click later") << interval + 500 << QStringList{u"c"_s};
    }
    // The first click removes its row and the next one moves up under the still pointer; a second press within
    // the double-click interval of that move removes nothing, a later one removes the row now there.
    void secondClick()
    {
        QFETCH(int, gap);
        QFETCH(QStringList, left);
        ViewHarness view;
        QQuickItem *root = view.loadInline(rowsSource, QSize(200, 160));
        QVERIFY(root);
        const QPointF point = centreOf(descendants(root, "remove").first());
        const int at = nextPointerTime();
        stampedClick(view.window(), point, at);
        view.settleAnimations();
        QCOMPARE(names(root), (QStringList{u"b"_s, u"c"_s}));
        stampedClick(view.window(), point, at + 40 + gap);
        view.settleAnimations();
        QCOMPARE(names(root), left);
    }

    void pressWhileAtRest_data()
    {
        QTest::addColumn<int>("pressed"); // from the move, on the events' clock
        QTest::addColumn<QStringList>("left");
        QTest::newRow("made before the move, handled after") << -10 << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("right after the move") << 100 << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("a moment after") << doubleClickInterval() + 100 << QStringList{u"b"_s, u"c"_s};
    }
    // The pointer rests on the second row for two seconds; then a banner shows above and the first row moves
    // under it. A press is judged from the move, not from the pointer's last event before it.
    void pressWhileAtRest()
    {
        QFETCH(int, pressed);
        QFETCH(QStringList, left);
        ViewHarness view;
        static qint64 elapsed;
        elapsed = 0;
        LayoutShiftGuard::setElapsedClock([] { return elapsed; });
        QQuickItem *root = view.loadInline(rowsSource, QSize(200, 160));
        QVERIFY(root);
        const QPointF point = centreOf(descendants(root, "remove").at(1));
        const int at = nextPointerTime();
        // Onto the row from beside it: the windowing system reports no move to where the pointer already is.
        stampedPointerEvent(view.window(), point + QPointF(1, 1), QEvent::MouseMove, at - 10);
        stampedPointerEvent(view.window(), point, QEvent::MouseMove, at);
        elapsed += 2'000;
        root->setProperty("banner", true);
        QVERIFY(view.settleUntil([&] { return liesOn(descendants(root, "remove").first(), point); }));
        stampedClick(view.window(), point, at + 2'000 + pressed);
        view.settleAnimations();
        QCOMPARE(names(root), left);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestLayoutShiftGuard)
#include "tst_layout_shift_guard.moc"
