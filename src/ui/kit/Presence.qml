import QtQuick
import Qt5Compat.GraphicalEffects
import Zavik.Ui

// Arrival and departure of a page, a menu panel or the undo toast. Insertion and removal have their
// own start and end looks; the content stays the same item while shown, so a replaced toast changes
// in place. Blur keeps transparency and is drawn only on a hardware scene graph.
Item {
    id: root

    // "page", "menu" or "toast"
    property string kind: "page"
    property bool shown: false
    property string spring: "overlay"
    default property alias content: body.data

    readonly property var looks: ({
        page: { insertion: [0, 16, 0, 1], removal: [0, -8, 0, 1] },
        menu: { insertion: [0, 12, 6, 0.97], removal: [0, 8, 4, 0.985] },
        toast: { insertion: [0, 18, 6, 0.98], removal: [0, 12, 4, 0.985] }
    })
    // opacity, offset down, blur radius, scale
    readonly property var identity: [1, 0, 0, 1]
    readonly property bool animating: progress.running

    visible: shown || animating
    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    onShownChanged: {
        progress.stop()
        const from = shown ? looks[kind].insertion : identity
        const to = shown ? identity : looks[kind].removal
        body.from = from
        body.to = to
        body.t = 0
        progress.from = 0
        progress.to = 1
        progress.start()
    }

    NumberAnimation {
        id: progress
        target: body
        property: "t"
        duration: Springs.duration(root.spring)
        easing: Springs.easing(root.spring)
    }

    Item {
        id: body
        property var from: root.identity
        property var to: root.identity
        property real t: 1
        function mix(i) { return from[i] + (to[i] - from[i]) * t }

        width: root.width
        height: root.height
        opacity: mix(0)
        transform: [
            Scale {
                origin.x: root.kind === "toast" ? body.width / 2 : (body.LayoutMirroring.enabled ? 0 : body.width)
                origin.y: root.kind === "toast" ? body.height : 0
                xScale: body.mix(3)
                yScale: body.mix(3)
            },
            Translate { y: body.mix(1) }
        ]
        layer.enabled: body.mix(2) > 0 && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: FastBlur {
            radius: body.mix(2)
            transparentBorder: true
        }
    }
}
