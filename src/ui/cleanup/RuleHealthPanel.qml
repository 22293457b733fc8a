import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavik.Ui

// The rule-health panel: a read-only check of every rule. What it shows comes from the page's
// `ruleHealth` ({checking, hasReports, cards, rows, texts}); the page runs the checks and keeps only the
// newest one's result.
GlassSurface {
    id: root

    property var health: ({})
    readonly property var texts: health.texts || ({})
    readonly property bool checking: health.checking === true
    signal refresh()
    signal close()

    implicitWidth: 720
    implicitHeight: 540
    cornerRadius: 22

    function tint(role) {
        switch (role) {
        case "warning": return Colors.zavikWarning
        case "danger": return Colors.zavikDanger
        case "subtle": return Colors.zavikSubtleText
        }
        return Colors.zavikAccent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        RowLayout {
            objectName: "header"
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
                    name: "checklist.checked"
                    color: Colors.zavikAccent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                ZText {
                    Layout.fillWidth: true
                    text: root.texts.title || ""
                    font.pixelSize: Type.headline
                    font.weight: Type.semibold
                }
                ZText {
                    Layout.fillWidth: true
                    text: root.texts.subtitle || ""
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                    wrapMode: Text.Wrap
                }
            }
            RuleBuilderIconButton {
                objectName: "recheck"
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Layout.alignment: Qt.AlignTop
                symbol: "arrow.clockwise"
                symbolSize: 12
                help: root.texts.recheckHelp || ""
                enabled: !root.checking
                ink: root.checking ? Colors.fade(Colors.zavikSubtleText, 0.45) : Colors.zavikSecondaryText
                onClicked: root.refresh()
            }
            RuleBuilderIconButton {
                objectName: "close"
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Layout.alignment: Qt.AlignTop
                symbol: "xmark"
                symbolSize: 12
                help: root.texts.closeHelp || ""
                ink: Colors.zavikSecondaryText
                onClicked: root.close()
            }
        }

        // Checking.
        Item {
            objectName: "checking"
            visible: root.checking
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: 12
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 24
                    height: 24
                    running: root.checking
                }
                ZText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.texts.checking || ""
                    font.pixelSize: Type.callout
                    font.weight: Type.medium
                    color: Colors.zavikSecondaryText
                }
                ZText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.texts.checkingDetail || ""
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                    wrapMode: Text.Wrap
                }
            }
        }

        // No rules.
        RulePreviewEmptyState {
            objectName: "noRules"
            visible: !root.checking && !root.health.hasReports
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: root.texts.emptyTitle || ""
            message: root.texts.emptyMessage || ""
        }

        // The summary cards.
        RowLayout {
            objectName: "summary"
            visible: root.health.hasReports === true
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: root.health.hasReports ? root.health.cards : []
                delegate: RuleDryRunMetricCard {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: modelData.title
                    value: modelData.value
                    systemImage: modelData.systemImage
                    tint: root.tint(modelData.tint)
                }
            }
        }

        ListView {
            objectName: "reports"
            visible: root.health.hasReports === true
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            bottomMargin: 2
            boundsBehavior: Flickable.StopAtBounds
            model: root.health.hasReports ? root.health.rows : []
            ScrollBar.vertical: OverlayScrollBar {}
            delegate: RuleHealthReportRow {
                required property var modelData
                width: ListView.view.width
                report: modelData
                pausedText: root.texts.paused || ""
                noIssuesText: root.texts.noIssues || ""
                tintOf: role => root.tint(role)
            }
        }

        RowLayout {
            objectName: "footer"
            Layout.fillWidth: true
            spacing: 10
            ZText {
                Layout.fillWidth: true
                text: root.texts.footer || ""
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
            }
            ZavikWhitePillButtonStyle {
                objectName: "done"
                text: root.texts.done || ""
                fontSize: 13
                horizontalPadding: 18
                implicitHeight: 32
                onClicked: root.close()
            }
        }
    }
}
