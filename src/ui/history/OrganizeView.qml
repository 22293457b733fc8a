import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The review queue: the plans the store holds, ticked and acted on through the five toolbar buttons.
// What is enabled and what a press does is decided by ReviewQueuePresentation; this file lays it out.
FocusScope {
    id: root

    readonly property ReviewQueuePresentation presentation: page
    readonly property var texts: page.texts

    ReviewQueuePresentation {
        id: page
        store: Store
    }

    ColumnLayout {
        id: body
        readonly property real margins: 28
        anchors.fill: parent
        anchors.margins: margins
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            ZText {
                text: root.texts.title
                font.pixelSize: Type.title2
                font.weight: Type.semibold
            }
            // The counts stand beside the buttons where both fit, and above them where a language's longer
            // words need the page's whole width for the buttons.
            GridLayout {
                objectName: "toolbar"
                // From the page's width, not the header's: a header pushed wider would keep the counts beside.
                readonly property bool countsBeside:
                    root.width - 2 * body.margins >= counts.implicitWidth + columnSpacing + buttons.implicitWidth
                Layout.fillWidth: true
                columns: countsBeside ? 2 : 1
                columnSpacing: 12
                rowSpacing: 10
                RowLayout {
                    id: counts
                    Layout.fillWidth: true
                    spacing: 12
                    ZText {
                        text: page.countText
                        font.pixelSize: Type.callout
                        color: Colors.secondaryText
                    }
                    ZText {
                        visible: page.blockedCount > 0
                        text: page.blockedText
                        font.pixelSize: Type.callout
                        color: Colors.secondaryText
                    }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    id: buttons
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    spacing: 12
                    PushButton {
                        objectName: "refresh"
                        text: root.texts.refresh
                        onClicked: page.refresh()
                    }
                    PushButton {
                        objectName: "selectAll"
                        text: root.texts.selectAll
                        enabled: page.canSelectAll
                        onClicked: page.selectAll()
                    }
                    PushButton {
                        objectName: "removeSelected"
                        text: root.texts.removeSelected
                        enabled: page.canRemoveSelected
                        onClicked: page.removeSelected()
                    }
                    PushButton {
                        objectName: "runSelected"
                        prominent: true
                        text: root.texts.runSelected
                        enabled: page.canRunSelected
                        onClicked: page.runSelected()
                    }
                    PushButton {
                        objectName: "run"
                        text: root.texts.run
                        enabled: page.canRun
                        onClicked: page.run()
                    }
                }
            }
        }

        EmptyStateView {
            objectName: "emptyState"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.planCount === 0
            title: root.texts.emptyTitle
            message: root.texts.emptyMessage
            systemImage: "tray"
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.planCount > 0

            // The section is as tall as the rows, never taller than the page.
            FlatSection {
                width: parent.width
                height: Math.min(list.contentHeight, parent.height)
                fill: Colors.fade(Colors.zavikZoneBackground, 0.58)
                cornerRadius: 14
            }
            ListView {
                id: list
                objectName: "planList"
                anchors.fill: parent
                clip: true
                // Plans found while the page is shown move the current row; no highlight is drawn, and one
                // gliding after it would draw frame after frame until it caught up.
                highlightFollowsCurrentItem: false
                boundsBehavior: Flickable.StopAtBounds
                model: page.plans
                reuseItems: true
                T.ScrollBar.vertical: OverlayScrollBar {}

                delegate: ReviewPlanRow {
                    required property int index
                    required property string planID
                    // A row waiting in the pool to be reused is drawn nowhere, and must not be read out as
                    // a plan of the queue either.
                    property bool pooled: false

                    ListView.onPooled: pooled = true
                    ListView.onReused: pooled = false
                    visible: !pooled
                    width: ListView.view.width
                    removeHelp: root.texts.removeHelp
                    onToggled: page.toggle(planID)
                    onRemoveRequested: page.removePlan(planID)
                    onHoldToggled: page.toggleHold(planID)
                    onFolderReleased: page.releaseFolder(planID)

                    // Hairlines stand between rows only.
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 0.5
                        visible: index < page.planCount - 1
                        color: Colors.zavikHairline
                    }
                }
            }
        }
    }
}
