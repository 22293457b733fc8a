#include "app/application_windows.h"

#include "app/x11_window_properties.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSurfaceFormat>

#include <algorithm>

Q_LOGGING_CATEGORY(lcApplicationWindows, "cc.vessam.zavik.Windows")

namespace {
const char panelProperty[] = "zavikPanel";
const char residentProperty[] = "zavikResident";
const QString contentName = QStringLiteral("zavikWindowContent");
} // namespace

namespace ApplicationWindows {

void markAsPanel(QWindow &window)
{
    window.setProperty(panelProperty, true);
}

bool isPanel(const QWindow &window)
{
    if (window.property(panelProperty).toBool()) return true;
    switch (window.type()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Popup:
    case Qt::Tool:
    case Qt::ToolTip:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

bool isNormalLevel(const QWindow &window)
{
    return !(window.flags() & (Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint));
}

void markAsResident(QWindow &window)
{
    markAsPanel(window);
    window.setProperty(residentProperty, true);
}

bool hasVisibleWindows()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    // A minimised window stays visible to Qt, but not on screen: a reopen brings it back.
    return std::ranges::any_of(windows, [](const QWindow *window) {
        return window->isVisible() && !window->windowStates().testFlag(Qt::WindowMinimized) &&
               !window->property(residentProperty).toBool();
    });
}

void makeSeeThrough(QQuickWindow &window)
{
    QSurfaceFormat format = window.format();
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    window.setColor(Qt::transparent);
}

void leaveOffTaskbars(QWindow &window)
{
    X11WindowProperties::addNetWmStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

void activate(QWindow &window)
{
    // The window keeps the state the user gave it: a maximised or full-screen one stays so, and a minimised
    // one comes back as it was before. Not `show()`: it asks for a normal window, taking a maximised one down.
    if (const Qt::WindowStates states = window.windowStates(); states.testFlag(Qt::WindowMinimized))
        window.setWindowStates(states & ~Qt::WindowMinimized);
    window.setVisible(true);
    window.raise();
    window.requestActivate();
}

void centre(QWindow &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame(QPoint(), window.size());
    frame.moveCenter(screen->availableGeometry().center());
    window.setPosition(frame.topLeft());
}

QQuickWindow *makeWindow(const WindowSpec &spec)
{
    auto *window = new QQuickWindow;
    window->setTitle(spec.title);
    window->resize(spec.contentSize);
    window->setMinimumSize(spec.minimumSize.isEmpty() ? spec.contentSize : spec.minimumSize);
    if (spec.minimumSize.isEmpty()) window->setMaximumSize(spec.contentSize);
    if (spec.isPanel) markAsPanel(*window);
    centre(*window);
    return window;
}

QQuickItem *setContent(QQuickWindow &window, QQmlEngine &engine, const QString &moduleFile,
                       const QVariantMap &properties)
{
    // The old content may be the sender of the signal that led here: it goes once that signal is done.
    if (auto *previous = window.findChild<QQuickItem *>(contentName, Qt::FindDirectChildrenOnly)) {
        previous->setObjectName(QString());
        previous->setParentItem(nullptr);
        previous->deleteLater();
    }
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/") + moduleFile));
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qCWarning(lcApplicationWindows, "Cannot show %s: %s", qPrintable(moduleFile),
                  qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    item->setObjectName(contentName);
    item->setParent(&window);
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    QObject::connect(&window, &QWindow::widthChanged, item, [item](int width) { item->setWidth(width); });
    QObject::connect(&window, &QWindow::heightChanged, item, [item](int height) { item->setHeight(height); });
    return item;
}

} // namespace ApplicationWindows
