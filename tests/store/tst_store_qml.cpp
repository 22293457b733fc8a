#include "store/support_store_fixture.h"
#include "store/zavik_store.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// The views reach the store as the singleton `Store`; bindings follow its change notifications.
class TestStoreQml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bindingsReadTheStore()
    {
        StoreFixture f;
        qmlRegisterSingletonInstance("Zavik.Store", 1, 0, "Store", f.store.get());
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Zavik.Store
            QtObject {
                property string status: Store.statusMessage
                property bool automation: Store.isBackgroundAutomationRunning
                property int ruleCount: Store.rulesModel.count
            })",
                          QUrl(QStringLiteral("qrc:/StoreBindings.qml")));
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("status").toString(), QStringLiteral("Ready"));
        QCOMPARE(view->property("automation").toBool(), true);
        QCOMPARE(view->property("ruleCount").toInt(), int(f.store->rules().size()));

        f.store->setStatusMessage(QStringLiteral("Scanning"));
        f.store->setIsBackgroundAutomationRunning(false);
        QCOMPARE(view->property("status").toString(), QStringLiteral("Scanning"));
        QCOMPARE(view->property("automation").toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestStoreQml)
#include "tst_store_qml.moc"
