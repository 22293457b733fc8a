import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Zavik.Ui

// Every component of the design kit in its states, with the store's texts in the current language.
NightSkyBackground {
    id: gallery

    readonly property int language: Store.appLanguage
    function t(key) { return Localizer.text(key, gallery.language) }
    function focusSample() { focusedButton.forceActiveFocus(Qt.TabFocusReason) }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 24
        columns: 3
        columnSpacing: 24
        rowSpacing: 24

        // Text styles
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 300
            spacing: 4
            Repeater {
                model: [["title", Type.title], ["title3", Type.title3], ["body", Type.body], ["caption", Type.caption]]
                ZText {
                    Layout.fillWidth: true
                    text: gallery.t("general")
                    font.pixelSize: modelData[1]
                    elide: Text.ElideRight
                }
            }
            ZText {
                Layout.fillWidth: true
                text: gallery.t("fullDiskAccessDetail")
                color: Colors.zavikSubtleText
                font.pixelSize: Type.caption
                wrapMode: Text.Wrap
            }
        }

        // Pills and buttons
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 10
            Row {
                spacing: 8
                StatusPill { text: gallery.t("enabled"); isEmphasized: false }
                StatusPill { text: gallery.t("enabled"); isEmphasized: true }
                StatusPill { text: ""; isEmphasized: false }
            }
            Row {
                spacing: 8
                NeutralActionPill { text: gallery.t("openSettings") }
                NeutralActionPill { text: gallery.t("defaultValue"); enabled: false }
            }
            Row {
                spacing: 8
                ToolbarButton { id: focusedButton; text: gallery.t("rescan"); systemImage: "arrow.clockwise" }
                ToolbarButton { text: gallery.t("run"); systemImage: "play.fill" }
                ToolbarButton { text: gallery.t("close"); systemImage: "xmark"; enabled: false }
            }
        }

        // Symbols
        Grid {
            Layout.alignment: Qt.AlignTop
            columns: 8
            spacing: 10
            Repeater {
                model: ["folder", "folder.badge.plus", "trash", "arrow.uturn.backward", "checkmark.circle.fill",
                        "exclamationmark.triangle.fill", "gearshape", "magnifyingglass", "tag.fill", "clock",
                        "sparkles", "shield.checkered", "pin.fill", "xmark.circle", "tray.and.arrow.down"]
                SymbolImage { width: 20; height: 20; name: modelData; color: index % 3 === 0 ? Colors.zavikAccent : Colors.zavikSecondaryText }
            }
        }

        // Modal kit: backdrop, glass card and header
        Item {
            Layout.columnSpan: 2
            Layout.preferredWidth: 640
            Layout.preferredHeight: 200
            Rectangle { anchors.fill: parent; color: Colors.zavikAccent; opacity: 0.35; radius: 6 }
            ZText { x: 12; y: 8; text: gallery.t("rules") }
            ModalBackdrop { dismissible: true }
            GlassSurface {
                anchors.centerIn: parent
                width: 460
                height: 130
                cornerRadius: 20
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    // The About panel's header: its subtitle is shown as written in every language.
                    ModalHeader {
                        Layout.fillWidth: true
                        title: "Zavik"
                        subtitle: Localizer.phrase("文件有条理，夜晚更安宁。", Store.appLanguage)
                        systemImage: "sparkles"
                        closeHelp: gallery.t("close")
                    }
                    ModalHeader {
                        Layout.fillWidth: true
                        title: gallery.t("scheduledScan")
                        systemImage: "clock"
                        closeHelp: gallery.t("close")
                    }
                }
            }
        }

        // Scroll view with its overlay scroller
        PageScrollView {
            Layout.preferredWidth: 260
            Layout.preferredHeight: 200
            contentHeight: list.implicitHeight
            Component.onCompleted: contentY = 60
            Column {
                id: list
                width: parent.width
                Repeater {
                    model: 14
                    ZText {
                        width: list.width - 12
                        height: 28
                        verticalAlignment: Text.AlignVCenter
                        text: gallery.t(["filterAll", "filterBackground", "filterUndoable", "filterRedoable", "filterLocked", "filterToday", "filterSnapshots"][index % 7])
                        elide: Text.ElideRight
                    }
                }
            }
        }

        // Surfaces, and the scroller on its own
        Row {
            spacing: 16
            SurfacePanel {
                width: 270
                height: 90
                cornerRadius: 18
                ZText {
                    anchors.fill: parent
                    anchors.margins: 16
                    text: gallery.t("quickActionsDetail")
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
            }
            OverlayScrollBar {
                height: 90
                orientation: Qt.Vertical
                policy: ScrollBar.AlwaysOn
                size: 0.3
                position: 0.2
            }
        }
        FlatSection {
            Layout.preferredWidth: 300
            Layout.preferredHeight: 90
            cornerRadius: 16
            ZText {
                anchors.fill: parent
                anchors.margins: 16
                text: gallery.t("menuBarResidentDetail")
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }

        // Presence: a menu panel and a toast, settled on screen
        Column {
            Layout.alignment: Qt.AlignTop
            spacing: 12
            Presence {
                kind: "menu"
                shown: true
                width: 120
                height: 60
                GlassSurface {
                    anchors.fill: parent
                    ZText { anchors.centerIn: parent; text: gallery.t("general") }
                }
            }
            Presence {
                kind: "toast"
                shown: true
                SurfacePanel {
                    width: toastText.implicitWidth + 32
                    height: 44
                    ZText { id: toastText; anchors.centerIn: parent; text: gallery.t("undoLast") }
                }
            }
        }

        // Takes the height left over, so the rows above keep their own.
        Item { Layout.columnSpan: 3; Layout.fillHeight: true }
    }
}
