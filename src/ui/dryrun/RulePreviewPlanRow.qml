import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// One planned operation of a rule's Dry Run: file and source folder, the action, the destination, the
// size, the most important review note, and on request why the rule matched. A held plan says why under
// the file, in place of the note, as the review queue does: a protected plan in the box that skips it or lets
// it run, a step held with an earlier one of its pipeline without a box. The row is a delegate of the
// host's RulePreviewPlanListModel: it reads its values from the model's roles and flips the skip choice
// and the open explanation through `plans`, so a row made again after scrolling shows the same state.
// Where the list is short of room, the row is `compact`: one line besides the hold's, the source folder
// and the note on hover, the explanation behind a question mark at the row's end.
Item {
    id: row

    required property RulePreviewPlanListModel plans
    required property string planID
    required property string fileName
    required property string sourceFolder
    required property string actionText
    required property string actionSymbol
    required property string destinationPath
    required property string sizeText
    required property bool hasNote
    required property string noteText
    required property string noteSymbol
    required property string noteColorRole
    required property bool hasSkipControl
    required property bool isSkipped
    required property string skipHelp
    required property string folderReleaseText // empty: no release of the whole folder
    required property string folderReleaseHelp
    required property string holdState // "held", "released", "heldWithEarlierStep" or empty: no hold line
    required property string holdText
    required property string waitText
    required property bool hasExplanation
    required property bool isExpanded
    required property string explanationToggleText
    required property var explanation
    property bool compact: false

    // Shared with RulePreviewHeaderRow, so titles stand above their columns.
    // One line gives a long action name the room its second line had.
    readonly property int actionWidth: compact ? 156 : 118
    readonly property int sizeWidth: 72
    readonly property int padding: compact ? 6 : 10

    implicitHeight: stack.implicitHeight + 2 * padding

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Colors.fade(Colors.zavikControlFill, 0.2)
    }

    Column {
        id: stack
        x: 10
        y: row.padding
        width: row.width - 20
        // One line keeps a held row's reason right under it, as a source folder sits under its file, so that a
        // list short of room still shows eight rows.
        spacing: row.compact ? 0 : 7

        RowLayout {
            width: parent.width
            spacing: 12

            Column {
                Layout.fillWidth: true
                Layout.preferredWidth: 100
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                // The file and where it goes, for a screen reader; the skip box stays a control of its own.
                Accessible.role: Accessible.ListItem
                Accessible.name: row.fileName
                Accessible.description: row.destinationPath
                ZText {
                    objectName: "fileName"
                    width: parent.width
                    text: row.fileName
                    font.pixelSize: Type.callout
                    font.weight: Type.medium
                    elide: Text.ElideMiddle
                    // One line keeps the folder the file comes from for the pointer.
                    HoverHandler { id: fileHover; enabled: row.compact }
                    ToolTip.visible: fileHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: row.sourceFolder
                }
                ZText {
                    visible: !row.compact
                    width: parent.width
                    text: row.sourceFolder
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                    elide: Text.ElideMiddle
                }
            }

            ActionLabel {
                Layout.preferredWidth: row.actionWidth
                Layout.alignment: Qt.AlignVCenter
                symbol: row.actionSymbol
                text: row.actionText
                ink: row.holdState === "held" || row.holdState === "heldWithEarlierStep" ? Colors.zavikSubtleText
                                                                                         : Colors.zavikAccent
                lines: row.compact ? 1 : 2
            }

            // Wider than the file's column: a destination has folders and a new name to show.
            PathText {
                objectName: "destinationPath"
                Layout.fillWidth: true
                Layout.preferredWidth: 130
                Layout.alignment: Qt.AlignVCenter
                path: row.destinationPath
                maximumLines: row.compact ? 1 : 2
                font.pixelSize: Type.caption
                color: Colors.zavikSecondaryText
            }

            ZText {
                Layout.preferredWidth: row.sizeWidth
                Layout.alignment: Qt.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: row.sizeText
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
            }

            // The one-line row's note and explanation, each a symbol in a slot of its own.
            Item {
                visible: row.compact
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                Layout.alignment: Qt.AlignVCenter
                SymbolImage {
                    objectName: "noteMark"
                    anchors.centerIn: parent
                    visible: row.hasNote
                    width: 12
                    height: 12
                    name: row.noteSymbol
                    color: Colors[row.noteColorRole]
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.noteText
                    HoverHandler { id: noteHover }
                    ToolTip.visible: noteHover.hovered
                    ToolTip.delay: 300
                    ToolTip.text: row.noteText
                }
            }
            Item {
                visible: row.compact
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.alignment: Qt.AlignVCenter
                T.AbstractButton {
                    id: compactToggle
                    objectName: "explanationMark"
                    anchors.fill: parent
                    visible: row.hasExplanation
                    enabled: visible && row.compact
                    focusPolicy: Qt.TabFocus
                    Accessible.name: row.explanationToggleText
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: row.explanationToggleText
                    Keys.onSpacePressed: clicked()
                    onClicked: row.plans.toggleExpanded(row.planID)
                    contentItem: Item {
                        SymbolImage {
                            anchors.centerIn: parent
                            width: 12
                            height: 12
                            name: "questionmark.circle"
                            color: row.isExpanded ? Colors.zavikAccent : Colors.zavikSecondaryText
                        }
                    }
                    background: Item {
                        FocusRing {
                            cornerRadius: 4
                            visible: compactToggle.visualFocus
                        }
                    }
                }
            }
        }

        // Why the plan is held, in the box that skips it or lets it run; under it, or alone for a step
        // without a hold of its own, that it waits for a held earlier step. While held, this line stands where
        // the note would: what the run would do to a plan it skips is not worth a line of its own.
        Column {
            objectName: "holdLine"
            visible: row.holdState.length > 0
            width: parent.width
            spacing: 4

            // The box, and beside it, while its new folder keeps more plans skipped, the release of them all.
            Item {
                visible: row.hasSkipControl
                width: parent.width
                height: hold.height

                TickBoxButton {
                    id: hold
                    objectName: "skipToggle"
                    // Room beside it for the release at its natural width.
                    width: Math.min(parent.width
                                    - (folderRelease.visible ? folderRelease.implicitWidth + 10 : 0),
                                    naturalWidth + 4)
                    enabled: row.hasSkipControl
                    naturalWidth: holdLabel.naturalWidth
                    implicitHeight: holdLabel.implicitHeight
                    focusPolicy: Qt.TabFocus
                    checked: row.isSkipped
                    Accessible.name: row.fileName
                    help: row.skipHelp
                    onClicked: row.plans.toggleSkipped(row.planID)
                    contentItem: ActionLabel {
                        id: holdLabel
                        objectName: "holdText"
                        symbol: hold.boxSymbol
                        text: row.holdText
                        ink: row.isSkipped ? Colors.zavikWarning : Colors.zavikSecondaryText
                        lines: 2
                    }
                }

                FolderReleaseButton {
                    id: folderRelease
                    box: hold
                    implicitHeight: Math.min(24, hold.height)
                    focusPolicy: Qt.TabFocus
                    text: row.folderReleaseText
                    help: row.folderReleaseHelp
                    onClicked: row.plans.releaseFolder(row.planID)
                }
            }

            ActionLabel {
                id: heldWith
                objectName: "heldWithText"
                visible: row.holdState === "heldWithEarlierStep"
                width: parent.width
                symbol: "arrow.turn.down.right"
                text: row.waitText
                ink: Colors.zavikWarning
                lines: 2
            }
        }

        Row {
            objectName: "noteLine"
            visible: row.hasNote && !row.compact && (row.holdState.length === 0 || row.holdState === "released")
            width: parent.width
            spacing: 6
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                name: row.noteSymbol
                color: Colors[row.noteColorRole]
            }
            ZText {
                objectName: "noteText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18
                text: row.noteText
                font.pixelSize: Type.caption
                color: Colors[row.noteColorRole]
                elide: Text.ElideRight
            }
        }

        T.AbstractButton {
            id: toggle
            objectName: "explanationToggle"
            visible: row.hasExplanation && !row.compact
            enabled: visible
            implicitWidth: toggleLabel.implicitWidth
            implicitHeight: toggleLabel.implicitHeight + 2
            focusPolicy: Qt.TabFocus
            Accessible.name: row.explanationToggleText
            Keys.onSpacePressed: clicked()
            onClicked: row.plans.toggleExpanded(row.planID)
            contentItem: Row {
                id: toggleLabel
                spacing: 6
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    name: "questionmark.circle"
                    color: Colors.zavikSecondaryText
                }
                ZText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.explanationToggleText
                    font.pixelSize: Type.caption
                    font.weight: Type.medium
                    color: Colors.zavikSecondaryText
                }
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 9
                    height: 9
                    name: "chevron.down"
                    color: Colors.zavikSecondaryText
                    rotation: row.isExpanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: Springs.duration("panelClose"); easing: Springs.easing("panelClose") } }
                }
            }
            background: Item {
                FocusRing {
                    cornerRadius: 4
                    visible: toggle.visualFocus
                }
            }
        }

        Loader {
            objectName: "explanation"
            width: parent.width
            active: row.hasExplanation && row.isExpanded
            visible: active
            sourceComponent: RulePlanMatchExplanationView {
                width: parent ? parent.width : 0
                explanation: row.explanation
                opacity: 0
                y: -6
                Component.onCompleted: { opacity = 1; y = 0 }
                // Fades in while it moves down from the top edge.
                Behavior on opacity { NumberAnimation { duration: Springs.duration("panelClose"); easing: Springs.easing("panelClose") } }
                Behavior on y { NumberAnimation { duration: Springs.duration("panelClose"); easing: Springs.easing("panelClose") } }
            }
        }
    }

    // A symbol and a text on one line, both in one colour; the text wraps to `lines` lines rather than
    // being cut, so a long translated action name stays readable in its narrow column.
    component ActionLabel: Row {
        id: label
        property string symbol
        property string text
        property color ink
        property int lines: 2
        // Symbol, gap and the text on one unwrapped line.
        readonly property real naturalWidth: 17 + labelText.implicitWidth
        spacing: 5
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: label.symbol
            color: label.ink
        }
        ZText {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            width: label.width > 0 ? Math.min(implicitWidth, label.width - 17) : implicitWidth
            text: label.text
            font.pixelSize: Type.caption
            font.weight: Type.medium
            color: label.ink
            wrapMode: Text.Wrap
            maximumLineCount: label.lines
            elide: Text.ElideRight
        }
    }
}
