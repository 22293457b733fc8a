import QtQuick
import QtQuick.Controls
import Zavik.Ui

// One item of a builder menu: an optional symbol and a title. An item that is not offered takes no room.
MenuItem {
    id: item

    property string title
    property string symbol
    property bool offered: true

    // The title is drawn by the content below; as the item's text it is also what a screen reader reads.
    text: title
    visible: offered
    height: offered ? implicitHeight : 0
    implicitWidth: Math.max(160, itemRow.implicitWidth + 24)
    opacity: enabled ? 1 : 0.45
    contentItem: Row {
        id: itemRow
        leftPadding: 4
        spacing: 7
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            visible: item.symbol.length > 0
            width: 13
            height: 13
            name: item.symbol
            color: item.highlighted ? Colors.zavikSelectedText : Colors.primaryText
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            text: item.title
            color: item.highlighted ? Colors.zavikSelectedText : Colors.primaryText
        }
    }
}
