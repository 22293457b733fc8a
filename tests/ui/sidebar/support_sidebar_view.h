#pragma once

#include "app/zavik_sidebar_ui_state.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>

// The sidebar's view in its 382 × 498 panel over `ui`, which must outlive the view, settled; null when the
// view did not load.
inline QQuickItem *loadSidebarView(ViewHarness &view, ZavikSidebarUIState &ui)
{
    QQuickItem *root = view.loadModuleFile(QStringLiteral("ZavikSidebarView.qml"), QSize(382, 498),
                                           {{QStringLiteral("ui"), QVariant::fromValue(&ui)}});
    if (root) view.settleAnimations();
    return root;
}
