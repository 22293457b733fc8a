#pragma once

#include "updates/zavik_update_service.h"

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

// The update service as the views' singleton `UpdateService`. The program hands in its instance before
// the first QML file loads; QML never owns it.
struct UpdateServiceSingleton {
    Q_GADGET
    QML_FOREIGN(ZavikUpdateService)
    QML_NAMED_ELEMENT(UpdateService)
    QML_SINGLETON

public:
    static void setInstance(ZavikUpdateService *service);
    static ZavikUpdateService *create(QQmlEngine *, QJSEngine *);
};
