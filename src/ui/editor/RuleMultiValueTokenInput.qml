import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// Several entries of one value as removable chips, with a draft field for the next one. Chips and draft
// come from TokenInputController, each chip read in the interface language (a category by its name in it);
// showing a value never writes it, the first user edit writes the canonical form through `valueEdited`.
Rectangle {
    id: root

    property string value
    // A condition kind's raw value, or an exclusion kind's with `exclusion` set.
    property string kind
    property bool exclusion: false
    property string placeholder
    readonly property TokenInputController controller: tokens

    signal valueEdited(string value)

    implicitWidth: 240
    implicitHeight: column.implicitHeight + 8
    radius: 7
    color: Colors.fade(Colors.zavikControlFill, 0.42)
    border.width: 0.7
    border.color: Colors.fade(Colors.zavikHairline, 0.72)

    TokenInputController {
        id: tokens
        kind: root.kind
        exclusion: root.exclusion
        language: Store.appLanguage
        value: root.value
        onValueEdited: value => root.valueEdited(value)
        // Chips taken from the draft or a reload: the field shows the new draft even while typed in.
        onDraftReplaced: draft => {
            if (draftField.text !== draft)
                draftField.text = draft
        }
    }

    Column {
        id: column
        x: 6
        y: 4
        width: parent.width - 12
        spacing: 5

        Flow {
            objectName: "chips"
            width: parent.width
            visible: tokens.tokens.length > 0
            spacing: 6
            Repeater {
                model: tokens.labels
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    required property int index
                    implicitWidth: entry.implicitWidth + 8 + 4 + 16 + 3
                    implicitHeight: 24
                    radius: 12
                    color: Colors.fade(Colors.zavikControlFill, 0.52)
                    border.width: 0.7
                    border.color: Colors.fade(Colors.zavikHairline, 0.76)
                    ZText {
                        id: entry
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData
                        font.pixelSize: Type.caption2
                        font.weight: Type.medium
                        color: Colors.zavikSecondaryText
                        maximumLineCount: 1
                    }
                    T.AbstractButton {
                        id: remove
                        objectName: "removeChip"
                        x: entry.x + entry.implicitWidth + 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        focusPolicy: Qt.TabFocus
                        Accessible.name: Localizer.phrase("删除", Store.appLanguage)
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: Accessible.name
                        onClicked: tokens.removeToken(chip.index)
                        Keys.onSpacePressed: clicked()
                        contentItem: Item {
                            SymbolImage {
                                anchors.centerIn: parent
                                width: 7
                                height: 7
                                name: "xmark"
                                color: Colors.zavikSubtleText
                            }
                        }
                        background: Rectangle {
                            radius: 8
                            color: "transparent"
                            FocusRing {
                                cornerRadius: 8
                                anchors.margins: -1
                                visible: remove.visualFocus
                            }
                        }
                    }
                }
            }
        }

        RuleEditingTextField {
            id: draftField
            objectName: "draftField"
            width: parent.width
            height: 24
            placeholder: root.placeholder
            value: tokens.draft
            onEdited: text => tokens.editDraft(text)
            onCommitted: tokens.commitDraft()
        }
    }
}
