import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One rule of the health check: its status symbol, name, "paused" mark and counts, then the issues the
// presentation chose to show (or the line that there is none).
Rectangle {
    id: root

    property var report: ({})
    property string pausedText
    property string noIssuesText
    property var tintOf: role => Colors.zavikAccent

    implicitHeight: column.implicitHeight + 20
    radius: 11
    color: Colors.fade(Colors.zavikControlFill, 0.18)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 16
                SymbolImage {
                    objectName: "status"
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    name: root.report.statusSymbol || ""
                    color: root.tintOf(root.report.statusTint)
                }
            }
            // The name takes all the room the counts leave (the paused mark right after it) and is cut only
            // when that room runs out.
            Item {
                Layout.fillWidth: true
                implicitHeight: ruleName.implicitHeight
                ZText {
                    id: ruleName
                    objectName: "ruleName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (paused.visible ? paused.implicitWidth + 10 : 0))
                    text: root.report.ruleName || ""
                    font.pixelSize: Type.callout
                    font.weight: Type.semibold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                ZText {
                    id: paused
                    objectName: "paused"
                    x: ruleName.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.report.isPaused === true
                    text: root.pausedText
                    font.pixelSize: Type.caption2
                    font.weight: Type.semibold
                    color: Colors.zavikSubtleText
                }
            }
            ZText {
                objectName: "counts"
                text: root.report.countsText || ""
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
            }
        }

        ZText {
            objectName: "noIssues"
            Layout.leftMargin: 30
            visible: (root.report.issues || []).length === 0
            text: root.noIssuesText
            font.pixelSize: Type.caption
            color: Colors.zavikAccent
        }
        Repeater {
            model: root.report.issues || []
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.leftMargin: 30
                spacing: 8
                Item {
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 16
                    Layout.alignment: Qt.AlignTop
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        name: modelData.systemImage
                        color: root.tintOf(modelData.tint)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    ZText {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.pixelSize: Type.caption
                        font.weight: Type.semibold
                        wrapMode: Text.Wrap
                    }
                    ZText {
                        Layout.fillWidth: true
                        text: modelData.detail
                        font.pixelSize: Type.caption2
                        color: Colors.zavikSubtleText
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
