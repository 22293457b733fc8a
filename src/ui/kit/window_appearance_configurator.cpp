#include "ui/kit/window_appearance_configurator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

WindowAppearanceConfigurator::WindowAppearanceConfigurator(QQuickItem *parent)
    : QQuickItem(parent)
    , m_isBackgroundAgent(QCoreApplication::arguments().contains(QStringLiteral("--background-agent")))
    , m_schedule([this](std::chrono::milliseconds delay, std::function<void()> work) {
        QTimer::singleShot(delay, this, std::move(work));
    })
    , m_activate([](QQuickWindow *window) {
        // An offscreen platform (view tests, headless runs) has no stack of windows to raise into.
        if (QGuiApplication::platformName() == u"offscreen") return;
        window->raise();
        window->requestActivate();
    })
{
    setFlag(ItemHasContents, false);
}

void WindowAppearanceConfigurator::setIsBackgroundAgent(bool value)
{
    if (m_isBackgroundAgent == value) return;
    m_isBackgroundAgent = value;
    Q_EMIT isBackgroundAgentChanged();
}

void WindowAppearanceConfigurator::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) follow(value.window);
}

// Every time the window is shown again counts as an update, so a background agent's window stays hidden.
void WindowAppearanceConfigurator::follow(QQuickWindow *window)
{
    if (m_followed == window) return;
    if (m_followed) disconnect(m_followed, nullptr, this, nullptr);
    m_followed = window;
    if (window)
        connect(window, &QWindow::visibleChanged, this, [this] { configure(m_followed); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, [this] { configure(m_followed); }, Qt::QueuedConnection);
}

void WindowAppearanceConfigurator::configure(QQuickWindow *window)
{
    // The window keeps the frame its window manager gives it: that frame's buttons, side, snapping and
    // keyboard moves are what a Linux desktop's user reaches for.
    if (!window) return;
    if (m_isBackgroundAgent) {
        if (window->isVisible()) window->hide();
        return;
    }
    // A window not shown yet cannot come to the front; its showing is the next update.
    if (m_didActivateWindow || !window->isVisible()) return;
    m_didActivateWindow = true;
    m_activate(window);
    // Some window managers drop the first activation of a window that is still being mapped.
    m_schedule(std::chrono::milliseconds(120), [this, target = QPointer<QQuickWindow>(window)] {
        if (target) m_activate(target);
    });
}
