#pragma once

// The two conflict-strategy menus as data: which cases each offers, in order, with the title, symbol,
// help text and ink of each. One QML component draws either. Texts are source phrases; the view
// translates them.

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct StrategyMenuCase {
    QString value; // the case's raw value, also its title's source phrase
    QString symbol;
    QString help;
    bool amber = false; // inked in the stop colour rather than the accent

    bool operator==(const StrategyMenuCase &) const = default;
};

enum class StrategyMenuKind { rule, plan };

struct StrategyMenu {
    QString header;
    QList<StrategyMenuCase> cases;

    static StrategyMenu of(StrategyMenuKind kind);
    // The case with that raw value; the first case for any other.
    const StrategyMenuCase &caseFor(const QString &value) const;
};

// The stop colour of a rule that ends matching: an amber that reads the same in light and dark.
inline const QColor strategyAmber = QColor::fromRgb(245, 158, 11);

// The menus for QML: `StrategyMenus.menu("rule")` gives { header, amber, cases: [{ value, symbol, help,
// amber }] }; "plan" the Dry Run's menu.
class StrategyMenusSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(StrategyMenus)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap menu(const QString &kind) const;
};
