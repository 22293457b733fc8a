/*
 * Holds the one store pointer that setInstance() sets and the QML engine later fetches through
 * create(), which ends the program if none is set.
 */
#include "ui/shell/store_singleton.h"

#include <QJSEngine>
#include <QLoggingCategory>

namespace {
ZavikStore *instance = nullptr;
}

void StoreSingleton::setInstance(ZavikStore *store)
{
    instance = store;
}

ZavikStore *StoreSingleton::create(QQmlEngine *, QJSEngine *)
{
    if (!instance)
        qFatal("The store must be set before a view reads it");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
