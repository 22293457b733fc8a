import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The header button that opens the quick panel under itself where no tray shows Zavik: the automation's
// state, as the panel's header reads it. Hidden wherever a tray is there.
T.AbstractButton {
    id: root

    readonly property QuickPanelButtonPresentation presentation: state

    visible: state.isShown
    leftPadding: 10
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(28, implicitContentHeight)
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    text: state.text
    Accessible.name: state.text
    onClicked: {
        const corner = root.mapToGlobal(0, 0)
        state.open(Qt.rect(corner.x, corner.y, root.width, root.height))
    }

    QuickPanelButtonPresentation {
        id: state
        store: Store
    }

    background: Rectangle {
        radius: height / 2
        color: root.hovered ? Colors.materialThin : Colors.materialUltraThin
        border.width: 0.6
        border.color: Colors.zavikPanelStroke
        FocusRing {
            cornerRadius: height / 2
            visible: root.visualFocus
        }
    }
    contentItem: Row {
        id: row
        spacing: 6
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: state.systemImage
            color: Colors.zavikSecondaryText
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            text: state.text
            font.pixelSize: 12
            font.weight: Type.semibold
            color: Colors.zavikSecondaryText
        }
    }
}
