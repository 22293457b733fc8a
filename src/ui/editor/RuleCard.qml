import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// One rule as a card. Collapsed: its name and summary, the chevron, the conflict-strategy pill, pin,
// delete and the on/off switch. Expanded: the name becomes a field and Dry Run and execute join the
// header; the full editor (`editor`) shows below. The card holds a rule id, never a list position: every
// write goes through RuleCardController. Header buttons take focus only from Tab, so clicking one never
// ends an edit in progress.
FocusScope {
    id: card

    property string ruleId
    property bool expanded: false
    // The editor shown below the header while expanded: the full rule editor unless the host gives another.
    property Component editor: fullEditor
    // Handed on to the editor's condition rows: the source-application suggestions of a row of that kind.
    property Component sourceApplicationStrip: null
    readonly property RuleCardController controller: rule

    // Fixed colours of the header: a pinned rule's blue and the delete button's red, the same in light and dark.
    readonly property color pinnedBlue: Qt.rgba(96 / 255, 165 / 255, 250 / 255, 1)
    readonly property color deleteRed: Qt.rgba(220 / 255, 56 / 255, 56 / 255, 1)

    signal previewRequested()
    signal executeRequested()
    signal deleteRequested()

    function toggleExpansion() {
        expanded = !expanded
    }
    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }

    implicitWidth: 640
    implicitHeight: body.implicitHeight + 2 * padding
    readonly property real padding: expanded ? 14 : 12

    Behavior on implicitHeight {
        NumberAnimation { duration: Springs.duration("toastDismiss"); easing: Springs.easing("toastDismiss") }
    }

    RuleCardController {
        id: rule
        store: Store
        ruleId: card.ruleId
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: ColorScheme.reduceTransparency ? Colors.zavikModalPanel : Colors.materialRegular
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Colors.fade(Colors.zavikPanel, ColorScheme.reduceTransparency ? 0.20 : 0.54)
        border.width: 1
        border.color: Colors.fade(Colors.zavikHairline, 0.82)
    }
    // A tap on the card's own background (its margins and the header's free space) collapses an expanded
    // card; controls take their taps first. The editor's free space between and beside its rows is where
    // the user works: a tap there neither collapses the card nor ends what is being typed.
    TapHandler {
        objectName: "backgroundTap"
        onTapped: eventPoint => {
            if (!card.expanded)
                return
            const inEditor = editorLoader.mapFromItem(card, eventPoint.position.x, eventPoint.position.y)
            if (editorLoader.visible && editorLoader.contains(inEditor))
                return
            card.toggleExpansion()
        }
    }

    // A plain column: the header row is a layout of its own, so it lays out again whenever the expansion
    // shows and hides its controls (a row nested in another layout was left as it was).
    Column {
        id: body
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 12

        RowLayout {
            id: header
            objectName: "header"
            width: parent.width
            height: Math.max(implicitHeight, card.expanded ? 34 : 36)
            spacing: 10

            T.AbstractButton {
                id: titleButton
                objectName: "titleButton"
                visible: !card.expanded
                Layout.fillWidth: true
                Layout.minimumWidth: 80
                implicitHeight: titleColumn.implicitHeight
                focusPolicy: Qt.TabFocus
                Accessible.name: rule.displayName
                Accessible.description: rule.summary
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: rule.summary
                onClicked: card.toggleExpansion()
                Keys.onSpacePressed: clicked()
                contentItem: Column {
                    id: titleColumn
                    spacing: 3
                    ZText {
                        objectName: "title"
                        width: parent.width
                        text: rule.displayName
                        font.pixelSize: 13
                        font.weight: Type.semibold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    ZText {
                        objectName: "summary"
                        width: parent.width
                        text: rule.summary
                        font.pixelSize: Type.caption
                        color: Colors.zavikSubtleText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                background: Item {
                    FocusRing {
                        cornerRadius: 6
                        visible: titleButton.visualFocus
                    }
                }
            }

            // The parts of an expanded header are made when the card opens: a list of collapsed cards
            // would otherwise build them for every card.
            Loader {
                active: card.expanded
                visible: active
                Layout.fillWidth: true
                Layout.preferredHeight: 26
                sourceComponent: RuleEditingTextField {
                    objectName: "nameField"
                    value: rule.name
                    placeholder: card.phrase("规则名称")
                    font.pixelSize: 13
                    font.weight: Type.semibold
                    onEdited: text => rule.name = text
                }
            }

            CardIconButton {
                id: collapsedChevron
                objectName: "chevron"
                visible: !card.expanded
                symbol: "chevron.down"
                help: card.phrase("展开规则")
                onClicked: card.toggleExpansion()
            }

            ConflictStrategyMenu {
                objectName: "strategyMenu"
                visible: !card.expanded
                Layout.minimumWidth: implicitWidth
                kind: "rule"
                selection: rule.conflictStrategy
                onChosen: value => rule.conflictStrategy = value
            }

            Item {
                objectName: "pinSlot"
                Layout.preferredWidth: pin.size
                Layout.preferredHeight: pin.size
                CardIconButton {
                    id: pin
                    objectName: "pin"
                    anchors.fill: parent
                    symbol: rule.isPinnedToMenuBar ? "pin.fill" : "pin"
                    ink: rule.isPinnedToMenuBar ? card.pinnedBlue : Colors.zavikSubtleText
                    help: rule.pinHelp
                    onClicked: rule.togglePinned()
                }
            }

            Loader {
                active: card.expanded
                visible: active
                Layout.minimumWidth: implicitWidth
                sourceComponent: RowLayout {
                    spacing: header.spacing
                    CardIconButton {
                        objectName: "chevronExpanded"
                        symbol: "chevron.down"
                        rotation: 180
                        help: card.phrase("收起规则")
                        onClicked: card.toggleExpansion()
                    }

                    T.AbstractButton {
                        id: dryRun
                        objectName: "dryRun"
                        Layout.minimumWidth: implicitWidth
                        implicitWidth: dryRunRow.implicitWidth + 20
                        implicitHeight: 30
                        focusPolicy: Qt.TabFocus
                        Accessible.name: dryRunLabel.text
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: card.phrase("生成 Dry Run 复查")
                        onClicked: card.previewRequested()
                        Keys.onSpacePressed: clicked()
                        contentItem: Item {
                            Row {
                                id: dryRunRow
                                anchors.centerIn: parent
                                spacing: 5
                                SymbolImage {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12
                                    height: 12
                                    name: "play.rectangle.on.rectangle"
                                    color: Colors.zavikSecondaryText
                                }
                                ZText {
                                    id: dryRunLabel
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: card.phrase("Dry Run")
                                    font.pixelSize: Type.caption
                                    font.weight: Type.semibold
                                    color: Colors.zavikSecondaryText
                                }
                            }
                        }
                        background: Rectangle {
                            radius: 8
                            color: Colors.fade(Colors.zavikControlFill, 0.3)
                            opacity: dryRun.pressed ? 0.7 : 1
                            FocusRing {
                                cornerRadius: 8
                                visible: dryRun.visualFocus
                            }
                        }
                    }

                    CardIconButton {
                        objectName: "execute"
                        size: 34
                        symbol: "play.fill"
                        ink: Colors.zavikAccent
                        enabled: !rule.executeDisabled
                        help: card.phrase("执行此规则")
                        onClicked: card.executeRequested()
                        LayoutShiftGuard { anchors.fill: parent }
                    }
                }
            }

            CardIconButton {
                objectName: "delete"
                size: 34
                symbol: "trash"
                ink: card.deleteRed
                help: card.phrase("删除规则")
                onClicked: card.deleteRequested()
                // The list moves under a still pointer (the guide going after a scan, a card above closing):
                // a press that lands right after is not aimed at this rule.
                LayoutShiftGuard { anchors.fill: parent }
            }

            ToggleSwitch {
                objectName: "enabledSwitch"
                isOn: rule.isEnabled
                Accessible.name: rule.displayName
                onFlipped: (on) => { rule.isEnabled = on }
            }
        }

        Loader {
            id: editorLoader
            objectName: "editorLoader"
            width: parent.width
            active: card.expanded && card.editor !== null
            visible: active
            sourceComponent: card.editor
            opacity: card.expanded ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: Springs.duration("toastDismiss"); easing: Springs.easing("toastDismiss") }
            }
        }
    }

    Component {
        id: fullEditor
        RuleExpandedEditor {
            objectName: "expandedEditor"
            card: rule
            sourceApplicationStrip: handedOn.strip
        }
    }
    // The editor has properties of the same names as the card's, which would hide them inside it.
    QtObject {
        id: handedOn
        readonly property Component strip: card.sourceApplicationStrip
    }

    // The symbol buttons of the header: a square whose whole area is the click target, focus from Tab only.
    component CardIconButton: T.AbstractButton {
        id: iconButton
        property string symbol
        property color ink: Colors.zavikSubtleText
        property string help
        property int size: 40
        Layout.preferredWidth: size
        Layout.preferredHeight: size
        focusPolicy: Qt.TabFocus
        Accessible.name: help
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
        Keys.onSpacePressed: clicked()
        opacity: enabled ? 1 : 0.4
        contentItem: Item {
            SymbolImage {
                anchors.centerIn: parent
                width: 14
                height: 14
                name: iconButton.symbol
                color: iconButton.ink
            }
        }
        background: Item {
            FocusRing {
                cornerRadius: 8
                anchors.margins: 4
                visible: iconButton.visualFocus
            }
        }
    }
}
