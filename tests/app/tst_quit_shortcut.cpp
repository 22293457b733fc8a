// Ctrl+Q in any of the program's windows, whatever holds the focus there, quits once; other keys pass on.

#include "app/quit_shortcut.h"

#include <QApplication>
#include <QLineEdit>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {

enum class Window { quick, widgets };

// A window of either kind with a text field that has the focus, so that a key the shortcut lets pass
// shows up as typed.
struct FocusedField {
    // Declared first, so destroyed last: members go in reverse order, and the window made from
    // this engine's component must be gone before the engine.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> quickWindow;
    // Owned by the window's item tree. It stays null for the widgets kind, which is how typed()
    // knows which field to read.
    QQuickItem *quickField = nullptr;
    std::unique_ptr<QLineEdit> lineEdit;

    explicit FocusedField(Window kind)
    {
        if (kind == Window::widgets) {
            lineEdit = std::make_unique<QLineEdit>();
            lineEdit->show();
            lineEdit->activateWindow();
            lineEdit->setFocus();
            // quickWindow stays null from here on, and window() takes that as the sign to use the
            // line edit.
            return;
        }
        QQmlComponent component(&engine);
        // The source is given inline, so the component is ready at once and create() can follow
        // without waiting for a load.
        component.setData(
            "import QtQuick\nWindow { width: 200; height: 40; TextInput { anchors.fill: parent; focus: true } }",
            QUrl());
        // The caller owns what create() returns, hence the unique_ptr. The window outlives the
        // local component.
        quickWindow.reset(qobject_cast<QQuickWindow *>(component.create()));
        quickField = quickWindow->contentItem()->childItems().constFirst();
        quickWindow->show();
        quickWindow->requestActivate();
    }
    // A widget has a windowHandle() once its native window exists, which the show() in the
    // constructor brings about. Both kinds thus give a QWindow, and keys() sends its keys the same
    // way to either.
    QWindow *window() const { return quickWindow ? quickWindow.get() : lineEdit->windowHandle(); }
    QString typed() const { return quickField ? quickField->property("text").toString() : lineEdit->text(); }
};

} // namespace

class TestQuitShortcut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("quits");
        QTest::addColumn<QString>("typed");
        for (const auto &[kind, name] : {std::pair{Window::quick, "Qt Quick"}, std::pair{Window::widgets, "widgets"}}) {
            // The loop makes four rows, two for each kind of window. Ctrl+Q must quit and leave
            // the field empty; a plain Q must do the reverse.
            QTest::addRow("%s, Ctrl+Q", name) << kind << int(Qt::Key_Q) << int(Qt::ControlModifier) << 1 << "";
            QTest::addRow("%s, Q", name) << kind << int(Qt::Key_Q) << int(Qt::NoModifier) << 0 << "q";
        }
        // The modifiers must match exactly: Ctrl being among them is not enough. Nothing is typed
        // here either way, so the count of quits is what decides this row.
        QTest::newRow("Ctrl+Shift+Q") << Window::quick << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << 0 << "";
        // AltGr reaches programs as Ctrl+Alt: a character typed with it is no Quit.
        QTest::newRow("Ctrl+Alt+Q") << Window::quick << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << 0 << "q";
        QTest::newRow("Ctrl+W") << Window::quick << int(Qt::Key_W) << int(Qt::ControlModifier) << 0 << "";
    }

    void keys()
    {
        QFETCH(Window, window);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, quits);
        QFETCH(QString, typed);
        int quitCount = 0;
        // Order matters: the counter outlives the shortcut that refers to it, and the field is
        // destroyed before both. Qt drops an event filter when its object is destroyed, so one
        // row's shortcut does not reach into the next.
        QuitShortcut shortcut([&quitCount] { ++quitCount; });
        qApp->installEventFilter(&shortcut);
        FocusedField field(window);
        // Without an active window the field may not have the focus yet, and a key that was let
        // pass would not show up as typed.
        QVERIFY(QTest::qWaitForWindowActive(field.window()));
        // An application-wide filter can meet one key several times: at the window, again at the
        // focused item or widget if it is let pass, and once more on release. A count of exactly 1
        // covers all of these.
        QTest::keyClick(field.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(quitCount, quits);
        QCOMPARE(field.typed(), typed);
    }

    // Holding the keys down quits once, not once per repeat.
    void heldDown()
    {
        int quitCount = 0;
        QuitShortcut shortcut([&quitCount] { ++quitCount; });
        qApp->installEventFilter(&shortcut);
        FocusedField field(Window::quick);
        QVERIFY(QTest::qWaitForWindowActive(field.window()));
        for (const bool repeated : {false, true, true}) {
            // The last argument is the auto-repeat flag, the one difference between the three
            // presses. They are sent by hand because keyClick() makes no repeats, and sendEvent()
            // delivers them before it returns.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QString(), repeated);
            QCoreApplication::sendEvent(field.window(), &press);
        }
        QCOMPARE(quitCount, 1);
    }
};

// The line edit needs a QApplication, so the guiless main would not do here.
QTEST_MAIN(TestQuitShortcut)
#include "tst_quit_shortcut.moc"
