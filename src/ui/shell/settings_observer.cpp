/*
 * Turns the store's change signals into callbacks that fire only when a watched value really
 * differs. The constructor registers one watch per value, and each watch keeps its own last seen
 * value; the three sidebar values share one callback. The store must outlive this object, which
 * reads it through a reference.
 */
#include "ui/shell/settings_observer.h"

#include <memory>

SettingsObserver::SettingsObserver(ZavikStore &store, Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_callbacks(std::move(callbacks))
{
    // The readers run long after this constructor returns, so they copy a pointer to the store
    // instead of referring to a local.
    ZavikStore *s = &m_store;
    watch<bool>(&ZavikStore::launchAtLoginChanged, [s] { return s->launchAtLogin(); },
                &Callbacks::onLaunchAtLoginChanged);
    watch<ZavikLanguage>(&ZavikStore::appLanguageChanged, [s] { return s->appLanguage(); },
                         &Callbacks::onPreferencesChanged);
    // The signal covers the whole configuration (sync dates, tombstones); only the switch counts here.
    watch<bool>(&ZavikStore::ruleSyncConfigurationChanged, [s] { return s->ruleSyncConfiguration().isEnabled; },
                &Callbacks::onRuleSyncEnabledChanged);
    watch<ScheduledScanInterval>(&ZavikStore::scheduledScanIntervalChanged, [s] { return s->scheduledScanInterval(); },
                                 &Callbacks::onScheduledScanIntervalChanged);
    watch<bool>(&ZavikStore::sidebarEnabledChanged, [s] { return s->sidebarEnabled(); },
                &Callbacks::onSidebarChanged);
    watch<SidebarDockSide>(&ZavikStore::sidebarDockSideChanged, [s] { return s->sidebarDockSide(); },
                           &Callbacks::onSidebarChanged);
    watch<bool>(&ZavikStore::sidebarOverFullscreenChanged, [s] { return s->sidebarOverFullscreen(); },
                &Callbacks::onSidebarChanged);
}

// Callers spell out Value because it cannot be deduced from a lambda passed as a std::function;
// Signal is deduced.
template <typename Value, typename Signal>
void SettingsObserver::watch(Signal changed, std::function<Value()> read, std::function<void()> Callbacks::*callback)
{
    // Reading now sets the baseline, so registering fires nothing. The value is shared because the
    // connected lambda cannot modify its own copies.
    auto seen = std::make_shared<Value>(read());
    connect(&m_store, changed, this, [this, seen, read, callback] {
        Value now = read();
        // A rule sync write that changes only a date compares true with true and stops here.
        // Otherwise the new value is stored before the callback runs, so a callback that writes to
        // the store again is compared with the current value.
        if (now == *seen) return;
        *seen = std::move(now);
        (m_callbacks.*callback)();
    });
}
