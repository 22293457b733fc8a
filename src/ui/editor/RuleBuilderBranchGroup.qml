import QtQuick
import Zavik.Ui

// A list joined by one relation: the pill on the left, the rows after a 46-wide column and 10 of space,
// and behind them one rounded connector from the pill to each row that registered with this branch's
// namespace (`BranchTarget.branchNamespace`, `BranchTarget.targetId`). Without a title there is neither
// pill nor connector; the rows stay where they are.
Item {
    id: root

    property string title
    property string branchNamespace
    default property alias content: column.data
    readonly property var paths: branchConnectors.paths

    implicitWidth: 56 + column.implicitWidth
    implicitHeight: Math.max(column.implicitHeight, 24)

    // Behind the pill and the rows, and never outside this group's own area.
    BranchConnectorCanvas {
        objectName: "branchConnectorCanvas"
        anchors.fill: parent
        connectors: branchConnectors
        color: Colors.fade(Colors.zavikSecondaryText, 0.28)
    }

    RuleBuilderRelationPill {
        id: pill
        objectName: "branchPill"
        visible: root.title.length > 0
        y: (root.height - height) / 2
        title: root.title
    }

    // Rows that are added, removed or moved glide to their places with the editor's spring.
    Column {
        id: column
        x: 56
        width: root.width - 56
        spacing: 10
        move: Transition {
            NumberAnimation { property: "y"; duration: Springs.duration("edit"); easing: Springs.easing("edit") }
        }
        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Springs.duration("edit"); easing: Springs.easing("edit") }
        }
    }

    BranchConnectors {
        id: branchConnectors
        branchNamespace: root.branchNamespace
        title: root.title
        pill: pill
        canvas: root
    }
}
