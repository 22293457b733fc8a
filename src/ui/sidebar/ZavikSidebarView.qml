import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The edge sidebar's whole 382 × 498 canvas: the notch (the collapsed readout or the open column of ring
// cells), the detail card of the hovered cell, the activity card and the settings orb. Everything else is
// transparent, and the controller lets the pointer pass through it.
Item {
    id: root

    required property QtObject ui
    property QtObject controller: null

    // The orb's interaction state.
    property bool isHoveringOrb: false
    property bool isDraggingOrb: false
    property int orbSpins: 0

    readonly property bool reduceMotion: ColorScheme.reduceMotion
    readonly property bool isOpen: ui.isOpen
    // A window cut to its outline would show black where a growing outline is not drawn yet.
    readonly property bool animatesOutline: !reduceMotion && !ui.isCutToShape

    width: 382
    height: 498

    SidebarPresentation {
        id: p
        store: Store
        ui: root.ui
    }

    function openSettingsFromOrb() {
        root.orbSpins += 1
        if (root.controller) root.controller.openSettings()
    }

    // Files dropped anywhere the pointer reaches: folders join the whitelist.
    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        // Only local files and folders are taken: the controller refuses web links and the like.
        onEntered: (drag) => {
            drag.accepted = drag.hasUrls && root.controller !== null && root.controller.handleDragEnter(drag.urls)
        }
        onExited: if (root.controller) root.controller.handleDragStateChange(false)
        onDropped: (drop) => {
            if (!root.controller) return
            root.controller.handleDragStateChange(false)
            drop.accepted = root.controller.handleDrop(drop.urls)
        }
    }

    SidebarDetailCard {
        objectName: "sidebarDetailCard"
        z: 1
        visible: root.isOpen && root.ui.detailCell !== null
        cell: root.ui.detailCell === null ? -1 : root.ui.detailCell
        presentation: p
        glides: root.animatesOutline
        x: p.cardRect.x
        y: p.cardRect.y
        width: p.cardRect.width
        height: p.cardRect.height
    }

    SidebarActivityCard {
        objectName: "sidebarActivityCard"
        z: 1
        shown: p.isActivityShowing
        ui: root.ui
    }

    // The notch: its body with shadow and outline, and what it holds.
    Item {
        id: notch
        objectName: "sidebarNotch"
        z: 2
        x: p.leftEdge ? 0 : root.width - width
        width: p.notchRect.width
        height: p.notchRect.height
        Behavior on width { enabled: root.animatesOutline; NumberAnimation { duration: Springs.duration("unfold"); easing: Springs.easing("unfold") } }
        Behavior on height { enabled: root.animatesOutline; NumberAnimation { duration: Springs.duration("unfold"); easing: Springs.easing("unfold") } }

        SidebarShadow {
            source: body
            leftEdge: p.leftEdge
        }
        EdgeShape {
            id: body
            anchors.fill: parent
            leftEdge: p.leftEdge
            curlRadius: Edge.notchCurlRadius
            cornerRadius: Edge.notchCornerRadius
            fillColor: Edge.bezel
            strokeColor: p.isActivityShowing ? Edge.activityStroke : Edge.edgeStroke
            strokeWidth: Edge.outlineWidth
        }

        SidebarRestPill {
            anchors.fill: parent
            visible: opacity > 0
            opacity: root.isOpen ? 0 : 1
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: Edge.crossfade; easing.type: Easing.InOutQuad } }
            presentation: p
            isDropTargeted: root.ui.isDropTargeted
            reduceMotion: root.reduceMotion
            controller: root.controller
        }

        SidebarOpenColumn {
            anchors.fill: parent
            anchors.topMargin: 33
            visible: opacity > 0
            opacity: root.isOpen ? 1 : 0
            scale: root.isOpen ? 1 : 0.96
            transformOrigin: p.leftEdge ? Item.Left : Item.Right
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: Edge.crossfade; easing.type: Easing.InOutQuad } }
            Behavior on scale { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("unfold"); easing: Springs.easing("unfold") } }
            presentation: p
            controller: root.controller
            onCellEntered: (cell) => root.ui.detailCell = cell
        }
    }

    // The orb: a click opens the settings, a drag of 4 points or more moves the sidebar.
    SidebarSettingsOrb {
        id: orb
        objectName: "sidebarOrb"
        z: 3
        x: p.orbCenter.x - width / 2
        y: p.orbCenter.y - height / 2
        Behavior on y { enabled: root.animatesOutline; NumberAnimation { duration: Springs.duration("unfold"); easing: Springs.easing("unfold") } }
        leftEdge: p.leftEdge
        restsOnDisc: root.ui.isCutToShape
        isHovered: root.isHoveringOrb || root.isDraggingOrb
        isArmed: root.isDraggingOrb
        spins: root.orbSpins
        reduceMotion: root.reduceMotion

        Accessible.role: Accessible.Button
        Accessible.name: p.texts.settings
        Accessible.description: p.texts.orbHelp
        Accessible.onPressAction: root.openSettingsFromOrb()

        MouseArea {
            id: orbArea
            property point pressedAt
            // A round target: the corners of the square are not the orb.
            containmentMask: QtObject {
                function contains(point: point): bool { return Math.hypot(point.x - 18, point.y - 18) < 18 }
            }
            anchors.fill: parent
            hoverEnabled: true
            onContainsMouseChanged: root.isHoveringOrb = containsMouse
            onPressed: (mouse) => pressedAt = mapToGlobal(mouse.x, mouse.y)
            onPositionChanged: (mouse) => {
                if (!pressed) return
                const now = mapToGlobal(mouse.x, mouse.y)
                if (!root.isDraggingOrb && !p.isOrbDrag(now.x - pressedAt.x, now.y - pressedAt.y)) return
                root.isDraggingOrb = true
                if (root.controller) root.controller.gripDragChanged(Qt.point(mouse.x, mouse.y))
            }
            onReleased: (mouse) => {
                if (root.isDraggingOrb) {
                    root.isDraggingOrb = false
                    if (root.controller) root.controller.gripDragEnded(Qt.point(mouse.x, mouse.y))
                    return
                }
                root.openSettingsFromOrb()
            }
            ToolTip.visible: containsMouse && !pressed
            ToolTip.delay: 600
            ToolTip.text: p.texts.orbHelp
        }
    }
}
