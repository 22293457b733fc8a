import QtQuick
import QtQml
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// Suggestions for a source-application condition, shown under the condition row's main line: chips for
// common screenshot tools and a menu of the installed applications with a way to pick any other. A
// choice appends the name to the condition's value.
//
// The host binds `selection` to the condition's value and writes what `selectionEdited(value)` hands it,
// for example `onSelectionEdited: value => card.setConditionValue(identifier, value)`. The strip writes
// nothing itself; it keeps only the applications it found, for as long as it exists.
Column {
    id: strip

    property string selection
    signal selectionEdited(string value)

    spacing: 7

    SourceApplicationSuggestions {
        id: suggestions
        store: Store
        selection: strip.selection
        onSelectionEdited: value => strip.selectionEdited(value)
    }

    Row {
        spacing: 6
        Repeater {
            model: suggestions.chips
            SourceApplicationChip {
                required property var modelData
                objectName: "chip:" + modelData.title
                text: modelData.title
                selected: modelData.isSelected
                onClicked: suggestions.select(modelData.title)
            }
        }
    }

    T.AbstractButton {
        id: menuButton
        objectName: "applicationMenuButton"
        width: Math.min(implicitWidth, strip.width > 0 ? strip.width : implicitWidth)
        implicitWidth: menuLabel.implicitWidth + 18
        implicitHeight: 28
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: suggestions.menuLabel
        Keys.onSpacePressed: clicked()
        Keys.onReturnPressed: clicked()
        onClicked: applicationMenu.popup(menuButton, 0, menuButton.height + 4)
        // Each showing searches while nothing was found yet.
        onVisibleChanged: if (visible) suggestions.discoverIfNeeded()
        Component.onCompleted: if (visible) suggestions.discoverIfNeeded()
        opacity: pressed ? 0.7 : 1

        contentItem: Row {
            id: menuLabel
            leftPadding: 9
            rightPadding: 9
            spacing: 5
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                name: "app.dashed"
                color: Colors.zavikSecondaryText
            }
            ZText {
                objectName: "menuLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, menuButton.width - 35)
                text: suggestions.menuLabel
                font.pixelSize: Type.caption
                font.weight: Type.medium
                color: Colors.zavikSecondaryText
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            radius: height / 2
            color: Colors.fade(Colors.zavikControlFill, 0.3)
            FocusRing {
                cornerRadius: menuButton.height / 2
                visible: menuButton.visualFocus
            }
        }

        PullDownMenu {
            id: applicationMenu
            objectName: "applicationMenu"

            T.MenuItem {
                enabled: false
                implicitWidth: sectionHeader.implicitWidth
                implicitHeight: 24
                contentItem: ZText {
                    id: sectionHeader
                    objectName: "installedHeader"
                    leftPadding: 12
                    rightPadding: 12
                    verticalAlignment: Text.AlignVCenter
                    text: suggestions.texts.installedHeader
                    font.pixelSize: Type.caption
                    font.weight: Type.semibold
                    color: Colors.zavikSubtleText
                }
            }
            Instantiator {
                model: suggestions.installedApplications
                delegate: MenuItem {
                    required property string modelData
                    objectName: "application:" + modelData
                    text: modelData
                    onTriggered: suggestions.select(modelData)
                }
                // After the section header.
                onObjectAdded: (index, object) => applicationMenu.insertItem(index + 1, object)
                onObjectRemoved: (index, object) => applicationMenu.removeItem(object)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "chooseOther"
                text: suggestions.texts.chooseOther
                onTriggered: suggestions.chooseApplication()
            }
        }
    }

    // One fixed suggestion: its name on a capsule, filled while the name is in the value.
    component SourceApplicationChip: T.AbstractButton {
        id: chip
        property bool selected: false
        implicitWidth: chipText.implicitWidth + 18
        implicitHeight: 26
        focusPolicy: Qt.TabFocus
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: selected
        Keys.onSpacePressed: clicked()
        opacity: pressed ? 0.7 : 1
        contentItem: ZText {
            id: chipText
            text: chip.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Type.caption
            font.weight: Type.medium
            color: chip.selected ? Colors.zavikSelectedText : Colors.zavikSecondaryText
        }
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? Colors.zavikSelectedFill : Colors.fade(Colors.zavikControlFill, 0.3)
            Behavior on color { ColorAnimation { duration: Springs.duration("chip"); easing: Springs.easing("chip") } }
            FocusRing {
                cornerRadius: chip.height / 2
                visible: chip.visualFocus
            }
        }
    }
}
