#pragma once

// The expanded editor of one card: its titles, what each row and group card may do, its condition
// groups, the kind and negation writes of its rows, the add buttons and deletions, and the footer's
// execution policy. Everything is read from and written to the rule through the card, by id.

#include "ui/editor/rule_card_controller.h"
#include "ui/editor/rule_editor_wiring.h"

#include <QPointer>
#include <QVariantMap>

using ConditionGroupListModel = KeyedListModel<RuleConditionGroup>;

class RuleEditorController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RuleCardController *card READ card WRITE setCard NOTIFY cardChanged)
    // Empty where the Part's editor shows no title.
    Q_PROPERTY(QString whenTitle READ whenTitle NOTIFY ruleChanged)
    Q_PROPERTY(QString thenTitle READ thenTitle NOTIFY ruleChanged)
    Q_PROPERTY(QString matchModeLabel READ matchModeLabel NOTIFY ruleChanged)
    Q_PROPERTY(bool matchAll READ matchAll WRITE setMatchAll NOTIFY ruleChanged)
    Q_PROPERTY(QString conditionNamespace READ conditionNamespace NOTIFY ruleChanged)
    Q_PROPERTY(QString actionNamespace READ actionNamespace NOTIFY ruleChanged)
    // By drag identifier (rows and group cards): { relation, canMoveUp, canMoveDown, deletable }.
    Q_PROPERTY(QVariantMap rows READ rows NOTIFY ruleChanged)
    Q_PROPERTY(RecordListModelBase *groups READ groups CONSTANT)
    Q_PROPERTY(bool allowsBackgroundExecution READ allowsBackgroundExecution WRITE setAllowsBackgroundExecution
                   NOTIFY ruleChanged)
    // The rule's background policy lets high-risk actions run unattended.
    Q_PROPERTY(bool allowsRiskyActions READ allowsRiskyActions WRITE setAllowsRiskyActions NOTIFY ruleChanged)
    Q_PROPERTY(bool hasHighRiskAction READ hasHighRiskAction NOTIFY ruleChanged)
    // The risk badge's source phrase: it follows the policy, so the badge never claims a safety the rule lacks.
    Q_PROPERTY(QString riskBadgeHelp READ riskBadgeHelp NOTIFY ruleChanged)

public:
    explicit RuleEditorController(QObject *parent = nullptr);

    RuleCardController *card() const { return m_card; }
    void setCard(RuleCardController *card);

    QString whenTitle() const;
    QString thenTitle() const;
    QString matchModeLabel() const;
    bool matchAll() const;
    void setMatchAll(bool matchAll);
    QString conditionNamespace() const;
    QString actionNamespace() const;
    QVariantMap rows() const;
    ConditionGroupListModel *groups() const { return m_groups; }
    bool allowsBackgroundExecution() const;
    void setAllowsBackgroundExecution(bool allows);
    bool allowsRiskyActions() const;
    void setAllowsRiskyActions(bool allows);
    bool hasHighRiskAction() const;
    QString riskBadgeHelp() const;

    // Row fields by the row's drag identifier; kinds by raw value, an unknown one is ignored.
    Q_INVOKABLE void setConditionKind(const QString &identifier, const QString &kind);
    Q_INVOKABLE void setConditionNegated(const QString &identifier, bool isNegated);
    Q_INVOKABLE void setActionKind(const QString &identifier, const QString &kind);
    Q_INVOKABLE void addCondition();
    Q_INVOKABLE void addConditionGroup();
    Q_INVOKABLE void addActionStep();
    Q_INVOKABLE void removeCondition(const QString &identifier);
    Q_INVOKABLE void removeConditionGroup(const QString &identifier);
    Q_INVOKABLE void removeActionStep(const QString &identifier);
    // Group cards by their drag identifier; direction 0 is up, 1 down.
    Q_INVOKABLE void moveConditionGroup(const QString &identifier, int direction);
    Q_INVOKABLE void duplicateConditionGroup(const QString &identifier);

Q_SIGNALS:
    void cardChanged();
    void ruleChanged();

private:
    void reload();
    const OrganizationRule *current() const;
    template <typename Edit> void edit(Edit &&change)
    {
        if (m_card) m_card->edit(std::forward<Edit>(change));
    }
    std::optional<QUuid> groupId(const QString &identifier) const;

    QPointer<RuleCardController> m_card;
    ConditionGroupListModel *m_groups;
    QMetaObject::Connection m_ruleConnection;
};
