#pragma once

#include "store/zavik_store.h"

#include <QObject>

#include <functional>

// The settings panel's seven change observers: while it lives (the panel is shown) each change of a
// bound store value fires its callback once, after the value was stored, whoever changed it; opening
// fires nothing and an equal write fires nothing.
class SettingsObserver : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> onLaunchAtLoginChanged = [] {};
        std::function<void()> onPreferencesChanged = [] {};
        std::function<void()> onRuleSyncEnabledChanged = [] {};
        std::function<void()> onScheduledScanIntervalChanged = [] {};
        std::function<void()> onSidebarChanged = [] {};
    };

    SettingsObserver(ZavikStore &store, Callbacks callbacks, QObject *parent = nullptr);

private:
    // Fires `callback` when `read` gives a value other than the one last seen.
    template <typename Value, typename Signal>
    void watch(Signal changed, std::function<Value()> read, std::function<void()> Callbacks::*callback);

    ZavikStore &m_store;
    Callbacks m_callbacks;
};
