import QtQuick
import QtQuick.Shapes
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
    readonly property var paths: connectors.paths

    implicitWidth: 56 + column.implicitWidth
    implicitHeight: Math.max(column.implicitHeight, 24)

    Repeater {
        model: connectors.paths
        delegate: Shape {
            required property string modelData
            anchors.fill: parent
            ShapePath {
                strokeColor: Colors.fade(Colors.zavikSecondaryText, 0.28)
                strokeWidth: 1.15
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                miterLimit: 10
                PathSvg { path: modelData }
            }
        }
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
        id: connectors
        branchNamespace: root.branchNamespace
        title: root.title
        pill: pill
        canvas: root
    }
}
