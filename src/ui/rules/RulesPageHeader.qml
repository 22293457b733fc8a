import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The rules page's one header row: the summary on the left, and on the right the new-rule menu, the
// folder and scan buttons and the more menu. Texts, enabled states and commands come from the page.
Item {
    id: root

    required property RulesPageController controller
    readonly property var texts: controller.texts
    readonly property alias newRuleMenu: newRuleMenu
    readonly property alias moreMenu: moreMenu

    implicitHeight: row.implicitHeight + 12

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        spacing: 12

        ZText {
            objectName: "summary"
            Layout.fillWidth: true
            Layout.minimumWidth: 12
            Layout.leftMargin: 56
            Layout.alignment: Qt.AlignVCenter
            text: root.controller.rulesSummaryText
            font.pixelSize: Type.caption
            font.weight: Type.medium
            color: Colors.zavikSubtleText
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        ToolbarButton {
            id: newRuleButton
            objectName: "newRuleButton"
            text: root.texts.add
            systemImage: "plus"
            focusPolicy: Qt.TabFocus
            Layout.minimumWidth: implicitWidth
            Accessible.role: Accessible.ButtonMenu
            onClicked: newRuleMenu.openBelow(newRuleButton)
        }
        ToolbarButton {
            objectName: "folderButton"
            text: root.texts.folder
            systemImage: "folder.badge.plus"
            focusPolicy: Qt.TabFocus
            Layout.minimumWidth: implicitWidth
            onClicked: root.controller.pickMonitoredFolder()
        }
        ToolbarButton {
            objectName: "scanButton"
            text: root.texts.scan
            systemImage: "arrow.clockwise"
            enabled: !root.controller.isScanning
            busy: root.controller.isScanning
            focusPolicy: Qt.TabFocus
            Layout.minimumWidth: implicitWidth
            onClicked: root.controller.scan()
        }
        T.AbstractButton {
            id: moreButton
            objectName: "moreButton"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: root.texts.more
            ToolTip.visible: hovered && !moreMenu.visible
            ToolTip.delay: 600
            ToolTip.text: root.texts.more
            Keys.onSpacePressed: clicked()
            onClicked: moreMenu.popup(moreButton, moreButton.width - moreMenu.width, moreButton.height + 4)
            scale: pressed ? 0.96 : 1
            Behavior on scale { NumberAnimation { duration: Springs.duration("press"); easing: Springs.easing("press") } }
            contentItem: Item {
                SymbolImage {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    name: "ellipsis"
                    color: moreButton.pressed ? Colors.primaryText : Colors.zavikSecondaryText
                }
            }
            background: Item {
                FocusRing {
                    cornerRadius: 8
                    visible: moreButton.visualFocus
                }
            }
        }
    }

    PullDownMenu {
        id: newRuleMenu
        objectName: "newRuleMenu"
        // The template section is built again at every opening, in the language of the moment.
        property var templates: []
        function openBelow(button) {
            templates = root.controller.newRuleTemplates()
            popup(button, 0, button.height + 4)
        }

        PageMenuItem {
            objectName: "customRule"
            text: root.texts.customRule
            symbol: "slider.horizontal.3"
            onTriggered: root.controller.addRule()
        }
        MenuSeparator {}
        // Menus have no section header: a label that takes no clicks.
        T.MenuItem {
            objectName: "templateSection"
            enabled: false
            implicitWidth: sectionLabel.implicitWidth
            implicitHeight: 24
            contentItem: ZText {
                id: sectionLabel
                leftPadding: 12
                rightPadding: 12
                verticalAlignment: Text.AlignVCenter
                text: root.texts.fromTemplate
                font.pixelSize: Type.caption
                font.weight: Type.semibold
                color: Colors.zavikSubtleText
            }
        }
        Instantiator {
            model: newRuleMenu.templates
            delegate: PageMenuItem {
                required property var modelData
                required property int index
                objectName: "template:" + index
                text: modelData.title
                symbol: modelData.systemImage
                help: modelData.subtitle
                onTriggered: root.controller.createRule(index)
            }
            onObjectAdded: (index, object) => newRuleMenu.insertItem(index + 3, object)
            onObjectRemoved: (index, object) => newRuleMenu.removeItem(object)
        }
    }

    PullDownMenu {
        id: moreMenu
        objectName: "moreMenu"
        PageMenuItem {
            objectName: "history"
            text: root.texts.history
            symbol: "clock.arrow.circlepath"
            onTriggered: root.controller.showHistory()
        }
        PageMenuItem {
            objectName: "health"
            text: root.texts.health
            symbol: "checklist.checked"
            onTriggered: root.controller.inspectRuleHealth()
        }
        PageMenuItem {
            objectName: "trash"
            text: root.texts.trash
            symbol: "trash"
            onTriggered: root.controller.showTrashPanel()
        }
        MenuSeparator {}
        PageMenuItem {
            objectName: "import"
            text: root.texts["import"]
            symbol: "square.and.arrow.down"
            enabled: !root.controller.packages.isBusy
            onTriggered: root.controller.packages.importRulePackage()
        }
        PageMenuItem {
            objectName: "export"
            text: root.texts["export"]
            symbol: "square.and.arrow.up"
            enabled: root.controller.canExport && !root.controller.packages.isBusy
            onTriggered: root.controller.packages.exportAllRules()
        }
        MenuSeparator {}
        PageMenuItem {
            objectName: "settings"
            text: root.texts.settings
            symbol: "gearshape"
            onTriggered: root.controller.openSettings()
        }
    }

    component PageMenuItem: MenuItem {
        id: item
        property string symbol
        property string help
        readonly property color ink: !enabled ? Colors.fade(Colors.secondaryText, 0.5)
                                              : (highlighted ? Colors.zavikSelectedText : Colors.primaryText)
        implicitWidth: Math.max(200, itemRow.implicitWidth + 24)
        ToolTip.visible: help.length > 0 && hovered
        ToolTip.delay: 600
        ToolTip.text: help
        contentItem: Row {
            id: itemRow
            leftPadding: 4
            spacing: 7
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: item.symbol
                color: item.ink
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: item.text
                color: item.ink
            }
        }
    }
}
