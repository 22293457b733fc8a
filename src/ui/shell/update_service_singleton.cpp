/*
 * Keeps one pointer to the update service and hands that same object to the QML engine when the
 * singleton is asked for.
 */
#include "ui/shell/update_service_singleton.h"

#include <QJSEngine>

namespace {
ZavikUpdateService *instance = nullptr;
}

void UpdateServiceSingleton::setInstance(ZavikUpdateService *service)
{
    instance = service;
}

ZavikUpdateService *UpdateServiceSingleton::create(QQmlEngine *, QJSEngine *)
{
    if (!instance) qFatal("The update service must be set before a view reads it");
    // Without this the engine would count the object returned from create() as its own and delete
    // it at shutdown.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
