#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class QQuickWindow;

// An invisible item of the main window that reaches the window hosting it: the first time it finds one
// shown it brings it to the front, once at once and once more 0.12 s later. Started as a background
// agent, it hides the window on every update instead and never activates it.
class WindowAppearanceConfigurator : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isBackgroundAgent READ isBackgroundAgent WRITE setIsBackgroundAgent NOTIFY isBackgroundAgentChanged)

public:
    using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    using Activate = std::function<void(QQuickWindow *)>;

    explicit WindowAppearanceConfigurator(QQuickItem *parent = nullptr);

    bool isBackgroundAgent() const { return m_isBackgroundAgent; }
    void setIsBackgroundAgent(bool value);
    bool didActivateWindow() const { return m_didActivateWindow; }

    // Tests replace the delayed call and the activation; the program uses a timer and raise + activate.
    void setSchedule(Schedule schedule) { m_schedule = std::move(schedule); }
    void setActivate(Activate activate) { m_activate = std::move(activate); }

    // One update: what the configurator does whenever the window it sits in may have changed.
    void configure(QQuickWindow *window);

Q_SIGNALS:
    void isBackgroundAgentChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void follow(QQuickWindow *window);

    bool m_isBackgroundAgent = false;
    bool m_didActivateWindow = false;
    QPointer<QQuickWindow> m_followed;
    Schedule m_schedule;
    Activate m_activate;
};
