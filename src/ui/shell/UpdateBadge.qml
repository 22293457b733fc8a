import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// The capsule in the window's corner while a newer version is offered: offer, download, restart. It
// takes no keyboard focus; the whole capsule is clickable.
T.AbstractButton {
    id: root

    required property UpdateBadgePresentation badge

    implicitWidth: row.implicitWidth + 20
    implicitHeight: Math.max(28, row.implicitHeight)
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    Accessible.name: badge.label
    ToolTip.visible: hovered
    ToolTip.text: badge.help
    ToolTip.delay: 600
    onClicked: badge.activate()

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Colors.materialUltraThin
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Colors.fade(Colors.zavikSuccess, root.pressed ? 0.24 : 0.15)
            border.width: 1
            border.color: Colors.fade(Colors.zavikSuccess, 0.62)
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: root.badge.symbol
                color: Colors.zavikSuccess
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.badge.label
                font.pixelSize: 12
                font.weight: Type.semibold
                color: Colors.zavikSuccess
                maximumLineCount: 1
            }
        }
    }
}
