import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavik.Ui

// The live window onto one foreground run, over the rules page while the store holds its session: the
// stage, the rule and action, the strip of stages, the progress, the log of every item and the actions
// that fit the stage. It never changes the session; ExecutionPresentation reads it and calls the store.
GlassSurface {
    id: panel

    readonly property ExecutionPresentation presentation: run

    width: 640
    height: 540
    cornerRadius: 24

    ExecutionPresentation {
        id: run
        objectName: "executionPresentation"
        store: Store
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 16

        // Header
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Item {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                Layout.alignment: Qt.AlignTop
                SymbolImage {
                    objectName: "stageSymbol"
                    anchors.centerIn: parent
                    width: run.headerSymbolSize
                    height: run.headerSymbolSize
                    name: run.headerSymbol
                    color: Colors[run.headerColorRole]
                }
            }
            // A plain column: a layout kept the height of a line that wrapped only while the panel was still
            // being sized, and the gap stayed under it.
            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                ZText {
                    objectName: "stageTitle"
                    width: parent.width
                    text: run.stageTitle
                    font.pixelSize: Type.headline
                    font.weight: Type.semibold
                    wrapMode: Text.Wrap
                }
                ZText {
                    objectName: "ruleLine"
                    width: parent.width
                    text: run.ruleLine
                    font.pixelSize: Type.subheadline
                    font.weight: Type.semibold
                    color: Colors.zavikSecondaryText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
                ZText {
                    objectName: "actionLine"
                    width: parent.width
                    text: run.actionLine
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
            }
            AbstractButton {
                id: closeButton
                objectName: "closeButton"
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Layout.alignment: Qt.AlignTop
                enabled: !run.isRunning
                focusPolicy: Qt.TabFocus
                Accessible.name: run.closeHelp
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: run.closeHelp
                Keys.onSpacePressed: clicked()
                onClicked: run.close()
                background: Rectangle {
                    radius: 8
                    color: closeButton.pressed ? Colors.fade(Colors.zavikControlFill, 0.8) : "transparent"
                    FocusRing {
                        cornerRadius: 8
                        visible: closeButton.visualFocus
                    }
                }
                contentItem: Item {
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 12
                        height: 12
                        name: "xmark"
                        color: closeButton.enabled ? Colors.zavikSecondaryText : Colors.fade(Colors.zavikSubtleText, 0.45)
                    }
                }
            }
        }

        RuleExecutionStageStrip {
            objectName: "stageStrip"
            Layout.fillWidth: true
            elements: run.stripElements
        }

        RuleExecutionProgressSummary {
            objectName: "progressSummary"
            Layout.fillWidth: true
            progressValue: run.progressValue
            percentText: run.percentText
            counters: run.counters
        }

        // The log of every item, following the latest active one.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 16
            color: Colors.fade(Colors.zavikInsetPanel, 0.38)
            border.width: 1
            border.color: Colors.fade(Colors.zavikPanelStroke, 0.36)

            ListView {
                id: log
                objectName: "itemLog"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                topMargin: 10
                bottomMargin: 10
                leftMargin: 10
                rightMargin: 10
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                model: run.items
                ScrollBar.vertical: OverlayScrollBar { policy: ScrollBar.AlwaysOn }
                delegate: RuleExecutionItemRow {
                    width: log.width - 20
                }
                add: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Springs.duration("overlay"); easing: Springs.easing("overlay") }
                }
                remove: Transition {
                    NumberAnimation { property: "opacity"; to: 0; duration: Springs.duration("overlay"); easing: Springs.easing("overlay") }
                }

                // Scrolls after one turn of the event loop, so a row just added is in the list; the
                // first scroll after the log comes on screen is instant, later ones glide.
                property bool glides: false
                readonly property string followedItem: run.latestActiveItemId
                onFollowedItemChanged: scrollLater.restart()
                Component.onCompleted: scrollLater.restart()
                Timer {
                    id: scrollLater
                    interval: 0
                    onTriggered: {
                        const index = run.latestActiveIndex
                        if (index < 0) return
                        if (log.glides) {
                            glide.from = log.contentY
                            log.positionViewAtIndex(index, ListView.End)
                            glide.to = log.contentY
                            if (glide.from !== glide.to) glide.restart()
                        } else {
                            log.positionViewAtIndex(index, ListView.End)
                        }
                        log.glides = true
                    }
                }
                NumberAnimation {
                    id: glide
                    target: log
                    property: "contentY"
                    duration: Springs.duration("step")
                    easing: Springs.easing("step")
                }
            }
        }

        // Footer
        GridLayout {
            id: footer
            Layout.fillWidth: true
            // Beside the buttons a message gets what they leave; where that is too little to read it
            // (long button texts, as in German), the message takes its own line above them.
            readonly property bool stacked: footerText.text !== ""
                && width - footerButtons.implicitWidth - columnSpacing < Math.min(footerText.implicitWidth, 240)
            columns: stacked ? 1 : 2
            columnSpacing: 10
            rowSpacing: 8
            // A failure's message can run long: two lines, and all of it on hover.
            HoverFullText {
                id: footerText
                objectName: "footerText"
                Layout.fillWidth: true
                text: run.footerText
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
            // A positioner, not the layout, places these: it follows buttons shown and hidden by stage.
            Row {
                id: footerButtons
                objectName: "footerButtons"
                Layout.alignment: Qt.AlignRight
                spacing: 10
                ToolbarButton {
                    objectName: "stopButton"
                    visible: run.isRunning
                    systemImage: "stop.circle"
                    text: run.texts.stop
                    focusPolicy: Qt.TabFocus
                    onClicked: run.cancel()
                }
                ToolbarButton {
                    objectName: "logsButton"
                    visible: !run.isRunning
                    systemImage: "clock.arrow.circlepath"
                    text: run.texts.viewLogs
                    focusPolicy: Qt.TabFocus
                    onClicked: run.openLogs()
                }
                ToolbarButton {
                    objectName: "undoButton"
                    visible: !run.isRunning
                    enabled: run.canUndo
                    systemImage: "arrow.uturn.backward"
                    text: run.texts.undo
                    focusPolicy: Qt.TabFocus
                    onClicked: run.undo()
                }
                ZavikWhitePillButtonStyle {
                    objectName: "doneButton"
                    visible: !run.isRunning
                    text: run.texts.done
                    fontSize: 13
                    horizontalPadding: 18
                    height: 34
                    onClicked: run.close()
                }
            }
        }
    }
}
