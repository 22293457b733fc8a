import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavik.Ui

// The question a rule-package command asks before it goes on: how to treat rules whose names are taken,
// whether to import rules with high-risk actions (each shown with its actions in full, as plain text),
// or whether to replace an existing file. Modal; the first button is the default one, and Escape or any
// other way out cancels.
Dialog {
    id: dialog

    required property RulePackageTransfer transfer
    readonly property var question: transfer.question
    readonly property var buttons: question.buttons ?? []
    readonly property var riskyRules: question.riskyRules ?? []

    objectName: "ruleImportQuestion"
    parent: Overlay.overlay
    modal: true
    onButtonsChanged: buttons.length > 0 ? open() : close()
    anchors.centerIn: parent
    width: 420
    padding: 22
    closePolicy: Popup.CloseOnEscape
    onRejected: transfer.answer(-1)
    onOpened: buttonRepeater.itemAt(0)?.forceActiveFocus(Qt.TabFocusReason)

    Overlay.modal: ModalBackdrop {}
    background: GlassSurface { cornerRadius: 16 }

    contentItem: ColumnLayout {
        spacing: 12

        SymbolImage {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            name: dialog.riskyRules.length > 0 ? "exclamationmark.triangle.fill" : "square.and.arrow.down"
            color: dialog.riskyRules.length > 0 ? Colors.zavikWarning : Colors.zavikAccent
        }
        ZText {
            objectName: "questionTitle"
            Layout.fillWidth: true
            text: dialog.question.title ?? ""
            font.pixelSize: Type.title3
            font.weight: Type.semibold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        ZText {
            objectName: "questionMessage"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.question.message ?? ""
            color: Colors.zavikSecondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        ZText {
            Layout.fillWidth: true
            visible: dialog.riskyRules.length > 0
            text: dialog.question.riskyTitle ?? ""
            font.pixelSize: Type.caption
            font.weight: Type.semibold
            color: Colors.zavikWarning
            wrapMode: Text.Wrap
        }
        // Scripts can be long: the list scrolls rather than pushing the buttons off the window.
        Flickable {
            objectName: "riskyRules"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(riskyColumn.implicitHeight, 220)
            visible: dialog.riskyRules.length > 0
            contentHeight: riskyColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: OverlayScrollBar {}

            Column {
                id: riskyColumn
                width: parent.width
                spacing: 8
                Repeater {
                    model: dialog.riskyRules
                    delegate: Rectangle {
                        required property var modelData
                        width: riskyColumn.width
                        implicitHeight: ruleColumn.implicitHeight + 16
                        radius: 8
                        color: Colors.fade(Colors.zavikControlFill, 0.44)
                        border.width: 1
                        border.color: Colors.fade(Colors.zavikWarning, 0.5)
                        Column {
                            id: ruleColumn
                            x: 10
                            y: 8
                            width: parent.width - 20
                            spacing: 4
                            ZText {
                                objectName: "riskyRuleName"
                                width: parent.width
                                text: modelData.name
                                font.weight: Type.semibold
                                wrapMode: Text.WrapAnywhere
                            }
                            Repeater {
                                model: modelData.steps
                                delegate: Column {
                                    required property var modelData
                                    width: ruleColumn.width
                                    spacing: 2
                                    ZText {
                                        width: parent.width
                                        text: modelData.action
                                        font.pixelSize: Type.caption
                                        color: Colors.zavikSubtleText
                                        wrapMode: Text.Wrap
                                    }
                                    ZText {
                                        objectName: "riskyStepValue"
                                        width: parent.width
                                        visible: text.length > 0
                                        text: modelData.value
                                        font.family: "monospace"
                                        font.pixelSize: Type.caption
                                        wrapMode: Text.WrapAnywhere
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // Stacked, so that long translations never squeeze: the default answer on top.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            Repeater {
                id: buttonRepeater
                model: dialog.buttons
                delegate: PushButton {
                    required property string modelData
                    required property int index
                    objectName: "questionButton:" + index
                    Layout.fillWidth: true
                    text: modelData
                    prominent: index === 0
                    focusPolicy: Qt.TabFocus
                    onClicked: dialog.transfer.answer(index)
                }
            }
        }
    }
}
