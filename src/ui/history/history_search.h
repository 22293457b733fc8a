#pragma once

#include "model/operation_log.h"

#include <QHash>
#include <QUuid>

// The history page's free-text search: every white-space separated token must occur, ignoring case but
// not accents, in one of a log's searchable texts (different tokens may hit different texts). The texts
// of each log are joined once and kept until the logs or the language change.
class HistorySearch {
public:
    // Forgets every joined text; call it whenever the logs were replaced.
    void invalidate() { m_joined.clear(); }

    QList<OperationLog> filtered(const QList<OperationLog> &logs, const QString &query, ZavikLanguage language);

    // The tokens of a query; none for a blank one.
    static QStringList tokens(const QString &query);
    // The texts a log is found by, in their order.
    static QStringList searchableTexts(const OperationLog &log, ZavikLanguage language);

private:
    ZavikLanguage m_language = ZavikLanguage::system;
    QHash<QUuid, QString> m_joined;
};
