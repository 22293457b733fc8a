#pragma once

// What the rule execution overlay shows of the store's session: the stage's header, the strip of stages,
// the progress and its counters, the footer line, the item log and the latest active item, all in the
// interface language. The overlay binds to these values and calls openLogs, undo, cancel and close.

#include "model/rule_execution_file_counts.h"
#include "store/zavik_store.h"
#include "ui/kit/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

// The run's log, keyed by item id: a new session value changes only the rows whose item changed.
using ExecutionItemModel = KeyedListModel<RuleExecutionItem>;

class ExecutionPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString stageTitle READ stageTitle NOTIFY changed)
    Q_PROPERTY(QString headerSymbol READ headerSymbol NOTIFY changed)
    Q_PROPERTY(int headerSymbolSize READ headerSymbolSize NOTIFY changed)
    Q_PROPERTY(QString headerColorRole READ headerColorRole NOTIFY changed)
    Q_PROPERTY(QString ruleLine READ ruleLine NOTIFY changed)
    Q_PROPERTY(QString actionLine READ actionLine NOTIFY changed)
    Q_PROPERTY(QString closeHelp READ closeHelp NOTIFY changed)
    // The five strip stages: [{title, colorRole, opacity, enlarged, highlighted}].
    Q_PROPERTY(QVariantList stripElements READ stripElements NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    // Processed, succeeded, failed, skipped, in files: [{value, label}].
    Q_PROPERTY(QVariantList counters READ counters NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    // The run's own undo is still possible: offered by the session, and something of its snapshot is left.
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(QString latestActiveItemId READ latestActiveItemId NOTIFY changed)
    Q_PROPERTY(int latestActiveIndex READ latestActiveIndex NOTIFY changed)
    Q_PROPERTY(RecordListModelBase *items READ items CONSTANT)
    // stop, viewLogs, undo, done.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    // The five stages the strip draws; the other finished stages colour it without a place of their own.
    static constexpr std::array<RuleExecutionStage, 5> stripStages{
        RuleExecutionStage::preparing, RuleExecutionStage::creatingSnapshot, RuleExecutionStage::executing,
        RuleExecutionStage::writingLogs, RuleExecutionStage::completed};

    struct HeaderLook {
        QString symbol;
        int symbolSize = 18;
        QString colorRole;
        bool operator==(const HeaderLook &) const = default;
    };
    struct StripElementLook {
        QString colorRole;
        double opacity = 1;
        bool enlarged = false;
        bool highlighted = false;
        bool operator==(const StripElementLook &) const = default;
    };
    struct ItemStatusLook {
        QString symbol;
        QString symbolColorRole;
        double symbolOpacity = 1;
        QString text;
        QString textColorRole;
        bool operator==(const ItemStatusLook &) const = default;
    };

    static bool isRunning(RuleExecutionStage stage);
    // 0 to 3 for the working stages, 4 for both completions, 5 for cancelled and failed.
    static int stageRank(RuleExecutionStage stage);
    static HeaderLook headerLook(RuleExecutionStage stage);
    static StripElementLook stripElement(RuleExecutionStage current, RuleExecutionStage element);
    // Ended steps / steps, capped at 1; 0 without items: the bar moves with every step, and a step under way
    // does not fill its share.
    static double progressValue(const RuleExecutionSession &session);
    // The whole per cent, truncated (0.999 reads 99).
    static int percent(double progressValue);
    static QString footerText(const RuleExecutionSession &session, ZavikLanguage language);
    // The same, with the session's file counts already taken.
    static QString footerText(const RuleExecutionSession &session, const RuleExecutionFileCounts &counts,
                              ZavikLanguage language);
    // "Rename with Template + 2 · 3 target files": the action and how many files the run has, each once
    // however many of its steps the run takes. The footer and the counters count files too.
    static QString actionLine(const RuleExecutionSession &session, ZavikLanguage language);
    static QString actionLine(const RuleExecutionSession &session, const RuleExecutionFileCounts &counts,
                              ZavikLanguage language);
    // "Running: <rule>" while the run goes on, "Rule: <rule>" once it has ended.
    static QString ruleLine(const RuleExecutionSession &session, ZavikLanguage language);
    // The last item that is no longer pending; none while all are pending.
    static std::optional<QUuid> latestActiveItemID(const RuleExecutionSession &session);
    static ItemStatusLook itemStatus(const RuleExecutionItemStatus &status, ZavikLanguage language);
    // "action -> destination", "目标位置" standing in for an empty destination and the Trash named as such.
    static QString itemDetail(const RuleExecutionItem &item, ZavikLanguage language);

    explicit ExecutionPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);

    bool hasSession() const { return m_session.has_value(); }
    bool isRunning() const { return m_session && isRunning(m_session->stage); }
    QString stageTitle() const;
    QString headerSymbol() const { return look().symbol; }
    int headerSymbolSize() const { return look().symbolSize; }
    QString headerColorRole() const { return look().colorRole; }
    QString ruleLine() const { return m_session ? ruleLine(*m_session, language()) : QString(); }
    QString actionLine() const { return m_session ? actionLine(*m_session, m_fileCounts, language()) : QString(); }
    QString closeHelp() const;
    QVariantList stripElements() const;
    double progressValue() const { return m_session ? progressValue(*m_session) : 0; }
    QString percentText() const;
    QVariantList counters() const;
    QString footerText() const { return m_session ? footerText(*m_session, m_fileCounts, language()) : QString(); }
    bool canUndo() const { return m_canUndo; }
    QString latestActiveItemId() const;
    int latestActiveIndex() const;
    RecordListModelBase *items() const { return m_items; }
    QVariantMap texts() const;

    Q_INVOKABLE void openLogs();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    ZavikLanguage language() const;
    QString phrase(const QString &source) const;
    HeaderLook look() const;
    void followSession();
    void followUndo();

    QPointer<ZavikStore> m_store;
    std::optional<RuleExecutionSession> m_session;
    RuleExecutionFileCounts m_fileCounts; // of the session's items, in files
    std::optional<QUuid> m_latestActive;
    bool m_canUndo = false;
    ExecutionItemModel *m_items;
};
