#pragma once

// The notice at the bottom of the rules page that confirms a new rule and offers to undo it. It hides
// itself 5 s after it was shown; a newer rule replaces it and starts the time again, and a hide timer
// only ever hides the showing it was started for.

#include "store/store_timer.h"
#include "store/zavik_store.h"
#include "ui/rules/recent_rule_creation.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class RuleCreationNoticeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the rules page makes its notice")
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    // The notice's id, so the view can tell a replaced notice from the same one.
    Q_PROPERTY(QString creationId READ creationId NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString undoTitle READ undoTitle NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds shownFor{5000};

    explicit RuleCreationNoticeController(QObject *parent = nullptr);
    ~RuleCreationNoticeController() override;

    void setStore(ZavikStore *store);
    // Tests hand in timers that fire when their clock moves.
    void setTimerFactory(const StoreTimerFactory &makeTimer);

    const std::optional<RecentRuleCreation> &recentRuleCreation() const { return m_recent; }
    bool isShown() const { return m_recent.has_value(); }
    QString creationId() const;
    QString message() const;
    QString undoTitle() const;
    bool isHideTimerPending() const { return m_hideTimer->isActive(); }

    void showRuleCreationNotice(const OrganizationRule &rule);
    // Deletes the announced rule by its id (edited or moved meanwhile, it is still that rule) and hides.
    Q_INVOKABLE void undoRuleCreation();
    // The page went away: the notice stays as it is, but nothing will hide it.
    void cancelHideTimer();

Q_SIGNALS:
    void changed();

private:
    QPointer<ZavikStore> m_store;
    std::unique_ptr<StoreTimer> m_hideTimer;
    std::optional<RecentRuleCreation> m_recent;
    QMetaObject::Connection m_languageConnection;
};
