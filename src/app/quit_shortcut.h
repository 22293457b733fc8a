#pragma once

#include <QObject>

#include <functional>

// Ctrl+Q in any window of the program ends it as the tray menu's Quit does; without a tray it is, with the
// quick panel's Quit row, the way out. Installed on the application, it sees the keys before the focused
// control does, so a text field or an open menu cannot keep them.
class QuitShortcut : public QObject {
    Q_OBJECT

public:
    explicit QuitShortcut(std::function<void()> quit, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_quit;
};
