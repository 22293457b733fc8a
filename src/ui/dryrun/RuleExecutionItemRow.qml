import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One item of a run's log: its status symbol, the file, "action → destination" and the status text,
// each on one line; a cut text is shown whole on hover. A delegate of ExecutionPresentation's item model.
Item {
    id: row

    required property string fileName
    required property string detailText
    required property string statusSymbol
    required property string statusSymbolColorRole
    required property real statusSymbolOpacity
    required property string statusText
    required property string statusTextColorRole

    implicitHeight: Math.max(40, content.implicitHeight + 12)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 10
        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            SymbolImage {
                anchors.centerIn: parent
                width: 14
                height: 14
                name: row.statusSymbol
                color: Colors.fade(Colors[row.statusSymbolColorRole], row.statusSymbolOpacity)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            ZText {
                objectName: "fileName"
                Layout.fillWidth: true
                text: row.fileName
                font.pixelSize: 12
                font.weight: Type.semibold
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
            HoverFullText {
                objectName: "detail"
                Layout.fillWidth: true
                text: row.detailText
                font.pixelSize: Type.caption2
                color: Colors.zavikSubtleText
                maximumLineCount: 1
            }
        }
        // A failed script's message can be long: cut on its line, it is shown whole on hover.
        HoverFullText {
            objectName: "statusText"
            Layout.maximumWidth: row.width * 0.4
            text: row.statusText
            font.pixelSize: Type.caption2
            font.weight: Type.medium
            color: Colors[row.statusTextColorRole]
            maximumLineCount: 1
        }
    }
}
