import QtQuick
import Zavik.Ui

// One labelled figure beside an icon, for the summary rows of the review panels. The caller translates
// the title and formats the value; the card stretches to the width its row gives it.
Item {
    id: root

    property string title
    property string value
    property string systemImage
    property color tint: Colors.zavikAccent

    implicitWidth: 10 + 24 + 9 + Math.max(titleText.implicitWidth, valueText.implicitWidth) + 10
    implicitHeight: 52
    Accessible.role: Accessible.StaticText
    Accessible.name: title + " " + value

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Colors.fade(Colors.zavikControlFill, 0.14)
    }

    Row {
        x: 10
        width: root.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9

        Item {
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            SymbolImage {
                objectName: "metricIcon"
                anchors.centerIn: parent
                width: 13
                height: 13
                name: root.systemImage
                color: root.tint
            }
        }
        Column {
            width: Math.max(0, parent.width - 24 - 9)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            ZText {
                id: titleText
                objectName: "metricTitle"
                width: parent.width
                text: root.title
                font.pixelSize: Type.caption2
                font.weight: Type.medium
                color: Colors.zavikSubtleText
                // A long translated label loses a point before it is cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Type.caption2 - 1
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            ZText {
                id: valueText
                objectName: "metricValue"
                width: parent.width
                text: root.value
                font.pixelSize: Type.callout
                font.weight: Type.semibold
                // A long figure shrinks to 78 % before it is cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(Type.callout * 0.78)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
