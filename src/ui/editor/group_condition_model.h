#pragma once

// One condition group of a card, found by its id: its conditions as rows keyed by condition id (moves and
// edits never reset the list, so a row keeps its focus and draft) and every edit of the group, written
// into the rule through the card. Rows are addressed by their drag identifier.

#include "ui/editor/group_conditions.h"
#include "ui/editor/rule_card_controller.h"

#include <QPointer>
#include <QVariantMap>

using GroupConditionListModel = KeyedListModel<RuleCondition>;

class GroupConditionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RuleCardController *card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY cardChanged)
    Q_PROPERTY(RecordListModelBase *conditions READ conditions CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY groupChanged)
    Q_PROPERTY(bool matchAll READ matchAll WRITE setMatchAll NOTIFY groupChanged)
    // "AND" or "OR" after the group's match mode; the branch shows it from the second condition on.
    Q_PROPERTY(QString relation READ relation NOTIFY groupChanged)
    Q_PROPERTY(QString branchTitle READ branchTitle NOTIFY groupChanged)
    Q_PROPERTY(QString branchNamespace READ branchNamespace NOTIFY cardChanged)
    Q_PROPERTY(QString dragPrefix READ dragPrefix NOTIFY cardChanged)
    // By drag identifier: { relation, canMoveUp, canMoveDown, deletable }.
    Q_PROPERTY(QVariantMap rows READ rows NOTIFY groupChanged)

public:
    explicit GroupConditionModel(QObject *parent = nullptr);

    RuleCardController *card() const { return m_card; }
    void setCard(RuleCardController *card);
    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    GroupConditionListModel *conditions() const { return m_conditions; }
    int count() const;
    bool matchAll() const;
    void setMatchAll(bool matchAll);
    QString relation() const;
    QString branchTitle() const;
    QString branchNamespace() const;
    QString dragPrefix() const;
    QVariantMap rows() const;

    // Direction 0 is up, 1 down.
    Q_INVOKABLE void moveCondition(const QString &identifier, int direction);
    Q_INVOKABLE void dropCondition(const QString &identifier, const QString &before);
    Q_INVOKABLE void duplicateCondition(const QString &identifier);
    Q_INVOKABLE void addCondition();
    Q_INVOKABLE void removeCondition(const QString &identifier);
    Q_INVOKABLE void setKind(const QString &identifier, const QString &kind);
    Q_INVOKABLE void setNegated(const QString &identifier, bool isNegated);
    Q_INVOKABLE void setValue(const QString &identifier, const QString &value);

Q_SIGNALS:
    void cardChanged();
    void groupChanged();

private:
    void reload();
    const RuleConditionGroup *group() const;
    std::optional<QUuid> conditionId(const QString &identifier) const;
    void editGroup(const std::function<RuleConditionGroup(RuleConditionGroup)> &change);
    void editCondition(const QString &identifier, const std::function<void(RuleCondition &)> &change);

    QPointer<RuleCardController> m_card;
    QString m_groupId;
    GroupConditionListModel *m_conditions;
    QMetaObject::Connection m_ruleConnection;
};
