#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// What the status line says. Work under way shows its progress while it runs; when it ends the line goes
// back to other work still running, else to the outcome held, else to the latest upkeep report. The outcome
// of what was done (a run, an undo, a refusal, a file the user renamed) is held until a newer outcome; the
// program's own upkeep (a refresh scan and its analysis) never puts its report in place of that outcome, so
// a refresh that follows a run or an undo does not take the line from them.
class StatusLine {
public:
    enum class Work { scan, ruleRun, apply, undoRedo, background, trashCleanup, quit };

    explicit StatusLine(QString ready) : m_upkeep(std::move(ready)) { m_shown = m_upkeep; }

    // Shows or rewords the progress of one work (`id` tells apart works of one kind that run side by side).
    void showProgress(Work work, const QString &text, const QUuid &id = {});
    void endProgress(Work work, const QUuid &id = {});
    // `isScanReport`: the report of a scan the user asked for, which a later scan's report replaces, so a line
    // that said "analysing" never outlives the analysis a newer scan cancelled.
    void showOutcome(const QString &text, bool isScanReport = false);
    void showUpkeep(const QString &text);

    const QString &text() const { return m_shown; }

private:
    using Key = std::pair<Work, QUuid>;
    struct Running {
        Key key;
        QString text;
    };
    void fallBack();

    QList<Running> m_running; // oldest first
    std::optional<QString> m_outcome;
    bool m_outcomeIsScanReport = false;
    QString m_upkeep;
    std::optional<Key> m_front; // the work whose progress is shown; none: an outcome or upkeep
    QString m_shown;
};
