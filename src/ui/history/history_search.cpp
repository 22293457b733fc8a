#include "ui/history/history_search.h"

#include "model/zavik_localizer.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>

namespace {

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

// The eleven texts a log is found by, in their order, each handed to `take`; `outcomeTitle` gives the
// translated outcome.
template <typename Take, typename OutcomeTitle>
void eachSearchableText(const OperationLog &log, const OutcomeTitle &outcomeTitle, Take take)
{
    take(log.summary);
    take(filePath(log.sourceURL));
    take(filePath(log.destinationURL));
    take(zavik::rawValue(log.actionKind));
    take(log.actionValue.value_or(QString()));
    take(zavik::rawValue(log.executionOrigin));
    take(log.ruleName.value_or(QString()));
    take(log.snapshotID ? log.snapshotID->toString(QUuid::WithoutBraces) : QString());
    take(zavik::rawValue(log.outcome));
    take(outcomeTitle(log.outcome));
    take(log.errorMessage.value_or(QString()));
}

// Appends `text` case-folded as QString::toCaseFolded would. Paths and stored values are mostly plain
// ASCII, which folds in place by itself; the full Unicode folding, a table look-up per character, runs
// only for texts that need it.
void appendFolded(QString &joined, const QString &text)
{
    const auto ascii = std::ranges::all_of(QStringView(text), [](QChar each) { return each.unicode() < 0x80; });
    if (!ascii) {
        joined += text.toCaseFolded();
        return;
    }
    const qsizetype start = joined.size();
    joined += text;
    for (QChar *each = joined.data() + start, *end = joined.data() + joined.size(); each != end; ++each)
        if (*each >= u'A' && *each <= u'Z') *each = QChar(each->unicode() + (u'a' - u'A'));
}

QString caseFolded(const QString &text)
{
    QString folded;
    appendFolded(folded, text);
    return folded;
}

// The eleven texts of a log, case-folded and one per line: a token holds no white space, so the line
// breaks keep a match inside one text. `outcomeTitles` by the outcome's case position.
QString joinedText(const OperationLog &log, const QStringList &outcomeTitles)
{
    const auto outcomeTitle = [&outcomeTitles](OperationLogOutcome outcome) {
        return outcomeTitles.at(zavik::casePosition(outcome));
    };
    QString joined;
    joined.reserve(256);
    eachSearchableText(log, outcomeTitle, [&joined](const QString &text) {
        appendFolded(joined, text);
        joined += QLatin1Char('\n');
    });
    return joined;
}

} // namespace

QStringList HistorySearch::tokens(const QString &query)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return query.split(whiteSpace, Qt::SkipEmptyParts);
}

QStringList HistorySearch::searchableTexts(const OperationLog &log, ZavikLanguage language)
{
    QStringList texts;
    texts.reserve(11);
    eachSearchableText(
        log, [language](OperationLogOutcome outcome) { return ZavikLocalizer::text(outcomeKey(outcome), language); },
        [&texts](const QString &text) { texts.append(text); });
    return texts;
}

QList<OperationLog> HistorySearch::filtered(const QList<OperationLog> &logs, const QString &query,
                                            ZavikLanguage language)
{
    QStringList wanted = tokens(query);
    if (wanted.isEmpty()) return logs;
    for (QString &token : wanted)
        token = caseFolded(token);
    if (language != m_language) {
        m_joined.clear();
        m_language = language;
    }
    // Looked up once per search rather than per log: the system language is read on every look-up.
    QStringList outcomeTitles;
    for (const OperationLogOutcome outcome : zavik::allCases<OperationLogOutcome>())
        outcomeTitles.append(ZavikLocalizer::text(outcomeKey(outcome), language));
    // The first search after the history changed joins the texts of every log: on all cores.
    QList<const OperationLog *> unjoined;
    for (const OperationLog &log : logs)
        if (!m_joined.contains(log.id)) unjoined.append(&log);
    if (!unjoined.isEmpty()) {
        const QList<QString> joined = QtConcurrent::blockingMapped<QList<QString>>(
            unjoined, [&outcomeTitles](const OperationLog *log) { return joinedText(*log, outcomeTitles); });
        m_joined.reserve(m_joined.size() + unjoined.size());
        for (qsizetype i = 0; i < unjoined.size(); ++i)
            m_joined.insert(unjoined.at(i)->id, joined.at(i));
    }
    QList<OperationLog> kept;
    for (const OperationLog &log : logs) {
        const QString &text = *m_joined.constFind(log.id);
        if (std::ranges::all_of(wanted, [&text](const QString &token) { return text.contains(token); }))
            kept.append(log);
    }
    return kept;
}
