#include "store/zavik_store.h"

#include "model/zavik_localizer.h"

using namespace zavik;

// Texts a view reads through the store in the language of the moment (the toast's title, the outside
// paths' confirmation, the rule-sync texts) are read again; those the store keeps rendered are rendered
// again from their sources. A status line that reports something done stays as it was said.
void ZavikStore::followLanguageChange(ZavikLanguage previous)
{
    verifyStoreThread("followLanguageChange");
    const QString ready = QString::fromUtf16(readyPhrase);
    if (m_statusMessage == ZavikLocalizer::phrase(ready, previous))
        showUpkeepStatus(ZavikLocalizer::phrase(ready, m_appLanguage));
    showLoginItemAndKeepAliveTexts();
    if (m_undoToast) Q_EMIT undoToastChanged();
    if (!m_externalPathConfirmations.isEmpty()) Q_EMIT pendingExternalPathConfirmationChanged();
    if (!m_ruleSyncCodeError.isEmpty()) Q_EMIT ruleSyncCodeErrorChanged();
    if (m_ruleSyncStatus.kind == RuleSyncStatus::Kind::failed) Q_EMIT ruleSyncStatusChanged();
}
