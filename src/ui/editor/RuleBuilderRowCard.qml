import QtQuick
import Zavik.Ui

// The card of a condition or action row: a light rounded panel whose outline turns to the accent while a
// drag hovers over it. The whole card is the drop area; `takes(texts, sourceRuleId)` is the row's own
// rule for what it accepts and answers the identifier to move, or "" to refuse. Drops from another
// card's rows and text from other programs carry no matching rule id, so `takes` refuses them.
Item {
    id: root

    property var takes: (texts, sourceRuleId) => ""
    readonly property bool dropTargeted: dropArea.containsDrag
    default property alias content: body.data
    readonly property Item contentColumn: body

    signal dropped(string identifier)

    implicitHeight: body.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        radius: 10
        color: Colors.fade(Colors.zavikShadow, 0.04)
    }
    Rectangle {
        objectName: "rowCard"
        anchors.fill: parent
        radius: 10
        color: Colors.fade(Colors.zavikControlFill, 0.16)
        border.width: 0.8
        border.color: root.dropTargeted ? Colors.fade(Colors.zavikAccent, 0.7) : Colors.fade(Colors.zavikHairline, 0.66)
        Behavior on border.color {
            ColorAnimation { duration: Springs.duration("dropTarget"); easing: Springs.easing("dropTarget") }
        }
    }

    Column {
        id: body
        x: 10
        y: 8
        width: root.width - 20
        spacing: 7
    }

    DropArea {
        id: dropArea
        objectName: "dropArea"
        anchors.fill: parent
        onDropped: drop => {
            const source = drop.source
            const texts = source && source.dragIdentifier !== undefined ? [source.dragIdentifier]
                                                                         : (drop.hasText ? [drop.text] : [])
            const sourceRuleId = source && source.ruleId !== undefined ? source.ruleId : ""
            const identifier = root.takes(texts, sourceRuleId)
            if (identifier.length === 0)
                return
            drop.acceptProposedAction()
            root.dropped(identifier)
        }
    }
}
