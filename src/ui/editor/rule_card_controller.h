#pragma once

// What a rule card shows and does, for one rule named by its id. Every write goes through the store's
// updateRule by that id, never by list position; the pipelines are keyed models updated in place, so an
// edit keeps the focus and draft of the row being typed into.

#include "store/zavik_store.h"
#include "ui/editor/rule_pipelines.h"
#include "ui/kit/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Pipeline rows are keyed by their drag identifier: the primary rows have a fixed one, the others their element's id.
struct PipelineIdentifierKey {
    template <typename Item> const QString &operator()(const Item &item) const { return item.identifier; }
};
using ConditionPipelineModel = KeyedListModel<RuleConditionPipelineItem, PipelineIdentifierKey>;
using ActionPipelineModel = KeyedListModel<RuleActionPipelineItem, PipelineIdentifierKey>;

class RuleCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString ruleId READ ruleId WRITE setRuleId NOTIFY ruleIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY ruleChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY ruleChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY ruleChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY ruleChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY ruleChanged)
    Q_PROPERTY(bool isPinnedToMenuBar READ isPinnedToMenuBar NOTIFY ruleChanged)
    Q_PROPERTY(QString pinHelp READ pinHelp NOTIFY ruleChanged)
    // The raw value of the rule's conflict strategy, as the strategy menu reads and writes it.
    Q_PROPERTY(QString conflictStrategy READ conflictStrategy WRITE setConflictStrategy NOTIFY ruleChanged)
    Q_PROPERTY(bool projectProtected READ projectProtected WRITE setProjectProtected NOTIFY ruleChanged)
    Q_PROPERTY(bool executeDisabled READ executeDisabled NOTIFY executeDisabledChanged)
    Q_PROPERTY(RecordListModelBase *conditions READ conditions CONSTANT)
    Q_PROPERTY(RecordListModelBase *actions READ actions CONSTANT)

public:
    explicit RuleCardController(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    QString ruleId() const { return m_ruleId; }
    void setRuleId(const QString &id);

    bool exists() const { return m_rule.has_value(); }
    QString name() const;
    void setName(const QString &name);
    QString displayName() const;
    QString summary() const { return m_summary; }
    bool isEnabled() const;
    void setIsEnabled(bool isEnabled);
    bool isPinnedToMenuBar() const;
    QString pinHelp() const;
    QString conflictStrategy() const;
    void setConflictStrategy(const QString &strategy);
    // Files inside software projects are kept from the rule: the negation of allowsProjectFiles.
    bool projectProtected() const;
    void setProjectProtected(bool isProtected);
    bool executeDisabled() const;
    ConditionPipelineModel *conditions() const
    {
        readPipelines();
        return m_conditions;
    }
    ActionPipelineModel *actions() const
    {
        readPipelines();
        return m_actions;
    }

    // The execute button waits for the rule to be on and for no run to be under way.
    static bool executeDisabledFor(bool isEnabled, const std::optional<RuleExecutionSession> &session);

    Q_INVOKABLE void togglePinned();
    Q_INVOKABLE void setConditionValue(const QString &identifier, const QString &value);
    Q_INVOKABLE void setActionValue(const QString &identifier, const QString &value);
    // Pipeline rows by drag identifier; direction 0 is up, 1 down.
    Q_INVOKABLE void moveCondition(const QString &identifier, int direction);
    Q_INVOKABLE void duplicateCondition(const QString &identifier);
    Q_INVOKABLE void dropCondition(const QString &identifier, const QString &before);
    Q_INVOKABLE void moveAction(const QString &identifier, int direction);
    Q_INVOKABLE void duplicateAction(const QString &identifier);
    Q_INVOKABLE void dropAction(const QString &identifier, const QString &before);

    void setUuidSource(UuidSource source) { m_newId = std::move(source); }
    const UuidSource &uuidSource() const { return m_newId; }
    // The rule as last published, and an edit of it by id: for the editor's own controllers.
    const std::optional<OrganizationRule> &rule() const { return m_rule; }
    void edit(const std::function<OrganizationRule(OrganizationRule)> &change);

Q_SIGNALS:
    void storeChanged();
    void ruleIdChanged();
    void ruleChanged();
    void executeDisabledChanged();

private:
    void reload();
    QString summaryText() const;
    // The pipelines are followed from the first time something reads them (the expanded editor): a
    // collapsed card in a long list never shows them.
    void readPipelines() const;
    void followPipelines() const;
    std::optional<QUuid> idFrom(const QString &identifier, const QString &prefix) const;

    QPointer<ZavikStore> m_store;
    QString m_ruleId;
    std::optional<OrganizationRule> m_rule;
    QString m_summary; // worded once per rule and language; a card reads it three times
    mutable bool m_pipelinesRead = false;
    ConditionPipelineModel *m_conditions;
    ActionPipelineModel *m_actions;
    UuidSource m_newId = [] { return QUuid::createUuid(); };
    QMetaObject::Connection m_rulesConnection, m_languageConnection, m_sessionConnection;
};
