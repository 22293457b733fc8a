import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The four-step guide for a user who has not organised anything yet: where they are, what the step is
// about, its one button, and the strip of steps with the done ones ticked.
FlatSection {
    id: root

    // GettingStarted::card: step, stepTitles, stepIcons, title, detail, actionTitle, actionSymbol, actionEnabled,
    // busy.
    property var card: ({})
    signal actionRequested()

    readonly property int step: card.step ?? 0
    readonly property var titles: card.stepTitles ?? []
    readonly property var icons: card.stepIcons ?? []

    fill: Colors.fade(Colors.zavikZoneBackground, 0.56)
    cornerRadius: 14
    implicitHeight: column.implicitHeight + 36

    Column {
        id: column
        x: 18
        y: 18
        width: root.width - 36
        spacing: 18

        RowLayout {
            width: parent.width
            spacing: 16
            Column {
                Layout.fillWidth: true
                spacing: 4
                ZText {
                    objectName: "guideTitle"
                    width: parent.width
                    text: root.card.title ?? ""
                    font.pixelSize: Type.title3
                    font.weight: Type.semibold
                    wrapMode: Text.Wrap
                }
                ZText {
                    objectName: "guideDetail"
                    width: parent.width
                    text: root.card.detail ?? ""
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                    wrapMode: Text.Wrap
                }
            }
            ToolbarButton {
                objectName: "guideAction"
                Layout.leftMargin: 16
                Layout.minimumWidth: implicitWidth
                text: root.card.actionTitle ?? ""
                systemImage: root.card.actionSymbol ?? ""
                enabled: root.card.actionEnabled ?? true
                busy: root.card.busy ?? false
                focusPolicy: Qt.TabFocus
                onClicked: root.actionRequested()
            }
        }

        // The step strip: markers at least 82 wide, connectors sharing the width that is left.
        RowLayout {
            objectName: "stepStrip"
            width: parent.width
            spacing: 0
            Repeater {
                model: root.titles.length
                delegate: RowLayout {
                    id: stepCell
                    required property int index
                    readonly property bool done: index < root.step
                    readonly property bool current: index === root.step
                    readonly property bool last: index === root.titles.length - 1
                    Layout.fillWidth: !last
                    Layout.alignment: Qt.AlignTop
                    spacing: 0
                    Column {
                        Layout.minimumWidth: 82
                        Layout.alignment: Qt.AlignTop
                        spacing: 7
                        Rectangle {
                            width: 28
                            height: 28
                            radius: 14
                            color: stepCell.done ? Colors.fade(Colors.zavikAccent, 0.16)
                                                 : stepCell.current ? Colors.zavikAccent
                                                                    : Colors.fade(Colors.zavikControlFill, 0.52)
                            SymbolImage {
                                anchors.centerIn: parent
                                width: 11
                                height: 11
                                name: stepCell.done ? "checkmark" : root.icons[stepCell.index]
                                color: stepCell.done ? Colors.zavikAccent
                                                     : stepCell.current ? Colors.zavikSelectedText : Colors.zavikSubtleText
                            }
                        }
                        ZText {
                            objectName: "stepTitle"
                            text: root.titles[stepCell.index]
                            font.pixelSize: Type.caption
                            font.weight: stepCell.current ? Type.semibold : Type.medium
                            color: stepCell.index > root.step ? Colors.zavikSubtleText : Colors.zavikSecondaryText
                            maximumLineCount: 1
                        }
                    }
                    Rectangle {
                        visible: !stepCell.last
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 14
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        implicitHeight: 1
                        color: stepCell.done ? Colors.fade(Colors.zavikAccent, 0.72) : Colors.fade(Colors.zavikHairline, 0.86)
                    }
                }
            }
        }
    }
}
