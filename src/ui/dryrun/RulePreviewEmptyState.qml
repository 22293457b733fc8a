import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// A card for a list with nothing to show: a seal, a title and a message, shown as given (the caller
// translates them). The card keeps its content at the leading edge. A list that is empty because of a
// fault shows a warning sign instead of the seal, as does the same card telling of a fault over a list.
Item {
    id: card

    property string title
    property string message
    property bool isWarning: false

    implicitHeight: content.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: title
    Accessible.description: message

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Colors.fade(Colors.zavikControlFill, 0.2)
    }

    RowLayout {
        id: content
        x: 12
        width: card.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        SymbolImage {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            Layout.alignment: Qt.AlignVCenter
            name: card.isWarning ? "exclamationmark.triangle" : "checkmark.seal"
            color: card.isWarning ? Colors.zavikWarning : Colors.zavikAccent
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            ZText {
                objectName: "emptyTitle"
                width: parent.width
                text: card.title
                font.pixelSize: Type.callout
                font.weight: Type.semibold
                wrapMode: Text.Wrap
            }
            ZText {
                objectName: "emptyMessage"
                width: parent.width
                text: card.message
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
            }
        }
    }
}
