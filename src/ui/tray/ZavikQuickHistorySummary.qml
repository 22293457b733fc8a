import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The quick panel's history readout: seven daily bars with weekday labels, the strip of the leading file
// types with its legend, and three counters. The whole readout is one button that takes no focus.
T.AbstractButton {
    id: summary

    readonly property QuickHistoryPresentation presentation: history

    Layout.fillWidth: true
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 9
    bottomPadding: 9
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: counters.count > 0 ? history.counters[0].label : ""

    QuickHistoryPresentation {
        id: history
        store: Store
        availableWidth: readout.width
    }

    contentItem: ColumnLayout {
        id: readout
        spacing: 10

        RowLayout {
            objectName: "dailyChart"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 2
            spacing: 5
            Repeater {
                model: history.dailyColumns
                ColumnLayout {
                    id: column
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    spacing: 4
                    Item {
                        objectName: "barArea"
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 26
                        implicitHeight: 42
                        Rectangle {
                            objectName: "dayBar"
                            anchors.bottom: parent.bottom
                            width: 26
                            height: column.modelData.barHeight
                            radius: 3
                            color: Colors.fade(Colors[column.modelData.color], column.modelData.opacity)
                        }
                        ZText {
                            objectName: "dayCount"
                            visible: column.modelData.countText.length > 0
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: -12
                            text: column.modelData.countText
                            font.pixelSize: 8
                            font.weight: Type.bold
                            color: Colors.zavikSecondaryText
                        }
                    }
                    ZText {
                        objectName: "dayLabel"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 26
                        horizontalAlignment: Text.AlignHCenter
                        text: column.modelData.dayLabel
                        font.pixelSize: 8
                        font.weight: Type.semibold
                        color: Colors.zavikSubtleText
                        elide: Text.ElideRight
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "typeStrip"
            Layout.fillWidth: true
            spacing: 5
            Row {
                Layout.fillWidth: true
                Layout.preferredHeight: 9
                spacing: 3
                Repeater {
                    model: history.typeSegments
                    Rectangle {
                        required property var modelData
                        objectName: "typeSegment"
                        width: modelData.width
                        height: 9
                        radius: 3
                        color: Colors.fade(Colors[modelData.color], modelData.opacity)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 12
                spacing: 8
                Repeater {
                    model: history.legend
                    RowLayout {
                        id: legendItem
                        required property var modelData
                        spacing: 4
                        Rectangle {
                            implicitWidth: 6
                            implicitHeight: 6
                            radius: 3
                            color: Colors.fade(Colors[legendItem.modelData.color], legendItem.modelData.opacity)
                        }
                        ZText {
                            objectName: "legendText"
                            text: legendItem.modelData.text
                            font.pixelSize: 9
                            font.weight: Type.medium
                            color: Colors.zavikSubtleText
                            maximumLineCount: 1
                        }
                    }
                }
                Item { Layout.fillWidth: true }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                id: counters
                model: history.counters
                ZavikQuickHistoryMetric {
                    required property var modelData
                    value: modelData.value
                    label: modelData.label
                }
            }
        }
    }
}
