#pragma once

#include "app/status_quick_panel_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>

// The panel controller's view model as the QML type `StatusQuickPanelViewModel`, so that the panel can name
// it; the controller makes one per opening.
struct StatusQuickPanelViewModelForeign {
    Q_GADGET
    QML_FOREIGN(StatusQuickPanelViewModel)
    QML_NAMED_ELEMENT(StatusQuickPanelViewModel)
    QML_UNCREATABLE("Made by the panel's controller")
};
