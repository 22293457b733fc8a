import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// One plan of the review queue: tick mark, file and route, that a permanent deletion cannot be undone, block
// reason, action and rule, remove button. Every text but the remove help, the deletion note and the hold box
// is data and shown as written. A ticked row differs only by its tick. A plan held because its folder is new shows its reason in a box that releases it (and holds
// it again), as a Dry Run's protected row does, and beside it the release of every plan its folder holds.
Item {
    id: row

    required property string fileName
    required property string route
    required property bool hasBlockReason
    required property string blockReason
    required property string actionName
    required property string irreversibleNote // empty: the plan's step can be undone
    required property string ruleName
    required property bool isSelected
    required property string holdState // "held", "released" or empty: no box
    required property string holdText
    required property string holdHelp
    required property string folderReleaseText // empty: no release of the whole folder
    required property string folderReleaseHelp
    property string removeHelp

    signal toggled()
    signal removeRequested()
    signal holdToggled()
    signal folderReleased()

    implicitHeight: content.implicitHeight + 16
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: fileName
    Accessible.description: route
    Accessible.checked: isSelected
    Keys.onSpacePressed: row.toggled()

    FocusRing {
        cornerRadius: 6
        anchors.margins: 2
        visible: row.activeFocus
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        SymbolImage {
            objectName: "tick"
            Layout.preferredWidth: 15
            Layout.preferredHeight: 15
            name: row.isSelected ? "checkmark.circle.fill" : "circle"
            color: row.isSelected ? Colors.zavikAccent : Colors.zavikSubtleText
            TapHandler { onTapped: row.toggled() }
        }

        // The whole column, empty space included, toggles the tick.
        Item {
            Layout.fillWidth: true
            implicitHeight: main.implicitHeight
            Column {
                id: main
                width: parent.width
                spacing: 3
                ZText {
                    width: parent.width
                    text: row.fileName
                    font.pixelSize: 12
                    font.weight: Type.medium
                    elide: Text.ElideRight
                }
                ZText {
                    objectName: "route"
                    width: parent.width
                    text: row.route
                    font.pixelSize: 10
                    font.family: "monospace"
                    color: Colors.zavikSecondaryText
                    elide: Text.ElideMiddle
                }
                ZText {
                    objectName: "irreversibleNote"
                    width: parent.width
                    visible: row.irreversibleNote.length > 0
                    text: row.irreversibleNote
                    font.pixelSize: 10
                    font.weight: Type.medium
                    color: Colors.zavikDanger
                    elide: Text.ElideRight
                }
                ZText {
                    width: parent.width
                    visible: row.hasBlockReason && row.holdState.length === 0
                    text: row.blockReason
                    font.pixelSize: 10
                    font.weight: Type.medium
                    color: Colors.zavikWarning
                    elide: Text.ElideRight
                }
                // Room for the hold box, which lies above the column's tap area.
                Item {
                    visible: row.holdState.length > 0
                    width: parent.width
                    height: hold.implicitHeight
                }
            }
            TapHandler { onTapped: row.toggled() }

            TickBoxButton {
                id: hold
                objectName: "holdToggle"
                visible: row.holdState.length > 0
                enabled: visible
                y: main.height - height
                naturalWidth: holdLabel.naturalWidth
                implicitHeight: holdLabel.implicitHeight + 2
                focusPolicy: Qt.StrongFocus
                checked: row.holdState === "held"
                Accessible.name: row.holdText
                help: row.holdHelp
                onClicked: row.holdToggled()
                contentItem: Row {
                    id: holdLabel
                    spacing: 5
                    readonly property color ink: hold.checked ? Colors.zavikWarning : Colors.zavikSecondaryText
                    readonly property real naturalWidth: 16 + holdName.implicitWidth
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11
                        height: 11
                        name: hold.boxSymbol
                        color: holdLabel.ink
                    }
                    ZText {
                        id: holdName
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, Math.min(implicitWidth, hold.width - 16))
                        text: row.holdText
                        font.pixelSize: 10
                        font.weight: Type.medium
                        color: holdLabel.ink
                        elide: Text.ElideRight
                    }
                }
            }

            // Beside the box, while the folder holds more plans as new: all of them released at once.
            FolderReleaseButton {
                box: hold
                implicitHeight: hold.implicitHeight
                focusPolicy: Qt.StrongFocus
                text: row.folderReleaseText
                help: row.folderReleaseHelp
                onClicked: row.folderReleased()
            }
        }

        Column {
            Layout.minimumWidth: 72
            Layout.maximumWidth: 180
            Layout.preferredWidth: Math.max(action.implicitWidth, rule.visible ? rule.implicitWidth : 0)
            spacing: 3
            ZText {
                id: action
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: row.actionName
                font.pixelSize: 11
                font.weight: Type.medium
                color: Colors.zavikSecondaryText
                wrapMode: Text.Wrap
            }
            ZText {
                id: rule
                width: parent.width
                visible: row.ruleName.length > 0
                horizontalAlignment: Text.AlignRight
                text: row.ruleName
                font.pixelSize: 10
                color: Colors.zavikAccentText
                elide: Text.ElideRight
            }
        }

        T.AbstractButton {
            id: remove
            objectName: "remove"
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            focusPolicy: Qt.StrongFocus
            Accessible.name: row.removeHelp
            ToolTip.visible: hovered
            ToolTip.text: row.removeHelp
            onClicked: row.removeRequested()
            // Removing a plan moves the next one's button here: a double click removes one plan only.
            LayoutShiftGuard { anchors.fill: parent }
            contentItem: Item {
                SymbolImage {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    name: "xmark"
                    color: Colors.zavikSubtleText
                }
            }
            background: Item {
                FocusRing {
                    cornerRadius: 11
                    anchors.margins: 0
                    visible: remove.visualFocus
                }
            }
        }
    }
}
