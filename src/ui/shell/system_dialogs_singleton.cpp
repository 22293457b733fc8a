/*
 * Keeps one dialogs pointer for both sides: create() gives it to QML and requires it to be set,
 * while instance() gives it to C++ callers, who must expect null.
 */
#include "ui/shell/system_dialogs_singleton.h"

#include <QJSEngine>

namespace {
SystemDialogs *current = nullptr;
}

void SystemDialogsSingleton::setInstance(SystemDialogs *dialogs)
{
    current = dialogs;
}

SystemDialogs *SystemDialogsSingleton::instance()
{
    return current;
}

SystemDialogs *SystemDialogsSingleton::create(QQmlEngine *, QJSEngine *)
{
    if (!current) qFatal("The system dialogs must be set before a view reads them");
    QJSEngine::setObjectOwnership(current, QJSEngine::CppOwnership);
    return current;
}
