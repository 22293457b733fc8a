import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The error alert above everything in the window: a title, the message exactly as the store set it (an
// empty one too) and OK, which Return, Enter and Escape press as well.
FocusScope {
    id: root

    property string title
    property string message
    property string okText
    signal dismiss()

    Keys.onEscapePressed: root.dismiss()
    Keys.onReturnPressed: root.dismiss()
    Keys.onEnterPressed: root.dismiss()

    ModalBackdrop {}

    GlassSurface {
        anchors.centerIn: parent
        width: 360
        height: column.implicitHeight + 48
        cornerRadius: 16
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.title
        Accessible.description: root.message

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12
            SymbolImage {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                name: "exclamationmark.triangle.fill"
                color: Colors.zavikWarning
            }
            ZText {
                objectName: "alertTitle"
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: Type.title3
                font.weight: Type.semibold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ZText {
                objectName: "alertMessage"
                Layout.fillWidth: true
                visible: root.message.length > 0
                text: root.message
                color: Colors.zavikSecondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            PushButton {
                objectName: "alertOK"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                prominent: true
                focus: true
                text: root.okText
                onClicked: root.dismiss()
            }
        }
    }
}
