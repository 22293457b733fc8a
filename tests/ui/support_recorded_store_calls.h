#pragma once

#include "ui/shell/content_view_presentation.h"

#include <QStringList>

// The main window's store calls, each writing its name to `calls` instead of acting; the toast's close
// stays the store's own, so tests see its effect.
inline ContentViewPresentation::StoreCalls recordedStoreCalls(QStringList &calls)
{
    ContentViewPresentation::StoreCalls recorded;
    const auto note = [&calls](const char *name) {
        return [&calls, name](ZavikStore &) { calls.append(QString::fromLatin1(name)); };
    };
    recorded.refreshFullDiskAccessStatus = note("refreshFullDiskAccessStatus");
    recorded.refreshKeepAliveStatus = note("refreshKeepAliveStatus");
    recorded.savePreferences = note("savePreferences");
    recorded.updateLaunchAtLogin = note("updateLaunchAtLogin");
    recorded.updateRuleSyncEnabled = note("updateRuleSyncEnabled");
    recorded.updateScheduledScanTimer = note("updateScheduledScanTimer");
    recorded.saveState = note("saveState");
    recorded.syncRulesNow = note("syncRulesNow");
    recorded.syncSidebarFromStore = note("syncSidebarFromStore");
    recorded.performToastUndo = note("performToastUndo");
    return recorded;
}
