#include "app/quit_shortcut.h"

#include <QKeyEvent>

QuitShortcut::QuitShortcut(std::function<void()> quit, QObject *parent) : QObject(parent), m_quit(std::move(quit)) {}

bool QuitShortcut::eventFilter(QObject *watched, QEvent *event)
{
    // A key reaches a window first and its focused item after: taken at the window, it is seen once.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Ctrl+Q whatever the desktop's key scheme: a scheme without a Quit binding would leave no way out.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->isAutoRepeat() || key->key() != Qt::Key_Q || modifiers != Qt::ControlModifier) return false;
    m_quit();
    return true;
}
