#pragma once

// The host of a rule's own exclusion section: the rule's exclusions as rows, and the row edits written
// into that rule by exclusion id through its card. The global list's host offers the same interface.

#include "ui/editor/exclusion_edit.h"
#include "ui/editor/rule_card_controller.h"

#include <QPointer>

class RuleExclusionHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RuleCardController *card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(RecordListModelBase *exclusions READ exclusions CONSTANT)

public:
    explicit RuleExclusionHost(QObject *parent = nullptr);

    RuleCardController *card() const { return m_card; }
    void setCard(RuleCardController *card);
    ExclusionListModel *exclusions() const { return m_exclusions; }

    // An id that is not in the rule changes nothing.
    Q_INVOKABLE void updateExclusion(const QString &id, const QVariantMap &edit);
    Q_INVOKABLE void removeExclusion(const QString &id);
    Q_INVOKABLE void addExclusion();

Q_SIGNALS:
    void cardChanged();

private:
    void reload();

    QPointer<RuleCardController> m_card;
    ExclusionListModel *m_exclusions;
    QMetaObject::Connection m_ruleConnection;
};
