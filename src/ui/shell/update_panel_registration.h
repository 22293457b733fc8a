#pragma once

#include "updates/update_panel_model.h"

#include <QObject>
#include <QtQml/qqml.h>

// The updater's panel model as the QML type `UpdatePanelModel`, so that its view can name the type and
// its states; the updater makes the one instance.
struct UpdatePanelModelForeign {
    Q_GADGET
    QML_FOREIGN(UpdatePanelModel)
    QML_NAMED_ELEMENT(UpdatePanelModel)
    QML_UNCREATABLE("The updater makes its panel model")
};
