#pragma once

#include "model/observable_cases.h"
#include "store/zavik_store.h"

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

// The store as the views' singleton `Store`. The program (and each view test) hands in the instance
// before the first QML file loads; QML never owns it.
struct StoreSingleton {
    Q_GADGET
    QML_FOREIGN(ZavikStore)
    QML_NAMED_ELEMENT(Store)
    QML_SINGLETON

public:
    static void setInstance(ZavikStore *store);
    static ZavikStore *create(QQmlEngine *, QJSEngine *);
};

// The store's sets of cases under the name `Cases` (Cases.ZavikSettingsTab.menuBar).
namespace ZavikCasesForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ZavikCases)
QML_NAMED_ELEMENT(Cases)
} // namespace ZavikCasesForeign
