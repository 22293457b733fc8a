import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The detail card of one ring cell, beside the open notch, its tail pointing at the cell: a header, the cell's
// figures and, for the review and Trash cards, the row that leads to them. A press on the card (not on one of
// its controls) leads there too; the disk card goes nowhere. Its contents cross-fade and it glides when the
// hovered cell changes.
Item {
    id: root

    property int cell: -1
    // The sidebar view's presentation: the store, the sidebar's state and the Trash total.
    property QtObject presentation: null
    property bool reduceMotion: ColorScheme.reduceMotion
    // Whether it glides from one cell to the next rather than moving at once.
    property bool glides: !reduceMotion

    readonly property bool leftEdge: presentation ? presentation.leftEdge : false

    SidebarCardPresentation {
        id: card
        sidebar: root.presentation
        cell: root.cell
        meterTrackWidth: meter.width
    }

    Behavior on y {
        enabled: root.glides && root.visible
        NumberAnimation { duration: Springs.duration("glide"); easing: Springs.easing("glide") }
    }

    onCellChanged: if (!root.reduceMotion) contentFade.restart()

    SidebarCardBackground {
        anchors.fill: parent
        leftEdge: root.leftEdge
        tailOffset: card.tailOffset
    }

    // Under the contents: their controls take their own presses first.
    MouseArea {
        objectName: "detailCardTap"
        x: root.leftEdge ? Edge.cardTailWidth : 0
        width: Edge.cardBodyWidth
        height: parent.height
        enabled: card.isTappable
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.perform()
    }

    Item {
        id: content
        x: (root.leftEdge ? Edge.cardTailWidth : 0) + 14
        y: 12
        width: Edge.cardBodyWidth - 28
        height: root.height - 20
        clip: true

        NumberAnimation {
            id: contentFade
            target: content
            property: "opacity"
            from: 0
            to: 1
            duration: Edge.crossfade
            easing.type: Easing.InOutQuad
        }

        Column {
            width: parent.width

            Row {
                width: parent.width
                height: 18
                spacing: 7
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    name: card.symbol
                    color: Edge.accent
                }
                Text {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 19 - (openLink.visible ? openLink.width + 7 : 0))
                    text: card.title
                    color: Edge.inkPrimary
                    font.pixelSize: Edge.cardTitleSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Item {
                    width: Math.max(0, parent.width - 19 - title.width - (openLink.visible ? openLink.width + 7 : 0))
                    height: 1
                }
                SidebarCardLink {
                    id: openLink
                    objectName: "openZavik"
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    visible: card.showsOpenButton
                    title: card.openText
                    pixelSize: 10
                    chevronOpacity: 1
                    onClicked: card.openZavik()
                }
            }
            SidebarCardHairline {}

            Loader {
                width: parent.width
                active: root.cell === 0
                visible: active
                sourceComponent: SidebarOverviewBody {}
            }

            Column {
                width: parent.width
                spacing: 7
                visible: root.cell > 0

                Text {
                    width: parent.width
                    visible: card.emptyLine !== ""
                    text: card.emptyLine
                    color: Edge.inkMuted
                    font.pixelSize: Edge.cardBodySize
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Repeater {
                    model: card.valueRows
                    delegate: Row {
                        required property var modelData
                        width: parent.width
                        spacing: 8
                        Text {
                            id: name
                            width: Math.min(implicitWidth, parent.width - value.width - 12)
                            text: modelData.name
                            color: Edge.inkSecondary
                            font.pixelSize: Edge.cardBodySize
                            elide: Text.ElideMiddle
                        }
                        Item { width: Math.max(4, parent.width - name.width - value.width - 16); height: 1 }
                        Text {
                            id: value
                            text: modelData.value
                            color: Edge.inkPrimary
                            font.pixelSize: Edge.cardValueSize
                            font.weight: Font.Medium
                            font.family: "monospace"
                        }
                    }
                }
                // The meter: a full-width track with a fill that never shrinks below a sliver.
                Item {
                    id: meter
                    objectName: "cardMeter"
                    width: parent.width
                    height: 8
                    visible: card.hasMeter
                    Rectangle {
                        y: 2
                        width: parent.width
                        height: 4
                        radius: 2
                        color: Edge.ringTrack
                    }
                    Rectangle {
                        objectName: "cardMeterFill"
                        y: 2
                        width: card.meterFillWidth
                        height: 4
                        radius: 2
                        color: card.meterColor
                    }
                }
            }
        }

        Column {
            anchors.bottom: parent.bottom
            width: parent.width
            visible: card.hasActionRow
            SidebarCardHairline {}
            Item { width: 1; height: 2 }
            SidebarCardLink {
                objectName: "cardAction"
                title: card.actionTitle
                onClicked: card.perform()
            }
        }
    }
}
