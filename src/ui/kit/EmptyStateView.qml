import QtQuick
import Zavik.Ui

// The centred placeholder of a page with nothing to list: a large symbol, a title and a message, all
// shown as given (the caller translates them).
FlatSection {
    id: root

    property string title
    property string message
    property string systemImage

    fill: "transparent"
    cornerRadius: 14

    Column {
        id: stack
        readonly property real widest: root.width - 56
        anchors.centerIn: parent
        spacing: 12

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            name: root.systemImage
            color: Colors.secondaryText
        }
        ZText {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, stack.widest)
            text: root.title
            font.pixelSize: Type.title3
            font.weight: Type.semibold
            wrapMode: Text.Wrap
        }
        ZText {
            objectName: "emptyMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, stack.widest)
            text: root.message
            font.pixelSize: Type.callout
            color: Colors.secondaryText
            wrapMode: Text.Wrap
        }
    }
}
