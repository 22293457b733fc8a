import QtQuick
import Zavik.Ui

// One layer over the rules page: the dimming backdrop and a centred panel that arrives scaled from 0.98
// with a fade. The panel is built when the layer opens and let go once it has left, so every opening
// starts fresh. A layer without a panel to show stays closed.
Item {
    id: layer

    property bool shown: false
    property Component panel: null
    // The execution overlay's backdrop closes nothing.
    property bool dismissible: true
    readonly property bool present: shown && panel !== null
    readonly property Item panelItem: loader.item
    signal dismiss()

    anchors.fill: parent
    visible: present || backdrop.opacity > 0 || loader.opacity > 0

    ModalBackdrop {
        id: backdrop
        objectName: "layerBackdrop"
        dismissible: layer.dismissible
        panel: loader
        onDismiss: layer.dismiss()
        opacity: layer.present ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Springs.duration("overlay"); easing: Springs.easing("overlay") } }
    }

    Loader {
        id: loader
        objectName: "layerPanel"
        anchors.centerIn: parent
        active: layer.present || opacity > 0
        sourceComponent: layer.panel
        opacity: layer.present ? 1 : 0
        scale: layer.present ? 1 : 0.98
        Behavior on opacity { NumberAnimation { duration: Springs.duration("overlay"); easing: Springs.easing("overlay") } }
        Behavior on scale { NumberAnimation { duration: Springs.duration("overlay"); easing: Springs.easing("overlay") } }
    }
}
