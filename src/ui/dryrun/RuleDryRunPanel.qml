import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavik.Ui

// The Dry Run panel of one rule, over the rules page: what executing the rule would do now, the four
// figures, the filters, how collisions are handled, the plan rows, and the confirmation that runs it.
// Everything it shows and decides comes from RuleDryRunPanelPresentation; the rows are the rule
// editor's preview rows.
GlassSurface {
    id: panel

    property RulesPageController page
    readonly property RuleDryRunPanelPresentation presentation: dryRun
    // Read once per change: the map is built anew at each read, with the rule's value check.
    readonly property var texts: dryRun.texts

    width: 760
    height: 560
    cornerRadius: 22

    RuleDryRunPanelPresentation {
        id: dryRun
        objectName: "dryRunPresentation"
        store: Store
        page: panel.page
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        // Header
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                Layout.alignment: Qt.AlignTop
                radius: 12
                color: Colors.fade(Colors.zavikControlFill, 0.34)
                SymbolImage {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: "play.rectangle.on.rectangle"
                    color: Colors.zavikAccent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                ZText {
                    Layout.fillWidth: true
                    text: Localizer.phrase("Dry Run", Store.appLanguage)
                    font.pixelSize: Type.headline
                    font.weight: Type.semibold
                }
                ZText {
                    objectName: "ruleName"
                    Layout.fillWidth: true
                    text: dryRun.ruleName
                    font.pixelSize: Type.subheadline
                    font.weight: Type.semibold
                    color: Colors.zavikSecondaryText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                ZText {
                    objectName: "caption"
                    Layout.fillWidth: true
                    text: dryRun.caption
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                    wrapMode: Text.Wrap
                }
            }
            HeaderButton {
                objectName: "refreshButton"
                Layout.alignment: Qt.AlignTop
                enabled: dryRun.canRefresh
                symbol: dryRun.isRefreshing ? "arrow.triangle.2.circlepath" : "arrow.clockwise"
                help: panel.texts.refreshHelp
                onClicked: dryRun.refresh()
            }
            HeaderButton {
                objectName: "closeButton"
                Layout.alignment: Qt.AlignTop
                symbol: "xmark"
                help: panel.texts.close
                onClicked: dryRun.close()
            }
        }

        // The four figures
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: dryRun.metrics
                RuleDryRunMetricCard {
                    required property var modelData
                    required property int index
                    objectName: "metric" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 100
                    title: modelData.title
                    value: modelData.value
                    systemImage: modelData.systemImage
                    tint: Colors[modelData.tintRole]
                }
            }
        }

        // Filters, shown once there are plans
        RowLayout {
            objectName: "filterBar"
            Layout.fillWidth: true
            visible: dryRun.listState === "rows" || dryRun.listState === "emptyFilter"
            spacing: 10
            DryRunPlanFilterControl {
                objectName: "filterControl"
                titles: dryRun.filterTitles
                selection: dryRun.planFilter
                onSelected: index => dryRun.planFilter = index
            }
            Item { Layout.fillWidth: true }
            Item {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                SmallSpinner { anchors.fill: parent; visible: dryRun.isCheckingConflicts }
            }
        }

        // Collision handling
        Rectangle {
            objectName: "conflictBar"
            Layout.fillWidth: true
            // Taller when the collision sentence needs its second line.
            Layout.preferredHeight: Math.max(36, strategyExplanation.implicitHeight + 12)
            visible: dryRun.listState === "rows" || dryRun.listState === "emptyFilter"
            radius: 10
            color: Colors.fade(Colors.zavikControlFill, 0.14)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 10
                ZText {
                    text: panel.texts.onCollision
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                }
                ConflictStrategyMenu {
                    objectName: "strategyMenu"
                    kind: "plan"
                    selection: dryRun.conflictStrategy
                    onChosen: value => dryRun.conflictStrategy = value
                }
                Item {
                    Layout.preferredWidth: conflictState.implicitWidth
                    Layout.preferredHeight: 16
                    SmallSpinner {
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        visible: dryRun.isCheckingConflicts
                    }
                    Row {
                        id: conflictState
                        objectName: "conflictLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !dryRun.isCheckingConflicts
                        spacing: 5
                        readonly property bool collides: dryRun.conflictCount > 0
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11
                            height: 11
                            name: conflictState.collides ? "exclamationmark.triangle" : "checkmark.circle"
                            color: conflictState.collides ? Colors.zavikWarning : Colors.zavikAccent
                        }
                        ZText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: dryRun.conflictLabel
                            font.pixelSize: Type.caption
                            font.weight: conflictState.collides ? Type.semibold : Type.medium
                            color: conflictState.collides ? Colors.zavikWarning : Colors.zavikAccent
                        }
                    }
                }
                // The sentence takes a second line rather than losing its end; past that it shows in full on hover.
                HoverFullText {
                    id: strategyExplanation
                    objectName: "strategyExplanation"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    text: dryRun.strategyExplanation
                    font.pixelSize: Type.caption2
                    color: Colors.zavikSubtleText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                }
            }
        }

        // The rows whose values cannot be used, named above the plans they would have changed
        RulePreviewEmptyState {
            objectName: "valueProblemsNote"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: dryRun.hasValueProblems && (dryRun.listState === "rows" || dryRun.listState === "emptyFilter")
            title: panel.texts.valueProblemsTitle
            message: panel.texts.valueProblems
            isWarning: true
        }

        // The plans
        Rectangle {
            objectName: "plansContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 14
            color: Colors.fade(Colors.zavikControlFill, 0.1)

            Item {
                anchors.fill: parent
                anchors.margins: 12

                RuleDryRunLoadingState {
                    objectName: "loadingState"
                    visible: dryRun.listState === "loading"
                    width: parent.width
                    height: Math.min(parent.height, 180)
                }
                RulePreviewEmptyState {
                    objectName: "emptyState"
                    visible: dryRun.listState === "empty"
                    width: parent.width
                    title: panel.texts.emptyTitle
                    message: panel.texts.emptyMessage
                    isWarning: dryRun.hasValueProblems
                }
                Column {
                    id: planList
                    // The rows leave room for the scroll bar; the titles share their width to stay above
                    // their columns.
                    readonly property real rowWidth: width - 12
                    // Eight rows stay in view: where eight two-line rows do not fit, each takes one line.
                    readonly property bool compactRows: rows.height < 8 * (regularRowHeight + 7)
                    readonly property int regularRowHeight: 56
                    anchors.fill: parent
                    visible: dryRun.listState === "rows" || dryRun.listState === "emptyFilter"
                    spacing: 8
                    RulePreviewHeaderRow {
                        id: columnTitles
                        objectName: "columnTitles"
                        width: planList.rowWidth
                        compact: planList.compactRows
                    }
                    RulePreviewEmptyState {
                        objectName: "emptyFilterState"
                        visible: dryRun.listState === "emptyFilter"
                        width: parent.width
                        title: panel.texts.emptyFilterTitle
                        message: panel.texts.emptyFilterMessage
                    }
                    ListView {
                        id: rows
                        objectName: "planRows"
                        visible: dryRun.listState === "rows"
                        width: parent.width
                        height: parent.height - columnTitles.height - parent.spacing
                        clip: true
                        spacing: planList.compactRows ? 4 : 7
                        bottomMargin: 2
                        // Plans found by a refresh move the current row; no highlight is drawn, and one
                        // gliding after it would draw frame after frame until it caught up.
                        highlightFollowsCurrentItem: false
                        boundsBehavior: Flickable.StopAtBounds
                        reuseItems: true
                        model: dryRun.plans.shownRows
                        ScrollBar.vertical: OverlayScrollBar { policy: ScrollBar.AlwaysOn }
                        delegate: RulePreviewPlanRow {
                            objectName: "planRow"
                            width: planList.rowWidth
                            plans: dryRun.plans
                            compact: planList.compactRows
                        }
                    }
                }
            }

            Rectangle {
                objectName: "refreshingBadge"
                visible: dryRun.isRefreshing && dryRun.hasPlans
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 10
                width: badgeRow.implicitWidth + 20
                height: 28
                radius: 14
                color: Colors.fade(Colors.zavikPanel, 0.92)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 5
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11
                        height: 11
                        name: "arrow.triangle.2.circlepath"
                        color: Colors.zavikAccent
                    }
                    ZText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.texts.refreshing
                        font.pixelSize: Type.caption
                        font.weight: Type.semibold
                        color: Colors.zavikAccent
                    }
                }
            }
        }

        // Footer
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SymbolImage {
                Layout.preferredWidth: 11
                Layout.preferredHeight: 11
                name: "shield"
                color: Colors.zavikSubtleText
            }
            ZText {
                objectName: "protectionNote"
                Layout.fillWidth: true
                text: panel.texts.protectionNote
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                // Two lines hold the note in every language next to the two buttons.
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            ZavikWhitePillButtonStyle {
                objectName: "confirmButton"
                text: panel.texts.confirm
                fontSize: 13
                horizontalPadding: 18
                height: 32
                enabled: dryRun.canConfirm
                opacity: enabled ? 1 : 0.45
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: panel.texts.confirmHelp
                onClicked: dryRun.confirm()
            }
            ZavikWhitePillButtonStyle {
                objectName: "doneButton"
                text: panel.texts.done
                fontSize: 13
                horizontalPadding: 18
                height: 32
                onClicked: dryRun.close()
            }
        }
    }

    // A 30 × 30 symbol button of the header, dimmed while disabled.
    component HeaderButton: AbstractButton {
        id: button
        property string symbol
        property string help
        implicitWidth: 30
        implicitHeight: 30
        focusPolicy: Qt.TabFocus
        Accessible.name: help
        ToolTip.visible: hovered && help.length > 0
        ToolTip.delay: 600
        ToolTip.text: help
        Keys.onSpacePressed: clicked()
        background: Rectangle {
            radius: 8
            color: button.pressed ? Colors.fade(Colors.zavikControlFill, 0.8) : "transparent"
            FocusRing {
                cornerRadius: 8
                visible: button.visualFocus
            }
        }
        contentItem: Item {
            SymbolImage {
                anchors.centerIn: parent
                width: 12
                height: 12
                name: button.symbol
                color: button.enabled ? Colors.zavikSecondaryText : Colors.fade(Colors.zavikSubtleText, 0.45)
            }
        }
    }

    // The small progress circle of the filter and collision rows.
    component SmallSpinner: BusyIndicator {
        implicitWidth: 14
        implicitHeight: 14
        padding: 0
        running: visible
    }
}
