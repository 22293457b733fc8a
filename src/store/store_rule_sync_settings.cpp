#include "model/zavik_language.h"
#include "model/zavik_localizer.h"
#include "store/zavik_store.h"

#include <QLocale>

QString ZavikStore::ruleSyncDetailText() const
{
    const auto phrase = [this](const char16_t *source) {
        return ZavikLocalizer::phrase(QString::fromUtf16(source), m_appLanguage);
    };
    switch (m_ruleSyncStatus.kind) {
    case RuleSyncStatus::Kind::disabled: return phrase(u"规则仅保存在当前 Mac。");
    case RuleSyncStatus::Kind::waiting: return phrase(u"等待同步到 iCloud Drive。");
    case RuleSyncStatus::Kind::syncing: return phrase(u"正在合并本机和 iCloud Drive 中的规则。");
    case RuleSyncStatus::Kind::synced: {
        const QLocale locale(localeIdentifier(m_appLanguage));
        const QDateTime at = m_ruleSyncStatus.syncedAt.value_or(QDateTime()).toLocalTime();
        return ZavikLocalizer::phrase(QStringLiteral("最近同步：%@"), m_appLanguage,
                                      {locale.toString(at.time(), QLocale::ShortFormat)});
    }
    case RuleSyncStatus::Kind::unavailable: return phrase(u"未找到 iCloud Drive，请先在系统设置中启用。");
    case RuleSyncStatus::Kind::failed:
        return ZavikLocalizer::phrase(QStringLiteral("同步失败：%@"), m_appLanguage,
                                      {ZavikLocalizer::phrase(m_ruleSyncStatus.failure.value_or(QString()),
                                                              m_appLanguage)});
    }
    return {};
}

void ZavikStore::updateRuleSyncEnabled()
{
    verifyStoreThread("updateRuleSyncEnabled");
    if (!m_ruleSyncConfiguration.isEnabled) {
        cancelRuleSyncTasks();
        setRuleSyncStatus(RuleSyncStatus::disabled());
        saveState();
        return;
    }
    setRuleSyncStatus(RuleSyncStatus::waiting());
    saveState();
    updateRuleSyncMonitoring();
}
