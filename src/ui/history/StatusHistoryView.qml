import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The history: filter and search, undo and redo, then the table of logs or one of the two empty states.
// HistoryPresentation decides what is listed and enabled; this file lays it out.
FocusScope {
    id: root

    readonly property HistoryPresentation presentation: page
    readonly property var texts: page.texts
    readonly property real statusWidth: {
        let widest = 72
        for (let i = 0; i < statusMeasures.count; ++i)
            widest = Math.max(widest, statusMeasures.itemAt(i) ? Math.ceil(statusMeasures.itemAt(i).implicitWidth) : 0)
        return widest
    }

    Repeater {
        id: statusMeasures
        model: page.statusTitles
        ZText {
            required property string modelData
            visible: false
            text: modelData
            font.pixelSize: 11
            font.weight: Type.medium
        }
    }

    HistoryPresentation {
        id: page
        store: Store
        searchQuery: searchInput.text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        ColumnLayout {
            id: header
            readonly property real margins: 28
            Layout.fillWidth: true
            Layout.leftMargin: margins
            Layout.rightMargin: margins
            spacing: 10

            // The search field stands beside the filters where both fit, and under them where a language's
            // longer words need the width (from the page's width: a row pushed wider would keep it beside).
            GridLayout {
                readonly property bool searchBeside:
                    root.width - 2 * header.margins >= filterControl.implicitWidth + columnSpacing + searchField.placeholderWidth
                Layout.fillWidth: true
                columns: searchBeside ? 3 : 1
                columnSpacing: 12
                rowSpacing: 10
                ZavikHistoryFilterControl {
                    id: filterControl
                    objectName: "filterControl"
                    titles: page.filterTitles
                    selectedIndex: page.filterIndex
                    onSelected: index => page.filterIndex = index
                }
                Rectangle {
                    id: searchField
                    objectName: "historySearchField"
                    // Wide enough for the placeholder on one line in every language.
                    readonly property real placeholderWidth:
                        Math.max(260, Math.ceil(searchPlaceholder.implicitWidth) + searchInput.x + 10)
                    Layout.preferredWidth: placeholderWidth
                    implicitHeight: 34
                    radius: 17
                    color: Colors.fade(Colors.zavikControlFill, 0.36)
                    FocusRing {
                        cornerRadius: 17
                        visible: searchInput.activeFocus
                    }
                    SymbolImage {
                        id: glass
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13
                        height: 13
                        name: "magnifyingglass"
                        color: Colors.zavikSubtleText
                    }
                    TextInput {
                        id: searchInput
                        objectName: "searchInput"
                        anchors.left: glass.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        activeFocusOnTab: true
                        clip: true
                        color: Colors.primaryText
                        selectionColor: Colors.fade(Colors.zavikAccent, 0.35)
                        font.pixelSize: Type.body
                        Accessible.role: Accessible.EditableText
                        Accessible.name: root.texts.searchPlaceholder
                    }
                    ZText {
                        id: searchPlaceholder
                        objectName: "searchPlaceholder"
                        x: searchInput.x
                        width: searchInput.width
                        anchors.verticalCenter: parent.verticalCenter
                        visible: searchInput.text.length === 0
                        text: root.texts.searchPlaceholder
                        font.pixelSize: Type.body
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: Colors.zavikSubtleText
                    }
                }
                Item {
                    visible: parent.searchBeside
                    Layout.fillWidth: true
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                ToolbarButton {
                    objectName: "undo"
                    text: root.texts.undo
                    systemImage: "arrow.uturn.backward"
                    enabled: page.canUndo
                    onClicked: page.undo()
                }
                ToolbarButton {
                    objectName: "redo"
                    text: root.texts.redo
                    systemImage: "arrow.uturn.forward"
                    enabled: page.canRedo
                    onClicked: page.redo()
                }
            }
        }

        EmptyStateView {
            objectName: "emptyState"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.bottomMargin: 28
            visible: !page.showsList
            title: page.emptyTitle
            message: page.emptyMessage
            systemImage: page.emptySymbol
        }

        // The table: a column header, then one row per log with hairlines between them.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.bottomMargin: 28
            visible: page.showsList

            FlatSection {
                width: parent.width
                height: Math.min(columnHeader.height + list.contentHeight, parent.height)
                fill: Colors.fade(Colors.zavikZoneBackground, 0.58)
                cornerRadius: 14
            }
            RowLayout {
                id: columnHeader
                width: parent.width
                height: 36
                spacing: 12
                ZText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16 + 30
                    text: root.texts.columnRecord
                    font.pixelSize: 11
                    font.weight: Type.medium
                    color: Colors.zavikSubtleText
                    elide: Text.ElideRight
                }
                ZText {
                    Layout.preferredWidth: root.statusWidth
                    text: root.texts.columnStatus
                    font.pixelSize: 11
                    font.weight: Type.medium
                    color: Colors.zavikSubtleText
                }
                ZText {
                    Layout.preferredWidth: 92
                    Layout.rightMargin: 16
                    horizontalAlignment: Text.AlignRight
                    text: root.texts.columnTime
                    font.pixelSize: 11
                    font.weight: Type.medium
                    color: Colors.zavikSubtleText
                }
            }
            Rectangle {
                y: columnHeader.height - height
                width: parent.width
                height: 0.5
                color: Colors.zavikHairline
            }
            ListView {
                id: list
                objectName: "logList"
                anchors.fill: parent
                anchors.topMargin: columnHeader.height
                clip: true
                // A new log at the top moves the current row down; a following highlight (unseen, there is
                // none drawn) would glide after it at 400 px a second and draw frame after frame meanwhile.
                highlightFollowsCurrentItem: false
                boundsBehavior: Flickable.StopAtBounds
                model: page.logs
                reuseItems: true
                T.ScrollBar.vertical: OverlayScrollBar {}

                delegate: OperationLogRow {
                    required property int index

                    width: ListView.view.width
                    statusWidth: root.statusWidth
                    showsSeparator: index < ListView.view.count - 1
                }
            }
        }
    }
}
