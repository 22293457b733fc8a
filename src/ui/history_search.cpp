/*
 * Filters operation logs by a typed query. The query is split at white space and case-folded, and
 * a log is kept when every token occurs somewhere in its joined, case-folded text. That text is
 * built on first use and cached by log id for one language at a time.
 */
#include "ui/history_search.h"

#include "model/zavik_localizer.h"

#include <QRegularExpression>

namespace {

// A URL that is not a local file gives its path alone, without scheme or host.
QString filePath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

ZavikLocalizationKey outcomeKey(OperationLogOutcome outcome)
{
    switch (outcome) {
    case OperationLogOutcome::completed:
        return ZavikLocalizationKey::outcomeCompleted;
    case OperationLogOutcome::failed:
        return ZavikLocalizationKey::outcomeFailed;
    case OperationLogOutcome::skipped:
        return ZavikLocalizationKey::outcomeSkipped;
    case OperationLogOutcome::interrupted:
        break;
    }
    return ZavikLocalizationKey::outcomeInterrupted;
}

} // namespace

QStringList HistorySearch::tokens(const QString &query)
{
    // With Unicode properties on, a no-break space also separates tokens.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return query.split(whiteSpace, Qt::SkipEmptyParts);
}

QStringList HistorySearch::searchableTexts(const OperationLog &log, ZavikLanguage language)
{
    // The outcome goes in twice, raw and localized, so either wording matches; the localized one
    // ties the text to a language.
    return {log.summary,
            filePath(log.sourceURL),
            filePath(log.destinationURL),
            zavik::rawValue(log.actionKind),
            log.actionValue.value_or(QString()),
            zavik::rawValue(log.executionOrigin),
            log.ruleName.value_or(QString()),
            log.snapshotID ? log.snapshotID->toString(QUuid::WithoutBraces) : QString(),
            zavik::rawValue(log.outcome),
            ZavikLocalizer::text(outcomeKey(log.outcome), language),
            log.errorMessage.value_or(QString())};
}

// The reference points into the cache, so use it up before the next call, which may clear or grow
// it.
const QString &HistorySearch::joinedText(const OperationLog &log, ZavikLanguage language)
{
    if (language != m_language) {
        m_joined.clear();
        m_language = language;
    }
    auto found = m_joined.find(log.id);
    if (found == m_joined.end()) {
        // A token holds no white space, so the line breaks keep a match inside one text.
        found = m_joined.insert(log.id, searchableTexts(log, language).join(QLatin1Char('\n')).toCaseFolded());
    }
    return *found;
}

QList<OperationLog> HistorySearch::filtered(const QList<OperationLog> &logs, const QString &query,
                                            ZavikLanguage language)
{
    QStringList wanted = tokens(query);
    if (wanted.isEmpty()) return logs;
    for (QString &token : wanted)
        token = token.toCaseFolded();
    QList<OperationLog> kept;
    for (const OperationLog &log : logs) {
        const QString &text = joinedText(log, language);
        // Tokens may match in different fields and in any order: "Report failed" finds a failed
        // log whose summary holds "report".
        if (std::ranges::all_of(wanted, [&text](const QString &token) { return text.contains(token); }))
            kept.append(log);
    }
    return kept;
}
