import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The "…" menu of a row or group card: move up, move down, duplicate. An item is there only when its
// host offers it, and a move that cannot happen is shown disabled.
RuleBuilderIconButton {
    id: root

    property bool offersMoveUp: true
    property bool offersMoveDown: true
    property bool offersDuplicate: true
    property bool canMoveUp: false
    property bool canMoveDown: false
    // The duplicate item's source phrase: "复制条件", "复制动作" or "复制条件组".
    property string duplicateTitle
    readonly property Menu menu: rowMenu

    signal moveUp()
    signal moveDown()
    signal duplicate()

    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }

    visible: offersMoveUp || offersMoveDown || offersDuplicate
    symbol: "ellipsis"
    help: phrase(duplicateTitle)
    Accessible.role: Accessible.ButtonMenu
    onClicked: rowMenu.popup(root, 0, root.height + 2)

    PullDownMenu {
        id: rowMenu
        RuleBuilderMenuItem {
            objectName: "moveUp"
            offered: root.offersMoveUp
            enabled: root.canMoveUp
            title: root.phrase("上移")
            symbol: "arrow.up"
            onTriggered: root.moveUp()
        }
        RuleBuilderMenuItem {
            objectName: "moveDown"
            offered: root.offersMoveDown
            enabled: root.canMoveDown
            title: root.phrase("下移")
            symbol: "arrow.down"
            onTriggered: root.moveDown()
        }
        RuleBuilderMenuItem {
            objectName: "duplicate"
            offered: root.offersDuplicate
            title: root.phrase(root.duplicateTitle)
            symbol: "doc.on.doc"
            onTriggered: root.duplicate()
        }
    }
}
