#pragma once

#include "ui/shell/system_dialogs.h"

#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

// The dialogs as the views' singleton `SystemDialogs`. The program (or a test, with its fake) hands in the
// instance before the first view that asks for a dialog loads; QML never owns it.
struct SystemDialogsSingleton {
    Q_GADGET
    QML_FOREIGN(SystemDialogs)
    QML_NAMED_ELEMENT(SystemDialogs)
    QML_SINGLETON

public:
    static void setInstance(SystemDialogs *dialogs);
    static SystemDialogs *instance();
    static SystemDialogs *create(QQmlEngine *, QJSEngine *);
};
