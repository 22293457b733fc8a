import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// A compact pill that shows the chosen conflict strategy and opens a menu of the cases. `kind` "rule" is
// a rule's strategy (amber while it stops after a match), "plan" the Dry Run's collision handling (always
// the accent). Choosing a case only reports it through `chosen`; the host writes it.
T.AbstractButton {
    id: root

    property string kind: "rule"
    property string selection

    signal chosen(string value)

    readonly property var menuData: StrategyMenus.menu(kind)
    readonly property var current: {
        const cases = menuData.cases
        for (let i = 0; i < cases.length; ++i)
            if (cases[i].value === selection)
                return cases[i]
        return cases[0]
    }
    readonly property color ink: current.amber ? menuData.amber : Colors.zavikAccent
    readonly property string help: Localizer.phrase(current.help, Store.appLanguage)
    // Made on the first click: a list of rule cards would otherwise build a whole menu for every card.
    readonly property Menu menu: menuLoader.item

    implicitWidth: label.implicitWidth + 18
    implicitHeight: 30
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: label.title
    Accessible.description: help
    ToolTip.visible: hovered && !(menu && menu.visible)
    ToolTip.delay: 600
    ToolTip.text: help
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    onClicked: {
        menuLoader.active = true
        menu.popup(root, 0, root.height + 4)
    }

    contentItem: Item {
        Row {
            id: label
            readonly property string title: Localizer.phrase(root.current.value, Store.appLanguage)
            anchors.centerIn: parent
            spacing: 5
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                name: root.current.symbol
                color: root.ink
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: label.title
                font.pixelSize: Type.caption
                font.weight: Type.medium
                color: root.ink
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: Colors.fade(Colors.zavikControlFill, 0.3)
        FocusRing {
            cornerRadius: 8
            visible: root.visualFocus
        }
    }

    Loader {
        id: menuLoader
        active: false
        sourceComponent: caseMenu
    }

    Component {
        id: caseMenu
        PullDownMenu {
            objectName: "strategyMenu"

            T.MenuItem {
                enabled: false
                implicitWidth: header.implicitWidth
                implicitHeight: 24
                contentItem: ZText {
                    id: header
                    leftPadding: 12
                    rightPadding: 12
                    verticalAlignment: Text.AlignVCenter
                    text: Localizer.phrase(root.menuData.header, Store.appLanguage)
                    font.pixelSize: Type.caption
                    font.weight: Type.semibold
                    color: Colors.zavikSubtleText
                }
            }
            CaseItem { entry: root.menuData.cases[0] }
            CaseItem { entry: root.menuData.cases[1] }
        }
    }

    // One case of the open menu: its symbol and title; the current case is not marked.
    component CaseItem: MenuItem {
        id: item
        property var entry
        objectName: "case:" + entry.value
        onTriggered: root.chosen(entry.value)
        implicitWidth: Math.max(180, itemRow.implicitWidth + 24)
        contentItem: Row {
            id: itemRow
            leftPadding: 4
            spacing: 7
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: item.entry.symbol
                color: item.highlighted ? Colors.zavikSelectedText : Colors.primaryText
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: Localizer.phrase(item.entry.value, Store.appLanguage)
                color: item.highlighted ? Colors.zavikSelectedText : Colors.primaryText
            }
        }
    }
}
